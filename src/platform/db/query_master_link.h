#pragma once
// The master-detail link of a Query (internal to the layer): the detail's
// side (its master and which parameter takes which master field) and the
// master's side (its details, told when the master opens, moves or closes).
#include "platform/db/params.h"
#include "platform/db/query.h"

#include <QList>
#include <QPointer>
#include <utility>
#include <vector>

namespace kvo::db::detail {

class MasterDetailLink {
public:
    QPointer<Query> master;
    QList<MasterLink> links;
    std::vector<QPointer<Query>> details;

    // The parameters take the master's current field values (null when the
    // master is closed or empty).
    void applyParams(Params& params) const;
    // True when a parameter differs from the master's current field value.
    bool paramsChanged(const Params& params) const;
    // Detail field name and master value of each link, for a new detail row
    // (empty when the master has no current row; links naming a master field
    // that does not exist are left out).
    std::vector<std::pair<QString, Value>> insertDefaults() const;

    void addDetail(Query* detail) { details.push_back(detail); }
    void removeDetail(const Query* detail);
};

}  // namespace kvo::db::detail
