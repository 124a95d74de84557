#pragma once
// Report-SQL builders of the data module.
//
// The customer, supplier and stock list screens call these through dmKvo:
// a builder runs the tick-list dialogs the screen asks for, completes the
// report's SQL text, writes the report period into data_list and opens the
// report's dataset. TdmKvo derives from ReportSqlBuilders, so the calls read
// dmKvo->CreateSql(...).
//
// Work tables live in the session of the report's dataset (the dialogs
// create them there as temporary tables) and are dropped on every way out.
// The period and the report's open go through the period guard in one
// transaction on the report's connection (PeriodGuard::writeAndRead): the
// report reads its own period, whatever another operator writes meanwhile,
// and waits for nobody. filterMarker is "(F)" only after a restricted report
// was opened.
//
// Result: true when the dataset was opened; false when a dialog was
// cancelled (the dataset stays closed with its previous text and data_list
// is not written). Database errors propagate after the drops.
#include <QDate>
#include <QString>

namespace kvo::db {
class Connection;
class Query;
}  // namespace kvo::db

namespace kvo {
class PeriodGuard;
}

class ReportSqlBuilders {
public:
    // conKvo: the company connection of the period writer (and of report
    // datasets that have no connection of their own); guard: the data
    // module's period guard, through which data_list is written.
    ReportSqlBuilders(kvo::db::Connection* conKvo, kvo::PeriodGuard* guard) : conKvo_(conKvo), guard_(guard) {}
    virtual ~ReportSqlBuilders() = default;
    void setBuilderConnection(kvo::db::Connection* conKvo) { conKvo_ = conKvo; }

    // Writes the six period dates into data_list on conKvo, through the
    // period guard: inside a transaction of conKvo the write joins it (the
    // caller reads its view before committing), otherwise it commits at once.
    void scrie_data_list(const QDate& vdata_incep, const QDate& vdata_sf, const QDate& vdata_incep_f,
                         const QDate& vdata_sf_f, const QDate& vdata_incep_bal, const QDate& vdata_sf_bal);

    // Partners (chp) and partner groups (chgrp); partenerfiltru is a
    // condition on table partener ("true", "da_nu_client", "da_nu_furnizor").
    bool CreateSql(const QString& partenerfiltru, bool chp, bool chgrp, const QString& vview, const QString& vsql,
                   const QString& vwhere, const QString& vorder, kvo::db::Query& vds, const QDate& vdata_incep,
                   const QDate& vdata_sf, const QDate& vdata_incep_f, const QDate& vdata_sf_f,
                   const QDate& vdata_incep_bal, const QDate& vdata_sf_bal);
    // Partners, partner groups and cost places (chloc); vwhere is not used.
    bool CreateSql1(const QString& partenerfiltru, bool chp, bool chgrp, bool chloc, const QString& vview,
                    const QString& vsql, const QString& vwhere, const QString& vorder, kvo::db::Query& vds,
                    const QDate& vdata_incep, const QDate& vdata_sf, const QDate& vdata_incep_f,
                    const QDate& vdata_sf_f, const QDate& vdata_incep_bal, const QDate& vdata_sf_bal);
    // Articles (cha) and article groups (chgra); articolfiltru is a
    // condition on table articol.
    bool CreateSqlArticol(const QString& articolfiltru, bool cha, bool chgra, const QString& vview,
                          const QString& vsql, const QString& vwhere, const QString& vorder, kvo::db::Query& vds,
                          const QDate& vdata_incep, const QDate& vdata_sf, const QDate& vdata_incep_f,
                          const QDate& vdata_sf_f, const QDate& vdata_incep_bal, const QDate& vdata_sf_bal);
    // Articles (cha) and partners (chp).
    bool CreateSqlPartenerArticol(const QString& articolfiltru, bool cha, bool chp, const QString& vview,
                                  const QString& vsql, const QString& vwhere, const QString& vorder,
                                  kvo::db::Query& vds, const QDate& vdata_incep, const QDate& vdata_sf,
                                  const QDate& vdata_incep_f, const QDate& vdata_sf_f,
                                  const QDate& vdata_incep_bal, const QDate& vdata_sf_bal);
    // Commission agents (chc); comisionarfiltru is accepted and not used.
    bool CreateSqlComisionar(const QString& comisionarfiltru, bool chc, const QString& vview, const QString& vsql,
                             const QString& vwhere, const QString& vorder, kvo::db::Query& vds,
                             const QDate& vdata_incep, const QDate& vdata_sf, const QDate& vdata_incep_f,
                             const QDate& vdata_sf_f, const QDate& vdata_incep_bal, const QDate& vdata_sf_bal);

private:
    kvo::db::Connection* conKvo_ = nullptr;
    kvo::PeriodGuard* guard_ = nullptr;
};
