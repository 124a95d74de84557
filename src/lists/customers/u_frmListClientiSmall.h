#pragma once
// The four small companions of the receivables screen, on the list-screen
// base without its Excel branch:
//   TfrmListClienti_FNeincV        CLVanzCsC25R17: open customer documents by commission agent
//   TfrmListClienti_FNeinc_PerScad CLFNeincPerSc: open customer documents due within a period
//   TfrmListRestIncasatEfecte      CLFNeincCliEfecteC/D: remainders with and without forecast
//                                  collections (printed by the chooser, never shown)
//   TfrmListRestPlEfecte           FZFNeplFurnEfecteD/C: the supplier twin
#include "core/screens/u_listReportScreen.h"

class TfrmListClienti_FNeincV : public kvo::lists::ListReportScreen {
    Q_OBJECT
public:
    explicit TfrmListClienti_FNeincV(QWidget* parent = nullptr);
};

class TfrmListClienti_FNeinc_PerScad : public kvo::lists::ListReportScreen {
    Q_OBJECT
public:
    explicit TfrmListClienti_FNeinc_PerScad(QWidget* parent = nullptr);
};

class TfrmListRestIncasatEfecte : public kvo::lists::ListReportScreen {
    Q_OBJECT
public:
    explicit TfrmListRestIncasatEfecte(QWidget* parent = nullptr);
    // What the chooser runs for CLFNeincCliEfecteC / CLFNeincCliEfecteD.
    void chooserPrint(const QString& code);
    static const QString kRestIncasatSql;
};

class TfrmListRestPlEfecte : public kvo::lists::ListReportScreen {
    Q_OBJECT
public:
    explicit TfrmListRestPlEfecte(QWidget* parent = nullptr);
    // What the chooser runs for FZFNeplFurnEfecteC.
    void chooserPrint(const QString& code);
    static const QString kRestPlataSql;
};

TfrmListClienti_FNeincV* frmListClienti_FNeincV();
TfrmListClienti_FNeinc_PerScad* frmListClienti_FNeinc_PerScad();
TfrmListRestIncasatEfecte* frmListRestIncasatEfecte();
TfrmListRestPlEfecte* frmListRestPlEfecte();
