/*
 * Forwards courier, lookup, export and audit calls from the suite's screens to the classes and
 * helper functions that do the work. A courier method packs its arguments into the service's
 * shipment structure where there is one, builds a client that lives only for that call, and hands
 * back the result as a return value or through reference parameters. What must outlast a call
 * therefore sits in this object: the Fan Courier token given to each new client, the last Memex
 * package number and the postal-code table. Errors are not swallowed here; an exception from a
 * client reaches the calling screen.
 */
#include "webservices/u_frmProc.h"

#include "core/screens/u_frmDataSourceToExcel.h"
#include "core/screens/u_procShared.h"
#include "core/screens/u_screens.h"
#include "platform/db/errors.h"
#include "webservices/u_awb.h"
#include "webservices/u_awbDPD.h"
#include "webservices/u_awbFanCourier.h"
#include "webservices/u_awbNemoExpres.h"
#include "webservices/u_awbUrgentCurier.h"
#include "webservices/u_awbMemex.h"
#include "webservices/u_dsv.h"
#include "webservices/u_publicLookups.h"

#include <QCoreApplication>

KVO_REGISTER_OBJECT(TfrmProc, frmProc);

// The table gets this object as its Qt parent, so it is deleted together with the form and needs
// no destructor code. It exists from construction on, which is why openapi_cauta_cod_postal can
// dereference the pointer without a check.
TfrmProc::TfrmProc(QObject* parent) : QObject(parent), dxMemDataCodPostal(new kvo::awb::CodPostalTable(this)) {
    setObjectName(QStringLiteral("frmProc"));
    dxMemDataCodPostal->setObjectName(QStringLiteral("dxMemDataCodPostal"));
}

void TfrmProc::dsouToExcel(kvo::db::Query* dsou, const QString& fileName) {
    // The writer below takes the dataset by reference, so a null pointer has to be stopped before
    // it is dereferenced. The caller gets a DbError with a readable text and no file name is
    // worked out.
    if (!dsou) throw kvo::db::DbError(QStringLiteral("Nu a fost ales setul de date de exportat."));
    kvo::writeDatasetToXlsx(*dsou, kvo::xlsxTargetName(fileName));
}

// The leading :: picks the free function of the same name. Without it the call would resolve to
// this member and recurse without end.
QString TfrmProc::fncGetTempDirectory() { return ::fncGetTempDirectory(); }

// ---------------------------------------------------------------- own operations

void TfrmProc::InsertActiuneBD(const QString& actiune, const QString& emitent, const QString& eu_punct_lucru,
                               const QString& obs, const QDate& data_doc, const QString& tip_doc, const QString& nr_doc) {
    kvo::awb::insertActiuneBD(actiune, emitent, eu_punct_lucru, obs, data_doc, tip_doc, nr_doc);
}

QString TfrmProc::fncKvosirCSV(const QString& pSir) { return kvo::awb::fncKvosirCSV(pSir); }
QString TfrmProc::ExtrageNumarDinSir(const QString& unSir) { return kvo::awb::ExtrageNumarDinSir(unSir); }

// ---------------------------------------------------------------- Fan Courier

