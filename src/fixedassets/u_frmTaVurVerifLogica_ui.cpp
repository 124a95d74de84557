/*
 * Runs a fixed list of SELECT statements against the asset tables one after another and stops at
 * each one that returns rows until the user closes the result window. The click handler drives
 * everything: it takes the checks from a list built once, feeds each text into the query owned by
 * the shared result window, and opens that window only for a non-empty result. Every check reuses
 * the same query object, so it must be closed before the next text is set.
 */
#include "fixedassets/u_frmTaVurVerifLogica_ui.h"

#include "ui_u_frmTaVurVerifLogica_ui.h"

#include "fixedassets/u_frmTaVurVerifLogica.h"

#include "core/screens/u_screens.h"

#include "platform/db/errors.h"

#include <QLabel>
#include <QStatusBar>
#include <QStringList>
#include <initializer_list>

namespace {

// ---- the checks: status-bar text, SQL text, caption of the result window
QString lines(std::initializer_list<const char*> parts) {
    // Joins the parts with line feeds, so a part needs no trailing blank to stay apart from the
    // next one. Adjacent literals without a comma between them form one part and do need their own
    // blank.
    QStringList out;
    for (const char* p : parts) out << QString::fromUtf8(p);
    return out.join(QLatin1Char('\n'));
}

// The list order is the run order. Each query selects the offending rows, so an empty result means
// the check passed. The comparisons are strict: an asset entered on 10 May with data_pvr 10 May is
// not listed, while one entered on 11 May is. A comparison with a NULL date is not true in SQL, so
// a missing date alone never lists a row. For the same reason the left joins yield no row for an
// asset without depreciation or additions.
QList<TfrmTaVurVerifLogica_ui::Check> makeChecks() {
    return {
        {QStringLiteral("Verifica daca sunt Mijloace Fixe care au data intrarii si/sau data de punere in functiune "
                        "anterioare inceperii activitatii firmei"),
         lines({"select tavur.nr_inv, tavur.data_doc_intr, tavur.data_punere_funct, eu.data_incep_activitate",
                "from tavur, eu",
                "where (tavur.data_doc_intr<eu.data_incep_activitate or "
                "tavur.data_punere_funct<eu.data_incep_activitate)",
                "order by nr_inv"}),
         QStringLiteral("Aceste mijloace fixe, au data intrarii si/sau data de punere in functiune anterioare "
                        "inceperii activitatii firmei")},
        {QStringLiteral("Verifica daca sunt Mijloace Fixe care au data intrarii si/sau data de punere in functiune "
                        "ulterioare datei curente"),
         lines({"select nr_inv, data_doc_intr, data_punere_funct, current_date as data_curenta",
                "from tavur",
                "where (data_doc_intr>current_date or data_punere_funct>current_date)",
                "order by nr_inv,data_doc_intr,data_punere_funct"}),
         QStringLiteral("Aceste mijloace fixe, au data intrarii si/sau data de punere in functiune ulterioare "
                        "datei curente")},
        {QStringLiteral("Verifica daca sunt Mijloace Fixe care au data intrarii ulterioara datei de punere in "
                        "functiune"),
         lines({"select nr_inv, data_doc_intr, data_punere_funct",
                "from tavur",
                "where (data_doc_intr>data_punere_funct)",
                "order by nr_inv,data_doc_intr,data_punere_funct"}),
         QStringLiteral("Aceste mijloace fixe, au data intrarii ulterioara datei de punere in functiune")},
        {QStringLiteral("Verifica daca sunt Mijloace Fixe care au data intrarii ulterioara datei procesului verbal "
                        "de receptie"),
         lines({"select nr_inv, data_doc_intr, data_pvr",
                "from tavur",
                "where (data_doc_intr>data_pvr)",
                "order by nr_inv,data_doc_intr,data_pvr"}),
         QStringLiteral("Aceste mijloace fixe, au data intrarii ulterioara datei procesului verbal de receptie")},
        {QStringLiteral("Verifica daca sunt Mijloace Fixe care au data punerii in functiune ulterioara datei de "
                        "transformare a MF. in OB.INV."),
         lines({"select nr_inv, data_punere_funct, data_ob_inv",
                "from tavur",
                "where (data_punere_funct>data_ob_inv and data_ob_inv NOTNULL)",
                "order by nr_inv,data_punere_funct,data_ob_inv"}),
         QStringLiteral("Aceste mijloace fixe, au data punerii in functiune ulterioara datei de transformare a MF. "
                        "in OB.INV.")},
        {QStringLiteral("Verifica daca sunt Mijloace Fixe care au data punerii in functiune ulterioara datei "
                        "iesirii"),
         lines({"select nr_inv, data_punere_funct, data_doc_ies",
                "from tavur",
                "where (data_punere_funct>data_doc_ies and data_doc_ies NOTNULL)",
                "order by nr_inv,data_punere_funct,data_doc_ies"}),
         QStringLiteral("Aceste mijloace fixe, au data punerii in functiune ulterioara datei iesirii")},
        {QStringLiteral("Verifica daca sunt amortizari, care sunt calculate inainte de data punerii in functiune"),
         lines({"select tavur.nr_inv, tavur.data_punere_funct, tav_amo.data_incep",
                "from tavur left join tav_amo on tavur.nr_inv = tav_amo.nr_inv",
                "where tav_amo.data_incep < tavur.data_punere_funct",
                "order by tavur.nr_inv, tavur.data_punere_funct, tav_amo.data_incep"}),
         QStringLiteral("Aceste amortizari, sunt calculate inainte de data punerii in functiune")},
        {QStringLiteral("Verifica daca sunt amortizari,care sunt calculate dupa data iesirii mijlocului fix"),
         lines({"select tavur.nr_inv, tavur.data_doc_ies, tav_amo.data_incep",
                "from tavur left join tav_amo on tavur.nr_inv = tav_amo.nr_inv",
                "where tav_amo.data_incep > tavur.data_doc_ies",
                "order by tavur.nr_inv, tavur.data_doc_ies, tav_amo.data_incep"}),
         QStringLiteral("Aceste amortizari, sunt calculate dupa data iesirii mijlocului fix")},
        {QStringLiteral("Verifica daca sunt adaugari la valoarea mijloacelor fixe, sunt facute inaintea datei de "
                        "punere in functiune"),
         lines({"select tavur.nr_inv, tavur.data_punere_funct, valad.data_adaug",
                "from tavur left join valad on tavur.nr_inv = valad.nr_inv",
                "where valad.data_adaug < tavur.data_punere_funct",
                "order by tavur.nr_inv, tavur.data_punere_funct, valad.data_adaug"}),
         QStringLiteral("Aceste adaugari la valoarea mijloacelor fixe, sunt facute inaintea datei de punere in "
                        "functiune")},
        {QStringLiteral("Verifica daca sunt adaugari la valoarea mijloacelor fixe, care sunt facute dupa data "
                        "iesirii mijlocului fix"),
         lines({"select tavur.nr_inv, tavur.data_doc_ies, valad.data_adaug",
                "from tavur left join valad on tavur.nr_inv = valad.nr_inv",
                "where valad.data_adaug > tavur.data_doc_ies",
                "order by tavur.nr_inv, tavur.data_doc_ies, valad.data_adaug"}),
         QStringLiteral("Aceste adaugari la valoarea mijloacelor fixe, sunt facute dupa data iesirii mijlocului "
                        "fix")},
    };
}

}  // namespace

