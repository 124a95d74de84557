/*
 * Builds the two-list filter dialogs from one table of descriptors, so the dialogs differ by data
 * and share a single class. During static initialisation registerTwoLists walks the table and
 * hands the screen registry a key, the modal mode and a factory for each row. Later an accessor
 * such as frmFiltruCont passes its class name to twoListDialog, which finds the row and asks the
 * registry for the instance under that row's form name. The class name picks the row and the form
 * name picks the instance, so both have to be unique within the table.
 */
#include "masterdata/u_frmFiltruDialogs.h"

#include "core/screens/u_screens.h"

#include "platform/db/errors.h"

namespace kvo::masterdata {

// One row per dialog. The research-order dialog keeps its own tables, so
// that it and the all-orders dialog never show each other's rows.
const QList<TwoListDescriptor>& twoListRows() {
    // A function-local static is built on the first call, so registerTwoLists can use it during
    // static initialisation whatever the order of namespace-scope objects. It is const and lives
    // until exit, which keeps pointers into it valid. Designated initialisers must follow the
    // order in which the descriptor declares its fields, and a row that omits .where, .sortByKey
    // or .multiSelect gets that field's default. In every row the key columns are repeated among
    // the columns.
    static const QList<TwoListDescriptor> rows = {
        {.name = "TfrmFiltruPartener", .table = "temp_partener", .keys = {"partener"},
         .columns = {"partener", "discontinued"}, .source = "partener",
         .resultField = "vParteneriSelectati", .resultColumn = "part_sel",
         .leftCaption = " Parteneri Disponibili ", .rightCaption = " Parteneri Selectati ", .sortByKey = true},
        {.name = "TfrmFiltruCont", .table = "temp_cont", .keys = {"conts", "conta"},
         .columns = {"conts", "conta", "den_conta", "discontinued"}, .source = "conta",
         .resultField = "vConturiSelectate", .resultColumn = "cont_sel",
         .leftCaption = " Conturi Contabile Disponibile ", .rightCaption = " Conturi Contabile Selectate ",
         .sortByKey = true, .multiSelect = true},
        {.name = "TfrmFiltruGrupeParteneri", .table = "temp_gr_part", .keys = {"gr_partener"},
         .columns = {"gr_partener", "discontinued"}, .source = "gr_partener",
         .resultField = "vGrParteneriSelectate", .resultColumn = "gr_part_sel",
         .leftCaption = " Grupe Parteneri Disponibile  ", .rightCaption = " Grupe Parteneri Selectate  ",
         .sortByKey = true},
        {.name = "TfrmFiltruMoneda", .table = "temp_moneda", .keys = {"moneda"},
         .columns = {"moneda", "discontinued"}, .source = "moneda",
         .resultField = "vMonedeSelectate", .resultColumn = "moneda_sel",
         .leftCaption = " Monede Disponibile ", .rightCaption = " Monede Selectate ", .sortByKey = true},
        {.name = "TfrmFiltruLoc", .table = "temp_loc", .keys = {"loc"}, .columns = {"loc", "discontinued"},
         .source = "loc", .resultField = "vLocuriSelectate", .resultColumn = "loc_sel",
         .leftCaption = " Locuri Disponibile ", .rightCaption = " Locuri Selectate "},
        {.name = "TfrmFiltruGrupeDocument", .table = "temp_gr_doc", .keys = {"gr_doc"},
         .columns = {"gr_doc", "discontinued"}, .source = "gr_doc",
         .resultField = "vGrDocumentSelectate", .resultColumn = "gr_doc_sel",
         .leftCaption = " Grupe Documente Disponibile  ", .rightCaption = " Grupe Documente Selectate  "},
        {.name = "TfrmFiltruMagazii", .table = "temp_mag", .keys = {"magazie"},
         .columns = {"magazie", "discontinued"}, .source = "magazie",
         .resultField = "vMagaziiSelectate", .resultColumn = "mag_sel",
         .leftCaption = "Magazii Disponibile ", .rightCaption = "Magazii Selectate "},
        {.name = "TfrmFiltruArticol", .table = "temp_articol", .keys = {"articol"},
         .columns = {"articol", "discontinued"}, .source = "articol",
         .resultField = "vArticoleSelectate", .resultColumn = "art_sel",
         .leftCaption = " Articole Disponibile ", .rightCaption = " Articole Selectate "},
        {.name = "TfrmFiltruComInt", .table = "temp_com_int_cercetare", .keys = {"com_int"},
         .columns = {"com_int", "discontinued"}, .source = "com_int", .where = "com_int_sup ilike 'cercetare'",
         .resultField = "vComIntSelectate", .resultColumn = "com_int_sel",
         .leftCaption = "Comenzi Cercetare Disponibile ", .rightCaption = "Comenzi Cercetare Selectate "},
        {.name = "TfrmFiltruComenziInt", .table = "temp_com_int", .keys = {"com_int"},
         .columns = {"com_int", "discontinued"}, .source = "com_int",
         .resultField = "vComIntSelectate", .resultColumn = "com_int_sel",
         .leftCaption = "Comenzi Disponibile ", .rightCaption = "Comenzi Selectate "},
    };
    return rows;
}

// Names are compared exactly, case included, and the first match wins. The pointer refers to an
// element of the static list, so the caller must not delete it.
const TwoListDescriptor* findTwoList(const QString& name) {
    for (const TwoListDescriptor& d : twoListRows())
        if (d.name == name) return &d;
    return nullptr;
}

TwoListDialog* twoListDialog(const QString& name) {
    const TwoListDescriptor* d = findTwoList(name);
    // An unknown name gives a null row, so this test has to come before d->formName() is used.
    if (!d) throw kvo::db::DbError(QStringLiteral("Dialogul de filtrare %1 nu exista.").arg(name));
    // The lookup works because registerTwoLists stored the same formName() string as the key.
    return kvo::screens::instance<TwoListDialog>(d->formName());
}

namespace {

// Every dialog is known to the registry under its form name.
bool registerTwoLists() {
    for (const TwoListDescriptor& row : twoListRows()) {
        kvo::screens::Registration r;
        r.key = row.formName();
        r.mode = kvo::screens::Mode::Modal;
        // The factory may run long after this loop, so it captures its own copy of the name and
        // not the loop's reference. It finds the row again when called, and dereferencing the
        // result relies on the name having come from the same constant table.
        const QString name = row.name;
        r.factory = [name] { return static_cast<QObject*>(new TwoListDialog(*findTwoList(name))); };
        kvo::screens::add(std::move(r));
    }
    return true;
}

// Nothing reads this value; it exists so that its initialiser runs the registration at program
// start.
[[maybe_unused]] const bool kTwoListsRegistered = registerTwoLists();

}  // namespace

// Each literal here must equal a .name in the table letter for letter. The compiler cannot check
// that: a mismatch still builds and raises DbError when the accessor is called.
TwoListDialog* frmFiltruPartener() { return twoListDialog(QStringLiteral("TfrmFiltruPartener")); }
TwoListDialog* frmFiltruCont() { return twoListDialog(QStringLiteral("TfrmFiltruCont")); }
TwoListDialog* frmFiltruGrupeParteneri() { return twoListDialog(QStringLiteral("TfrmFiltruGrupeParteneri")); }
TwoListDialog* frmFiltruMoneda() { return twoListDialog(QStringLiteral("TfrmFiltruMoneda")); }
TwoListDialog* frmFiltruLoc() { return twoListDialog(QStringLiteral("TfrmFiltruLoc")); }
TwoListDialog* frmFiltruGrupeDocument() { return twoListDialog(QStringLiteral("TfrmFiltruGrupeDocument")); }
TwoListDialog* frmFiltruMagazii() { return twoListDialog(QStringLiteral("TfrmFiltruMagazii")); }
TwoListDialog* frmFiltruArticol() { return twoListDialog(QStringLiteral("TfrmFiltruArticol")); }
TwoListDialog* frmFiltruComInt() { return twoListDialog(QStringLiteral("TfrmFiltruComInt")); }
TwoListDialog* frmFiltruComenziInt() { return twoListDialog(QStringLiteral("TfrmFiltruComenziInt")); }

}  // namespace kvo::masterdata
