#pragma once
// The classic chooser's dispatch: what OK ("frmRaport.OK") and the button
// "Export XML Decl.Intrastat" ("frmRaport.Intrastat") do with the current
// catalogue row.
//
// dispatchSteps() is the whole decision as a table: (application, class,
// code) -> the ordered steps (open a screen, show a message, the chooser's
// own prints). Seven blocks run in order, each testing the row alone
// (Contabilitate, Clienti, Furnizori, the debtor codes of any application,
// Stoc, Mijloace Fixe, Postcalcul). runDispatch() carries the steps out:
// each target is a registry key ("frmListeBalanteContabile"); a key that no
// part of the program registers yet does nothing. The hourglass and the
// working folder are restored on every path, and the hourglass is gone
// while a screen it opens or a message it shows is up; an error of a step
// shows its own message and skips the remaining steps.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace kvo::dispatch {

struct Step {
    enum class Kind {
        Message,       // `text` in a message box
        Show,          // the screen `key`, created when absent, shown (its registration says modal or not)
        AssetList,     // the fixed-asset list: its dates preset from the latest depreciation month, then shown
        ChooserPrint,  // a page printed by the chooser on the screen `key` (action point key + ".chooserPrint")
        IntrastatPrint // the month dialog, then the declaration through the report service
    };
    // What the chooser sets on a target before showing it.
    enum class Setup {
        None,
        Debitori,        // debtor balances: its filter controls visible, debitoriDetailMode false
        ClientiBalance,  // Label1, DateTimePicker1 visible; Label2 "DataSfirsitBalanta "
        ClientiSold,     // Label1, DateTimePicker1 hidden; Label2 "Data Sold :"
        FurnBalance,     // Label1, cxDateEdit1 visible; Label2 "DataSfirsitBalanta"
        FurnSold,        // Label1, cxDateEdit1 hidden; Label2 "Data Sold :"
        Hourglass        // the hourglass up to the screen, the default cursor while it is shown
    };
    Kind kind = Kind::Message;
    QString key;   // registry key of the screen (Show, AssetList, ChooserPrint)
    QString text;  // Message
    Setup setup = Setup::None;

    bool operator==(const Step&) const = default;
    // "show frmX", "message <text>", ... (tests and diagnostics).
    QString describe() const;
};

// The steps for a catalogue row, in order.
QList<Step> dispatchSteps(const QString& application, const QString& reportClass, const QString& code);

// Carries the steps out (see above).
void runDispatch(const QList<Step>& steps);

// The WHERE text of the printed Intrastat declaration for the month of `d`
// ("  where data_doc between '2025-03-01' and '2025-03-31' ").
QString intrastatWhere(const QDate& d);

// The query of the XML declaration (month bounds :data_incep, :data_sf).
QString declIntrastatSql();

// "Export XML Decl.Intrastat" for the row's code.
void exportIntrastatXml(const QString& code, QWidget* parent);

}  // namespace kvo::dispatch
