#pragma once
// The partner's sub-screens: one grid screen per table of the partner
// (PartnerSubScreen, a nomenclature screen plus a PartnerSubDescriptor row
// each), the two field panels over the card's own row, and the small lists
// the card and the sub-screens pick from.
//
// Grid members: the query follows a partner (the card sets it with
// setPartner() before showing; the bank accounts read vPartener), is read
// again on every show, and a new row takes the partner. Inactive rows are
// hidden by the grid filter where the descriptor says so. Members with an
// "Ok" serve as pick lists. Close guards and their wording are per member.
//
// - contacts: a new row's scv is the partner's highest scv + 1 (read from
//   the database), so a deleted contact never makes two rows collide;
// - bank accounts: an account number that o_verif_iban rejects only warns
//   ("IBAN-ul introdus este incorect!");
// - accounts per currency: the account picker (TfrmConta_part) lists the
//   accounts under "411%" (clients) or "40%" (suppliers, notices) in the
//   row's currency or in "Lei" and fills both columns of the pair;
// - turnover history: every post and every delete is written together with
//   its audit row (actiuni_baza_date) in one transaction, so a failed change
//   leaves no audit row;
// - insolvency notes: the operator and today's date before every post.
#include "masterdata/u_nomenclature.h"


class QLineEdit;
class QLabel;
class QPushButton;

namespace kvo::masterdata {
class RecordBinder;

struct PartnerSubDescriptor {
    NomenclatureDescriptor nom;
    QString partnerParam;          // parameter of the query that takes the partner (empty: none)
    bool okButton = true;
    bool noInsertDelete = false;
    QString guardText;             // replaces the guard's message (empty: the guard's own)
    bool exportButtons = false;    // "E&xportGrid" / "&Deschide" with the last file's label
    bool refreshAfterPost = false;
};

// The descriptor of a member by class name (null when unknown).
const PartnerSubDescriptor* partnerSubDescriptor(const QString& className);

class PartnerSubScreen : public NomenclatureScreen {
    Q_OBJECT
public:
    PartnerSubScreen(const PartnerSubDescriptor& d, QWidget* parent);
    ~PartnerSubScreen() override;

    const PartnerSubDescriptor& sub() const { return sub_; }
    // The partner whose rows the screen shows (closes the query when it changes).
    void setPartner(const QString& partener);
    QString partner() const { return partner_; }

    bool closeQuery() override;

    QLabel* lblFisier = nullptr;

protected:
    void newRecord(kvo::db::Query& q) override;
    void beforeShowOpen() override;

private:
    PartnerSubDescriptor sub_;
    QString partner_;
};

}  // namespace kvo::masterdata

#define KVO_PARTNER_SUB_CLASS(Name)                                      \
    class Name : public kvo::masterdata::PartnerSubScreen {              \
    public:                                                               \
        explicit Name(QWidget* parent = nullptr);                        \
    };

KVO_PARTNER_SUB_CLASS(TfrmPartener_Punct_Lucru_Partener)
KVO_PARTNER_SUB_CLASS(TfrmPartener_punct_lucru)
KVO_PARTNER_SUB_CLASS(TfrmPartener_Eu_Banca)
KVO_PARTNER_SUB_CLASS(TfrmPartenerConta)
KVO_PARTNER_SUB_CLASS(TfrmClienti_Nesolvabili)
KVO_PARTNER_SUB_CLASS(TfrmPartenerFtpUser)
KVO_PARTNER_SUB_CLASS(TfrmPolitica_Pret)
KVO_PARTNER_SUB_CLASS(TfrmComis_volum_vinz_client)
KVO_PARTNER_SUB_CLASS(TfrmConta_part)
KVO_PARTNER_SUB_CLASS(TfrmComisNrZileInt)

class TfrmPartenerContact : public kvo::masterdata::PartnerSubScreen {
    Q_OBJECT
public:
    explicit TfrmPartenerContact(QWidget* parent = nullptr);
    QPushButton* btnMail = nullptr;
    // The scv a new contact of the partner gets.
    int nextScv();

protected:
    void newRecord(kvo::db::Query& q) override;
};

class TfrmPartener_Banca : public kvo::masterdata::PartnerSubScreen {
    Q_OBJECT
public:
    explicit TfrmPartener_Banca(QWidget* parent = nullptr);
    QString vPartener;

protected:
    void beforeShowOpen() override;
};

class TfrmPartenerCifraAfaceri : public kvo::masterdata::PartnerSubScreen {
    Q_OBJECT
public:
    static inline const QString kActiuneModificare = QStringLiteral("adaugare/modificare in partener_cifra_afaceri");
    static inline const QString kActiuneStergere = QStringLiteral("stergere in partener_cifra_afaceri");

    explicit TfrmPartenerCifraAfaceri(QWidget* parent = nullptr);
    ~TfrmPartenerCifraAfaceri() override;
    QString frm;
    QLineEdit* edPartener = nullptr;

protected:
    void beforeShowOpen() override;

private:
    void saveWithAudit(kvo::db::Query& q);
    void deleteWithAudit(kvo::db::Query& q);
};

// The field panels: boxes bound to the card's row (TfrmPartenerForma::ds).
class Tfrmpartener_AlteInformatii : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmpartener_AlteInformatii(QWidget* parent = nullptr);
    kvo::masterdata::RecordBinder* binder = nullptr;
    void runLookup(const QString& field);
};

class TfrmPartenerRaportare : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPartenerRaportare(QWidget* parent = nullptr);
    kvo::masterdata::RecordBinder* binder = nullptr;
};

TfrmPartener_Punct_Lucru_Partener* frmPartener_Punct_Lucru_Partener();
TfrmPartener_punct_lucru* frmPartener_punct_lucru();
TfrmPartenerContact* frmPartenerContact();
TfrmPartener_Banca* frmPartener_Banca();
TfrmPartener_Eu_Banca* frmPartener_Eu_Banca();
TfrmPartenerConta* frmPartenerConta();
TfrmClienti_Nesolvabili* frmClienti_Nesolvabili();
TfrmPartenerCifraAfaceri* frmPartenerCifraAfaceri();
TfrmPartenerFtpUser* frmPartenerFtpUser();
Tfrmpartener_AlteInformatii* frmpartener_AlteInformatii();
TfrmPartenerRaportare* frmPartenerRaportare();
TfrmPolitica_Pret* frmPolitica_Pret();
TfrmComis_volum_vinz_client* frmComis_volum_vinz_client();
TfrmConta_part* frmConta_part();
TfrmComisNrZileInt* frmComisNrZileInt();
