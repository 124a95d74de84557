/*
 * Describes the reference-table screens as data and registers each as a modal dialog. The
 * descriptor list is built once, on first use, and each class fetches its entry by its own name
 * and hands it to NomenclatureScreen. Class name, className text and accessor must therefore
 * agree, the accessor being the class name without its leading "T". Lookup cells name other
 * screens by accessor key, resolved only when a pick runs, so the order of the entries does not
 * limit which screen may refer to which. TfrmTara differs from the rest in having a written-out
 * constructor that adds links above its grid.
 */
#include "masterdata/u_nomenclatureScreens.h"

#include "core/screens/u_screens.h"
#include "platform/os/shell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kvo::masterdata {

namespace {

using namespace kvo::masterdata::nomcols;

using kvo::grid::ColumnKind;
using Copies = QList<QPair<QString, QString>>;

// Column builders: text of a width, yes/no or number (typed by the
// database), lookup cell, hidden column, the retiring flag.

// A lookup cell copying the same-named (or the given) column.
NomLookup lk(const QStringList& cells, const QString& target, const Copies& copies = {{QString(), QString()}}) {
    // An empty source column becomes the first cell's name, and an empty own column is kept to
    // mean the clicked cell. lk({"zona"}, "frmZona") thus yields the single copy from "zona" into
    // whichever cell was clicked. cells must hold at least one name, since first is called on it.
    NomLookup l;
    l.cells = cells;
    l.target = target;
    for (const auto& c : copies) l.copies.append({c.first.isEmpty() ? cells.first() : c.first, c.second});
    return l;
}

// Fills only identity, query and keys; everything else keeps the struct's defaults, such as the
// native connection, the Msg guard, the navigator and the inactive filter. Each entry below states
// just its differences. An entry without a "discontinued" column has to switch the inactive filter
// off, because that filter's condition names the column.
NomenclatureDescriptor base(const QString& className, const QString& caption, const QString& table,
                            const QString& sql, const QStringList& keys) {
    NomenclatureDescriptor d;
    d.className = className;
    d.caption = caption;
    d.table = table;
    d.sql = sql;
    d.keyFields = keys;
    return d;
}

// "select * from t order by t"
NomenclatureDescriptor simple(const QString& className, const QString& caption, const QString& table,
                              const QString& orderBy = QString()) {
    // The table name doubles as key column and as default order: "zona" gives "select * from zona
    // order by zona" with key "zona". It fits only tables whose key column bears the table's name;
    // orderBy changes the sorting, never the key.
    const QString order = orderBy.isEmpty() ? table : orderBy;
    return base(className, caption, table, QStringLiteral("select * from %1 order by %2").arg(table, order), {table});
}

// "distinct on" keeps one judet row per name regardless of case, so the join cannot multiply a
// locality. The left join keeps localities without a matching active judet, with an empty
// cod_judet.
const QString kSqlLocalitateJudetTara = QStringLiteral(
    "select localitate_judet_tara.localitate, localitate_judet_tara.judet, "
    "localitate_judet_tara.cod_postal_localitate, localitate_judet_tara.cod_iso_tara, judet.cod_judet "
    "from localitate_judet_tara "
    "left join (select distinct on (upper(judet)) * from judet where not discontinued) as judet "
    "on upper(localitate_judet_tara.judet)=upper(judet.judet) "
    "order by localitate_judet_tara.localitate");

// The adjacent literals join into one text. The query lists distinct pairs from BVC_B rows dated
// on or after the latest BVC_B date found in doc; without such a document the maximum is null, the
// comparison fails and no row comes back.
const QString kSqlBugetLookup = QStringLiteral(
    "select distinct doc_bvc.sursa_finantare,doc_bvc.capitol_bugetar from doc_bvc "
    "where doc_bvc.tip_doc='BVC_B' and doc_bvc.data_doc>=" "(select max(data_doc) from doc where tip_doc='BVC_B') "
    "order by sursa_finantare, capitol_bugetar");

// Each block is independent and ends by appending its descriptor. Field names must match the
// query's columns, and lookup targets must match accessor keys letter for letter.
QList<NomenclatureDescriptor> buildDescriptors() {
    QList<NomenclatureDescriptor> list;

    {
        auto d = simple("TfrmZona", "frmZona", "zona");
        d.columns = {txt("zona", 15), inactiv()};
        d.guard = NomGuard::None;
        list << d;
    }
    {
        auto d = simple("TfrmJudet", "Judet", "judet");
        // A width of 0, as for "reges_cod_judet", sets no length limit and leaves the column's
        // pixel width to the grid.
        d.columns = {txt("judet", 15), look("zona", 15), txt("cod_judet", 2), txt("cod_postal_judet", 3),
                     txt("cod_numeric_judet", 2), txt("reges_cod_judet"), inactiv()};
        d.quickFilter = {"judet", "zona"};
        d.lookups = {lk({"zona"}, "frmZona")};
        list << d;
    }
    {
        // The table and its key are "localit" while the class is TfrmLocalitate, so lookups
        // filling a "localit" cell name the target "frmLocalitate".
        auto d = simple("TfrmLocalitate", "Localitate", "localit");
        d.columns = {txt("localit", 30, "Localitate"), look("judet", 15), inactiv()};
        d.quickFilter = {"localit", "judet"};
        d.filterRow = true;
        d.lookups = {lk({"judet"}, "frmJudet")};
        list << d;
    }
    {
        // The key is locality plus street, because the same street name can occur in several
        // localities. simple would key on "strada" alone and could then match more than one row.
        auto d = base("TfrmStrada", "frmStrada", "strada", "select * from strada order by localit, strada",
                      {"localit", "strada"});
        // Besides choosing conKvo, this makes every later show close the dataset and run the query
        // again instead of calling refresh.
        d.connection = NomConnection::Ado;
        d.columns = {look("localit", 30), txt("strada", 50)};
        d.inactiveFilter = false;
        d.lookups = {lk({"localit"}, "frmLocalitate")};
        list << d;
    }
    {
        // The rows come from a join, so no table is named for writing; configureDataset makes the
        // dataset read-only on that ground alone. The readOnly flag below also stops appending in
        // the grid and reduces the navigator to moving and refreshing.
        auto d = base("Tfrmlocalitate_judet_tara", "frmlocalitate_judet_tara", QString(), kSqlLocalitateJudetTara,
                      {"localitate", "judet", "cod_postal_localitate", "cod_iso_tara"});
        d.columns = {txt("localitate"), txt("judet"), txt("cod_postal_localitate", 0, "CodPostal"),
                     txt("cod_iso_tara", 0, "Cod ISO Tara"), txt("cod_judet", 2)};
        d.readOnly = true;
        d.inactiveFilter = false;
        d.filterRow = true;
        d.guard = NomGuard::None;
        list << d;
    }
    {
        // The quick filter set here matters to the TfrmTara constructor too: it inserts its links
        // by layout position, counting on the filter group being first.
        auto d = simple("TfrmTara", "Tara", "tara");
        d.columns = {txt("tara", 3, "Tara (3)"), col("da_nu_ue", "UE"), txt("den_tara", 50), txt("tara_2", 2, "Tara (2)"),
                     col("cod_tara"), inactiv()};
        d.quickFilter = {"tara", "den_tara"};
        d.guard = NomGuard::Shared;
        d.filterRow = true;
        list << d;
    }
    {
        // The caption "frmBancaCentrala" is window text only; lookups must use the key
        // "frmBanca_centrala", derived from the class name.
        auto d = simple("TfrmBanca_centrala", "frmBancaCentrala", "banca_centrala");
        d.columns = {txt("banca_centrala", 100), txt("conta_banca_centrala", 5), txt("format_export_op", 10)};
        d.inactiveFilter = false;
        d.filterRow = true;
        d.translated = false;
        list << d;
    }
    {
        auto d = simple("TfrmBanca", "frmBanca", "banca");
        d.columns = {txt("banca", 100), col("da_nu_trezorerie", "Trezorerie"), look("banca_centrala", 100),
                     look("localit", 30), txt("swift"), txt("cod_bic", 11), txt("cod_bnr", 10), inactiv()};
        d.quickFilter = {"banca"};
        d.quickFilterGroup = " Caut Banca ";
        // With a single column to search, the chooser is hidden, yet the combo box still exists
        // and holds "banca", which is where quickFilterColumn reads the column from.
        d.quickFilterChooser = false;
        d.focusBeforeOpen = true;
        d.filterRow = true;
        d.lookups = {lk({"banca_centrala"}, "frmBanca_centrala"), lk({"localit"}, "frmLocalitate")};
        list << d;
    }
    {
        auto d = simple("TfrmJurnal", "Jurnal", "jurnal");
        d.columns = {txt("jurnal", 10), txt("den_jurnal", 50), inactiv()};
        list << d;
    }
    {
        auto d = simple("TfrmTip_mag", "frmTip_mag", "tip_mag");
        d.columns = {txt("tip_mag", 15), inactiv()};
        list << d;
    }
    {
        auto d = simple("TfrmMagazie", "frmMagazie", "magazie");
        d.columns = {txt("magazie", 5),          txt("den_magazie", 50),   look("eu_punct_lucru", 50),
                     look("gestionar", 100),     look("localit", 30),      txt("adresa", 50),
                     look("tip_mag", 15),        look("jurnal", 10),       col("data_blocare"),
                     col("aq"),                  look("operator_blocare", 100), col("data_actiune"),
                     col("da_nu_pos", "POS"),    col("da_nu_modif_pret_pos", "ModifPretPOS"),
                     col("da_nu_cod_bare", "CodBare"), txt("magazie_sup", 5), col("data_licitatie"),
                     col("da_nu_magazie_rezervare"), inactiv()};
        // newRecord gives this yes/no field no value, so a new row needs it filled in before it
        // can be posted.
        d.required = {"da_nu_magazie_rezervare"};
        d.filterRow = true;
        // One lookup serves both "gestionar" and "operator_blocare". Its own column is left empty,
        // so the picked "emitent" goes into the cell that was clicked and the other one keeps its
        // value.
        d.lookups = {lk({"eu_punct_lucru"}, "frmEu_punct_lucru"),
                     lk({"gestionar", "operator_blocare"}, "frmEmitenti", {{"emitent", QString()}}),
                     lk({"localit"}, "frmLocalitate"), lk({"tip_mag"}, "frmTip_mag"), lk({"jurnal"}, "frmJurnal")};
        list << d;
    }
    {
        // A group's parent is a row of the same table. It is picked in a separate class, because
        // each screen has a single instance and this dialog is already on display when its lookup
        // runs.
        auto d = simple("TfrmGr_Partener", "frmGr_Partener", "gr_partener");
        d.columns = {txt("gr_partener"), txt("gr_partener_den", 50), look("gr_partener_sup"), inactiv()};
        d.guard = NomGuard::Unposted;
        // The pair is spelled out because the default would read the picked row's
        // "gr_partener_sup", that is, the parent of the chosen group instead of the group itself.
        d.lookups = {lk({"gr_partener_sup"}, "frmGr_partener_sup", {{"gr_partener", "gr_partener_sup"}})};
        list << d;
    }
    {
        // Works on the same table as TfrmGr_Partener but through its own dataset, so a row added
        // here reaches the calling grid only when that one reloads. With no close question, a row
        // typed here is posted on "Ok" and can be picked at once.
        auto d = simple("TfrmGr_partener_sup", "frmGr_partener_sup", "gr_partener");
        d.columns = {txt("gr_partener"), txt("gr_partener_den", 50), inactiv()};
        d.guard = NomGuard::None;
        list << d;
    }
    {
        auto d = simple("TfrmGr_Chelt_Ven_Postc", "frmGr_Chelt_Ven_Postc", "gr_chelt_ven_postc");
        d.columns = {txt("gr_chelt_ven_postc", 25), look("gr_chelt_ven_postc_sup", 25), col("da_nu_chelt_postc"),
                     txt("activitate", 50), col("proc_deductibilitate", "%Ded"), txt("detalii_gr_chelt_ven_postc", 100),
                     col("ordonare"), inactiv()};
        d.quickFilter = {"gr_chelt_ven_postc", "gr_chelt_ven_postc_sup"};
        d.filterRow = true;
        // As with the partner groups, the picked row's own name becomes the parent, so the source
        // and target columns differ.
        d.lookups = {lk({"gr_chelt_ven_postc_sup"}, "frmGr_Chelt_Ven_Postc_Sup",
                        {{"gr_chelt_ven_postc", "gr_chelt_ven_postc_sup"}})};
        list << d;
    }
    {
        // The parent column is plain text here, not a lookup cell, so the chain of pick lists ends
        // at this screen.
        auto d = simple("TfrmGr_Chelt_Ven_Postc_Sup", "frmGr_Chelt_Ven_Postc_Sup", "gr_chelt_ven_postc");
        d.columns = {txt("gr_chelt_ven_postc", 25, "GrupaCheltuiala/Venit"), col("da_nu_chelt_postc"),
                     txt("gr_chelt_ven_postc_sup", 25), inactiv()};
        list << d;
    }
    {
        // An analytic account is identified by "conts" and "conta" together, and the rows are
        // sorted the same way. The screen serves for picking only: readOnly prevents edits
        // although a table is named.
        auto d = base("TfrmConta", "Conturi Analitice", "conta", "select * from conta order by conts, conta",
                      {"conts", "conta"});
        d.columns = {txt("conts", 7), txt("conta", 25), txt("moneda", 3), txt("den_conta", 100),
                     txt("gr_chelt_ven_postc", 25), col("proc_deductibilitate", "%Ded"), inactiv()};
        // No grid column shows these fields, but "select *" loads them, so a caller can still copy
        // them from the picked row through pickedText.
        d.carried = {"conts_profit", "conta_profit"};
        d.readOnly = true;
        d.filterRow = true;
        // This takes effect because the entry has no quick filter, which focusOnShow would prefer,
        // and because filterRow above provides the editor to focus.
        d.focusFilterRow = true;
        d.f2IsOk = true;
        list << d;
    }
    {
        // The query itself leaves out retired rows, so the grid's inactive filter is switched off
        // and "discontinued" is kept as a hidden column.
        auto d = base("TfrmActivitate", "frmActivitate", "activitate",
                      "select * from activitate where not discontinued order by activitate", {"activitate"});
        d.columns = {txt("activitate", 50), hidden("discontinued"), look("activitate_superioara", 50)};
        d.guard = NomGuard::Shared;
        d.translated = false;
        d.inactiveFilter = false;
        // The chosen activity's own name becomes the parent; the default copy would have taken the
        // parent of the chosen activity.
        d.lookups = {lk({"activitate_superioara"}, "frmActivitate_sup", {{"activitate", "activitate_superioara"}})};
        list << d;
    }
    {
        auto d = base("TfrmActivitate_sup", "frmActivitate_sup", "activitate",
                      "select * from activitate where not discontinued order by activitate", {"activitate"});
        // This dialog reads the table over conKvo while TfrmActivitate uses pgConn, so a row in an
        // open transaction on one connection is not yet visible on the other.
        d.connection = NomConnection::Ado;
        d.columns = {txt("activitate", 50), hidden("discontinued")};
        d.translated = false;
        d.inactiveFilter = false;
        list << d;
    }
    // Shared by the two location screens. Clicking either account cell fills both, so "conts_gest"
    // and "conta_gest" come from the same account row and cannot be picked apart.
    const Copies contaGest = {{"conts", "conts_gest"}, {"conta", "conta_gest"}};
    {
        auto d = simple("TfrmLoc", "frmLoc", "loc");
        d.columns = {txt("loc", 25),        look("eu_punct_lucru", 50), look("loc_sup", 25), txt("loc_detalii", 50),
                     look("com_int", 25),   look("conts_gest", 7),      look("conta_gest", 25), inactiv()};
        d.filterRow = true;
        // "loc_sup" needs its explicit pair for the same reason as the other parent columns: the
        // picked location's "loc" is wanted, not its own parent.
        d.lookups = {lk({"eu_punct_lucru"}, "frmEu_punct_lucru"), lk({"com_int"}, "frmCom_int"),
                     lk({"loc_sup"}, "frmLoc_sup", {{"loc", "loc_sup"}}),
                     lk({"conts_gest", "conta_gest"}, "frmConta", contaGest)};
        list << d;
    }
    {
        // Same table as TfrmLoc, without the "loc_sup" column, so picking a parent cannot lead on
        // to another parent pick.
        auto d = simple("TfrmLoc_sup", "frmLoc_sup", "loc");
        d.columns = {txt("loc", 25), look("conts_gest", 7), look("conta_gest", 25), inactiv()};
        d.lookups = {lk({"conts_gest", "conta_gest"}, "frmConta", contaGest)};
        list << d;
    }
    {
        // The key column is "cod_locm", not the table's name, so simple does not fit: it would
        // sort and key on a column called "locm".
        auto d = base("TfrmLocm", "frmLocm", "locm", "select * from locm order by cod_locm", {"cod_locm"});
        d.columns = {txt("cod_locm", 10), txt("den_locm", 80), look("eu_punct_lucru", 50), col("da_nu_nota_co"),
                     inactiv()};
        d.lookups = {lk({"eu_punct_lucru"}, "frmEu_punct_lucru")};
        list << d;
    }
    {
        auto d = simple("TfrmSursaFinantare", "frmSursaFinantare", "sursa_finantare");
        d.columns = {txt("sursa_finantare"), txt("den_sursa_finantare"), look("banca", 100), txt("cont_banca", 28),
                     col("da_nu_chelt"), inactiv()};
        // One pick fills the bank and its account number from the same row. Only "banca" opens the
        // list; "cont_banca" is a text cell and can also be typed.
        d.lookups = {lk({"banca"}, "frmEu_Banca", {{"banca", "banca"}, {"cont_banca", "cont_banca"}})};
        d.guard = NomGuard::None;
        list << d;
    }
    {
        // Each row is a distinct combination that may stand for many document lines, so there is
        // nothing a post could write back to; the entry names no table and hides the navigator.
        auto d = base("Tfrmbuget_lookup", "frmbuget_lookup", QString(), kSqlBugetLookup,
                      {"sursa_finantare", "capitol_bugetar"});
        d.columns = {txt("sursa_finantare"), txt("capitol_bugetar")};
        d.readOnly = true;
        d.navigator = false;
        d.inactiveFilter = false;
        d.translated = false;
        d.guard = NomGuard::None;
        list << d;
    }
    {
        auto d = simple("TfrmTip_Dealer", "frmTip_Dealer", "tip_dealer");
        d.columns = {txt("tip_dealer", 15), col("proc_dealer", "%Dealer"), txt("tip_politica_pret", 10), inactiv()};
        // A new row carries discontinued = false from the start, which satisfies the inactive
        // filter's condition before the row is posted.
        d.newRowActive = true;
        list << d;
    }
    {
        auto d = simple("TfrmLang", "frmLang", "lang");
        d.columns = {txt("lang", 15), col("da_nu_traducere_articol")};
        d.inactiveFilter = false;
        list << d;
    }
    {
        auto d = simple("TfrmTip_tratare_tva", "frmTip_tratare_tva", "tip_tratare_tva");
        d.columns = {txt("tip_tratare_tva", 10),           txt("den_tip_tratare_tva", 50),
                     col("da_nu_jurnal_cump", "JurnalCump"), col("da_nu_jurnal_vanz", "JurnalVanz"),
                     col("da_nu_tva_mare", "TVA Mare"),      col("da_nu_tva_mic", "TVA Mic"),
                     col("da_nu_tva_zero", "TVA Zero"),      inactiv()};
        // The table name still supplies the query and order, but configureDataset skips the update
        // table and keys for a read-only screen.
        d.readOnly = true;
        list << d;
    }
    {
        auto d = simple("TfrmGr_art_contare", "frmGr_art_contare", "gr_art_contare");
        d.columns = {txt("gr_art_contare", 30), look("conts_cump", 7),  txt("conta_cump", 25),
                     look("conts_chelt", 7),    txt("conta_chelt", 25), look("conts_vanz", 7),
                     txt("conta_vanz", 25),     col("da_nu_stocabil"),  col("da_nu_produs")};
        d.inactiveFilter = false;
        // Builds three lookups of the same shape. For "cump", the cell "conts_cump" opens frmConta
        // and the pick fills "conts_cump" and "conta_cump". The "conta_" cells are plain text and
        // open nothing themselves.
        for (const QString& pair : {QStringLiteral("cump"), QStringLiteral("chelt"), QStringLiteral("vanz")}) {
            NomLookup l = lk({"conts_" + pair}, "frmConta", {{"conts", "conts_" + pair}, {"conta", "conta_" + pair}});
            // pickFor then opens the account list before showing it, so a failed query gives a
            // message and no dialog. Without this the dialog would appear and report the error
            // from its own refresh.
            l.openTargetFirst = true;
            d.lookups << l;
        }
        list << d;
    }
    {
        auto d = simple("TfrmTip_Benef_taxe", "frmTip_Benef_taxe", "tip_benef_taxe");
        d.columns = {txt("tip_benef_taxe"), inactiv()};
        list << d;
    }
    {
        auto d = simple("TfrmModLivrareMarfa", "frmModLivrareMarfa", "mod_livrare_marfa");
        d.columns = {txt("mod_livrare_marfa", 25), inactiv()};
        d.newRowActive = true;
        d.guard = NomGuard::None;
        list << d;
    }
    {
        // The inactive filter is off although the "Inactiv" column is shown, so retired rows stay
        // visible here and can be told apart by their flag.
        auto d = simple("TfrmTip_transfer_marfa", "frmTip_transfer_marfa", "tip_transfer_marfa");
        d.columns = {txt("tip_transfer_marfa", 25), inactiv()};
        d.readOnly = true;
        d.navigator = false;
        d.inactiveFilter = false;
        d.translated = false;
        d.guard = NomGuard::None;
        list << d;
    }
    {
        auto d = simple("TfrmTip_obiect_urm_chelt", "frmTip_obiect_urm_chelt", "tip_obiect_urm_chelt");
        d.columns = {txt("tip_obiect_urm_chelt"), txt("den_tip_obiect_urm_chekt"), col("tarif"), look("moneda", 3),
                     txt("emitent_ultima_modif"), col("data_ultima_modif"), inactiv()};
        // Both stamp fields have to be among the query's columns, since beforePost writes them on
        // every post. They appear as ordinary cells, but anything typed into them is overwritten
        // then.
        d.stampOnPost = true;
        d.lookups = {lk({"moneda"}, "frmMoneda")};
        list << d;
    }
    // Class name and caption are derived from the table name by raising its first letter:
    // "tip_obiect_urm_chelt_grupa" gives "TfrmTip_obiect_urm_chelt_grupa". The class definitions
    // further down must be spelled in exactly that way, as they find their entry by this text.
    for (const QString& t : {QStringLiteral("tip_obiect_urm_chelt_grupa"), QStringLiteral("tip_obiect_urm_chelt_subgrupa")}) {
        auto d = simple("Tfrm" + t.left(1).toUpper() + t.mid(1), "frm" + t.left(1).toUpper() + t.mid(1), t);
        d.columns = {txt(t), inactiv()};
        // Every show closes the dataset and opens it with the descriptor's query, so a narrower
        // text set by a caller does not last into the next show.
        d.resetSqlOnShow = true;
        list << d;
    }
    {
        // Keyed and sorted by "nr_obiect", which is not the table's name, hence base instead of
        // simple.
        auto d = base("TfrmObiect_urm_chelt", "frmObiect_urm_chelt", "obiect_urm_chelt",
                      "select * from obiect_urm_chelt order by nr_obiect", {"nr_obiect"});
        d.columns = {txt("nr_obiect"),
                     look("tip_obiect_urm_chelt", 0, "Clasa"),
                     col("tarif"),
                     look("tip_obiect_urm_chelt_grupa", 0, "Grupa"),
                     look("tip_obiect_urm_chelt_subgrupa", 0, "Subgrupa"),
                     look("magazie", 5),
                     look("loc", 25),
                     look("com_int", 25),
                     look("gr_chelt_ven_postc", 25),
                     look("nr_inv"),
                     txt("den_obiect"),
                     look("partener", 100, "Proprietar"),
                     look("emitent", 100),
                     col("coordonata_left"),
                     col("coordonata_top"),
                     inactiv()};
        d.filterRow = true;
        // Every lookup here copies the column named like its cell, so each target's dataset must
        // provide it: frmTavur needs "nr_inv", frmPartener needs "partener". A missing column
        // would put an empty text into the cell.
        d.lookups = {lk({"tip_obiect_urm_chelt"}, "frmTip_obiect_urm_chelt"),
                     lk({"tip_obiect_urm_chelt_grupa"}, "frmTip_obiect_urm_chelt_grupa"),
                     lk({"tip_obiect_urm_chelt_subgrupa"}, "frmTip_obiect_urm_chelt_subgrupa"),
                     lk({"magazie"}, "frmMagazie"),
                     lk({"loc"}, "frmLoc"),
                     lk({"com_int"}, "frmCom_int"),
                     lk({"gr_chelt_ven_postc"}, "frmGr_Chelt_Ven_Postc"),
                     lk({"emitent"}, "frmEmitenti"),
                     lk({"nr_inv"}, "frmTavur"),
                     lk({"partener"}, "frmPartener")};
        list << d;
    }
    return list;
}

// The name must have an entry in the list. The assertion checks this in debug builds only, so a
// new class and its descriptor have to be added together.
const NomenclatureDescriptor& descriptorOf(const char* className) {
    const NomenclatureDescriptor* d = nomenclatureDescriptor(QString::fromLatin1(className));
    Q_ASSERT(d);
    return *d;
}

}  // namespace

