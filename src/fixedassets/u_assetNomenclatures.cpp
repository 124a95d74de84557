/*
 * Defines the pick screens for the fixed asset code lists as descriptor rows over the shared
 * nomenclature screen. The rows are built once, on first use, and each screen's constructor finds
 * its own by class name. AssetPickScreen adds the record label and the optional "Query" and
 * "Cancel" buttons, and subclasses change only searching, opening or new records. Class name,
 * descriptor and registered name have to agree, because descriptors, lookups and the clean-up find
 * one another by these texts.
 */
#include "fixedassets/u_assetNomenclatures.h"

#include "core/screens/u_screens.h"

#include "platform/db/errors.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/db_navigator.h"
#include "platform/grid/grid_filter.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvo::fixedassets {

using kvo::grid::ColumnKind;
using kvo::masterdata::NomColumn;
using kvo::masterdata::NomConnection;
using kvo::masterdata::NomenclatureDescriptor;
using kvo::masterdata::NomGuard;
using kvo::masterdata::NomLookup;

namespace {

using namespace kvo::masterdata::nomcols;

// ---- SQL texts
const QString kSqlCodClas = QStringLiteral("select * from cod_clas order by cod_clas");
const QString kSqlGrTav = QStringLiteral("select * from gr_tav order by gr_tav");
const QString kSqlStareTav = QStringLiteral("select * from stare_tav order by stare_tav");
// Only types still in use are offered. A row whose discontinued is null is left out as well, since
// not null is still null.
const QString kSqlTipAmo = QStringLiteral("select * from tip_amo where not discontinued");
const QString kSqlCatalog = QStringLiteral("select * from catalog order by cod_catalog");
const QString kSqlResponsTav = QStringLiteral("select * from respons_tav order by respons_tav");
const QString kSqlSursaTav = QStringLiteral("select * from sursa_tav order by sursa_tav");
// The partner name is renamed to producator, which is why key, column and required field use that
// name although the table is partener. da_nu_producator is selected without being shown, because
// newRecord has to set it.
const QString kSqlProducator = QStringLiteral(
    "select partener as producator, discontinued, da_nu_producator from partener where da_nu_producator "
    "order by partener");
const QString kSqlTipReparatie = QStringLiteral("select * from tip_reparatie order by tip_reparatie");
const QString kSqlTipTavur = QStringLiteral("select * from tip_tavur order by tip_tavur");
// Reads the same table as the statement above; this one feeds the screen that picks a parent type.
const QString kSqlTipTavurSup = QStringLiteral("select * from tip_tavur");
const QString kSqlTipIesTav = QStringLiteral("select * from tip_ies_tav order by tip_ies_tav");
// Only assets without an exit date can be picked.
const QString kSqlTavur = QStringLiteral("select * from tavur where data_doc_ies is null order by nr_inv");


// Holds the settings most rows share, so each block below states just what differs. Whatever a row
// needs otherwise, such as guard or translated, must be assigned after this call.
NomenclatureDescriptor variant(const QString& className, const QString& caption, const QString& table,
                               const QString& sql, const QStringList& keys) {
    NomenclatureDescriptor d;
    d.className = className;
    d.caption = caption;
    d.table = table;
    d.sql = sql;
    d.keyFields = keys;
    d.guard = NomGuard::Msg;
    d.translated = false;
    d.inactiveFilter = false;
    return d;
}

// The order of the blocks is also the order of the names returned by assetPickClassNames.
QList<NomenclatureDescriptor> buildDescriptors() {
    QList<NomenclatureDescriptor> list;
    {
        auto d = variant("TfrmCod_Clas", "Cod Clasificare", "cod_clas", kSqlCodClas, {"cod_clas"});
        d.columns = {txt("cod_clas", 40),    col("dn_in_luni"),         col("dn_min_in_luni"),
                     col("dn_max_in_luni"), txt("den_cod_clas", 200), col("discontinued")};
        list << d;
    }
    {
        auto d = variant("TfrmGr_tav", "Grupe Mijloace Fixe", "gr_tav", kSqlGrTav, {"gr_tav"});
        d.columns = {txt("gr_tav", 2, "Grupa M.F."),
                     txt("den_gr_tav", 80, "Denumire Grupa Mijloace Fixe"),
                     look("conts_db_amo", 7),
                     look("conta_db_amo", 25),
                     look("conts_cr_amo", 7),
                     look("conta_cr_amo", 25),
                     look("conts_db_tav", 7),
                     look("conta_db_tav", 25),
                     col("discontinued")};
        // One click fills the pair its column belongs to.
        for (const QString& pair : {QStringLiteral("db_amo"), QStringLiteral("cr_amo"), QStringLiteral("db_tav")}) {
            // For "db_amo" the cells are conts_db_amo and conta_db_amo. Picking in frmConta copies
            // its conts into the first and its conta into the second, so an account and its
            // analytic part are filled together and cannot come from different picks.
            NomLookup l;
            l.cells = {"conts_" + pair, "conta_" + pair};
            l.target = QStringLiteral("frmConta");
            l.copies = {{QStringLiteral("conts"), "conts_" + pair}, {QStringLiteral("conta"), "conta_" + pair}};
            d.lookups << l;
        }
        list << d;
    }
    {
        auto d = variant("TfrmStare_tav", "Stare Mijloace Fixe", "stare_tav", kSqlStareTav, {"stare_tav"});
        d.columns = {txt("stare_tav", 15, "Stare MF"), col("da_nu_amortiz", "Da/Nu Amortizare"),
                     col("discontinued", "Discontinued")};
        list << d;
    }
    {
        // The one row without a table name; it goes with readOnly and without a guard, as nothing
        // is written from this screen.
        auto d = variant("TfrmTip_amo", "Tip Amortizare", QString(), kSqlTipAmo, {"tip_amo"});
        d.columns = {txt("tip_amo", 10, "Tip Amortizare"), col("discontinued", "Discontinued")};
        d.readOnly = true;
        d.guard = NomGuard::None;
        list << d;
    }
    {
        auto d = variant("TfrmCod_catalog", "Cod Catalog", "catalog", kSqlCatalog, {"cod_catalog"});
        d.columns = {txt("cod_catalog", 40, "Cod Catalog"), txt("den_tavur", 140, "Denumire Mijloc Fix"),
                     col("discontinued", "Discontinued")};
        list << d;
    }
    {
        auto d = variant("TfrmRespons_tav", "Responsabili", "respons_tav", kSqlResponsTav, {"respons_tav"});
        d.columns = {txt("respons_tav", 100, "Responsabil"), txt("marca", 5), col("discontinued")};
        list << d;
    }
    {
        auto d = variant("TfrmSursa_tav", "Sursa Mijloace Fixe", "sursa_tav", kSqlSursaTav, {"sursa_tav"});
        d.columns = {txt("sursa_tav", 20, "Sursa Mijloc Fix"), col("discontinued", "Discontinued")};
        list << d;
    }
    {
        auto d = variant("TfrmProducator", "Producator", "partener", kSqlProducator, {"producator"});
        d.columns = {txt("producator", 100), col("discontinued")};
        // Names the flag that is in the query but not among the columns; newRecord gives it its
        // value.
        d.carried = {"da_nu_producator"};
        d.required = {"producator"};
        list << d;
    }
    {
        auto d = variant("TfrmTip_reparatie", "Tip Reparatii", "tip_reparatie", kSqlTipReparatie, {"tip_reparatie"});
        d.columns = {txt("tip_reparatie", 3, "Tip Reparatie"), txt("den_tip_reparatie", 25, "Denumire Tip Reparatie"),
                     col("discontinued", "Discontinued")};
        list << d;
    }
    {
        auto d = variant("TfrmTip_tavur", "frmTip_tavur", "tip_tavur", kSqlTipTavur, {"tip_tavur"});
        d.columns = {txt("tip_tavur", 100), look("tip_tavur_sup", 100)};
        NomLookup l;
        l.cells = {"tip_tavur_sup"};
        // Opens the parent type screen defined in the next block. The target is that class name
        // without its leading T, the name it is registered under.
        l.target = QStringLiteral("frmTip_tavur_sup");
        // The value picked there comes from the field tip_tavur but lands in tip_tavur_sup here,
        // because both screens work on the same table.
        l.copies = {{QStringLiteral("tip_tavur"), QStringLiteral("tip_tavur_sup")}};
        d.lookups << l;
        list << d;
    }
    {
        // The column holds what tip_tavur holds (100): a shorter editor would
        // cut what the screen hands back.
        auto d = variant("TfrmTip_tavur_sup", "frmTip_tavur_sup", "tip_tavur", kSqlTipTavurSup, {"tip_tavur"});
        d.columns = {txt("tip_tavur", 100)};
        list << d;
    }
    {
        auto d = variant("TfrmTip_ies_tav", "Tip Iesiri Mijloace Fixe", "tip_ies_tav", kSqlTipIesTav, {"tip_ies_tav"});
        d.columns = {txt("tip_ies_tav", 30, "Tip Iesire Mijloc Fix"), col("discontinued", "Discontinued")};
        list << d;
    }
    {
        auto d = variant("TfrmTavur", "frmTavur", "tavur", kSqlTavur, {"nr_inv"});
        // The only row that sets a connection of its own; the others keep the descriptor's
        // default.
        d.connection = NomConnection::Ado;
        d.columns = {col("nr_inv"),          txt("den_tav", 140),  txt("gr_tav", 2),
                     txt("stare_tav", 15),   txt("cod_locm", 10),  txt("respons_tav", 100),
                     txt("loc_chelt_postcalc", 25), txt("gr_chelt_ven_postc", 25), txt("com_int", 25),
                     txt("producator", 100)};
        // AssetPickScreen reads this too: it brings the navigator back without buttons, so that
        // the record label can still be seen.
        d.navigator = false;
        d.translated = true;
        list << d;
    }
    return list;
}

// Built on the first call and not changed afterwards, so references and pointers to its rows stay
// valid for the screens that keep them. The first call must come after the SQL strings above are
// initialised, since the rows copy them.
const QList<NomenclatureDescriptor>& descriptors() {
    static const QList<NomenclatureDescriptor> list = buildDescriptors();
    return list;
}

// For the constructors below, where a missing row is a programming error: the assertion stops a
// debug build at once. Callers that may pass an unknown name should use assetDescriptor and test
// for null.
const NomenclatureDescriptor& descriptorOf(const char* className) {
    const NomenclatureDescriptor* d = assetDescriptor(QString::fromLatin1(className));
    Q_ASSERT(d);
    return *d;
}

}  // namespace

