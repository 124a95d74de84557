#include "accounting/u_frmpostc_rulaj.h"

#include "core/u_busyBar.h"
#include "core/u_deschide.h"
#include "core/u_dmKvo.h"
#include "core/u_fieldEdits.h"
#include "core/u_frmGridStyle.h"
#include "core/u_frm_Export_Grid.h"
#include "core/u_globals.h"
#include "masterdata/u_nomenclature.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/db_navigator.h"
#include "platform/grid/grid_column.h"
#include "platform/grid/grid_view.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

KVO_REGISTER_SCREEN(Tfrmpostc_rulaj, frmpostc_rulaj, kvo::screens::Mode::Modeless);
KVO_REGISTER_SCREEN(TfrmPostc_modif, frmPostc_modif, kvo::screens::Mode::Modal);
KVO_REGISTER_SCREEN(TfrmPostc_erori, frmPostc_erori, kvo::screens::Mode::Modeless);

namespace {

using kvo::db::Query;
using kvo::grid::ColumnKind;
using kvo::grid::DbGrid;
using kvo::grid::DbNavigator;
using kvo::grid::GridColumn;
using kvo::grid::SummaryKind;

// ---------------------------------------------------------------- SQL texts

const QString kSqlDataList = QStringLiteral("select * from data_list");
const QString kSqlRulaj = QStringLiteral(
    "select postcalcul_rulaj.*, split_part(postcalcul_rulaj.nr_obiect, chr(45), 1) as nr_obiect_1,"
    " split_part(postcalcul_rulaj.nr_obiect, chr(45), 2) as nr_obiect_2 from postcalcul_rulaj");
// Regenerations wait for each other; readers of the table are not blocked.
const QString kSqlLock = QStringLiteral("lock table postcalcul_rulaj in exclusive mode");
const QString kSqlDelete = QStringLiteral("delete from postcalcul_rulaj");
const QString kSqlInsert = QStringLiteral("insert into postcalcul_rulaj (select * from view_postc_rulaj_det)");
const QString kSqlErori = QStringLiteral("select * from view_postc_erori");

const QString kSqlDoc = QStringLiteral(
    "select data_doc, tip_doc, nr_doc, partener, com_int, reprezentind, loc, gr_chelt_ven_postc, emitent, nr_obiect"
    " from doc where data_doc=:data_doc and tip_doc=:tip_doc and nr_doc=:nr_doc");
const QString kSqlDocPoz = QStringLiteral(
    "select data_doc, tip_doc, nr_doc, scv, articol, cant, pret, com_int, loc, nr_obiect, gr_chelt_ven_postc"
    " from doc_poz where data_doc=:data_doc and tip_doc=:tip_doc and nr_doc=:nr_doc order by scv");
const QString kSqlDocContare = QStringLiteral(
    "select data_doc, tip_doc, nr_doc, scv, explicatie, valoare_lei, com_int, loc, gr_chelt_ven_postc, nr_obiect"
    " from doc_contare where data_doc=:data_doc and tip_doc=:tip_doc and nr_doc=:nr_doc order by scv");
const QString kSqlDocPozDet = QStringLiteral(
    "select * from doc_poz_det_postc where data_doc=:data_doc and tip_doc=:tip_doc and nr_doc=:nr_doc and scv=:scv"
    " order by scv_det");

const QString kMsgNegenerat = QStringLiteral("Postcalculul nu a fost generat!");
const QString kMsgCommit = QStringLiteral("Apasati Commit sau RollBack..");
const QString kGridLayout = QStringLiteral("postcalcul");
const QString kSumFormat = QStringLiteral(",0.00;-,0.00");
const QColor kBarColor(255, 128, 64);  // 4227327

const char* const kRulajColumns[] = {
    "chelt_ven", "com_int", "loc", "gr_chelt_ven_postc", "tip_obiect_urm_chelt", "valoare_lei", "partener",
    "data_doc", "tip_doc", "nr_doc", "data_inchid_comanda", "scv", "conts", "conta", "conts_gest", "conta_gest",
    "emitent", "articol", "explicatie", "magazie_sursa", "da_nu_regie", "activitate", "da_nu_chelt_postc",
    "gr_chelt_ven_postc_sup", "eu_punct_lucru", "data_sf", "data_incep", "valoare_lei_totala", "scv_det",
    "coef_ore", "ore", "com_int_sup", "nr_inv", "detaliu_articol", "nr_obiect", "nr_obiect_1", "nr_obiect_2",
    "da_nu_in_postcalcul"};
const char* const kEroriColumns[] = {
    "chelt_ven", "data_doc", "tip_doc", "nr_doc", "com_int", "loc", "gr_chelt_ven_postc", "scv", "valoare_lei",
    "data_inchid_comanda", "eroare1", "eroare2", "eroare3", "eroare4", "eroare5", "da_nu_regie",
    "da_nu_chelt_postc", "valoare_lei_totala"};

template <size_t N>
QList<GridColumn> columnsOf(const char* const (&names)[N]) {
    QList<GridColumn> out;
    for (const char* n : names) out << GridColumn(QString::fromLatin1(n), QString::fromLatin1(n));
    return out;
}

void showDbError(const kvo::db::DbError& e) { kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error); }

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// The pick list of a dimension field and what it copies.
struct DimensionPick {
    QString picker;
    QList<kvo::masterdata::PickCopy> copies;
};
DimensionPick dimensionPick(const QString& field) {
    if (field == QLatin1String("com_int"))
        return {QStringLiteral("frmCom_int"), {{"com_int", "com_int"}, {"loc", "loc"}}};
    if (field == QLatin1String("loc")) return {QStringLiteral("frmLoc"), {{"loc", "loc"}}};
    if (field == QLatin1String("gr_chelt_ven_postc"))
        return {QStringLiteral("frmGr_Chelt_Ven_Postc"), {{"gr_chelt_ven_postc", "gr_chelt_ven_postc"}}};
    if (field == QLatin1String("nr_obiect")) return {QStringLiteral("frmObiect_urm_chelt"), {{"nr_obiect", "nr_obiect"}}};
    return {};
}

}  // namespace

