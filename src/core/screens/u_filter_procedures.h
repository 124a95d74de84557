#pragma once
// Native-connection twins of the period writer and of the article builder
// of the data module (u_reportBuilders.h): they work on the native
// connection's datasets instead of the company connection's.
#include <QDate>
#include <QString>

namespace kvo::db {
class Connection;
class Query;
}  // namespace kvo::db

// Writes the six period dates into data_list on the data module's native
// connection (pgConn), through the period guard: inside a transaction of the
// connection the write joins it, otherwise it commits at once.
void scrie_data_listPg(const QDate& vdata_incep, const QDate& vdata_sf, const QDate& vdata_incep_f,
                       const QDate& vdata_sf_f, const QDate& vdata_incep_bal, const QDate& vdata_sf_bal);
// The same on a given connection.
void scrie_data_listPg(kvo::db::Connection& conn, const QDate& vdata_incep, const QDate& vdata_sf,
                       const QDate& vdata_incep_f, const QDate& vdata_sf_f, const QDate& vdata_incep_bal,
                       const QDate& vdata_sf_bal);

// The article builder for a native dataset: articles (cha) through
// TfrmArticolSelect, article groups (chgra) through TfrmGrupe_articolselect,
// both on the dataset's session. Result as CreateSqlArticol.
bool CreateSqlArticolPg(const QString& articolfiltru, bool cha, bool chgra, const QString& vview,
                        const QString& vsql, const QString& vwhere, const QString& vorder, kvo::db::Query& vds,
                        const QDate& vdata_incep, const QDate& vdata_sf, const QDate& vdata_incep_f,
                        const QDate& vdata_sf_f, const QDate& vdata_incep_bal, const QDate& vdata_sf_bal);