// Compares the whole name including case, so "TfrmGr_tav" is found while "frmGr_tav" gives null.
const NomenclatureDescriptor* assetDescriptor(const QString& className) {
    for (const NomenclatureDescriptor& d : descriptors())
        if (d.className == className) return &d;
    return nullptr;
}

QStringList assetPickClassNames() {
    QStringList out;
    for (const NomenclatureDescriptor& d : descriptors()) out << d.className;
    return out;
}

void destroyAssetPickScreens() {
    // Dropping the first letter turns "TfrmGr_tav" into "frmGr_tav", the name used in the
    // registrations at the end. A class that does not follow this pattern would not be found here.
    for (const NomenclatureDescriptor& d : descriptors()) kvo::screens::destroy(d.className.mid(1));
}

AssetPickScreen::AssetPickScreen(const NomenclatureDescriptor& d, RecordLabel label, bool queryAndCancel,
                                 QWidget* parent)
    : NomenclatureScreen(d, parent), labelKind_(label) {
    // The record label is the navigator's ("Inreg." + n + " " + " din " + count).
    kvo::grid::DbNavigator* nav = grid()->navigator();
    // With no navigator, or with RecordLabel::None, lblInreg_ stays null; recordText and
    // updateLabel test it for that reason.
    if (nav) {
        if (labelKind_ == RecordLabel::None) {
            nav->setRecordLabelVisible(false);
        } else {
            // On record 3 of 12 the first format shows "Inreg.3 " and the second "Inreg.3  din
            // 12".
            nav->setRecordLabelFormat(labelKind_ == RecordLabel::NumberOnly ? QStringLiteral("Inreg.%1 ")
                                                                            : QStringLiteral("Inreg.%1  din %2"));
            nav->setRecordLabelVisible(true);
            lblInreg_ = nav->recordLabel();
            if (!d.navigator) {
                // A screen without a navigator keeps its label alone.
                grid()->setNavigatorVisible(true);
                // The navigator had to be made visible for its label; an empty button list keeps
                // the record buttons off a screen that asked for none.
                nav->setVisibleButtons({});
            }
        }
    }
    if (queryAndCancel) {
        btnQuery_ = new QPushButton(QStringLiteral("Query"), this);
        btnQuery_->setObjectName(QStringLiteral("btnQuery"));
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then
        // press whichever has the focus. The same holds for "Cancel" below.
        btnQuery_->setAutoDefault(false);
        // Inserts before the last item of the row, while "Cancel" is added after it. If the row
        // ends with the OK button, the result reads Query, OK, Cancel.
        buttonRow()->insertWidget(buttonRow()->count() - 1, btnQuery_);
        connect(btnQuery_, &QPushButton::clicked, this, &AssetPickScreen::queryClick);
        btnCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
        btnCancel_->setObjectName(QStringLiteral("btnCancel"));
        btnCancel_->setAutoDefault(false);
        buttonRow()->addWidget(btnCancel_);
        connect(btnCancel_, &QPushButton::clicked, this, [this] { reject(); });
    }
    okButton()->setText(queryAndCancel ? QStringLiteral("OK") : QStringLiteral("Ok"));
}