// ---------------------------------------------------------------- regeneration

namespace kvo::accounting {

kvo::PeriodRow postcalculMonth(const QDate& day) {
    kvo::PeriodRow r;
    if (!day.isValid()) {
        r.data_incep = QDate();
        r.data_sf = QDate();
        return r;
    }
    const QDate first(day.year(), day.month(), 1);
    r.data_incep = first;
    r.data_sf = first.addMonths(1).addDays(-1);
    return r;
}

void regeneratePostcalcul(kvo::db::Connection& conn, const kvo::PeriodRow& period,
                          const std::function<void()>& read) {
    dmKvo->periodGuard().writeAndRead(conn, period, [&] {
        conn.exec(kSqlLock);
        conn.exec(kSqlDelete);
        conn.exec(kSqlInsert);
        if (read) read();
    });
}

}  // namespace kvo::accounting

// ---------------------------------------------------------------- run screen

QString Tfrmpostc_rulaj::rulajSql() { return kSqlRulaj; }

Tfrmpostc_rulaj::Tfrmpostc_rulaj(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmPostc_rulaj"));
    setWindowTitle(QStringLiteral("frmPostc_rulaj"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    kvo::db::Connection* conn = dmKvo ? &dmKvo->pgConnGrid : nullptr;
    dsdata_list.setConnection(conn);
    dsdata_list.setSql(kSqlDataList);
    dsdata_list.setReadOnly(true);
    dspostcalcul_rulaj.setConnection(conn);
    dspostcalcul_rulaj.setSql(kSqlRulaj);
    dspostcalcul_rulaj.setReadOnly(true);

    auto* lblLuna = new QLabel(QStringLiteral("Luna postcalcul"), this);
    DateTimePicker2 = new QDateEdit(this);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    DateTimePicker2->setDisplayFormat(QStringLiteral("MMMyyyy"));
    DateTimePicker2->setMinimumDate(QDate(1899, 12, 30));
    Image2 = button(this, "Image2", QStringLiteral("cauta"));
    Image2->setToolTip(QStringLiteral("cauta"));
    btnErori = button(this, "btnErori", QStringLiteral("Erori postcalcul"));
    btnPrint = button(this, "btnPrint", QStringLiteral("Print"));
    btnExportGrid = button(this, "btnExportGrid", QStringLiteral("E&xportGrid"));
    btnDeschide = button(this, "btnDeschide", QStringLiteral("&Deschide"));
    btnGridStyle = button(this, "btnGridStyle", QStringLiteral("Salvare/Restaurare Mod Prezentare Grid"));
    auto* lblUltim = new QLabel(QStringLiteral("Ultimul Fisier Exportat:"), this);
    lblFisier = new QLabel(QStringLiteral("----"), this);
    lblFisier->setObjectName(QStringLiteral("lblFisier"));
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::Panel);
    Panel2->setFixedHeight(16);
    Panel2->hide();

    cxGrid1 = new DbGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setColumns(columnsOf(kRulajColumns));
    cxGrid1->setDataset(&dspostcalcul_rulaj);
    cxGrid1->setReadOnly(true);
    cxGrid1->setNavigatorVisible(true);
    cxGrid1->setIncrementalSearch(true);
    cxGrid1->setFooterVisible(true);
    cxGrid1->addFooterSummary(QStringLiteral("valoare_lei"), SummaryKind::Sum, kSumFormat);
    cxGrid1->addGroupSummary(QStringLiteral("valoare_lei"), SummaryKind::Sum, kSumFormat);
    connect(cxGrid1->view(), &QAbstractItemView::clicked, this, [this](const QModelIndex&) { openRowEditor(); });

    auto* top = new QHBoxLayout;
    top->addWidget(lblLuna);
    top->addWidget(DateTimePicker2);
    top->addWidget(Image2);
    top->addStretch();
    for (QWidget* w : {static_cast<QWidget*>(btnErori), static_cast<QWidget*>(btnPrint),
                       static_cast<QWidget*>(btnExportGrid), static_cast<QWidget*>(btnDeschide),
                       static_cast<QWidget*>(btnGridStyle), static_cast<QWidget*>(lblUltim),
                       static_cast<QWidget*>(lblFisier)})
        top->addWidget(w);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(Panel2);
    main->addWidget(cxGrid1, 1);
    resize(1100, 600);

    connect(Image2, &QPushButton::clicked, this, [this] { regenerate(); });
    connect(btnErori, &QPushButton::clicked, this, [this] { showErrors(); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { cxGrid1->printWithDialog(objectName()); });
    connect(btnExportGrid, &QPushButton::clicked, this, [this] {
        const QString file = Tfrm_Export_Grid::run(cxGrid1);
        if (!file.isEmpty()) lblFisier->setText(file);
    });
    connect(btnDeschide, &QPushButton::clicked, this, [this] {
        kvo::DeschideOptions o;
        o.verb = QStringLiteral("open");
        kvo::Deschide(lblFisier->text(), o);
    });
    connect(btnGridStyle, &QPushButton::clicked, this, [this] { TfrmGridStyle::showFor(cxGrid1, kGridLayout); });
    kvo::screens::translateOnActivate(this);
}

Tfrmpostc_rulaj::~Tfrmpostc_rulaj() {
    cxGrid1->setDataset(nullptr);
    dspostcalcul_rulaj.close();
    dsdata_list.close();
}

void Tfrmpostc_rulaj::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    try {
        dsdata_list.close();
        dsdata_list.open();
    } catch (const kvo::db::DbError& err) {
        showDbError(err);
    }
    DateTimePicker2->setDate(kvo::postcalculMonth.date());
}

bool Tfrmpostc_rulaj::regenerate() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Panel2->show();
    TAnimationThread* bar = TAnimationThread::start(Panel2, kvo::busyBarRect(Panel2),
                                                    Panel2->palette().window().color(), kBarColor, 25);
    bool ok = true;
    try {
        dspostcalcul_rulaj.close();
        kvo::accounting::regeneratePostcalcul(dmKvo->pgConnGrid,
                                              kvo::accounting::postcalculMonth(DateTimePicker2->date()),
                                              [this] { dspostcalcul_rulaj.open(); });
        dsdata_list.close();
        dsdata_list.open();
    } catch (const kvo::db::DbError& e) {
        ok = false;
        showDbError(e);
        try {
            // the rows of the last regeneration that went through
            if (!dspostcalcul_rulaj.isActive()) dspostcalcul_rulaj.open();
        } catch (const kvo::db::DbError&) {
        }
    }
    bar->Terminate();
    Panel2->hide();
    QApplication::processEvents();
    QApplication::restoreOverrideCursor();
    return ok;
}