KVO_REGISTER_SCREEN(TfrmTaVurVerifLogica_ui, frmTaVurVerifLogica_ui, kvo::screens::Mode::Modeless,
                    {"Verificare coerenta logica"});

const QString TfrmTaVurVerifLogica_ui::kMsgSfarsit =
    QStringLiteral("Verificarea logica s-a incheiat! Puteti inchide sau reporni Verificarea logica! ");

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid for the whole run and for other callers.
const QList<TfrmTaVurVerifLogica_ui::Check>& TfrmTaVurVerifLogica_ui::checks() {
    static const QList<Check> list = makeChecks();
    return list;
}

TfrmTaVurVerifLogica_ui::TfrmTaVurVerifLogica_ui(QWidget* parent)
    : QWidget(parent), ui_(new Ui::TfrmTaVurVerifLogica_ui) {
    // The widgets made here become children of this window and are deleted with it; ui_ is only
    // the struct of pointers to them, which is why the destructor deletes it separately.
    ui_->setupUi(this);
    setObjectName(QStringLiteral("frmTaVurVerifLogica_ui"));
    connect(ui_->btnPorneste, &QPushButton::clicked, this, &TfrmTaVurVerifLogica_ui::btnPornesteClick);
}

TfrmTaVurVerifLogica_ui::~TfrmTaVurVerifLogica_ui() { delete ui_; }

QString TfrmTaVurVerifLogica_ui::statusText() const { return ui_->StatusBar1->currentMessage(); }
QStatusBar* TfrmTaVurVerifLogica_ui::statusBar() const { return ui_->StatusBar1; }
QPushButton* TfrmTaVurVerifLogica_ui::btnPorneste() const { return ui_->btnPorneste; }

// The repaint is forced because the run holds the event loop while a query executes; without it
// the text of a slow check would appear only after the query had finished.
void TfrmTaVurVerifLogica_ui::setStatus(const QString& text) {
    ui_->StatusBar1->showMessage(text);
    ui_->StatusBar1->repaint();
}

void TfrmTaVurVerifLogica_ui::btnPornesteClick() {
    TfrmTaVurVerifLogica* result = frmTaVurVerifLogica();  // created on first use
    // The query belongs to the result window, whose grid is already bound to it, so opening it
    // here is enough to fill the grid.
    kvo::db::Query& q = result->dsVerificare;
    for (const Check& check : checks()) {
        setStatus(check.status);
        try {
            // Closing comes first so that the new text is never set on an open result of an
            // earlier check.
            q.close();
            q.setSql(check.sql);
            q.open();
        } catch (const kvo::db::DbError& e) {
            // The run stops at this check; the status bar keeps its text.
            q.close();
            // The message comes after the close, so the shared query holds no half-open result
            // while the user reads it.
            kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
            return;
        }
        // The query must stay open until exec() returns, because the grid shows its rows. exec()
        // blocks here, which keeps the next check from replacing them while the user is still
        // looking. A check without rows goes straight on to the next.
        if (!q.isEmpty()) {
            result->lblTest()->setText(check.caption);
            result->exec();
        }
        q.close();
    }
    // exec() returns with the window already hidden, so this matters only if the window was shown
    // in some other way.
    if (result->isVisible()) result->close();
    // Reached only when no check failed to open; the error path returns earlier and leaves the
    // text of the failing check in place.
    setStatus(kMsgSfarsit);
}