// Empty when the screen shows no label, so callers need not know which kind it has.
QString AssetPickScreen::recordText() const {
    if (!lblInreg_) return QString();
    return grid()->navigator()->recordText();
}

void AssetPickScreen::updateLabel() {
    if (lblInreg_) grid()->navigator()->updateState();
}

// Reads the data again when the dataset is open and opens it otherwise. An Abort ends the attempt
// without a message, a DbError is shown, and the label is brought up to date in each of these
// cases.
void AssetPickScreen::queryClick() {
    try {
        if (ds.isActive())
            ds.refresh();
        else
            openDataset();
    } catch (const kvo::db::Abort&) {
    } catch (const kvo::db::DbError& e) {
        kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
    }
    updateLabel();
}

}  // namespace kvo::fixedassets

using kvo::fixedassets::AssetPickScreen;
using kvo::fixedassets::RecordLabel;
using kvo::fixedassets::descriptorOf;

// ---------------------------------------------------------------- TfrmCod_Clas

TfrmCod_Clas::TfrmCod_Clas(QWidget* parent)
    : AssetPickScreen(descriptorOf("TfrmCod_Clas"), RecordLabel::Count, true, parent) {
    gbCautare_ = new QGroupBox(QStringLiteral("Cautare"), this);
    gbCautare_->setObjectName(QStringLiteral("gbCautare"));
    auto* row = new QHBoxLayout(gbCautare_);
    cbCautare_ = new QComboBox(gbCautare_);
    cbCautare_->setObjectName(QStringLiteral("cbCautare"));
    // These texts are more than captions: cauta turns them to lower case and uses them as column
    // names, so each must match a field of the query.
    cbCautare_->addItems({QStringLiteral("Cod_clas"), QStringLiteral("Den_cod_clas")});
    // Starts on Den_cod_clas, so a search goes by name unless the operator chooses the code.
    cbCautare_->setCurrentIndex(1);
    edCautare_ = new QLineEdit(gbCautare_);
    edCautare_->setObjectName(QStringLiteral("edCautare"));
    // Sends the edit's key presses through eventFilter first, before the dialog can treat Enter as
    // its default button.
    edCautare_->installEventFilter(this);
    imgCauta_ = new QPushButton(QStringLiteral("cauta"), gbCautare_);
    imgCauta_->setObjectName(QStringLiteral("imgCauta"));
    imgCauta_->setFlat(true);
    imgCauta_->setAutoDefault(false);
    row->addWidget(cbCautare_);
    row->addWidget(edCautare_, 1);
    row->addWidget(imgCauta_);
    // Position 0 puts the search box above everything the base screen has already laid out.
    mainLayout()->insertWidget(0, gbCautare_);
    connect(imgCauta_, &QPushButton::clicked, this, &TfrmCod_Clas::cauta);
}