bool Tfrmpostc_rulaj::showErrors() {
    try {
        dspostcalcul_rulaj.close();
        dspostcalcul_rulaj.open();
        if (dspostcalcul_rulaj.isEmpty()) {
            kvo::screens::showMessage(kMsgNegenerat);
            return false;
        }
    } catch (const kvo::db::DbError& e) {
        showDbError(e);
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);  // the error list's show restores it
    frmPostc_erori()->show();
    frmPostc_erori()->raise();
    return true;
}

void Tfrmpostc_rulaj::openRowEditor() {
    if (!dspostcalcul_rulaj.isActive() || dspostcalcul_rulaj.isEmpty()) return;
    const kvo::db::Field nrInv = dspostcalcul_rulaj.field(QStringLiteral("nr_inv"));
    if (nrInv.isNull()) {
        TfrmPostc_modif* m = frmPostc_modif();
        m->setDocument(dspostcalcul_rulaj.field(QStringLiteral("data_doc")).asDate(),
                       dspostcalcul_rulaj.field(QStringLiteral("tip_doc")).asString(),
                       dspostcalcul_rulaj.field(QStringLiteral("nr_doc")).asString(),
                       dspostcalcul_rulaj.field(QStringLiteral("scv")).asInt());
        m->exec();
    } else {
        // the asset editor of the fixed assets, by its registry key
        auto* t = qobject_cast<QDialog*>(kvo::screens::instance(QStringLiteral("frmpostc_modif_tavur")));
        if (!t) return;
        QMetaObject::invokeMethod(t, "setAsset", Q_ARG(QString, nrInv.asString()));
        t->exec();
    }
}