const QList<NomenclatureDescriptor>& nomenclatureDescriptors() {
    // Built on the first call and never changed, so pointers and references into it hold until the
    // program ends. That first call must come after the query constants above are initialized, as
    // the entries copy them.
    static const QList<NomenclatureDescriptor> list = buildDescriptors();
    return list;
}

// An exact, case-sensitive search: "TfrmGr_Partener" and "TfrmGr_partener_sup" differ in the case
// of their "p". Unknown names give null.
const NomenclatureDescriptor* nomenclatureDescriptor(const QString& className) {
    for (const NomenclatureDescriptor& d : nomenclatureDescriptors())
        if (d.className == className) return &d;
    return nullptr;
}

void destroyNomenclatureScreens() {
    // Dropping the first letter turns "TfrmZona" into the registry key "frmZona". Destroying a
    // screen closes its dataset, which is bound to a connection of dmKvo, so the data module
    // should still be alive.
    for (const NomenclatureDescriptor& d : nomenclatureDescriptors()) kvo::screens::destroy(d.className.mid(1));
}

}  // namespace kvo::masterdata

// ---------------------------------------------------------------- classes and accessors

// A screen of the table: its constructor takes its descriptor, its
// registration line makes it a modal screen (and pick list) under its
// accessor's name. None of them has a menu node.
#define KVO_NOMENCLATURE_DEFINE(Class, accessor)                                                      \
    Class::Class(QWidget* parent) : kvo::masterdata::NomenclatureScreen(                                \
                                        kvo::masterdata::descriptorOf(#Class), parent) {}             \
    KVO_REGISTER_SCREEN(Class, accessor, kvo::screens::Mode::Modal)

// The first argument is turned into the text used to find the descriptor, so it must equal a
// className in the list. The second must be the same name without "T", because nomenclatureScreen
// and destroyNomenclatureScreens derive the key that way. TfrmTara is left out of this run because
// the macro would define its constructor a second time.
KVO_NOMENCLATURE_DEFINE(TfrmZona, frmZona);
KVO_NOMENCLATURE_DEFINE(TfrmJudet, frmJudet);
KVO_NOMENCLATURE_DEFINE(TfrmLocalitate, frmLocalitate);
KVO_NOMENCLATURE_DEFINE(TfrmStrada, frmStrada);
// The lower-case "l" after "Tfrm" is part of the name and has to match the descriptor.
KVO_NOMENCLATURE_DEFINE(Tfrmlocalitate_judet_tara, frmlocalitate_judet_tara);
KVO_NOMENCLATURE_DEFINE(TfrmBanca_centrala, frmBanca_centrala);
KVO_NOMENCLATURE_DEFINE(TfrmBanca, frmBanca);
KVO_NOMENCLATURE_DEFINE(TfrmJurnal, frmJurnal);
KVO_NOMENCLATURE_DEFINE(TfrmTip_mag, frmTip_mag);
KVO_NOMENCLATURE_DEFINE(TfrmMagazie, frmMagazie);
KVO_NOMENCLATURE_DEFINE(TfrmGr_Partener, frmGr_Partener);
KVO_NOMENCLATURE_DEFINE(TfrmGr_partener_sup, frmGr_partener_sup);
KVO_NOMENCLATURE_DEFINE(TfrmGr_Chelt_Ven_Postc, frmGr_Chelt_Ven_Postc);
KVO_NOMENCLATURE_DEFINE(TfrmGr_Chelt_Ven_Postc_Sup, frmGr_Chelt_Ven_Postc_Sup);
KVO_NOMENCLATURE_DEFINE(TfrmConta, frmConta);
KVO_NOMENCLATURE_DEFINE(TfrmActivitate, frmActivitate);
KVO_NOMENCLATURE_DEFINE(TfrmActivitate_sup, frmActivitate_sup);
KVO_NOMENCLATURE_DEFINE(TfrmLoc, frmLoc);
KVO_NOMENCLATURE_DEFINE(TfrmLoc_sup, frmLoc_sup);
KVO_NOMENCLATURE_DEFINE(TfrmLocm, frmLocm);
KVO_NOMENCLATURE_DEFINE(TfrmSursaFinantare, frmSursaFinantare);
KVO_NOMENCLATURE_DEFINE(Tfrmbuget_lookup, frmbuget_lookup);
KVO_NOMENCLATURE_DEFINE(TfrmTip_Dealer, frmTip_Dealer);
KVO_NOMENCLATURE_DEFINE(TfrmLang, frmLang);
KVO_NOMENCLATURE_DEFINE(TfrmTip_tratare_tva, frmTip_tratare_tva);
KVO_NOMENCLATURE_DEFINE(TfrmGr_art_contare, frmGr_art_contare);
KVO_NOMENCLATURE_DEFINE(TfrmTip_Benef_taxe, frmTip_Benef_taxe);
KVO_NOMENCLATURE_DEFINE(TfrmModLivrareMarfa, frmModLivrareMarfa);
KVO_NOMENCLATURE_DEFINE(TfrmTip_transfer_marfa, frmTip_transfer_marfa);
KVO_NOMENCLATURE_DEFINE(TfrmTip_obiect_urm_chelt, frmTip_obiect_urm_chelt);
// This class and the next take their descriptors from the entries generated in the loop over table
// names.
KVO_NOMENCLATURE_DEFINE(TfrmTip_obiect_urm_chelt_grupa, frmTip_obiect_urm_chelt_grupa);
KVO_NOMENCLATURE_DEFINE(TfrmTip_obiect_urm_chelt_subgrupa, frmTip_obiect_urm_chelt_subgrupa);
KVO_NOMENCLATURE_DEFINE(TfrmObiect_urm_chelt, frmObiect_urm_chelt);

// ---------------------------------------------------------------- TfrmTara

const QString TfrmTara::kHelpUrl = QStringLiteral("https://www.kvo.ro/help_kvo/frmTara.htm");
const QString TfrmTara::kIsoUrl = QStringLiteral("https://www.iso.org/iso-3166-country-codes.html");

// The base constructor has already built the whole layout from the descriptor, so this one only
// adds a row of links to it.
TfrmTara::TfrmTara(QWidget* parent) : NomenclatureScreen(kvo::masterdata::descriptorOf("TfrmTara"), parent) {
    auto* links = new QHBoxLayout();
    auto addLink = [this, links](const QString& name, const QString& text, const QString& url) {
        // The text is escaped because the label renders HTML, while the address is inserted as
        // given and must not contain a double quote. Passing both values to one arg call keeps
        // percent signs in the address from being taken for placeholders.
        auto* label = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(url, text.toHtmlEscaped()), this);
        label->setObjectName(name);
        label->setTextFormat(Qt::RichText);
        label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        // QLabel emits linkActivated because opening external links by itself is left off, its
        // default; the address arrives as the signal's argument.
        connect(label, &QLabel::linkActivated, this,
                [](const QString& link) { kvo::os::shellOpen(link, QStringLiteral("open")); });  // failures not reported
        links->addWidget(label);
    };
    addLink(QStringLiteral("lblHelp"), QStringLiteral(" help "), kHelpUrl);
    addLink(QStringLiteral("lblIso"), QStringLiteral(" Codificare ISO a tarilor "), kIsoUrl);
    links->addStretch(1);
    // Position 1 lies between the filter group at 0 and the grid. Without the quick filter in the
    // descriptor the grid would be at 0 and the links would land below it.
    mainLayout()->insertLayout(1, links);
}

// Registered separately, under the same naming rule, since the constructor above is written by
// hand.
KVO_REGISTER_SCREEN(TfrmTara, frmTara, kvo::screens::Mode::Modal);

// ---------------------------------------------------------------- by class name

namespace kvo::masterdata {

// The descriptor check keeps names from outside the list away from the registry and answers them
// with null. A known name loses its "T" to become the key, and the registry supplies the screen.
NomenclatureScreen* nomenclatureScreen(const QString& className) {
    if (!nomenclatureDescriptor(className)) return nullptr;
    return kvo::screens::instance<NomenclatureScreen>(className.mid(1));
}

}  // namespace kvo::masterdata
