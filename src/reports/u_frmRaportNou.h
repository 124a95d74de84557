#pragma once
// TfrmRaportNou: the new report launcher behind the menu node "Liste Noi".
//
// It lists the catalogue rows of raport_jr of one application (discontinued
// ones too) and, for the current row, shows the period edits and filter
// choosers the report needs (u_raportNouCodes.h says which, by code). Its
// buttons print the report through the report web service, open the
// report's Excel-export screen, or write one of the two purchase journals
// as an XML file.
//
// Every change of the current row resets the screen (both edits empty and
// hidden, every chooser hidden and emptied, the period buttons shown) and
// then applies the code's layout, so a filter never carries over to another
// report.
//
// The period row data_list and the research tables are shared by every
// operator: "Print" writes the family's period, runs the research function
// and calls the service while holding the data module's period guard
// (writeForService), and "ExportXML" sets the period and reads the journal
// in one transaction (writeAndRead).
#include "platform/db/query.h"

#include <QDate>
#include <QString>
#include <QWidget>

#include "reports/u_raportNouCodes.h"

class QDateEdit;
class QLineEdit;
class QPushButton;

namespace Ui {
class TfrmRaportNou;
}

namespace kvo::db {
class Connection;
}

namespace kvo::grid {
class DbGrid;
}

class TfrmRaportNou : public QWidget {
    Q_OBJECT
public:
    explicit TfrmRaportNou(QWidget* parent = nullptr);
    ~TfrmRaportNou() override;

    // The application whose rows are listed (set by the menu before the show).
    QString paramAplicatie;

    // --- datasets (on the data module's pgConn)
    kvo::db::Query dsRaport_jr;
    kvo::db::Query dsExport_view_jurnal_cump2007;
    kvo::db::Query dsExport_view_jurnal_cump_plati_cercetare;

    // --- the period (the export screens read these two edits when they open).
    // An edit can be empty: it then holds its minimum date, 30 December 1899,
    // shown blank; startDate()/endDate() read it as an invalid date.
    QDateEdit* cxDateEdit1 = nullptr;
    QDateEdit* cxDateEdit2 = nullptr;
    // The edits' dates, invalid when empty.
    QDate startDate() const;
    QDate endDate() const;
    // An invalid date empties the edit.
    void setStartDate(const QDate& d);
    void setEndDate(const QDate& d);
    bool startShown() const;
    bool endShown() const;
    bool periodButtonsShown() const;

    // --- choosers
    QPushButton* chooserButton(kvo::raportnou::Chooser id) const;
    QLineEdit* chooserBox(kvo::raportnou::Chooser id) const;
    // Runs the chooser's two-list dialog (kvo::runFilterDialog); on OK its
    // result goes into the box, otherwise the box keeps its text.
    void chooseFilter(kvo::raportnou::Chooser id);
    // Places and shows a chooser in a row (1..5) of the group "cum se listeaza".
    bool puneButon(const QString& numeButon, int carePozitie);

    // --- the current row
    QString currentCode() const;
    // Reset, then the current code's layout (run on every row change).
    void applyLayout();

    // --- period buttons (dates without time, relative to `today`)
    void lunaCurenta(const QDate& today = QDate::currentDate());
    void lunaAnterioara(const QDate& today = QDate::currentDate());
    void douaLuniInUrma(const QDate& today = QDate::currentDate());

    // --- actions
    void Print();
    void ExportExcel();
    void ExportXML();

    // The research function on `conn` for the launcher's period.
    static void runResearch(kvo::db::Connection& conn, const QDate& start, const QDate& end);

    kvo::grid::DbGrid* grid() const;
    QString labelText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadCatalogue();
    void resetLayout();
    void setMonth(const QDate& anyDay);
    void showError(const QString& text);

    Ui::TfrmRaportNou* ui_;
    struct ChooserWidgets {
        QPushButton* button = nullptr;
        QLineEdit* box = nullptr;
    };
    QList<ChooserWidgets> chooserWidgets_;  // in the order of kvo::raportnou::choosers()
};

// The launcher (registry key "frmRaportNou"): the menu node "Liste Noi"
// opens it for "Mijloace Fixe", modeless, with the menu sent to the back.
TfrmRaportNou* frmRaportNou();
