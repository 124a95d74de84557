#pragma once
// Public lookups of the procedure library: postal codes through a public
// address API, and the tax authority's VAT-payer status for a list of codes.
//
// Both base addresses are rows of servicii_web_anaf in the shared general
// database (dmKvo->pgConKvoGen), read at every call:
//   "coduri_postale"       the address API (plain http); path "/api/addresses.json"
//   "platitori_tva_lista"  the tax authority; path "/PlatitorTvaRest/api/v1/ws/tva"
// A missing or empty row raises CourierError before anything is sent.
// Requests carry no authentication; time-outs are the network layer's.
#include <QAbstractTableModel>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

namespace kvo::awb {

inline const QString kServiciuCoduriPostale = QStringLiteral("coduri_postale");
inline const QString kServiciuPlatitoriTvaLista = QStringLiteral("platitori_tva_lista");

// The base address of a service of servicii_web_anaf (trailing '/' dropped).
QString serviceBaseUrl(const QString& serviciuWeb);

// The postal-code result table (dxMemDataCodPostal): columns cod_postal,
// judet, localitate, sector (never filled), adresa, whole texts; rows kept
// sorted by localitate, then adresa (case-insensitive, ties by exact text).
class CodPostalTable : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Row {
        QString cod_postal, judet, localitate, sector, adresa;
    };
    enum Column { ColCodPostal, ColJudet, ColLocalitate, ColSector, ColAdresa, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_.size(); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : ColumnCount; }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Replaces every row (sorted as above).
    void setRows(QVector<Row> rows);
    const QVector<Row>& rows() const { return rows_; }

private:
    QVector<Row> rows_;
};

// The query of the address API: description, location, county, each
// percent-encoded.
QString postalCodeQuery(const QString& judet, const QString& localitate, const QString& strada);

// Searches and replaces the rows of `table`. The reply must be a JSON array
// of objects with the members zip, county, location, description (any
// other reply raises CourierError and leaves the table as it was);
// transport errors raise kvo::net::NetError.
void cautaCodPostal(CodPostalTable& table, const QString& judet, const QString& localitate, const QString& strada);

// The VAT-list request body: [{"cui":<number>,"data":"yyyy-mm-dd"},...]
// without blanks. An empty list raises
// "(get_by_cif_anaf) - Lista de CUI-uri este goala."; a code that is not
// 1 to 18 digits 0-9 raises
// "(get_by_cif_anaf) - CUI-ul '<code>' nu este format doar din cifre.".
QByteArray vatListBody(const QStringList& cifList, const QDate& dataInterogare);

// get_by_cif_anaf: ok false, errMsg "fara mesaj", raspuns empty; then the
// POST (application/json, Content-Encoding "utf-8"); a 2xx answer gives
// raspuns = its text and ok true. Any failure (bad list, no address,
// transport, an HTTP error status) sets errMsg to its text and raises
// CourierError with that text.
void getByCifAnaf(const QStringList& cifList, const QDate& dataInterogare, bool& ok, QString& errMsg, QString& raspuns);

}  // namespace kvo::awb
