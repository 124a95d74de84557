#pragma once
// The partner's list screens of the register's menu: the current
// outstanding amounts with their revaluation (TfrmRestIncPlCrt), the client
// ledger (TfrmFisaClientS) and the products sold (TfrmProduseVandute).
//
// Outstanding amounts: every document of the partner with what is still to
// collect or pay, in its currency and in lei (at the document's rate and
// revalued at the currency's rate at data_list_curent.data_sf), and converted into
// the reporting currency of data_list (moneda_raportare / curs_raportare).
// Showing puts "Lei" and "1" into the two boxes without writing data_list.
// "Cauta" refuses an empty currency ("Completati moneda de referinta !") and
// a rate that is empty, not a number, zero or negative ("Completati cursul
// de referinta pozitiv !"); otherwise it writes the currency and the rate
// through the period guard and reads the list again in the guard's
// transaction.
//
// Client ledger: o_fisa_client fills the connection's own temporary table
// fisa_client for the partner, which the screen reads on the same
// connection, so two operators never see each other's ledger.
#include "masterdata/u_partnerListScreen.h"

class QLineEdit;
class QPushButton;
class QToolButton;

namespace Ui {
class RestIncPlCrtPanel;
}

class TfrmRestIncPlCrt : public kvo::masterdata::PartnerListScreen {
    Q_OBJECT
public:
    explicit TfrmRestIncPlCrt(QWidget* parent = nullptr);
    ~TfrmRestIncPlCrt() override;
    static const kvo::masterdata::PartnerListDescriptor& descriptorData();

    // What showing does to the two boxes.
    void resetBoxes();
    // "Cauta".
    void cauta();
    // "...": the currency pick list.
    void pickCurrency();

    QLineEdit* MonedaReferinta = nullptr;
    QLineEdit* CursReferinta = nullptr;
    QPushButton* btnCauta = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Ui::RestIncPlCrtPanel* panel_;
};

class TfrmFisaClientS : public kvo::masterdata::PartnerListScreen {
    Q_OBJECT
public:
    explicit TfrmFisaClientS(QWidget* parent = nullptr);
    static const kvo::masterdata::PartnerListDescriptor& descriptorData();
};

class TfrmProduseVandute : public kvo::masterdata::PartnerListScreen {
    Q_OBJECT
public:
    explicit TfrmProduseVandute(QWidget* parent = nullptr);
    static const kvo::masterdata::PartnerListDescriptor& descriptorData();
};

TfrmRestIncPlCrt* frmRestIncPlCrt();
TfrmFisaClientS* frmFisaClientS();
TfrmProduseVandute* frmProduseVandute();

namespace kvo::masterdata {
// The register's menu entries: the screen of this key ("frmFisaClientS")
// for the partner; a database error is shown with its message.
void showPartnerList(const QString& key, const QString& partner);
}  // namespace kvo::masterdata
