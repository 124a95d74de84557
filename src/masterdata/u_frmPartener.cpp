/*
 * The partner register: a grid edited in place, with a server search, a local name filter and a
 * menu of further functions. The grid opens on designedSql, and each search replaces that
 * statement with the one searchSql builds, while the local filter only narrows the rows already
 * fetched. A caller that picks a partner does not get the grid's row but the dataset of the
 * partner card, so accepting the window first loads the card on the current partner. Export, menu
 * entries and the card live in other screens, reached through named actions or accessor functions.
 */
#include "masterdata/u_frmPartener.h"

#include "core/screens/u_deschide.h"
#include "core/data/u_dmKvo.h"
#include "core/screens/u_frm_Export_Grid.h"
#include "core/data/u_globals.h"
#include "core/screens/u_screens.h"
#include "masterdata/u_frmPartenerForma.h"
#include "masterdata/u_partnerSubScreens.h"

#include "platform/db/errors.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/db_navigator.h"
#include "platform/grid/grid_filter.h"
#include "platform/grid/grid_view.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

using kvo::masterdata::NomenclatureDescriptor;
using kvo::masterdata::NomGuard;

namespace {

using namespace kvo::masterdata::nomcols;

// ---------------------------------------------------------------- SQL

const QString kSqlColumns = QStringLiteral(
    "select partener, cod_cci, localit, adr_localitate, adr_cod_iso_judet, adr_cod_iso_tara, da_nu_furnizor, "
    "da_nu_client, da_nu_asigurator, da_nu_intermed_fin,  partener_id_ext, da_nu_bugetar,da_nu_destinatar,"
    "da_nu_persoana_juridica,da_nu_platitor_tva,da_nu_deb_cred,da_nu_benef_taxe,tara, adr_judet, "
    "delegat_nume_default, delegat_ci_serie_default, delegat_ci_nr_default, delegat_ci_elib_default, "
    "transport_mijloc_default, transport_nr_default, nr_zile_scadenta_default, gr_partener, cod_partener, "
    "cod_eu_la_partener,da_nu_indexare_inflatie,email_adr, telefon, data_ins from partener");
// The fragments are glued together by searchSql, so each starts with a space. The two conditions
// start with "and" and need a where clause before them.
const QString kSqlOrder = QStringLiteral(" order by partener");
const QString kSqlActiv = QStringLiteral(" and not discontinued");
const QString kSqlDiscontinued = QStringLiteral(" and discontinued");

// Serves both as the items of the column box and as the list of names that searchSql accepts into
// its SQL text.
const QStringList kSearchColumns = {QStringLiteral("partener"), QStringLiteral("cod_cci")};
// Naming the slot lets a new filter replace the old one, and lets a search remove it without
// touching other filters of the grid.
const QString kFilterSlot = QStringLiteral("filtruPartener");

// Menu entries and the action points the partner-side screens fill.
struct MenuEntry {
    const char* text;
    const char* point;
};
// The text is both the caption and the key that runMenuEntry looks up, so the texts must differ
// from each other. A null point marks the entry that runMenuEntry handles itself.
const MenuEntry kMenuEntries[] = {
    {"RestDeIncasatCurent", "frmPartener.RestDeIncasatCurent"},
    {"FisaClient", "frmPartener.FisaClient"},
    {"ProduseVandute", "frmPartener.ProduseVandute"},
    {"Corectare da_nu_persoana_juridica", "frmPartener.CorectarePersoanaJuridica"},
    {"ComisioanePeZileIntarziere", nullptr},
};

NomenclatureDescriptor partenerDescriptor() {
    NomenclatureDescriptor d;
    d.className = QStringLiteral("TfrmPartener");
    d.caption = QStringLiteral("frmPartener");
    d.table = QStringLiteral("partener");
    d.sql = TfrmPartener::designedSql();
    d.keyFields = {QStringLiteral("partener")};
    // Each field named here is also in the select list of kSqlColumns, so the grid finds its
    // columns after a search too. A field added here has to be added there as well.
    d.columns = {txt("partener", 100, "Partener"),
                 txt("cod_cci", 20, "Cod CCI"),
                 txt("adr_localitate"),
                 txt("adr_judet", 0, "Judet"),
                 txt("adr_cod_iso_judet", 0, "CodISOjud"),
                 txt("gr_partener", 0, "GrupaPartener"),
                 txt("cod_eu_la_partener", 20, "CodEuLaPartener"),
                 txt("email_adr", 100, "Email"),
                 txt("telefon", 50, "Telefon"),
                 col("partener_id_ext", "PartenerIDext"),
                 col("da_nu_furnizor", "Furnizor"),
                 col("da_nu_client", "Client"),
                 col("da_nu_persoana_juridica", "PersJuridica"),
                 col("da_nu_deb_cred", "DebCred"),
                 hidden("da_nu_asigurator"),
                 hidden("da_nu_intermed_fin"),
                 hidden("da_nu_bugetar"),
                 hidden("da_nu_destinatar"),
                 hidden("da_nu_benef_taxe"),
                 hidden("da_nu_indexare_inflatie"),
                 txt("tara", 3, "Tara"),
                 txt("adr_cod_iso_tara", 0, "CodISO_tara"),
                 col("data_ins", "DataIns")};
    // Switched off because the screen has its own choice between active and discontinued partners,
    // applied in the search SQL.
    d.inactiveFilter = false;
    d.filterRow = true;
    d.guard = NomGuard::Msg;
    return d;
}

using kvo::screens::WaitCursor;

void showError(const QString& text) { kvo::screens::showMessage(text, kvo::screens::MessageKind::Error); }

// The label " Meniu Alte Functiuni" pops its menu up on a click.
class ClickLabel : public QLabel {
public:
    using QLabel::QLabel;
    // A plain callback makes do without a signal, so this local class needs no Q_OBJECT. It may be
    // left unset; the handler tests it before the call.
    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        QLabel::mouseReleaseEvent(e);
        if (e->button() == Qt::LeftButton && onClick) onClick();
    }
};

}  // namespace

