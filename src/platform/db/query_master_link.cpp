#include "platform/db/query_master_link.h"

#include "platform/db/query_private.h"

#include <algorithm>

namespace kvo::db::detail {

namespace {

// The master's value of a link field (null when it has no current row).
Value masterValue(Query* master, const MasterLink& l) {
    if (!master || !master->isActive() || master->isEmpty()) return Value();
    return master->field(l.masterField).value();
}

}  // namespace

void MasterDetailLink::applyParams(Params& params) const {
    if (!master) return;
    for (const MasterLink& l : links) params.set(l.param, masterValue(master, l));
}

bool MasterDetailLink::paramsChanged(const Params& params) const {
    for (const MasterLink& l : links) {
        const Value v = masterValue(master, l);
        if (!params.isAssigned(l.param) || params.value(l.param) != v) return true;
    }
    return false;
}

std::vector<std::pair<QString, Value>> MasterDetailLink::insertDefaults() const {
    std::vector<std::pair<QString, Value>> out;
    if (!master || !master->isActive() || master->isEmpty()) return out;
    for (const MasterLink& l : links) {
        // A master field that does not exist leaves the detail field to the user.
        const Field f = master->findField(l.masterField);
        if (f.isValid()) out.emplace_back(l.detailField.isEmpty() ? l.param : l.detailField, f.value());
    }
    return out;
}

void MasterDetailLink::removeDetail(const Query* detail) {
    details.erase(std::remove_if(details.begin(), details.end(),
                                 [detail](const QPointer<Query>& p) { return p.isNull() || p.data() == detail; }),
                  details.end());
}

}  // namespace kvo::db::detail

namespace kvo::db {

// ------------------------------------------------- the Query's master-detail

void Query::Private::applyMasterParams() { link.applyParams(params); }

void Query::Private::notifyDetails() {
    detailsPending = false;
    const auto copy = link.details;
    for (const auto& det : copy)
        if (det) det->d->masterMoved();
}

void Query::Private::masterMoved() {
    if (!active || !link.master) return;
    if (!link.master->isActive()) {
        q->close();
        return;
    }
    if (!link.paramsChanged(params)) return;
    checkBrowse();
    q->close();
    q->open();
}

void Query::setMaster(Query* master, const QList<MasterLink>& links) {
    if (master == this) throw DbError(QStringLiteral("Un set de date nu poate fi propriul master."));
    for (Query* m = master; m; m = m->d->link.master)
        if (m == this) throw DbError(QStringLiteral("Legatura master-detaliu ar forma un ciclu."));
    if (d->link.master) d->link.master->d->link.removeDetail(this);
    d->link.master = master;
    d->link.links = links;
    if (master) master->d->link.addDetail(this);
}

Query* Query::master() const { return d->link.master; }

}  // namespace kvo::db
