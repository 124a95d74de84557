/*
 * Holds the descriptor table of the tick-list dialogs and the service that shows one of them for a
 * caller. A static initializer hands the table to the core's descriptor registry; tickListDialog
 * looks a row up there by name and has the screen registry build the dialog from it. showTickList
 * then sets the session, the create statement and the list query on that instance, runs it modally
 * and returns the outcome. The instance outlives a showing, so showTickList writes all three
 * settings on each request and nothing of an earlier request is left in them.
 */
#include "masterdata/u_frmTickListDialogs.h"

#include "core/data/u_reportSql.h"
#include "core/screens/u_screens.h"

namespace kvo::masterdata {

namespace {

using Choices = QList<QPair<QString, QString>>;

// Pairs of caption and column for the quick filter, shared by the two article dialogs. The column
// must be one the article list query returns.
const Choices& articleChoices() {
    static const Choices c = {{QStringLiteral("Articol"), QStringLiteral("articol")},
                              {QStringLiteral("CodArticol"), QStringLiteral("cod_art")}};
    return c;
}

// Shared by the two article group rows, which differ in their name and in nativeConnection. The
// cast gives the tick column the type bool, and the order is set here because the list statement
// of those rows has none.
const QString kArticleGroupCreate = QStringLiteral(
    "create temp table temp_grupe_articol_listare  as select grupa_articol.grupa_articol as grupa_articol , "
    "grupa_articol.grupa_articol_sup as grupa_articol_sup , cast(false as  bool) as da_nu_listare from "
    "grupa_articol order by grupa_articol");

}  // namespace

// One row per dialog. A new tick-list dialog is one more row here.
const QList<TickListDescriptor>& tickListRows() {
    namespace sql = kvo::reportsql;
    // Designated initializers have to follow the order in which TickListDescriptor declares its
    // fields, and a field left out keeps its default. A row without resultSql, such as the
    // warehouses, therefore has no literal list; its caller works with the ticked rows of the work
    // table.
    static const QList<TickListDescriptor> rows = {
        {.name = "TfrmPartener_select",
         .workTable = "temp_partener_listare",
         .keyColumn = "partener",
         .createSql = "create temp table temp_partener_listare  as select partener.partener as partener , "
                      "cast(false as  bool) as da_nu_listare, partener.gr_partener, partener.cod_cci, "
                      "partener.localit from partener where not discontinued order by partener",
         .listSql = "select * from temp_partener_listare order by partener",
         .resultSql = kvo::ticklist::literalListSql("temp_partener_listare", "partener"),
         .nativeConnection = true,
         .columns = {"da_nu_listare", "partener", "gr_partener", "cod_cci", "localit"},
         .filterChoices = {{"Partener", "partener"}},
         .multipleSelection = true,
         .translate = true},
        {.name = "TfrmGrupe_partener_select",
         .workTable = "temp_grupe_partener_listare",
         .keyColumn = "gr_partener",
         .createSql = sql::partnerGroupCreateSql(false),
         .listSql = "select * from temp_grupe_partener_listare",
         .resultSql = kvo::ticklist::literalListSql("temp_grupe_partener_listare", "gr_partener"),
         .nativeConnection = true,
         .columns = {"da_nu_listare", "gr_partener", "grupa_partener"},
         .translate = true},
        {.name = "TfrmMag_select",
         .workTable = "temp_mag_listare",
         .keyColumn = "magazie",
         .createSql = "create temp table temp_mag_listare  as select magazie.magazie as magazie , cast(false as  "
                      "bool) as da_nu_listare from magazie order by magazie",
         .listSql = "select * from temp_mag_listare",
         .columns = {"magazie", "da_nu_listare"}},
        {.name = "TfrmLoc_select",
         .workTable = "temp_loc_listare",
         .keyColumn = "loc",
         .createSql = "create temp table temp_loc_listare  as select loc.loc as loc , cast(false as  bool) as "
                      "da_nu_listare from loc order by loc",
         .listSql = "select * from temp_loc_listare",
         .columns = {"da_nu_listare", "loc"},
         .translate = true},
        // Runs only the statement its caller gives it (lvs_sqlCreate).
        {.name = "TfrmArticolSelect",
         .workTable = "temp_articol_listare",
         .keyColumn = "articol",
         .listSql = sql::articleListSql(),
         .nativeConnection = true,
         .columns = {"da_nu_listare", "articol", "cod_art", "grupa_articol"},
         .filterChoices = articleChoices(),
         .showChooser = true,
         .focusFilter = true},
        {.name = "TfrmArticol_Select",
         .workTable = "temp_articol_listare",
         .keyColumn = "articol",
         .createSql = sql::articleCreateSql(QStringLiteral("true")),
         .listSql = sql::articleListSql(),
         .columns = {"da_nu_listare", "articol", "cod_art", "grupa_articol"},
         .filterChoices = articleChoices(),
         .showChooser = true,
         .focusFilter = true},
        {.name = "TfrmGrupe_articol_select",
         .workTable = "temp_grupe_articol_listare",
         .keyColumn = "grupa_articol",
         .createSql = kArticleGroupCreate,
         .listSql = "select * from temp_grupe_articol_listare",
         .columns = {"da_nu_listare", "grupa_articol", "grupa_articol_sup"}},
        // The article groups of the native-connection article builder.
        {.name = "TfrmGrupe_articolselect",
         .workTable = "temp_grupe_articol_listare",
         .keyColumn = "grupa_articol",
         .createSql = kArticleGroupCreate,
         .listSql = "select * from temp_grupe_articol_listare",
         .nativeConnection = true,
         .columns = {"da_nu_listare", "grupa_articol", "grupa_articol_sup"}},
        {.name = "TfrmComisionar_Select",
         .workTable = "temp_comisionar_listare",
         .keyColumn = "comisionar",
         .createSql = sql::commissionAgentCreateSql(),
         .listSql = sql::commissionAgentListSql(),
         .columns = {"comisionar", "da_nu_listare"},
         .filterChoices = {{"Comisionar", "comisionar"}},
         .showChooser = true,
         .focusFilter = true},
    };
    return rows;
}

TickListDialog* tickListDialog(const QString& name) {
    // The lookup comes first, so a name without a row raises before anything is registered under
    // it.
    const QString key = kvo::ticklist::descriptor(name).formName();
    if (!kvo::screens::isRegistered(key)) {
        kvo::screens::Registration r;
        r.key = key;
        r.mode = kvo::screens::Mode::Modal;
        // The name is captured by value because the registry keeps the factory beyond this call.
        // The descriptor is looked up again when the dialog is really built.
        r.factory = [name] { return static_cast<QObject*>(new TickListDialog(kvo::ticklist::descriptor(name))); };
        kvo::screens::add(std::move(r));
    }
    return kvo::screens::instance<TickListDialog>(key);
}

// An empty statement in the request means the one of the descriptor, decided separately for the
// create and the list statement: a request with just a listSql still runs the dialog's own
// createSql. For TfrmArticolSelect, which has no createSql, an empty request leaves nothing to
// run. Errors of execute pass through to the caller.
kvo::TickListOutcome TickListDialogs::showTickList(const kvo::TickListRequest& request) {
    const TickListDescriptor& d = kvo::ticklist::descriptor(request.dialog);
    TickListDialog* dlg = tickListDialog(request.dialog);
    dlg->setConnection(request.connection);
    dlg->createStatement = request.createSql.isEmpty() ? d.createSql : request.createSql;
    dlg->setListSql(request.listSql.isEmpty() ? d.listSql : request.listSql);
    kvo::TickListOutcome outcome;
    outcome.accepted = dlg->execute() == QDialog::Accepted;
    // The list is taken over after "Accepta" alone; a cancelled showing returns the outcome's
    // default and not a list the shared instance may still hold from before.
    if (outcome.accepted) outcome.literalList = dlg->literalList();
    return outcome;
}

TickListDialogs& tickListDialogs() {
    static TickListDialogs service;
    return service;
}

namespace {
// The variable exists for its initializer, which registers the rows while the program's statics
// are set up. It passes the function and not the rows, so the table can be built at the first
// call.
[[maybe_unused]] const bool kRowsRegistered = kvo::ticklist::addDescriptors(&tickListRows);
}  // namespace

}  // namespace kvo::masterdata
