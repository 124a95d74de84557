#pragma once
// TfrmListAbateri: the sales lines of a period sold with a discount or at a
// price other than the correct one (CLAbateriPreturi). Modeless: it stays
// open after OK until Cancel; the period goes to its page as "Data_Incep"
// and "Data_Sf".
#include "core/screens/u_listReportScreen.h"

class TfrmListAbateri : public kvo::lists::ListReportScreen {
    Q_OBJECT
public:
    explicit TfrmListAbateri(QWidget* parent = nullptr);
    // The deviation condition, one parenthesised term so that a partner
    // restriction appended to it holds for both kinds of line.
    static const QString kWhere;

public slots:
    void accept() override {}  // OK runs and the screen stays open
};

TfrmListAbateri* frmListAbateri();
