#pragma once
// Tfrm_Doc_Bt_Tav: one transfer note (" Bon de transfer mijloace fixe "):
// its header in doc (tip_doc 'BT_Tav') and its lines in doc_bt_tav, all on
// dmKvo->pgConn. Opened by the search (Tfrm_Doc_Bt_Tav_cauta) on the note
// of its current row.
//
// A new note takes today, the operator's work point, the operator as
// emitent and operator, and the next number of o_gen_calc_nr_doc for
// 'BT_Tav' and that day (the note's operator, no warehouse); the operator
// may overwrite the number. Leaving " Detalii " posts the header, leaving
// " Transfer " the line. The header's work point is changed only with the
// operator's right; a line's destination needs none.
//
// "Nr. inventar" picks the asset in the asset search (the asset card is
// created, not shown) and copies nr_inv and the asset's place (place of
// work, person in charge, internal order, cost place, work point) into the
// source columns; the destinations are picked one by one.
//
// Printing refuses while the header or a line is unposted. "Print" stamps
// data_listare, reads the print data and runs the page of
// rpt_kvo\Rv_BT_Tav.rav in one transaction, committed only when the page
// came out. "Print JAVA" stamps only after the report service returned the
// document. Deleting a line deletes the selected line by its key (a line
// another operator deleted meanwhile is reported) and then re-reads the
// lines. The note does not close over an unposted header or line.
#include "core/screens/u_screens.h"

#include "platform/db/query.h"
#include "platform/report/report.h"

#include <QHash>
#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kvo::grid {
class DbGrid;
class DbNavigator;
}  // namespace kvo::grid

namespace Ui {
class Tfrm_Doc_Bt_Tav;
}

class Tfrm_Doc_Bt_Tav : public QWidget, public kvo::screens::CommitGuard {
    Q_OBJECT
public:
    static inline const QString kMsgExecutatiCommit = QStringLiteral("Executati Commit in baza de date");
    static inline const QString kMsgNimicDeListat = QStringLiteral("Nu aveti ce lista");
    static inline const QString kMsgFaraDreptPunct =
        QStringLiteral("Nu aveti dreptul de a schimba punctul de lucru");
    static inline const QString kMsgStergeDataListare = QStringLiteral("Sigur doriti stergerea datei listarii?");
    static inline const QString kProjectFile = QStringLiteral("rpt_kvo\\Rv_BT_Tav.rav");
    static inline const QString kPage = QStringLiteral("Rv_BT_Tav");
    static inline const QString kReportJava = QStringLiteral("rTaVurBt");

    explicit Tfrm_Doc_Bt_Tav(QWidget* parent = nullptr);
    ~Tfrm_Doc_Bt_Tav() override;

    // --- datasets (dmKvo->pgConn)
    kvo::db::Query dsDoc;          // the header
    kvo::db::Query dsDoc_bt_tav;   // its lines
    kvo::db::Query dsTavur1;       // nr_inv, den_tav of one asset
    kvo::db::Query dsLocm;         // places of work, for the names
    kvo::db::Query dsPrint_Bt_Tav; // the print data
    kvo::report::ReportProject Rv_BT_Tav;

    // The print data of a note (one row per line).
    static QString printSql();

    // What showing does: the note of the search's current row.
    void openNote();
    // True while the header or a line is being edited or inserted.
    bool anyEditing() const;
    bool closeQuery() override;

    // --- actions
    bool pickAsset();                     // "Nr. inventar"
    bool pickDestination(const QString& field);  // cod_locm_dest, respons_tav_dest, ...
    bool pickHeaderWorkPoint();           // "Punct de lucru" of the header
    void printClick();                    // "Print"
    void printJavaClick();                // "Print JAVA"
    void stergeDataListareClick();        // "StergeDataListare"
    bool deleteLine();                    // the lines navigator's delete
    void cautareClick();                  // "Cautare"
    // Posts the header / the current line when it is being edited.
    bool postHeader();
    bool postLine();

    // --- controls
    QLineEdit* edit(const QString& field) const { return edits_.value(field); }
    QLabel* lblDenTav() const { return lblDenTav_; }
    QLabel* lblDenLocmSursa() const { return lblDenLocmSursa_; }
    QLabel* lblDenLocmDest() const { return lblDenLocmDest_; }
    QGroupBox* grpDetalii() const { return grpDetalii_; }
    QGroupBox* grpTransfer() const { return grpTransfer_; }
    kvo::grid::DbNavigator* navDoc() const { return navDoc_; }
    kvo::grid::DbGrid* gridLinii() const { return gridLinii_; }
    QPushButton* button(const QString& name) const;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildUi();
    void newNote(kvo::db::Query& q);
    void refreshHeader();
    void headerTyped(const QString& field, const QString& text);
    void showLineNames();
    void focusMoved(QWidget* old, QWidget* now);
    bool lineIntoEdit();

    Ui::Tfrm_Doc_Bt_Tav* ui_;
    QHash<QString, QLineEdit*> edits_;
    QLabel* lblDenTav_ = nullptr;
    QLabel* lblDenLocmSursa_ = nullptr;
    QLabel* lblDenLocmDest_ = nullptr;
    QGroupBox* grpDetalii_ = nullptr;
    QGroupBox* grpTransfer_ = nullptr;
    kvo::grid::DbNavigator* navDoc_ = nullptr;
    kvo::grid::DbGrid* gridLinii_ = nullptr;
    QString typing_;
};

Tfrm_Doc_Bt_Tav* frm_Doc_Bt_Tav();
