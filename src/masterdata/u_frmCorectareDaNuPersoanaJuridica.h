#pragma once
// TfrmCorectareDaNuPersoanaJuridica: the legal-person partners whose fiscal
// code is a personal code, and the correction of their flag.
//
// Showing sets the period to the open accounting month's first day and
// today. "Cauta" fills the connection's own temporary table corectie_pj
// (o_corectare_da_nu_persoana_juridica for the period; an error shows
// "Eroare" + its message) and reads it again. "Modifica" asks, then clears
// da_nu_persoana_juridica of every selected partner in one transaction:
// either all of them change ("S-a updatat da_nu_persoana_juridica pentru
// partenerii selectati!", also with no row selected) or, when one update
// fails, none does and only "Eroare:  " + partner + the database's message
// is shown. The list is read again in both cases.
#include "platform/db/query.h"

#include <QWidget>

class QDateEdit;
class QPushButton;

namespace Ui {
class TfrmCorectareDaNuPersoanaJuridica;
}

namespace kvo::grid {
class DbGrid;
}

class TfrmCorectareDaNuPersoanaJuridica : public QWidget {
    Q_OBJECT
public:
    explicit TfrmCorectareDaNuPersoanaJuridica(QWidget* parent = nullptr);
    ~TfrmCorectareDaNuPersoanaJuridica() override;

    void presetPeriod();
    void cauta();
    void modifica();

    kvo::db::Query dsCorectie;
    QDateEdit* DataInceput = nullptr;
    QDateEdit* DataSfirsit = nullptr;
    QPushButton* btnCauta = nullptr;
    QPushButton* btnModifica = nullptr;
    kvo::grid::DbGrid* grid() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void reread();
    Ui::TfrmCorectareDaNuPersoanaJuridica* ui_;
};

TfrmCorectareDaNuPersoanaJuridica* frmCorectareDaNuPersoanaJuridica();
