// Saved grid layouts: the view's arrangement as bytes (UTF-8 JSON of our own
// shape), stored by the layout screen in grid_style.grid_style_bytea.
//
//   {"kvoGridLayout": 1,
//    "columns": [{"field": "nr_inv", "visible": true, "width": 80}, ...],   (visual order)
//    "sort": [{"field": "den_tav", "desc": false}], "groups": ["gr_tav"], "groupFooters": true,
//    "filters": [{"name": "discontinued", "enabled": true,
//                 "conditions": [{"field": "discontinued", "op": "=", "type": "bool", "value": "f"}]}],
//    "filterRowVisible": true, "filterRow": {"den_tav": "ab"},
//    "footerVisible": true, "footer": [{"field": "val_initiala", "kind": "sum", "format": "#,##0.00"}],
//    "groupSummaries": [...]}
//
// Restoring applies what still matches the grid: columns the dataset no
// longer has are skipped, fields the layout does not name keep their place
// after the named ones. Bytes that are not such a document change nothing.
#include "platform/db/query.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/grid_view.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kvo::grid {

using kvo::db::Type;
using kvo::db::Value;

namespace {

// Identifies the document. saveLayout() stores 1 under this key; restoreLayout() reads a missing
// key as 0 and refuses anything below 1.
const char* const kMarker = "kvoGridLayout";

// A null is written as a type without "value", which keeps it apart from an empty string, whose
// "value" is "". The text form is used for every type, so numbers do not pass through a JSON
// double. The caller adds "field" and "op" to the same object, so those names must stay free here.
QJsonObject valueToJson(const Value& v) {
    QJsonObject o;
    o.insert(QStringLiteral("type"), QString::fromLatin1(kvo::db::typeName(v.type())));
    if (!v.isNull()) o.insert(QStringLiteral("value"), QString::fromUtf8(v.toPgText()));
    return o;
}

// Finds the type by the name valueToJson() wrote. A missing "value" gives a null whatever the
// type. An unknown type name returns false, and restoreLayout() then refuses the whole layout.
bool valueFromJson(const QJsonObject& o, Value* out) {
    static const Type types[] = {Type::Null, Type::Bool, Type::Int32, Type::Int64, Type::Double, Type::Decimal,
                                 Type::Date, Type::DateTime, Type::Time, Type::String, Type::Bytes};
    const QString name = o.value(QStringLiteral("type")).toString();
    for (Type t : types) {
        if (name == QLatin1String(kvo::db::typeName(t))) {
            if (t == Type::Null || !o.contains(QStringLiteral("value"))) {
                *out = Value();
                return true;
            }
            const QByteArray text = o.value(QStringLiteral("value")).toString().toUtf8();
            *out = Value::fromPgText(t, text.constData(), static_cast<int>(text.size()));
            return true;
        }
    }
    return false;
}

QJsonArray summariesToJson(const QList<SummaryItem>& items) {
    QJsonArray a;
    for (const SummaryItem& s : items)
        a.append(QJsonObject{{QStringLiteral("field"), s.field},
                             {QStringLiteral("kind"), summaryKindText(s.kind)},
                             {QStringLiteral("format"), s.format}});
    return a;
}

// An absent list is valid and leaves *out empty, while anything else that is not an array is
// refused. After a false, *out may already hold the earlier entries, so the caller has to discard
// it.
bool summariesFromJson(const QJsonValue& v, QList<SummaryItem>* out) {
    if (v.isUndefined()) return true;
    if (!v.isArray()) return false;
    for (const QJsonValue& e : v.toArray()) {
        const QJsonObject o = e.toObject();
        SummaryItem s;
        s.field = o.value(QStringLiteral("field")).toString();
        // An element that is not an object reads as an empty one and is refused here by its empty
        // field.
        if (s.field.isEmpty() || !summaryKindFromText(o.value(QStringLiteral("kind")).toString(), &s.kind)) return false;
        s.format = o.value(QStringLiteral("format")).toString();
        out->append(s);
    }
    return true;
}

}  // namespace

