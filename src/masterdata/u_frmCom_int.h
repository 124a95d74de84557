#pragma once
// Internal orders: the orders screen TfrmCom_int (pick list of orders), the
// parent-order search TfrmCom_int_sup, the order groups TfrmGr_com_int, the
// destination correction TfrmCorectieDestinatie, the to-do list of a
// booking TfrmToDoListAgTurismRezervare and its operation types
// TfrmToDoListTipOpRezervare.
//
// Both order screens load nothing until "Cauta": the pattern is the search
// text placed by "Inceput" / "Mijloc" / "Sfarsit", lower-cased, matched with
// ilike on a column of the chooser's list; "Comenzile deschise" keeps the
// orders without an end date or ending on or after the first day of the
// open accounting month (without that month it says so and searches
// nothing). Text and date are bound values. The windows the orders screen
// opens (correction, to-do list, grid layouts, flight import) are modeless
// and belong to it, so they take input while it is shown as a pick list.
#include "masterdata/u_nomenclature.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kvo::grid {
class DbGrid;
}

// The search shared by the two order screens.
class ComIntSearchScreen : public kvo::masterdata::NomenclatureScreen {
    Q_OBJECT
public:
    ComIntSearchScreen(const kvo::masterdata::NomenclatureDescriptor& d, const QStringList& searchColumns,
                       bool withOpenChoice, QWidget* parent);

    QComboBox* cbColoana = nullptr;
    QComboBox* cbPozitie = nullptr;  // "Inceput", "Mijloc", "Sfarsit"
    QLineEdit* edCauta = nullptr;
    QPushButton* btnCauta = nullptr;
    QRadioButton* rbToate = nullptr;     // "Toate comenzile" (order screen only)
    QRadioButton* rbDeschise = nullptr;  // "Comenzile deschise" (the default)

    // The statement and its values for the current choices.
    QString searchSql(kvo::db::Params* params) const;

    // "Comenzile deschise" without an open accounting month (workingPeriodStart):
    // nothing is searched.
    static inline const QString kMsgFaraLunaContabila = QStringLiteral(
        "Luna contabila deschisa nu este stabilita (aplicatia Contabilitate nu are data_co): comenzile deschise "
        "nu pot fi alese. Alegeti \"Toate comenzile\".");
    void refreshOnShow() override;

public slots:
    void btnCautaClick();

protected:
    virtual void afterSearch() {}
    QStringList searchColumns_;
};

class TfrmCom_int : public ComIntSearchScreen {
    Q_OBJECT
public:
    explicit TfrmCom_int(QWidget* parent = nullptr);
    ~TfrmCom_int() override;
    kvo::db::Query dsModTransport;
    QLabel* lblFisier = nullptr;
    QPushButton* btnCorectiiDestinatii = nullptr;
    QPushButton* btnToDoList = nullptr;
    QPushButton* btnExportGrid = nullptr;
    QPushButton* btnDeschide = nullptr;
    QPushButton* btnGridStyle = nullptr;
    QPushButton* btnImportCurseAvioane = nullptr;

public slots:
    void btnCorectiiDestinatiiClick();
    void btnToDoListClick();
    void btnExportGridClick();
    void btnDeschideClick();
    void btnGridStyleClick();
    void btnImportCurseAvioaneClick();

protected:
    void afterSearch() override;
    void newRecord(kvo::db::Query& q) override;
};

class TfrmCom_int_sup : public ComIntSearchScreen {
    Q_OBJECT
public:
    explicit TfrmCom_int_sup(QWidget* parent = nullptr);

protected:
    void afterSearch() override;
};

class TfrmGr_com_int : public kvo::masterdata::NomenclatureScreen {
    Q_OBJECT
public:
    explicit TfrmGr_com_int(QWidget* parent = nullptr);
};

class TfrmToDoListTipOpRezervare : public kvo::masterdata::NomenclatureScreen {
    Q_OBJECT
public:
    explicit TfrmToDoListTipOpRezervare(QWidget* parent = nullptr);
    ~TfrmToDoListTipOpRezervare() override;
    kvo::db::Query dsModTransport;
    QLabel* lblHelp = nullptr;
    static const QString kHelpUrl;

protected:
    void beforeShowOpen() override;
};

// Work table of the correction: a temporary table of the screen's
// connection, so operators correcting at the same time keep their own rows.
class TfrmCorectieDestinatie : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCorectieDestinatie(QWidget* parent = nullptr);
    ~TfrmCorectieDestinatie() override;
    kvo::db::Query ds;
    kvo::grid::DbGrid* grid = nullptr;
    QPushButton* btnCorecteaza = nullptr;

    static const QString kMsgIncomplet;
    // Makes the work table from the orders and opens it (errors propagate).
    void prepare();

public slots:
    void btnCorecteazaClick();
};

class TfrmToDoListAgTurismRezervare : public QDialog {
    Q_OBJECT
public:
    explicit TfrmToDoListAgTurismRezervare(QWidget* parent = nullptr);
    ~TfrmToDoListAgTurismRezervare() override;
    kvo::db::Query ds;
    kvo::grid::DbGrid* grid = nullptr;
    QLabel* lblAgent = nullptr;

    // Reads the items of the order (every time, also when already shown) and
    // shows the list modeless, owned by `opener` when that one is modal.
    void showFor(const QString& comInt, QWidget* opener = nullptr);
    QString comInt() const { return comInt_; }

private:
    QString comInt_;
};

TfrmCom_int* frmCom_int();
TfrmCom_int_sup* frmCom_int_sup();
TfrmGr_com_int* frmGr_com_int();
TfrmToDoListTipOpRezervare* frmToDoListTipOpRezervare();
TfrmCorectieDestinatie* frmCorectieDestinatie();
TfrmToDoListAgTurismRezervare* frmToDoListAgTurismRezervare();
