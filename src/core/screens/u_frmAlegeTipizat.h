#pragma once
// TfrmAlegeTipizat: chooser of a printed-form variant from raport_tipizate.
//
// dsTipizat (on dmKvo->pgConn) lists the active variants of one family
// (parameter pTipizat) for lei or foreign-currency documents (pMoneda),
// ordered by caption; the grid shows DenumireRaport, Raport, Tipizat,
// Valuta, Email and Inactiv; "Ok" accepts the current row, whose field
// `raport` names the report page to print.
//
// alegeTipizat() is the callers' whole contract: no variant gives the
// caller's default page, one variant gives its page without showing the
// dialog, several show the dialog modally and give the chosen row's page on
// "Ok" or nothing when the operator closes it otherwise.
#include "platform/db/query.h"

#include <QDialog>
#include <QString>
#include <optional>

namespace Ui {
class TfrmAlegeTipizat;
}

class TfrmAlegeTipizat : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAlegeTipizat(QWidget* parent = nullptr);
    ~TfrmAlegeTipizat() override;

    kvo::db::Query dsTipizat;

    Ui::TfrmAlegeTipizat* ui;

private:
    void showEvent(QShowEvent* event) override;
};

// The single instance (created on first use).
TfrmAlegeTipizat* frmAlegeTipizat();

// The page to print for the family `pTipizat` (see above); std::nullopt
// when the operator did not accept the dialog (print nothing).
std::optional<QString> alegeTipizat(const QString& pTipizat, bool pMoneda, const QString& defaultRaport);