QString TfrmProc::fncFanCourierScrieAWB(
    const QString& pTypeOfService, const QString& pBank, const QString& pIBAN, const QString& pNrOfEnvelopes,
    const QString& pNrOfParcels, const QString& pWeight, const QString& pPaymentOfShipment,
    const QString& pReimbursement, const QString& pReimbursementTransportPayment, const QString& pDeclaredValue,
    const QString& pContactPerson1, const QString& pObservations, const QString& pContains,
    const QString& pRecipientName, const QString& pContactPerson2, const QString& pPhone, const QString& pFax,
    const QString& pEmail, const QString& pCounty, const QString& pTown, const QString& pStreet,
    const QString& pNumber, const QString& pPostalCode, const QString& pBlockBuilding, const QString& pEntrance,
    const QString& pFloor, const QString& pFlat, const QString& pHeightOfPacket, const QString& pWidthOfPacket,
    const QString& pLenghtOfPacket, const QString& pClientDen) {
    // The list is positional: 30 texts, from the service type at index 0 to the packet length at
    // index 29. An empty value must still keep its place, since leaving one out would move all
    // later ones down by one; without pFax at index 16, for example, the e-mail would land there.
    // pClientDen is not part of the list and travels as a separate argument.
    const QStringList fields = {pTypeOfService, pBank, pIBAN, pNrOfEnvelopes, pNrOfParcels, pWeight,
                                pPaymentOfShipment, pReimbursement, pReimbursementTransportPayment, pDeclaredValue,
                                pContactPerson1, pObservations, pContains, pRecipientName, pContactPerson2, pPhone,
                                pFax, pEmail, pCounty, pTown, pStreet, pNumber, pPostalCode, pBlockBuilding,
                                pEntrance, pFloor, pFlat, pHeightOfPacket, pWidthOfPacket, pLenghtOfPacket};
    return kvo::awb::FanCourierClient(vTokenFanCourier).scrieAwb(fields, pClientDen);
}

// The stored token is handed to the client and the text from getToken goes back to the caller.
// This body makes no assignment to vTokenFanCourier itself, so look at how the client takes its
// constructor argument before changing either side.
QString TfrmProc::GetTokenFanCourierApi(const QString& pUserName, const QString& pUserPass) {
    return kvo::awb::FanCourierClient(vTokenFanCourier).getToken(pUserName, pUserPass);
}

QString TfrmProc::fncFanCourierScrieAWBApi(
    const QString& pClientDen, const QString& pTipServiciu, const QString& pBanca, const QString& pIBAN,
    const QString& pPlataExpeditie, const QString& pPlataRambursLa, const QString& pObservatii,
    const QString& pContinut, const QString& pNumeDestinatar, const QString& pPersoanaContact,
    const QString& pTelefon, const QString& pEmail, const QString& pJudet, const QString& pLocalitatea,
    const QString& pStrada, const QString& pNr, const QString& pCodPostal, const QString& pRestituire,
    const QString& pCentruCost, const QString& pOptiuni, int pNrPlicuri, int pNrColete, double pGreutate,
    double pCod, double pValoareDeclarata, double pInaltimePachet, double pLatimePachet, double pLungimePachet) {
    // Fields are set by name, so the order of members in ApiShipment does not matter here, unlike
    // the positional list of fncFanCourierScrieAWB. A member added to the structure needs its own
    // line below, or it keeps whatever default the structure gives it.
    kvo::awb::FanCourierClient::ApiShipment s;
    s.tipServiciu = pTipServiciu;
    s.banca = pBanca;
    s.iban = pIBAN;
    s.plataExpeditie = pPlataExpeditie;
    s.plataRambursLa = pPlataRambursLa;
    s.observatii = pObservatii;
    s.continut = pContinut;
    s.numeDestinatar = pNumeDestinatar;
    s.persoanaContact = pPersoanaContact;
    s.telefon = pTelefon;
    s.email = pEmail;
    s.judet = pJudet;
    s.localitatea = pLocalitatea;
    s.strada = pStrada;
    s.nr = pNr;
    s.codPostal = pCodPostal;
    s.restituire = pRestituire;
    s.centruCost = pCentruCost;
    s.optiuni = pOptiuni;
    // From here on the values are real numbers, not texts as in the older call, so any formatting
    // with a decimal separator happens after this point.
    s.nrPlicuri = pNrPlicuri;
    s.nrColete = pNrColete;
    s.greutate = pGreutate;
    s.cod = pCod;
    s.valoareDeclarata = pValoareDeclarata;
    s.inaltimePachet = pInaltimePachet;
    s.latimePachet = pLatimePachet;
    s.lungimePachet = pLungimePachet;
    return kvo::awb::FanCourierClient(vTokenFanCourier).scrieAwbApi(pClientDen, s);
}

