#include "platform/db/query_master_link.h"

#include "platform/db/query_private.h"

#include <QPointer>

#include <algorithm>
#include <exception>
#include <vector>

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

// The master moved (or was re-read, opened, closed). Every detail whose rows
// belonged to the master's previous row is emptied first, then each is read
// again for the new row. A detail whose read fails stays empty (it is read
// at the master's next move): it never shows the rows of another master
// row. After a lost connection the remaining details are not tried (they
// stay empty too); otherwise each is tried. The first error is raised.
void Query::Private::notifyDetails() {
    detailsPending = false;
    if (link.details.empty()) return;
    const auto copy = link.details;
    std::exception_ptr first;
    bool connectionLost = false;
    auto attempt = [&](auto&& step) {
        try {
            step();
        } catch (const DbError& e) {
            if (!first) first = std::current_exception();
            connectionLost = connectionLost || e.isConnectionError();
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    };
    std::vector<QPointer<Query>> toRead;
    for (const auto& det : copy)
        if (det) attempt([&] {
                if (det->d->clearForMaster()) toRead.push_back(det);
            });
    for (const auto& det : toRead) {
        if (connectionLost) break;
        if (det) attempt([&] { det->d->masterMoved(); });
    }
    if (first) std::rethrow_exception(first);
}

bool Query::Private::clearForMaster() {
    if (!link.master) return false;
    if (!active) return closedByMaster && link.master->isActive();  // still to be read for its master
    if (link.master->isActive() && !link.paramsChanged(params)) return false;  // the same master row
    checkBrowse();  // an unposted row is kept (and reported) rather than lost
    closeForMaster();
    return link.master->isActive();
}

void Query::Private::closeForMaster() {
    const bool follows = active || closedByMaster;
    closingForMaster = true;
    try {
        q->close();
    } catch (...) {
        closingForMaster = false;
        throw;
    }
    closingForMaster = false;
    if (follows) closedByMaster = true;
}

void Query::Private::masterMoved() {
    if (!link.master || active || !closedByMaster || !link.master->isActive()) return;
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