// ---------------------------------------------------------------- document editor

TfrmPostc_modif::TfrmPostc_modif(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPostc_modif"));
    setWindowTitle(QStringLiteral("frmPostc_modif"));
    kvo::db::Connection* conn = dmKvo ? &dmKvo->pgConnGrid : nullptr;
    struct Ds {
        Query* q;
        QString sql, table;
        QStringList keys;
    };
    const Ds all[] = {
        {&dsdoc, kSqlDoc, "doc", {"data_doc", "tip_doc", "nr_doc"}},
        {&dsdoc_poz, kSqlDocPoz, "doc_poz", {"data_doc", "tip_doc", "nr_doc", "scv"}},
        {&dsdoc_contare, kSqlDocContare, "doc_contare", {"data_doc", "tip_doc", "nr_doc", "scv"}},
        {&dsdoc_poz_det_postc, kSqlDocPozDet, "doc_poz_det_postc", {"data_doc", "tip_doc", "nr_doc", "scv", "scv_det"}},
    };
    for (const Ds& d : all) {
        d.q->setConnection(conn);
        d.q->setSql(d.sql);
        d.q->setUpdateTable(d.table);
        d.q->setKeyFields(d.keys);
    }
    const QList<kvo::db::MasterLink> docKey = {{"data_doc", "data_doc"}, {"tip_doc", "tip_doc"}, {"nr_doc", "nr_doc"}};
    dsdoc_poz.setMaster(&dsdoc, docKey);
    dsdoc_contare.setMaster(&dsdoc, docKey);
    dsdoc_poz_det_postc.setMaster(&dsdoc_poz, docKey + QList<kvo::db::MasterLink>{{"scv", "scv"}});

    auto line = [this](const char* name, bool readOnly) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(readOnly);
        return e;
    };
    DataDoc = line("DataDoc", true);
    TipDoc = line("TipDoc", true);
    NrDoc = line("NrDoc", true);
    Partener = line("Partener", true);
    Explicatie = line("Explicatie", true);
    ComInt = line("ComInt", false);
    Loc = line("Loc", false);
    GrChelt = line("GrChelt", false);
    NrObiect = line("NrObiect", false);
    auto* edits = new kvo::FieldEdits(dsdoc, this);
    const QList<QPair<QLineEdit*, const char*>> bound = {
        {DataDoc, "data_doc"}, {TipDoc, "tip_doc"}, {NrDoc, "nr_doc"}, {Partener, "partener"},
        {Explicatie, "reprezentind"}, {ComInt, "com_int"}, {Loc, "loc"}, {GrChelt, "gr_chelt_ven_postc"},
        {NrObiect, "nr_obiect"}};
    for (const auto& [e, f] : bound) edits->bind(e, QString::fromLatin1(f));

    auto* form = new QGridLayout;
    int r = 0;
    for (const auto& [e, f] : bound) {
        form->addWidget(new QLabel(e->objectName(), this), r, 0);
        form->addWidget(e, r, 1);
        const QString field = QString::fromLatin1(f);
        if (!dimensionPick(field).picker.isEmpty()) {
            auto* b = button(this, "btnPick", QStringLiteral("..."));
            b->setObjectName(QStringLiteral("btn") + e->objectName());
            b->setMaximumWidth(28);
            connect(b, &QPushButton::clicked, this, [this, field] { pick(dsdoc, field); });
            form->addWidget(b, r, 2);
        }
        ++r;
    }
    navDoc = new DbNavigator(this);
    navDoc->setObjectName(QStringLiteral("navDoc"));
    navDoc->setDataset(&dsdoc);
    navDoc->setVisibleButtons(DbNavigator::Post | DbNavigator::Cancel | DbNavigator::Refresh);

    auto grid = [this](const char* name, Query* q, const QStringList& fields) {
        auto* g = new DbGrid(this);
        g->setObjectName(QString::fromLatin1(name));
        QList<GridColumn> cols;
        for (const QString& f : fields)
            cols << GridColumn(f, f, dimensionPick(f).picker.isEmpty() ? ColumnKind::Auto : ColumnKind::Lookup);
        g->setColumns(cols);
        g->setDataset(q);
        g->setNavigatorVisible(true);
        g->navigator()->setVisibleButtons(DbNavigator::Post | DbNavigator::Cancel);
        connect(g, &DbGrid::lookupRequested, this, [this, g](const QString& f) {
            g->view()->commitEditor();
            if (g->dataset()) pick(*g->dataset(), f);
        });
        return g;
    };
    gridPoz = grid("gridPoz", &dsdoc_poz,
                   {"scv", "articol", "cant", "pret", "com_int", "loc", "gr_chelt_ven_postc", "nr_obiect"});
    gridContare = grid("gridContare", &dsdoc_contare,
                       {"scv", "explicatie", "valoare_lei", "com_int", "loc", "gr_chelt_ven_postc", "nr_obiect"});
    gridDet = grid("gridDet", &dsdoc_poz_det_postc,
                   {"scv_det", "val_mon", "com_int", "loc", "gr_chelt_ven_postc", "nr_obiect", "proc"});
    for (DbGrid* g : {gridPoz, gridContare})
        for (const char* f : {"scv", "articol", "cant", "pret", "explicatie", "valoare_lei"})
            g->setColumnReadOnly(QString::fromLatin1(f), true);

    auto* tabs = new QTabWidget(this);
    tabs->addTab(gridPoz, QStringLiteral("Pozitii"));
    tabs->addTab(gridContare, QStringLiteral("Contare"));
    tabs->addTab(gridDet, QStringLiteral("Detalii pozitie"));
    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addWidget(navDoc);
    main->addWidget(tabs, 1);
    resize(900, 640);
    kvo::screens::translateOnActivate(this);
}

