/*
 * Lists the currency and date pairs for which bank deposits need an exchange rate that the rate
 * table does not have. The month comes from data_list_curent, so the period must be stored there
 * before the query is opened. The constructor only prepares the read-only query and its grid and
 * leaves the query closed; rows appear once dsCursLipsa is opened.
 */
#include "accounting/u_frmDepozit_bancar_curs_verif.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_screens.h"
#include "platform/grid/db_grid.h"

#include "ui_u_frmDepozit_bancar_curs_verif.h"

KVO_REGISTER_SCREEN(TfrmDepozit_bancar_curs_verif, frmDepozit_bancar_curs_verif, kvo::screens::Mode::Modal);

namespace {

// The (currency, date) pairs without a BNR rate: the maturity and closing
// dates of the deposits that mature or close in the month of data_sf, and
// the period's two ends for those deposits' currencies.
const QString kCursLipsaSql = QStringLiteral(
    "select distinct d.moneda, d.data_curs, curs.curs_bnr from ("
    " select depozit_bancar.moneda, depozit_bancar.data_scadenta as data_curs from depozit_bancar, data_list_curent"
    "  where date_trunc('month', depozit_bancar.data_scadenta) = date_trunc('month', data_list_curent.data_sf)"
    " union select depozit_bancar.moneda, depozit_bancar.data_inchidere from depozit_bancar, data_list_curent"
    "  where date_trunc('month', depozit_bancar.data_inchidere) = date_trunc('month', data_list_curent.data_sf)"
    " union select depozit_bancar.moneda, data_list_curent.data_incep from depozit_bancar, data_list_curent"
    "  where date_trunc('month', coalesce(depozit_bancar.data_scadenta, depozit_bancar.data_inchidere))"
    "   = date_trunc('month', data_list_curent.data_sf)"
    "   or date_trunc('month', depozit_bancar.data_inchidere) = date_trunc('month', data_list_curent.data_sf)"
    " union select depozit_bancar.moneda, data_list_curent.data_sf from depozit_bancar, data_list_curent"
    "  where date_trunc('month', coalesce(depozit_bancar.data_scadenta, depozit_bancar.data_inchidere))"
    "   = date_trunc('month', data_list_curent.data_sf)"
    "   or date_trunc('month', depozit_bancar.data_inchidere) = date_trunc('month', data_list_curent.data_sf)"
    ") as d left join curs on curs.moneda = d.moneda and curs.data_curs = d.data_curs"
    " where d.moneda <> 'Lei' and d.data_curs is not null and curs_bnr is null order by d.data_curs");

}  // namespace

TfrmDepozit_bancar_curs_verif::TfrmDepozit_bancar_curs_verif(QWidget* parent)
    : QDialog(parent), ui(new Ui::TfrmDepozit_bancar_curs_verif) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmDepozit_bancar_curs_verif"));
    grid = ui->cxGrid1;
    dsCursLipsa.setConnection(&dmKvo->conKvo);
    // For data_sf 31.03.2024, data_incep 01.03.2024 and a EUR deposit maturing on 15.03.2024, the
    // dates tested are 1, 15 and 31 March. The unions remove duplicate pairs, and a missing
    // closing date is filtered out. The left join with the null test catches both an absent rate
    // row and a row without a value, so the curs_bnr column is empty in each row listed.
    dsCursLipsa.setSql(kCursLipsaSql);
    dsCursLipsa.setReadOnly(true);
    grid->setColumns({kvo::grid::GridColumn(QStringLiteral("moneda")), kvo::grid::GridColumn(QStringLiteral("data_curs")),
                      kvo::grid::GridColumn(QStringLiteral("curs_bnr"))});
    grid->setReadOnly(true);
    grid->setDataset(&dsCursLipsa);
}

TfrmDepozit_bancar_curs_verif::~TfrmDepozit_bancar_curs_verif() {
    // The query member is destroyed before the child grid, so the grid must release it first.
    grid->setDataset(nullptr);
    delete ui;
}
