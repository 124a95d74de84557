#pragma once
// The own company's screens: work points with their periods, the plain
// work-point pick list, work-point and bank-account types, the own bank
// accounts, the turnover thresholds and the read-only list of operators.
// All are nomenclature screens and pick lists under their accessors' names.
//
// - TfrmEu_punct_lucru: work points; a second grid lists the periods of the
//   current work point (a new period takes its key and the operator as
//   `emitent`); export of the grid and "Deschide" (label starts "--").
// - TfrmEu_Banca: the bank accounts less the pairs forbidden to the operator
//   (emitent_eu_banca_interzis), re-read with the operator's code on every
//   show; a new row takes the operator's work point; a changed account
//   number is checked by o_verif_iban and only warned about; the work-point
//   cell copies only for an operator with the right to change work points.
// - TfrmEuCifraAfaceri: thresholds; each post and each delete is written
//   together with its audit row in one transaction.
// - TfrmEmitenti: operators, read-only, columns fitted on show.
#include "masterdata/u_nomenclature.h"
#include "platform/grid/grid_column.h"

#include <optional>

class QLabel;
class QPushButton;

namespace kvo::grid {
class DbGrid;
}

class TfrmEu_punct_lucru : public kvo::masterdata::NomenclatureScreen {
    Q_OBJECT
public:
    explicit TfrmEu_punct_lucru(QWidget* parent = nullptr);
    ~TfrmEu_punct_lucru() override;
    kvo::db::Query dsPerioade;
    kvo::grid::DbGrid* gridPerioade = nullptr;
    QLabel* lblFisier = nullptr;
    QPushButton* btnExportGrid = nullptr;
    QPushButton* btnDeschide = nullptr;

public slots:
    void btnExportGridClick();
    void btnDeschideClick();

protected:
    void afterShowOpen() override;
};

class TfrmEu_punct_lucru_lookup : public kvo::masterdata::NomenclatureScreen {
    Q_OBJECT
public:
    explicit TfrmEu_punct_lucru_lookup(QWidget* parent = nullptr);
    QPushButton* btnCancel = nullptr;
};

class TfrmTip_punct_lucru : public kvo::masterdata::NomenclatureScreen {
    Q_OBJECT
public:
    explicit TfrmTip_punct_lucru(QWidget* parent = nullptr);
};

class TfrmTip_cont_banca : public kvo::masterdata::NomenclatureScreen {
    Q_OBJECT
public:
    explicit TfrmTip_cont_banca(QWidget* parent = nullptr);
};

class TfrmEu_Banca : public kvo::masterdata::NomenclatureScreen {
    Q_OBJECT
public:
    explicit TfrmEu_Banca(QWidget* parent = nullptr);
    QLabel* lblFisier = nullptr;
    QPushButton* btnExportGrid = nullptr;
    QPushButton* btnDeschide = nullptr;

    bool runLookup(const QString& cell) override;
    void refreshOnShow() override;

    static const QString kMsgIban;
    static const QString kMsgFaraDrept;

public slots:
    void btnExportGridClick();
    void btnDeschideClick();

protected:
    void newRecord(kvo::db::Query& q) override;

private:
    std::optional<kvo::grid::PickedValues> pickWorkPoint();
};

class TfrmEuCifraAfaceri : public kvo::masterdata::NomenclatureScreen {
    Q_OBJECT
public:
    explicit TfrmEuCifraAfaceri(QWidget* parent = nullptr);
    ~TfrmEuCifraAfaceri() override;

private:
    void saveWithAudit(kvo::db::Query& q);
    void deleteWithAudit(kvo::db::Query& q);
};

class TfrmEmitenti : public kvo::masterdata::NomenclatureScreen {
    Q_OBJECT
public:
    explicit TfrmEmitenti(QWidget* parent = nullptr);

protected:
    void afterShowOpen() override;
};

TfrmEu_punct_lucru* frmEu_punct_lucru();
TfrmEu_punct_lucru_lookup* frmEu_punct_lucru_lookup();
TfrmTip_punct_lucru* frmTip_punct_lucru();
TfrmTip_cont_banca* frmTip_cont_banca();
TfrmEu_Banca* frmEu_Banca();
TfrmEuCifraAfaceri* frmEuCifraAfaceri();
TfrmEmitenti* frmEmitenti();