TfrmPostc_modif::~TfrmPostc_modif() {
    for (DbGrid* g : {gridPoz, gridContare, gridDet}) g->setDataset(nullptr);
    navDoc->setDataset(nullptr);
    for (Query* q : {&dsdoc_poz_det_postc, &dsdoc_poz, &dsdoc_contare, &dsdoc}) q->close();
}

void TfrmPostc_modif::setDocument(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc, int scv) {
    for (Query* q : {&dsdoc, &dsdoc_poz, &dsdoc_contare, &dsdoc_poz_det_postc}) {
        q->setParam(QStringLiteral("data_doc"), dataDoc);
        q->setParam(QStringLiteral("tip_doc"), tipDoc);
        q->setParam(QStringLiteral("nr_doc"), nrDoc);
    }
    dsdoc_poz_det_postc.setParam(QStringLiteral("scv"), scv);
}

void TfrmPostc_modif::reopen() {
    for (Query* q : {&dsdoc, &dsdoc_contare, &dsdoc_poz, &dsdoc_poz_det_postc}) {
        if (q->isActive())
            q->refresh();
        else
            q->open();
    }
}

void TfrmPostc_modif::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    try {
        reopen();
    } catch (const kvo::db::DbError& err) {
        showDbError(err);
    }
}

bool TfrmPostc_modif::pick(Query& target, const QString& field) {
    const DimensionPick p = dimensionPick(field);
    if (p.picker.isEmpty() || !target.isActive()) return false;
    try {
        return kvo::masterdata::runPickList(p.picker, target, p.copies);
    } catch (const kvo::db::DbError& e) {
        showDbError(e);
    }
    return false;
}