// There is no condition on discontinued, so the first opening lists active and discontinued
// partners alike. The radio buttons take effect with a search.
QString TfrmPartener::designedSql() {
    return QStringLiteral("select * from partener order by partener");
}

TfrmPartener::TfrmPartener(QWidget* parent) : NomenclatureScreen(partenerDescriptor(), parent) {
    // " Cauta ": text, column, position and the icon.
    auto* gbCauta = new QGroupBox(QStringLiteral(" Cauta "), this);
    gbCauta->setObjectName(QStringLiteral("gbCauta"));
    auto* rowCauta = new QHBoxLayout(gbCauta);
    edCauta = new QLineEdit(gbCauta);
    edCauta->setObjectName(QStringLiteral("edCauta"));
    cbColoana = new QComboBox(gbCauta);
    cbColoana->setObjectName(QStringLiteral("cbColoana"));
    cbColoana->addItems(kSearchColumns);
    cbPozitie = new QComboBox(gbCauta);
    cbPozitie->setObjectName(QStringLiteral("cbPozitie"));
    // The index of the chosen item, not its text, goes to positionPattern: 0 for Inceput, 1 for
    // Mijloc, 2 for Sfarsit. Changing the order here changes what a search matches.
    cbPozitie->addItems({QStringLiteral("Inceput"), QStringLiteral("Mijloc"), QStringLiteral("Sfarsit")});
    btnCauta = new QToolButton(gbCauta);
    btnCauta->setObjectName(QStringLiteral("btnCauta"));
    btnCauta->setText(QStringLiteral("..."));
    btnCauta->setToolTip(QStringLiteral("cauta"));
    rowCauta->addWidget(edCauta, 1);
    rowCauta->addWidget(cbColoana);
    rowCauta->addWidget(cbPozitie);
    rowCauta->addWidget(btnCauta);

    // " Partener ": active or discontinued.
    auto* gbPartener = new QGroupBox(QStringLiteral(" Partener "), this);
    gbPartener->setObjectName(QStringLiteral("gbPartener"));
    auto* rowPartener = new QHBoxLayout(gbPartener);
    rbActiv = new QRadioButton(QStringLiteral("Activ"), gbPartener);
    rbActiv->setObjectName(QStringLiteral("rbActiv"));
    // Radio buttons with the same parent exclude each other, so one of the two stays checked and
    // searchSql needs to test only rbDiscontinued.
    rbActiv->setChecked(true);
    rbDiscontinued = new QRadioButton(QStringLiteral("Discontinued"), gbPartener);
    rbDiscontinued->setObjectName(QStringLiteral("rbDiscontinued"));
    rowPartener->addWidget(rbActiv);
    rowPartener->addWidget(rbDiscontinued);

    // " Filtru ": the local filter on the name.
    auto* gbFiltru = new QGroupBox(QStringLiteral(" Filtru "), this);
    gbFiltru->setObjectName(QStringLiteral("gbFiltruPartener"));
    auto* rowFiltru = new QHBoxLayout(gbFiltru);
    rowFiltru->addWidget(new QLabel(QStringLiteral("Partener"), gbFiltru));
    edFiltruPartener = new QLineEdit(gbFiltru);
    edFiltruPartener->setObjectName(QStringLiteral("edFiltruPartener"));
    btnFiltru = new QToolButton(gbFiltru);
    btnFiltru->setObjectName(QStringLiteral("btnFiltru"));
    btnFiltru->setText(QStringLiteral("..."));
    rowFiltru->addWidget(edFiltruPartener, 1);
    rowFiltru->addWidget(btnFiltru);

    auto* top = new QHBoxLayout();
    top->addWidget(gbCauta, 2);
    top->addWidget(gbPartener);
    top->addWidget(gbFiltru, 1);
    mainLayout()->insertLayout(0, top);

    auto* info = new QHBoxLayout();
    info->addWidget(new QLabel(QStringLiteral("Ultimul fisier exportat:"), this));
    lblFisier = new QLabel(QString(), this);
    lblFisier->setObjectName(QStringLiteral("lblFisier"));
    info->addWidget(lblFisier, 1);
    auto* meniu = new ClickLabel(QStringLiteral(" Meniu Alte Functiuni"), this);
    meniu->setObjectName(QStringLiteral("lblMeniu"));
    meniu->setCursor(Qt::PointingHandCursor);
    lblMeniu = meniu;
    info->addWidget(lblMeniu);
    lblSourceForm = new QLabel(QString(), this);
    lblSourceForm->setObjectName(QStringLiteral("lblSourceForm"));
    info->addWidget(lblSourceForm);
    // Index 2 counts the search row just inserted at 0, so this line lands below the first item
    // the base class had placed.
    mainLayout()->insertLayout(2, info);

    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Enter in the search box already starts the search; an auto-default button could be
        // pressed by the same key.
        b->setAutoDefault(false);
        // Inserting before the last item keeps that item at the end, and the new buttons stand in
        // the order of the calls below.
        buttonRow()->insertWidget(buttonRow()->count() - 1, b);
        return b;
    };
    btnQuery = button("btnQuery", QStringLiteral("Query"));
    btnDetaliu = button("btnDetaliu", QStringLiteral("Detaliu/Adaugare"));
    btnExportGrid = button("btnExportGrid", QStringLiteral("E&xportGrid"));
    btnDeschide = button("btnDeschide", QStringLiteral("&Deschide"));
    btnExportDate = button("btnExportDate", QStringLiteral("Export Date"));

    menuAlteFunctiuni = new QMenu(this);
    menuAlteFunctiuni->setObjectName(QStringLiteral("pmAlteFunctiuni"));
    for (const MenuEntry& e : kMenuEntries) {
        const QString text = QString::fromLatin1(e.text);
        // The text is captured by value because the local variable is gone by the time the entry
        // is clicked.
        menuAlteFunctiuni->addAction(text, this, [this, text] { runMenuEntry(text); });
    }
    // popup returns at once, unlike exec, so the mouse handler of the label finishes while the
    // menu is open.
    meniu->onClick = [this] { menuAlteFunctiuni->popup(QCursor::pos()); };

    // The grid: edited in place, no insert and no delete.
    grid()->setAppendAllowed(false);
    // The grid may have no navigator, hence the test. Leaving out the insert and delete buttons
    // goes with the append setting above.
    if (grid()->navigator())
        grid()->navigator()->setVisibleButtons(kvo::grid::DbNavigator::Navigation | kvo::grid::DbNavigator::Refresh);
    // Concerns the local filter, which works on fetched rows; the server search lower-cases the
    // column in its SQL instead.
    ds.setFilterCaseInsensitive(true);

    connect(edCauta, &QLineEdit::returnPressed, this, &TfrmPartener::btnCautaClick);
    connect(btnCauta, &QToolButton::clicked, this, &TfrmPartener::btnCautaClick);
    // Choosing a state does not search by itself. The focus returns to the search box, so Enter
    // runs the search with the new choice.
    connect(rbActiv, &QRadioButton::clicked, edCauta, [this] { edCauta->setFocus(); });
    connect(rbDiscontinued, &QRadioButton::clicked, edCauta, [this] { edCauta->setFocus(); });
    // The filter follows each keystroke, since it costs no server call. Enter and the button apply
    // the same text again.
    connect(edFiltruPartener, &QLineEdit::textChanged, this, &TfrmPartener::applyLocalFilter);
    connect(edFiltruPartener, &QLineEdit::returnPressed, this, &TfrmPartener::applyLocalFilter);
    connect(btnFiltru, &QToolButton::clicked, this, &TfrmPartener::applyLocalFilter);
    connect(btnQuery, &QPushButton::clicked, this, &TfrmPartener::btnQueryClick);
    connect(btnDetaliu, &QPushButton::clicked, this, &TfrmPartener::btnDetaliuClick);
    connect(btnExportGrid, &QPushButton::clicked, this, &TfrmPartener::btnExportGridClick);
    connect(btnDeschide, &QPushButton::clicked, this, &TfrmPartener::btnDeschideClick);
    connect(btnExportDate, &QPushButton::clicked, this,
            [this] { kvo::screens::runAction(QStringLiteral("frmPartener.ExportDate"), *this); });
    resize(1000, 600);
}