// The waybill number comes first and the client name second in the Fan Courier print and delete
// calls, while the DPD, NemoExpres and UrgentCurier ones take the client name first. Both are
// QString, so a swapped pair compiles without complaint.
QString TfrmProc::fncFanCourierPrintAWBApi(const QString& pNrAWB, const QString& pClientDen, const QString& pPageFormat) {
    return kvo::awb::FanCourierClient(vTokenFanCourier).printAwbApi(pNrAWB, pClientDen, pPageFormat);
}

QString TfrmProc::fncFanCourierPrintAWB(const QString& pNrAWB, const QString& pClientDen) {
    return kvo::awb::FanCourierClient(vTokenFanCourier).printAwb(pNrAWB, pClientDen);
}

QString TfrmProc::fncFanCourierStergeAWBApi(const QString& pNrAWB, const QString& pClientDen) {
    return kvo::awb::FanCourierClient(vTokenFanCourier).stergeAwbApi(pNrAWB, pClientDen);
}

QString TfrmProc::fncFanCourierStergeAWB(const QString& pNrAWB, const QString& pClientDen) {
    return kvo::awb::FanCourierClient(vTokenFanCourier).stergeAwb(pNrAWB, pClientDen);
}

// ---------------------------------------------------------------- DPD

void TfrmProc::awbDPD_ins(const QString& clientDen, const QString& name1, const QString& name2, const QString& street,
                          const QString& city, const QString& country, const QString& pcode, const QString& email,
                          const QString& phone, const QString& remark, const QString& weight,
                          const QString& num_of_parcel, const QString& parcel_type, const QString& cod_amount,
                          const QString& cod_purpose, const QString& hins_amount, const QString& hins_currency,
                          const QString& hins_content, const QString& service_id, const QDate& dataDoc,
                          const QString& tipDoc, const QString& nrDoc, QString& status, QString& errLog, QString& awb) {
    // The results are emptied before anything else, so a failed call cannot leave values of an
    // earlier shipment in the caller's variables. It also means that an out argument must not be
    // the same variable as one of the inputs, because the inputs are read only after this.
    status.clear();
    errLog.clear();
    awb.clear();
    // The 22 values are matched by position, so their order has to follow the members of Shipment.
    // Most are texts, and two neighbours exchanged by mistake, such as city and country, would
    // still compile.
    const kvo::awb::DpdClient::Shipment s{clientDen,   name1,       name2,         street,       city,
                                          country,     pcode,       email,         phone,        remark,
                                          weight,      num_of_parcel, parcel_type, cod_amount,   cod_purpose,
                                          hins_amount, hins_currency, hins_content, service_id, dataDoc,
                                          tipDoc,      nrDoc};
    // Declared outside the try block so that the handler can still read what insert stored in it
    // before it threw.
    kvo::awb::DpdClient::Result r;
    try {
        kvo::awb::DpdClient().insert(s, r);
    } catch (...) {
        // On failure the caller gets both the exception and the details gathered so far. If insert
        // fills errLog and then throws, errLog arrives with that text while awb stays empty from
        // the clearing above.
        status = r.status;
        errLog = r.errLog;
        // A bare throw passes on the same exception object, so callers that catch a specific type
        // such as CourierError still match it.
        throw;
    }
    status = r.status;
    errLog = r.errLog;
    awb = r.awb;
}

void TfrmProc::awbDPD_del(const QString& clientDen, const QString& nrColet, QString& status, QString& errLog) {
    status.clear();
    errLog.clear();
    // Here the result is the return value, so if cancel throws nothing is copied and both outputs
    // stay empty. This differs from awbDPD_ins, which saves the partial result first.
    const kvo::awb::DpdClient::Result r = kvo::awb::DpdClient().cancel(clientDen, nrColet);
    status = r.status;
    errLog = r.errLog;
}