// Writes the arrangement as it stands, without posting or changing anything. Each key here has its
// counterpart in restoreLayout(), so the two must be changed together.
QByteArray DbGrid::saveLayout() const {
    QJsonObject root;
    root.insert(QLatin1String(kMarker), 1);
    QJsonArray cols;
    for (const ColumnState& s : columnStates())
        cols.append(QJsonObject{{QStringLiteral("field"), s.field},
                                {QStringLiteral("visible"), s.visible},
                                {QStringLiteral("width"), s.width}});
    root.insert(QStringLiteral("columns"), cols);
    QJsonArray sort;
    for (const SortField& s : sort_)
        sort.append(QJsonObject{{QStringLiteral("field"), s.field}, {QStringLiteral("desc"), s.descending}});
    root.insert(QStringLiteral("sort"), sort);
    root.insert(QStringLiteral("groups"), QJsonArray::fromStringList(groups_));
    root.insert(QStringLiteral("groupFooters"), groupFooters_);
    QJsonArray filters;
    for (const FilterSlot& s : slots_) {
        if (s.name == kFilterRowSlot) continue;  // rebuilt from the texts below
        QJsonArray conds;
        for (const FilterCondition& c : s.conditions) {
            // Starts from the value's own object and adds the condition's keys, so one flat object
            // holds field, operator, type and value.
            QJsonObject o = valueToJson(c.value);
            o.insert(QStringLiteral("field"), c.field);
            o.insert(QStringLiteral("op"), filterOpText(c.op));
            conds.append(o);
        }
        filters.append(QJsonObject{{QStringLiteral("name"), s.name},
                                   {QStringLiteral("enabled"), s.enabled},
                                   {QStringLiteral("conditions"), conds}});
    }
    root.insert(QStringLiteral("filters"), filters);
    root.insert(QStringLiteral("filterRowVisible"), isFilterRowVisible());
    QJsonObject rowTexts;
    // Empty texts are left out; on restore, a column without an entry has no filter text.
    for (auto it = filterRowTexts_.constBegin(); it != filterRowTexts_.constEnd(); ++it)
        if (!it.value().isEmpty()) rowTexts.insert(it.key(), it.value());
    root.insert(QStringLiteral("filterRow"), rowTexts);
    root.insert(QStringLiteral("footerVisible"), footerVisible_);
    root.insert(QStringLiteral("footer"), summariesToJson(footerSummaries_));
    root.insert(QStringLiteral("groupSummaries"), summariesToJson(groupSummaries_));
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Works in two phases: everything is parsed into locals, and members are assigned only once all of
// it was accepted. A false from the parsing phase therefore leaves the grid as it was. False is
// also returned for a good layout when postPending() fails.
bool DbGrid::restoreLayout(const QByteArray& bytes) {
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    // Empty input ends here too, as does valid JSON whose top level is an array.
    if (err.error != QJsonParseError::NoError || !doc.isObject()) return false;
    const QJsonObject root = doc.object();
    if (root.value(QLatin1String(kMarker)).toInt(0) < 1) return false;

    // Read everything first: a malformed part refuses the whole layout.
    QList<ColumnState> states;
    const QJsonValue colsV = root.value(QStringLiteral("columns"));
    if (!colsV.isUndefined() && !colsV.isArray()) return false;
    // The place in the array becomes the visual index, so the first column listed gets 0, the
    // second 1. Hidden columns take a number as well.
    int visual = 0;
    for (const QJsonValue& e : colsV.toArray()) {
        const QJsonObject o = e.toObject();
        const QString field = o.value(QStringLiteral("field")).toString();
        if (field.isEmpty()) return false;
        states.append({field, visual++, o.value(QStringLiteral("width")).toInt(0), o.value(QStringLiteral("visible")).toBool(true)});
    }
    // A layout without this list gives an empty one, and applying it clears the grid's current
    // sort. Groups and filters behave the same way.
    QList<SortField> sort;
    for (const QJsonValue& e : root.value(QStringLiteral("sort")).toArray()) {
        const QJsonObject o = e.toObject();
        const QString field = o.value(QStringLiteral("field")).toString();
        if (field.isEmpty()) return false;
        sort.append({field, o.value(QStringLiteral("desc")).toBool(false)});
    }
    QStringList groups;
    for (const QJsonValue& e : root.value(QStringLiteral("groups")).toArray()) {
        if (!e.isString()) return false;
        groups << e.toString();
    }
    QList<FilterSlot> filters;
    for (const QJsonValue& e : root.value(QStringLiteral("filters")).toArray()) {
        const QJsonObject o = e.toObject();
        FilterSlot s;
        s.name = o.value(QStringLiteral("name")).toString();
        if (s.name.isEmpty()) return false;
        s.enabled = o.value(QStringLiteral("enabled")).toBool(true);
        for (const QJsonValue& ce : o.value(QStringLiteral("conditions")).toArray()) {
            const QJsonObject co = ce.toObject();
            FilterCondition c;
            c.field = co.value(QStringLiteral("field")).toString();
            // The operator and value are read from the same object as the field. One unreadable
            // condition refuses the layout instead of restoring a filter that would let more rows
            // through.
            if (c.field.isEmpty() || !filterOpFromText(co.value(QStringLiteral("op")).toString(), &c.op) ||
                !valueFromJson(co, &c.value))
                return false;
            s.conditions.append(c);
        }
        filters.append(s);
    }
    QHash<QString, QString> rowTexts;
    const QJsonObject rowObj = root.value(QStringLiteral("filterRow")).toObject();
    // Keys are folded to lower case, so "Den_Tav" and "den_tav" are one entry.
    for (auto it = rowObj.constBegin(); it != rowObj.constEnd(); ++it) rowTexts.insert(it.key().toLower(), it.value().toString());
    QList<SummaryItem> footer, groupSums;
    if (!summariesFromJson(root.value(QStringLiteral("footer")), &footer) ||
        !summariesFromJson(root.value(QStringLiteral("groupSummaries")), &groupSums))
        return false;

    // Apply.
    if (!postPending()) return false;
    // From here on nothing returns false, so the remaining steps run to the end and their order
    // matters.
    applyColumnStates(states);
    // A timeout still pending from before the restore must not act on the texts replaced below.
    filterRowTimer_.stop();
    // Only columns named in the layout are set in the loop, so without this the others would go on
    // showing their old text.
    header()->clearFilterTexts();
    filterRowTexts_ = rowTexts;
    for (auto it = rowTexts.constBegin(); it != rowTexts.constEnd(); ++it) {
        // A text for a column the grid lacks has no header cell to go to and is passed over here;
        // it is still in `filterRowTexts_`.
        const int l = logicalColumn(it.key());
        if (l >= 0) header()->setFilterText(l, it.value());
    }
    setFilterRowVisible(root.value(QStringLiteral("filterRowVisible")).toBool(isFilterRowVisible()));
    // Replaces every slot, and saved layouts hold none for the filter row. The rebuild must
    // therefore follow this assignment, and also the one to `filterRowTexts_`, from which that
    // slot is made.
    slots_ = filters;
    rebuildFilterRowSlot();  // adds the filter-row slot and applies every slot
    applyFilter();
    sort_ = sort;
    groups_ = groups;
    // A missing key turns group footers on, whereas the filter row and the footer keep their
    // present visibility when theirs is missing.
    groupFooters_ = root.value(QStringLiteral("groupFooters")).toBool(true);
    groupSummaries_ = groupSums;
    // Called once, after sort, groups, group footers and group summaries are all in place, so it
    // never works on a mix of old and new settings.
    applySortAndGroups();
    footerSummaries_ = footer;
    setFooterVisible(root.value(QStringLiteral("footerVisible")).toBool(footerVisible_));
    // Comes last because both summary lists have been replaced by now; results computed for the
    // old ones no longer apply.
    invalidateSummaries();
    return true;
}

}  // namespace kvo::grid