bool TfrmPostc_modif::closeQuery() {
    for (DbGrid* g : {gridPoz, gridContare, gridDet}) g->view()->commitEditor();
    for (const Query* q : {&dsdoc, &dsdoc_poz, &dsdoc_contare, &dsdoc_poz_det_postc}) {
        if (kvo::isEditing(*q)) {
            kvo::screens::showMessage(kMsgCommit, kvo::screens::MessageKind::Warning);
            return false;
        }
    }
    return true;
}

void TfrmPostc_modif::closeEvent(QCloseEvent* e) {
    if (!closeQuery()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void TfrmPostc_modif::reject() {
    if (closeQuery()) QDialog::reject();
}

// ---------------------------------------------------------------- error list

TfrmPostc_erori::TfrmPostc_erori(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmPostc_erori"));
    setWindowTitle(QStringLiteral("frmPostc_erori"));
    dsview_postc_erori.setConnection(dmKvo ? &dmKvo->pgConn : nullptr);
    dsview_postc_erori.setSql(kSqlErori);
    dsview_postc_erori.setReadOnly(true);

    cxGrid1 = new DbGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setColumns(columnsOf(kEroriColumns));
    cxGrid1->setDataset(&dsview_postc_erori);
    cxGrid1->setReadOnly(true);
    cxGrid1->setNavigatorVisible(true);
    cxGrid1->navigator()->setVisibleButtons(DbNavigator::Navigation);
    cxGrid1->setIncrementalSearch(true);
    cxGrid1->setFooterVisible(true);
    for (const char* f : {"valoare", "valoare_coresp", "valoare_lei"}) {
        cxGrid1->addFooterSummary(QString::fromLatin1(f), SummaryKind::Sum, kSumFormat);
        cxGrid1->addGroupSummary(QString::fromLatin1(f), SummaryKind::Sum, kSumFormat);
    }
    cxGrid1->setSortFields({{QStringLiteral("eroare4"), false}});

    auto* btnDeschide = button(this, "btnDeschide", QStringLiteral("&Deschide"));
    auto* btnExport = button(this, "btnExportGrid", QStringLiteral("E&xportGrid"));
    auto* btnPrint = button(this, "btnPrint", QStringLiteral("Print"));
    auto* lblUltim = new QLabel(QStringLiteral("Ultimul fisier exportat:"), this);
    lblFisier = new QLabel(QStringLiteral("----"), this);
    lblFisier->setObjectName(QStringLiteral("lblFisier"));
    auto* top = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(btnDeschide), static_cast<QWidget*>(btnExport),
                       static_cast<QWidget*>(btnPrint), static_cast<QWidget*>(lblUltim),
                       static_cast<QWidget*>(lblFisier)})
        top->addWidget(w);
    top->addStretch();
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(cxGrid1, 1);
    resize(1000, 500);
    connect(btnDeschide, &QPushButton::clicked, this, [this] { kvo::Deschide(lblFisier->text()); });
    connect(btnExport, &QPushButton::clicked, this, [this] {
        const QString file = Tfrm_Export_Grid::run(cxGrid1);
        if (!file.isEmpty()) lblFisier->setText(file);
    });
    connect(btnPrint, &QPushButton::clicked, this, [this] { cxGrid1->printWithDialog(objectName()); });
    kvo::screens::translateOnActivate(this);
}

TfrmPostc_erori::~TfrmPostc_erori() {
    cxGrid1->setDataset(nullptr);
    dsview_postc_erori.close();
}

void TfrmPostc_erori::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    try {
        dsview_postc_erori.close();
        dsview_postc_erori.open();
    } catch (const kvo::db::DbError& err) {
        showDbError(err);
    }
    // the hourglass set by the run screen's button
    if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}