void TfrmProc::awbDPD_dataSend(const QString& clientDen, QString& status, QString& errLog,
                               QString& mesajNrColeteTransferate) {
    status.clear();
    errLog.clear();
    mesajNrColeteTransferate.clear();
    // The message text goes straight to the client instead of through Result, so it may already
    // hold something if dataSend throws, whereas status and errLog are set only after a normal
    // return.
    const kvo::awb::DpdClient::Result r = kvo::awb::DpdClient().dataSend(clientDen, mesajNrColeteTransferate);
    status = r.status;
    errLog = r.errLog;
}

void TfrmProc::awbDPD_ins_aducere(const QString& clientDen, const QString& partener, const QString& pcode,
                                  const QString& country, const QString& city, const QString& street,
                                  const QString& phone, const QString& email, const QString& info1,
                                  const QString& info2, const QString& rname, const QString& rpcode,
                                  const QString& rcity, const QString& rstreet, const QDate& dataDoc,
                                  const QString& tipDoc, const QString& nrDoc, QString& awb) {
    awb.clear();
    // Also positional, with 17 values, but the address runs postal code, country, city, street,
    // whereas awbDPD_ins takes street, city, country, postal code. Do not copy an argument list
    // from one call to the other.
    const kvo::awb::DpdClient::Collection c{clientDen, partener, pcode, country, city,  street,  phone,
                                            email,     info1,    info2, rname,   rpcode, rcity, rstreet,
                                            dataDoc,   tipDoc,   nrDoc};
    // There is no status or errLog here; when collect throws, the caller is left with an empty awb
    // and the exception.
    awb = kvo::awb::DpdClient().collect(c);
}

void TfrmProc::awbDPD_print_colet(const QString& clientDen, const QString& nrColet) {
    kvo::awb::DpdClient().printLabels(clientDen, nrColet);
}

// ---------------------------------------------------------------- NemoExpres

void TfrmProc::awbNemoExpres_ins(const QString& clientDen, const QString& recipient, const QString& contact_person,
                                 int postal_code, const QString& address, const QString& phone, const QString& email,
                                 const QString& service_type, int envelope_nr, int package_nr, int pallet_nr,
                                 int weight, int volume, const QString& payer, const QString& cash_on_delivery_type,
                                 double cash_on_delivery, const QString& bank, const QString& iban,
                                 double declared_value, const QString& content, const QString& special_conditions,
                                 const QString& observations, const QString& extra_1, const QString& extra_2,
                                 QString& awb) {
    // Cleared first so that an exception from insert leaves no old number behind; awb is set again
    // only by the last line.
    awb.clear();
    kvo::awb::NemoExpresClient::Shipment s;
    s.clientDen = clientDen;
    s.recipient = recipient;
    s.contact_person = contact_person;
    // The postal code is an integer, so leading zeros are already gone at this point: a code
    // written as 012345 arrives as 12345.
    s.postal_code = postal_code;
    s.address = address;
    s.phone = phone;
    s.email = email;
    s.service_type = service_type;
    s.envelope_nr = envelope_nr;
    s.package_nr = package_nr;
    s.pallet_nr = pallet_nr;
    // Weight and volume are whole numbers. A caller that passes a double has it cut by the
    // implicit conversion, 2.7 becoming 2, so any rounding up must be done before the call.
    s.weight = weight;
    s.volume = volume;
    s.payer = payer;
    s.cash_on_delivery_type = cash_on_delivery_type;
    s.cash_on_delivery = cash_on_delivery;
    s.bank = bank;
    s.iban = iban;
    s.declared_value = declared_value;
    s.content = content;
    s.special_conditions = special_conditions;
    s.observations = observations;
    s.extra_1 = extra_1;
    s.extra_2 = extra_2;
    awb = kvo::awb::NemoExpresClient().insert(s);
}