TfrmPartener::~TfrmPartener() = default;

// Builds the statement and fills params with its pattern. For cod_cci and active partners it ends
// in "where lower(cod_cci) like :pattern and not discontinued order by partener".
QString TfrmPartener::searchSql(kvo::db::Params* params) const {
    QString column = cbColoana->currentText();
    // A column name cannot be a bound parameter and goes into the SQL as text, so only names from
    // the fixed list are let through; anything else falls back to partener. The typed text itself
    // is bound.
    if (!kSearchColumns.contains(column)) column = kSearchColumns.first();
    params->set(QStringLiteral("pattern"),
                kvo::db::Value(kvo::masterdata::positionPattern(cbPozitie->currentIndex(), edCauta->text())));
    return kSqlColumns + QStringLiteral(" where lower(") + column + QStringLiteral(") like :pattern") +
           (rbDiscontinued->isChecked() ? kSqlDiscontinued : kSqlActiv) + kSqlOrder;
}

void TfrmPartener::btnCautaClick() {
    WaitCursor wait;
    try {
        kvo::db::Params p;
        const QString sql = searchSql(&p);
        // The local filter is taken off before the new rows arrive, otherwise it would hide part
        // of the result. The text in its box stays and is applied again on the next change, Enter
        // or click there.
        grid()->removeFilterSlot(kFilterSlot);
        // The statement and its parameter go together, since the pattern belongs to this SQL. An
        // Abort thrown on the way ends the search without a message.
        reopenWith(sql, p);
    } catch (const kvo::db::Abort&) {
    } catch (const kvo::db::DbError& e) {
        showError(e.message());
    }
}

