#pragma once
// TfrmProc: the invisible form of integration procedures (never shown).
// frmProc() creates it on first use (registry key "frmProc").
//
// It is the suite's library of courier and lookup operations: each public
// method keeps the name and the argument list (out parameters by reference)
// the suite's screens call, and delegates to one class per service:
//   Fan Courier   kvo::awb::FanCourierClient  (u_awbFanCourier.h)
//   DPD           kvo::awb::DpdClient         (u_awbDPD.h)
//   NemoExpres    kvo::awb::NemoExpresClient  (u_awbNemoExpres.h)
//   UrgentCurier  kvo::awb::UrgentCurierClient (u_awbUrgentCurier.h)
//   Memex         kvo::awb::MemexClient       (u_awbMemex.h)
//   DSV (SFTP)    kvo::awb::DsvExchange       (u_dsv.h)
//   postal codes, VAT-payer list              (u_publicLookups.h)
// The shared parts (account rows, awb rows, audit row, text helpers,
// files) are in u_awb.h; a new courier gets its own class there and a thin
// method here. Errors are raised as kvo::awb::CourierError,
// kvo::net::NetError or kvo::db::DbError, except where an operation reports
// through its out parameters, its text result or a message box (see the
// client's header).
//
// Besides the service clients it lends two shared services: dsouToExcel (the
// dataset to an .xlsx workbook, see core/screens/u_frmDataSourceToExcel.h) and
// fncGetTempDirectory.
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

namespace kvo::db {
class Query;
}
namespace kvo::awb {
class CodPostalTable;
}

class TfrmProc : public QObject {
    Q_OBJECT
public:
    explicit TfrmProc(QObject* parent = nullptr);

    // Writes the open dataset `dsou` to the workbook fileName + ".xlsx" (a
    // name already ending in ".xlsx" keeps it). Errors are raised
    // (kvo::grid::XlsxError, kvo::db::DbError).
    void dsouToExcel(kvo::db::Query* dsou, const QString& fileName);
    // The system's temporary folder with its trailing separator.
    QString fncGetTempDirectory();

    // ---- public state
    QString vTokenFanCourier;  // bearer token of the last Fan Courier login
    QString vPackageNoMemex;   // package number of the last Memex shipment

    // ---- the library's own operations (kvo::awb helpers)
    void InsertActiuneBD(const QString& actiune, const QString& emitent, const QString& eu_punct_lucru,
                         const QString& obs, const QDate& data_doc, const QString& tip_doc, const QString& nr_doc);
    QString fncKvosirCSV(const QString& pSir);
    QString ExtrageNumarDinSir(const QString& unSir);

    // ---- Fan Courier
    QString fncFanCourierScrieAWB(const QString& pTypeOfService, const QString& pBank, const QString& pIBAN,
                                  const QString& pNrOfEnvelopes, const QString& pNrOfParcels, const QString& pWeight,
                                  const QString& pPaymentOfShipment, const QString& pReimbursement,
                                  const QString& pReimbursementTransportPayment, const QString& pDeclaredValue,
                                  const QString& pContactPerson1, const QString& pObservations, const QString& pContains,
                                  const QString& pRecipientName, const QString& pContactPerson2, const QString& pPhone,
                                  const QString& pFax, const QString& pEmail, const QString& pCounty,
                                  const QString& pTown, const QString& pStreet, const QString& pNumber,
                                  const QString& pPostalCode, const QString& pBlockBuilding, const QString& pEntrance,
                                  const QString& pFloor, const QString& pFlat, const QString& pHeightOfPacket,
                                  const QString& pWidthOfPacket, const QString& pLenghtOfPacket,
                                  const QString& pClientDen);
    QString GetTokenFanCourierApi(const QString& pUserName, const QString& pUserPass);
    QString fncFanCourierScrieAWBApi(const QString& pClientDen, const QString& pTipServiciu, const QString& pBanca,
                                     const QString& pIBAN, const QString& pPlataExpeditie,
                                     const QString& pPlataRambursLa, const QString& pObservatii,
                                     const QString& pContinut, const QString& pNumeDestinatar,
                                     const QString& pPersoanaContact, const QString& pTelefon, const QString& pEmail,
                                     const QString& pJudet, const QString& pLocalitatea, const QString& pStrada,
                                     const QString& pNr, const QString& pCodPostal, const QString& pRestituire,
                                     const QString& pCentruCost, const QString& pOptiuni, int pNrPlicuri,
                                     int pNrColete, double pGreutate, double pCod, double pValoareDeclarata,
                                     double pInaltimePachet, double pLatimePachet, double pLungimePachet);
    QString fncFanCourierPrintAWBApi(const QString& pNrAWB, const QString& pClientDen, const QString& pPageFormat);
    QString fncFanCourierPrintAWB(const QString& pNrAWB, const QString& pClientDen);
    QString fncFanCourierStergeAWBApi(const QString& pNrAWB, const QString& pClientDen);
    QString fncFanCourierStergeAWB(const QString& pNrAWB, const QString& pClientDen);

