#pragma once
// Tfrm_Doc_Bt_Tav_cauta: the search of the transfer notes ("Bon transfer
// mijloace fixe Cauta"), modeless from the menu node "Transferuri".
//
// One row per note line of the period (a note without lines: one row with
// empty line columns); the key columns of a row are the note's. The dates
// are bound as days, both ends included. The first show (an empty "la ")
// proposes today for both dates; later shows keep them. "Editeaza" opens
// the note of the current row (Tfrm_Doc_Bt_Tav) and hides the search, or
// says "Cautati intii in bonurile de transfer" before any search.
#include "platform/db/query.h"

#include <QDate>
#include <QWidget>

class QDateEdit;
class QPushButton;

namespace kvo::grid {
class DbGrid;
}

namespace Ui {
class Tfrm_Doc_Bt_Tav_cauta;
}

class Tfrm_Doc_Bt_Tav_cauta : public QWidget {
    Q_OBJECT
public:
    static inline const QString kMsgCautati = QStringLiteral("Cautati intii in bonurile de transfer");

    explicit Tfrm_Doc_Bt_Tav_cauta(QWidget* parent = nullptr);
    ~Tfrm_Doc_Bt_Tav_cauta() override;

    kvo::db::Query dsCauta;  // pgConn

    QDateEdit* deDataIncep() const { return deIncep_; }
    QDateEdit* deDataSf() const { return deSf_; }
    kvo::grid::DbGrid* grid() const { return grid_; }
    QPushButton* btnCauta() const { return btnCauta_; }
    QPushButton* btnEditeaza() const { return btnEditeaza_; }

    // The search image: the notes of the two dates.
    void cauta();
    // "Editeaza"; false when there is nothing searched yet.
    bool editeaza();
    // True while "la " holds no date.
    bool dataSfEmpty() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    Ui::Tfrm_Doc_Bt_Tav_cauta* ui_;
    QDateEdit* deIncep_ = nullptr;
    QDateEdit* deSf_ = nullptr;
    kvo::grid::DbGrid* grid_ = nullptr;
    QPushButton* btnCauta_ = nullptr;
    QPushButton* btnEditeaza_ = nullptr;
};

Tfrm_Doc_Bt_Tav_cauta* frm_Doc_Bt_Tav_cauta();