// Filters the fetched rows by a part of the name, so partners outside the last search result are
// not found here.
void TfrmPartener::applyLocalFilter() {
    const QString text = edFiltruPartener->text().trimmed();
    kvo::grid::FilterCondition c;
    c.field = QStringLiteral("partener");
    c.op = kvo::grid::FilterOp::Like;
    // Typing "abc" gives "%abc%". Empty or blank text gives a single "%", which matches every
    // name, so clearing the box brings the rows back.
    c.value = kvo::db::Value(QStringLiteral("%") + text + (text.isEmpty() ? QString() : QStringLiteral("%")));
    grid()->setFilterSlot(kFilterSlot, {c});
}

void TfrmPartener::btnQueryClick() {
    WaitCursor wait;
    try {
        openDataset();
        // Runs the grid's present statement again, be it the opening one or that of the last
        // search; the search boxes are not read here.
        ds.refresh();
    } catch (const kvo::db::Abort&) {
    } catch (const kvo::db::DbError& e) {
        showError(e.message());
    }
}

void TfrmPartener::refreshOnShow() {
    // The grid keeps its rows between showings; only the first show opens it.
    try {
        openDataset();
    } catch (const kvo::db::DbError& e) {
        showError(e.message());
    }
    // The right to add partners (mayAddPartner) only decides whether the
    // card can add or change one; the list edits its cells in place for everyone.
    frmPartenerForma();  // the card exists from the first show on
    edCauta->setFocus();
    // With the old text selected, typing starts a new search text at once.
    edCauta->selectAll();
}

