/*
 * Pairs each screen's name with a callable that yields the screen, so a sweep can loop over one
 * table and pass each result to code taking a ListReportScreen, such as ListScreenSuite::run.
 * Building the table calls no screen function; that happens only when an entry's make is invoked.
 */
#pragma once
// The list screens of the supplier, stock and VAT-journal catalogue, by
// name, for the sweeps that print every code of every screen.
#include "core/screens/u_listReportScreen.h"
#include "lists/suppliers_stock/u_frmListStoc_Miscari.h"
#include "lists/suppliers_stock/u_frmListStoc_Miscari_PI_PA.h"
#include "lists/suppliers_stock/u_frmListStoc_StocCrt.h"
#include "lists/suppliers_stock/u_frmList_Jurnale_Vanzari.h"
#include "lists/suppliers_stock/u_frmListeFurnLaData.h"
#include "lists/suppliers_stock/u_frmListeFurnizori_Balante.h"
#include "lists/suppliers_stock/u_frmListeFurnizori_PerCom.h"
#include "lists/suppliers_stock/u_frmListeFurnizori_PerFin.h"
#include "lists/suppliers_stock/u_frmListeFurnizori_RestComFin.h"

#include <functional>
#include <vector>

namespace kvo::test {

struct ListScreen {
    // Points at a string literal, so it stays valid after the vector is gone.
    const char* name;
    // Returns a plain pointer to the common base, whatever type the screen's own function returns.
    std::function<kvo::lists::ListReportScreen*()> make;
};

inline std::vector<ListScreen> supplierStockScreens() {
    // Name and call are typed separately in each row, so a renamed screen needs both changed.
    return {
        {"frmListeFurnizori_RestComFin", [] { return frmListeFurnizori_RestComFin(); }},
        {"frmListeFurnizori_PerCom", [] { return frmListeFurnizori_PerCom(); }},
        {"frmListeFurnizori_PerFin", [] { return frmListeFurnizori_PerFin(); }},
        {"frmListeFurnizori_Balante", [] { return frmListeFurnizori_Balante(); }},
        {"frmListeFurnLaData", [] { return frmListeFurnLaData(); }},
        {"frmListStoc_Miscari", [] { return frmListStoc_Miscari(); }},
        {"frmListStoc_Miscari_PI_PA", [] { return frmListStoc_Miscari_PI_PA(); }},
        {"frmListStoc_StocCrt", [] { return frmListStoc_StocCrt(); }},
        {"frmList_Jurnale_Vanzari", [] { return frmList_Jurnale_Vanzari(); }},
    };
}

}  // namespace kvo::test