    // ---- DPD
    void awbDPD_ins(const QString& clientDen, const QString& name1, const QString& name2, const QString& street,
                    const QString& city, const QString& country, const QString& pcode, const QString& email,
                    const QString& phone, const QString& remark, const QString& weight, const QString& num_of_parcel,
                    const QString& parcel_type, const QString& cod_amount, const QString& cod_purpose,
                    const QString& hins_amount, const QString& hins_currency, const QString& hins_content,
                    const QString& service_id, const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc,
                    QString& status, QString& errLog, QString& awb);
    void awbDPD_del(const QString& clientDen, const QString& nrColet, QString& status, QString& errLog);
    void awbDPD_dataSend(const QString& clientDen, QString& status, QString& errLog, QString& mesajNrColeteTransferate);
    void awbDPD_ins_aducere(const QString& clientDen, const QString& partener, const QString& pcode,
                            const QString& country, const QString& city, const QString& street, const QString& phone,
                            const QString& email, const QString& info1, const QString& info2, const QString& rname,
                            const QString& rpcode, const QString& rcity, const QString& rstreet, const QDate& dataDoc,
                            const QString& tipDoc, const QString& nrDoc, QString& awb);
    void awbDPD_print_colet(const QString& clientDen, const QString& nrColet);

    // ---- NemoExpres
    void awbNemoExpres_ins(const QString& clientDen, const QString& recipient, const QString& contact_person,
                           int postal_code, const QString& address, const QString& phone, const QString& email,
                           const QString& service_type, int envelope_nr, int package_nr, int pallet_nr, int weight,
                           int volume, const QString& payer, const QString& cash_on_delivery_type,
                           double cash_on_delivery, const QString& bank, const QString& iban, double declared_value,
                           const QString& content, const QString& special_conditions, const QString& observations,
                           const QString& extra_1, const QString& extra_2, QString& awb);
    void awbNemoExpres_print(const QString& clientDen, const QString& awb);
    void awbNemoExpres_del(const QString& clientDen, const QString& awb, QString& awb_status);
    void awbNemoExpres_status(const QString& clientDen, const QString& awb, QString& awb_status,
                              QString& awb_status_date);

    // ---- UrgentCurier
    void awbUrgentCurier_ins(const QString& clientDen, const QString& partener, const QString& judet,
                             const QString& localitate, const QString& strada, const QString& nrStrada,
                             const QString& adresa, const QString& persoanaContact, const QString& persoanaContactTel,
                             const QString& persoanaContactEmail, int nrColete, int nrPlicuri, int greutateTotala,
                             double valoareDeclarata, double valoareRamburs, int cinePlateste, bool seLivreazaSambata,
                             const QString& obs, const QString& continutPachet, const QDate& dataDoc,
                             const QString& tipDoc, const QString& nrDoc, QString& awb);
    void awbUrgentCurier_del(const QString& clientDen, const QString& awb);
    void awbUrgentCurier_print(const QString& clientDen, const QString& awb);

    // ---- Memex (the package number also lands in vPackageNoMemex)
    QString CreateShipment(const QString& pServiceId, const QString& pShipToName, const QString& pShipToAddress,
                           const QString& pShipToCity, const QString& pShipToPostCode,
                           const QString& pShipToCountryCode, const QString& pShipToPerson,
                           const QString& pShipToContact, const QString& pShipToEmail, const QString& pShipFromName,
                           const QString& pShipFromAddress, const QString& pShipFromCity,
                           const QString& pShipFromPostCode, const QString& pShipFromCountryCode,
                           const QString& pShipFromPerson, const QString& pShipFromContact,
                           const QString& pShipFromEmail, const QString& pParcelWeight, const QString& pParcelD,
                           const QString& pParcelW, const QString& pParcelS, const QString& pNrParcels,
                           const QString& pAmount, const QString& pInsuranceAmount,
                           const QString& pContentDescription);
    QString awbMemex_print(const QString& clientDen, const QString& awb);
    // The SOAP log hooks of the Memex proxy (one log_soap_memex row each).
    void HTTPRIO1_MemexBeforeExecute(const QString& MethodName, const QByteArray& SOAPRequest);
    void HTTPRIO1_MemexAfterExecute(const QString& MethodName, const QByteArray& SOAPResponse);

    // ---- DSV (SFTP)
    void trimite_XML_comanda_livrare_DSV(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc);
    void preluare_mesaje_DSV();

    // ---- postal codes and VAT-payer list
    // Fills dxMemDataCodPostal (sorted by localitate, adresa).
    void openapi_cauta_cod_postal(const QString& judet, const QString& localitate, const QString& strada);
    void get_by_cif_anaf(const QStringList& cifList, const QDate& dataInterogare, bool& ok, QString& errMsg,
                         QString& raspuns_Anaf);
    // The postal-code result table (owned by the form; the calling screen shows it).
    kvo::awb::CodPostalTable* dxMemDataCodPostal = nullptr;
};

// The instance, created on first use (owned by the application object).
TfrmProc* frmProc();