// Gives an empty name when the dataset is closed or has no rows, so the field is never read
// without a current row.
QString TfrmPartener::currentPartner() {
    if (!ds.isActive() || ds.isEmpty()) return QString(QLatin1String(""));
    return ds.field(QStringLiteral("partener")).asString();
}

// Callers read the card's dataset, not the grid's row. It holds the chosen partner only after
// loadCard has succeeded, which done makes sure of before the window closes with OK.
kvo::db::Query* TfrmPartener::pickedRow() { return &frmPartenerForma()->ds; }

// Opens the card's data on the partner under the cursor, without showing the card. The second
// argument is the negated right to add partners. On failure the message has already been shown, so
// callers only have to stop.
bool TfrmPartener::loadCard() {
    WaitCursor wait;
    try {
        frmPartenerForma()->openOn(currentPartner(), !kvo::mayAddPartner);
        return true;
    } catch (const kvo::db::DbError& e) {
        showError(e.message());
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
    return false;
}

// Accepting has two conditions, and failing either keeps the window open. closeQuery comes first,
// so when it refuses, the card is not loaded. Cancelling skips both and goes straight to the base
// class.
void TfrmPartener::done(int r) {
    if (r == QDialog::Accepted) {
        if (!closeQuery()) return;
        if (!loadCard()) return;
    }
    NomenclatureScreen::done(r);
}

void TfrmPartener::btnDetaliuClick() {
    // The card is shown only when its data could be read, so it does not come up with the rows of
    // an earlier partner.
    if (!loadCard()) return;
    frmPartenerForma()->exec();
}

void TfrmPartener::btnExportGridClick() {
    const QString file = Tfrm_Export_Grid::run(grid());
    // An empty name means that nothing was exported, and the label keeps the previous file.
    if (!file.isEmpty()) lblFisier->setText(file);
}

// The label is the only place where the last exported name is kept, so changing its text changes
// what is opened.
void TfrmPartener::btnDeschideClick() { kvo::Deschide(lblFisier->text()); }

void TfrmPartener::runMenuEntry(const QString& entry) {
    // Handled before the table lookup because its point is null and the loop below would pass over
    // it. Text that matches no entry does nothing.
    if (entry == QLatin1String("ComisioanePeZileIntarziere")) {
        kvo::screens::showOwned(frmComisNrZileInt(), this);  // modeless, takes input while the register waits
        return;
    }
    for (const MenuEntry& e : kMenuEntries)
        if (entry == QLatin1String(e.text) && e.point) kvo::screens::runAction(QString::fromLatin1(e.point), *this);
}

KVO_REGISTER_SCREEN(TfrmPartener, frmPartener, kvo::screens::Mode::Modal);