void TfrmProc::awbNemoExpres_print(const QString& clientDen, const QString& awb) {
    kvo::awb::NemoExpresClient().printLabel(clientDen, awb);
}

void TfrmProc::awbNemoExpres_del(const QString& clientDen, const QString& awb, QString& awb_status) {
    // The assignment below would overwrite the text anyway; the clearing counts when remove
    // throws, as the caller then sees an empty status and not the previous one.
    awb_status.clear();
    awb_status = kvo::awb::NemoExpresClient().remove(clientDen, awb);
}

void TfrmProc::awbNemoExpres_status(const QString& clientDen, const QString& awb, QString& awb_status,
                                    QString& awb_status_date) {
    // Both outputs are passed on without being cleared here, unlike in awbNemoExpres_del, so what
    // they hold after an exception depends on the client.
    kvo::awb::NemoExpresClient().status(clientDen, awb, awb_status, awb_status_date);
}

// ---------------------------------------------------------------- lookups

void TfrmProc::openapi_cauta_cod_postal(const QString& judet, const QString& localitate, const QString& strada) {
    // The same table object is used for each search, so a screen showing it can keep its pointer,
    // but a new search affects every holder of that pointer.
    kvo::awb::cautaCodPostal(*dxMemDataCodPostal, judet, localitate, strada);
}

void TfrmProc::get_by_cif_anaf(const QStringList& cifList, const QDate& dataInterogare, bool& ok, QString& errMsg,
                               QString& raspuns_Anaf) {
    // The three outputs go to the helper as they come in; nothing is reset here, so ok has no
    // default set by this method.
    kvo::awb::getByCifAnaf(cifList, dataInterogare, ok, errMsg, raspuns_Anaf);
}

// ---------------------------------------------------------------- UrgentCurier

void TfrmProc::awbUrgentCurier_ins(const QString& clientDen, const QString& partener, const QString& judet,
                                   const QString& localitate, const QString& strada, const QString& nrStrada,
                                   const QString& adresa, const QString& persoanaContact,
                                   const QString& persoanaContactTel, const QString& persoanaContactEmail,
                                   int nrColete, int nrPlicuri, int greutateTotala, double valoareDeclarata,
                                   double valoareRamburs, int cinePlateste, bool seLivreazaSambata, const QString& obs,
                                   const QString& continutPachet, const QDate& dataDoc, const QString& tipDoc,
                                   const QString& nrDoc, QString& awb) {
    // Follows the NemoExpres pattern: empty the number, fill the structure by name, and set awb
    // only once insert has returned.
    awb.clear();
    kvo::awb::UrgentCurierClient::Shipment s;
    s.clientDen = clientDen;
    s.partener = partener;
    s.judet = judet;
    s.localitate = localitate;
    s.strada = strada;
    s.nrStrada = nrStrada;
    s.adresa = adresa;
    s.persoanaContact = persoanaContact;
    s.persoanaContactTel = persoanaContactTel;
    s.persoanaContactEmail = persoanaContactEmail;
    s.nrColete = nrColete;
    s.nrPlicuri = nrPlicuri;
    s.greutateTotala = greutateTotala;
    s.valoareDeclarata = valoareDeclarata;
    s.valoareRamburs = valoareRamburs;
    // Passed on as a bare integer with no range check, so the caller must supply a value the
    // client understands.
    s.cinePlateste = cinePlateste;
    s.seLivreazaSambata = seLivreazaSambata;
    s.obs = obs;
    s.continutPachet = continutPachet;
    // The date, type and number identify the source document. DPD shipments carry the same three
    // values, while the NemoExpres shipment above has none of them.
    s.dataDoc = dataDoc;
    s.tipDoc = tipDoc;
    s.nrDoc = nrDoc;
    awb = kvo::awb::UrgentCurierClient().insert(s);
}

void TfrmProc::awbUrgentCurier_del(const QString& clientDen, const QString& awb) {
    kvo::awb::UrgentCurierClient().remove(clientDen, awb);
}

