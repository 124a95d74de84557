#include "masterdata/u_frmTickListDialogs.h"

#include "core/u_screens.h"

#include <QObject>

namespace kvo::masterdata {

using kvo::reportsql::TickDialog;

TickListDialog* frmPartener_select = nullptr;
TickListDialog* frmGrupe_partener_select = nullptr;
TickListDialog* frmMag_select = nullptr;
TickListDialog* frmLoc_select = nullptr;
TickListDialog* frmArticolSelect = nullptr;
TickListDialog* frmArticol_Select = nullptr;
TickListDialog* frmGrupe_articol_select = nullptr;
TickListDialog* frmGrupe_articolselect = nullptr;
TickListDialog* frmComisionar_Select = nullptr;

namespace {

using Choices = QList<QPair<QString, QString>>;
const Choices kArticleChoices = {{QStringLiteral("Articol"), QStringLiteral("articol")},
                                 {QStringLiteral("CodArticol"), QStringLiteral("cod_art")}};

// dialog, form name, native, shown columns, keys, quick filter, chooser shown,
// multiple selection, focus in the filter, translated
const TickListDescriptor kDescriptors[] = {
    {TickDialog::Partener, QStringLiteral("frmPartener_select"), true,
     {"da_nu_listare", "partener", "gr_partener", "cod_cci", "localit"}, {"partener"},
     {{QStringLiteral("Partener"), QStringLiteral("partener")}}, false, true, false, true},
    {TickDialog::GrupePartener, QStringLiteral("frmGrupe_partener_select"), true,
     {"da_nu_listare", "gr_partener", "grupa_partener"}, {"gr_partener"}, {}, false, false, false, true},
    {TickDialog::Magazie, QStringLiteral("frmMag_select"), false, {"magazie", "da_nu_listare"}, {"magazie"}, {},
     false, false, false, false},
    {TickDialog::Loc, QStringLiteral("frmLoc_select"), false, {"da_nu_listare", "loc"}, {"loc"}, {}, false, false,
     false, true},
    {TickDialog::ArticolSelect, QStringLiteral("frmArticolSelect"), true,
     {"da_nu_listare", "articol", "cod_art", "grupa_articol"}, {"articol"}, kArticleChoices, true, false, true, false},
    {TickDialog::Articol, QStringLiteral("frmArticol_Select"), false,
     {"da_nu_listare", "articol", "cod_art", "grupa_articol"}, {"articol"}, kArticleChoices, true, false, true, false},
    {TickDialog::GrupeArticol, QStringLiteral("frmGrupe_articol_select"), false,
     {"da_nu_listare", "grupa_articol", "grupa_articol_sup"}, {"grupa_articol"}, {}, false, false, false, false},
    {TickDialog::GrupeArticolPg, QStringLiteral("frmGrupe_articolselect"), true,
     {"da_nu_listare", "grupa_articol", "grupa_articol_sup"}, {"grupa_articol"}, {}, false, false, false, false},
    {TickDialog::Comisionar, QStringLiteral("frmComisionar_Select"), false, {"comisionar", "da_nu_listare"},
     {"comisionar"}, {{QStringLiteral("Comisionar"), QStringLiteral("comisionar")}}, true, false, true, false},
};

TickListDialog*& globalFor(TickDialog dialog) {
    switch (dialog) {
    case TickDialog::Partener: return frmPartener_select;
    case TickDialog::GrupePartener: return frmGrupe_partener_select;
    case TickDialog::Magazie: return frmMag_select;
    case TickDialog::Loc: return frmLoc_select;
    case TickDialog::ArticolSelect: return frmArticolSelect;
    case TickDialog::Articol: return frmArticol_Select;
    case TickDialog::GrupeArticol: return frmGrupe_articol_select;
    case TickDialog::GrupeArticolPg: return frmGrupe_articolselect;
    case TickDialog::Comisionar: return frmComisionar_Select;
    }
    return frmPartener_select;
}

}  // namespace

const TickListDescriptor& tickListDescriptor(TickDialog dialog) {
    for (const TickListDescriptor& d : kDescriptors)
        if (d.dialog == dialog) return d;
    return kDescriptors[0];
}

TickListDialog* tickListDialog(TickDialog dialog) {
    TickListDialog*& global = globalFor(dialog);
    if (!global) {
        global = new TickListDialog(tickListDescriptor(dialog));
        QObject::connect(global, &QObject::destroyed, [&global] { global = nullptr; });
        kvo::screens::registerScreen(global);
    }
    return global;
}

kvo::TickListOutcome TickListDialogs::showTickList(const kvo::TickListRequest& request) {
    TickListDialog* dlg = tickListDialog(request.dialog);
    dlg->setConnection(request.connection);
    dlg->createStatement = request.createSql.isEmpty() ? kvo::reportsql::defaultCreateSql(request.dialog)
                                                       : request.createSql;
    dlg->setListSql(request.listSql.isEmpty() ? kvo::reportsql::defaultListSql(request.dialog) : request.listSql);
    kvo::TickListOutcome outcome;
    outcome.accepted = dlg->execute() == QDialog::Accepted;
    if (outcome.accepted) outcome.literalList = dlg->literalList();
    return outcome;
}

TickListDialogs& tickListDialogs() {
    static TickListDialogs service;
    return service;
}

}  // namespace kvo::masterdata