bool TfrmCod_Clas::eventFilter(QObject* o, QEvent* e) {
    if (o == edCautare_ && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        // Key_Return is the main key and Key_Enter the one on the numeric pad; both start the
        // search.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            cauta();
            return true;  // Enter searches; it does not press "OK"
        }
    }
    // All other events, including ordinary typing, go on to the base class, which may have filters
    // of its own.
    return AssetPickScreen::eventFilter(o, e);
}

// Filters the rows in the grid and leaves the query as it is. With Den_cod_clas chosen and " auto
// " typed, the condition is den_cod_clas like "%auto%": the blanks are trimmed and the text may
// stand anywhere in the name.
void TfrmCod_Clas::cauta() {
    const QString column = cbCautare_->currentText().toLower();
    const QString pattern = QStringLiteral("%") + edCautare_->text().trimmed() + QStringLiteral("%");
    // Removes the other filters as well, so the result depends on the search text alone and not on
    // a condition left from before.
    grid()->clearFilters();
    grid()->setFilterSlot(kvo::grid::DbGrid::kQuickSlot,
                          {{column, kvo::grid::FilterOp::Like, kvo::db::Value(pattern)}});
    updateLabel();
}

// ---------------------------------------------------------------- the others

#define KVO_ASSET_PICK_CTOR(Class, label, queryAndCancel) \
    Class::Class(QWidget* parent) : AssetPickScreen(descriptorOf(#Class), label, queryAndCancel, parent) {}

// Each line gives a class its label kind and says whether it has "Query" and "Cancel". The class
// name is also the text used to find the descriptor, so it must be the same in both places.
// TfrmCod_Clas is not here because its constructor builds the search box as well.
KVO_ASSET_PICK_CTOR(TfrmGr_tav, RecordLabel::Count, true)
KVO_ASSET_PICK_CTOR(TfrmStare_tav, RecordLabel::Count, true)
KVO_ASSET_PICK_CTOR(TfrmTip_amo, RecordLabel::Count, true)
KVO_ASSET_PICK_CTOR(TfrmCod_catalog, RecordLabel::Count, true)
KVO_ASSET_PICK_CTOR(TfrmRespons_tav, RecordLabel::NumberOnly, true)
KVO_ASSET_PICK_CTOR(TfrmSursa_tav, RecordLabel::Count, true)
KVO_ASSET_PICK_CTOR(TfrmProducator, RecordLabel::None, true)
KVO_ASSET_PICK_CTOR(TfrmTip_reparatie, RecordLabel::Count, true)
KVO_ASSET_PICK_CTOR(TfrmTip_tavur, RecordLabel::None, true)
KVO_ASSET_PICK_CTOR(TfrmTip_tavur_sup, RecordLabel::None, true)
KVO_ASSET_PICK_CTOR(TfrmTip_ies_tav, RecordLabel::Count, true)
KVO_ASSET_PICK_CTOR(TfrmTavur, RecordLabel::Count, false)

void TfrmTip_amo::refreshOnShow() {
    // The error is dealt with here, so a failed opening still leaves a usable window with its
    // label updated and the focus in the grid.
    try {
        openDataset();  // opened only when closed, never refreshed
    } catch (const kvo::db::DbError& e) {
        kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
    }
    updateLabel();
    grid()->setFocus();
}

void TfrmProducator::newRecord(kvo::db::Query& q) {
    // A producer is a partner: active and flagged as producer.
    q.field(QStringLiteral("discontinued")).setValue(false);
    // Without the flag the new partner would be missing from this very list at the next read,
    // since the query keeps only rows where it is true.
    q.field(QStringLiteral("da_nu_producator")).setValue(true);
}

// The second argument has to be the class name without its T: destroyAssetPickScreens derives it
// that way, and the lookup to frmTip_tavur_sup refers to it. A new pick screen therefore needs a
// descriptor, a constructor and a line here, all with the same name.
KVO_REGISTER_SCREEN(TfrmCod_Clas, frmCod_Clas, kvo::screens::Mode::Modal);
KVO_REGISTER_SCREEN(TfrmGr_tav, frmGr_tav, kvo::screens::Mode::Modal);
KVO_REGISTER_SCREEN(TfrmStare_tav, frmStare_tav, kvo::screens::Mode::Modal);
KVO_REGISTER_SCREEN(TfrmTip_amo, frmTip_amo, kvo::screens::Mode::Modal);
KVO_REGISTER_SCREEN(TfrmCod_catalog, frmCod_catalog, kvo::screens::Mode::Modal);
KVO_REGISTER_SCREEN(TfrmRespons_tav, frmRespons_tav, kvo::screens::Mode::Modal);
KVO_REGISTER_SCREEN(TfrmSursa_tav, frmSursa_tav, kvo::screens::Mode::Modal);
KVO_REGISTER_SCREEN(TfrmProducator, frmProducator, kvo::screens::Mode::Modal);
KVO_REGISTER_SCREEN(TfrmTip_reparatie, frmTip_reparatie, kvo::screens::Mode::Modal);
KVO_REGISTER_SCREEN(TfrmTip_tavur, frmTip_tavur, kvo::screens::Mode::Modal);
KVO_REGISTER_SCREEN(TfrmTip_tavur_sup, frmTip_tavur_sup, kvo::screens::Mode::Modal);
KVO_REGISTER_SCREEN(TfrmTip_ies_tav, frmTip_ies_tav, kvo::screens::Mode::Modal);
KVO_REGISTER_SCREEN(TfrmTavur, frmTavur, kvo::screens::Mode::Modal);