void TfrmProc::awbUrgentCurier_print(const QString& clientDen, const QString& awb) {
    kvo::awb::UrgentCurierClient().printLabel(clientDen, awb);
}

// ---------------------------------------------------------------- Memex

QString TfrmProc::CreateShipment(const QString& pServiceId, const QString& pShipToName, const QString& pShipToAddress,
                                 const QString& pShipToCity, const QString& pShipToPostCode,
                                 const QString& pShipToCountryCode, const QString& pShipToPerson,
                                 const QString& pShipToContact, const QString& pShipToEmail,
                                 const QString& pShipFromName, const QString& pShipFromAddress,
                                 const QString& pShipFromCity, const QString& pShipFromPostCode,
                                 const QString& pShipFromCountryCode, const QString& pShipFromPerson,
                                 const QString& pShipFromContact, const QString& pShipFromEmail,
                                 const QString& pParcelWeight, const QString& pParcelD, const QString& pParcelW,
                                 const QString& pParcelS, const QString& pNrParcels, const QString& pAmount,
                                 const QString& pInsuranceAmount, const QString& pContentDescription) {
    // Positional again, with 25 values, all of them texts, weights and amounts included. The eight
    // recipient fields stand at places 2 to 9 and the eight sender fields at 10 to 17 in the same
    // order, so the compiler would not notice the two blocks being exchanged.
    kvo::awb::MemexClient::Shipment s{pServiceId,        pShipToName,      pShipToAddress,   pShipToCity,
                                      pShipToPostCode,   pShipToCountryCode, pShipToPerson,  pShipToContact,
                                      pShipToEmail,      pShipFromName,    pShipFromAddress, pShipFromCity,
                                      pShipFromPostCode, pShipFromCountryCode, pShipFromPerson, pShipFromContact,
                                      pShipFromEmail,    pParcelWeight,    pParcelD,         pParcelW,
                                      pParcelS,          pNrParcels,       pAmount,          pInsuranceAmount,
                                      pContentDescription};
    kvo::awb::MemexClient client;
    // The assignment happens only if createShipment returns. After an exception the field still
    // holds the number of the previous shipment, so it should be read only after a successful
    // call.
    vPackageNoMemex = client.createShipment(s);
    return vPackageNoMemex;
}

QString TfrmProc::awbMemex_print(const QString& clientDen, const QString& awb) {
    kvo::awb::MemexClient client;
    // The client returns a list, which is flattened to one text with a line break between entries:
    // "a" and "b" become "a\nb", a single entry has no break, and an empty list gives an empty
    // text.
    return client.printLabels(clientDen, awb).join(QLatin1Char('\n'));
}

void TfrmProc::HTTPRIO1_MemexBeforeExecute(const QString& MethodName, const QByteArray& SOAPRequest) {
    (void)MethodName;
    // logSoap is called on the class, so no client is needed. The method name is dropped, and the
    // label "Request" is what sets this entry apart from the "Response" one written by the hook
    // below.
    kvo::awb::MemexClient::logSoap(QStringLiteral("Request"), SOAPRequest);
}

void TfrmProc::HTTPRIO1_MemexAfterExecute(const QString& MethodName, const QByteArray& SOAPResponse) {
    (void)MethodName;
    kvo::awb::MemexClient::logSoap(QStringLiteral("Response"), SOAPResponse);
}

// ---------------------------------------------------------------- DSV

void TfrmProc::trimite_XML_comanda_livrare_DSV(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc) {
    // Only the document's date, type and number are passed, not the order's contents, so they must
    // identify the document to be sent.
    kvo::awb::DsvExchange().sendOrder(dataDoc, tipDoc, nrDoc);
}

// Takes no arguments and reports nothing back; a caller learns of a failure here only if an
// exception comes out of collectMessages.
void TfrmProc::preluare_mesaje_DSV() { kvo::awb::DsvExchange().collectMessages(); }
