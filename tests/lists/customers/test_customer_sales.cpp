// The sales screen over the demo data of March 2025: every code prints its
// page (the two subsidy pages swapped) or writes its Excel variant, the
// variants ignore the tick lists and take the period of their run, no
// "(F)" marker, the philatelic and subsidy conditions, the discounts, the
// top lists and the suppliers' markup; the chooser's dispatch of the codes.
#include "lists/customers/u_frmList_Clienti_Vinzari.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/screens/u_screens.h"
#include "reports/u_raportDispatch.h"

#include "list_screen_fixture.h"
#include "xlsx_readback.h"

#include "platform/db/query.h"
#include "platform/report/report.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class CustomerSales : public kvo::test::ListScreenSuite {
protected:
    static void TearDownTestSuite() {
        kvo::screens::destroy(QStringLiteral("frmList_Clienti_Vinzari"));
        ListScreenSuite::TearDownTestSuite();
    }
    void SetUp() override {
        ListScreenSuite::SetUp();
        f = frmList_Clienti_Vinzari();
        for (QCheckBox* c : {f->chp, f->chgrp, f->chloc, f->chbxls}) c->setChecked(false);
        f->cxDateEdit1->setDate(QDate(2025, 3, 1));
        f->cxDateEdit2->setDate(QDate(2025, 3, 31));
    }
    void run(const QString& code) { ListScreenSuite::run(f, code); }
    QStringList printedValues(const QString& code, const QString& conn, const QStringList& names) {
        return valuesOf(f, code, conn, names);
    }

    TfrmList_Clienti_Vinzari* f = nullptr;
};

TEST_F(CustomerSales, EveryCodePrintsItsPageOrWritesItsVariant) {
    const QStringList codes = f->codes();
    ASSERT_EQ(codes.size(), 37);
    const QStringList variants{"CLVanzCliProdD25R10", "CLVanzCsProdC25R12", "CLVanzCsCliC25R13", "CLVanzCsCliProd",
                               "CLVanzCsProdD25R11",  "CLVanzGrcC25R14",    "CLVanzFurnProdC30R2", "CLVanzFurnCodC30R3",
                               "CLVanzTopCsProCl",    "CLVanzTopCliC30R5",  "CLVanzTopProd30R9", "CLVanzTopFurnAdC30R7",
                               "CLVanzRabat",         "CLVanzRabatC"};
    for (const QString& code : codes) {
        SCOPED_TRACE(code.toStdString());
        services->clear();
        printed.clear();
        run(code);
        EXPECT_TRUE(services->messages.isEmpty()) << services->texts().join('|').toStdString();
        ASSERT_EQ(printed.size(), 1);
        const QString page = code == QLatin1String("CLVanzSubventii")       ? QStringLiteral("CLVanzProdC25R3")
                             : code == QLatin1String("CLVanzProdSubventii") ? QStringLiteral("CLVanzSubventii")
                                                                             : code;
        EXPECT_EQ(printed[0].page, page);
        EXPECT_EQ(printed[0].project, code.startsWith(QLatin1String("CLVanzTop")) ? QStringLiteral("Rv_Clienti_Top_Vanzari.rav")
                                                                                  : QStringLiteral("Rv_Clienti_Vinzari.rav"));
        EXPECT_GT(printed[0].rows, 0);
        // "Export Excel": the variant, or the page where the code has none
        f->chbxls->setChecked(true);
        services->clear();
        printed.clear();
        const QString name = tmp.filePath(code);
        services->fileAnswers = {name};
        run(code);
        f->chbxls->setChecked(false);
        if (!variants.contains(code)) {
            EXPECT_TRUE(services->fileDialogs.isEmpty());
            EXPECT_EQ(printed.size(), 1);
            services->fileAnswers.clear();
            continue;
        }
        expectWorkbookOnly(name);
    }
    // a cancelled save dialog: nothing at all
    f->chbxls->setChecked(true);
    services->clear();
    printed.clear();
    run(QStringLiteral("CLVanzTopCliC30R5"));
    f->chbxls->setChecked(false);
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_TRUE(services->messages.isEmpty());
    // every code reaches this screen from the chooser
    for (const QString& code : codes) {
        QStringList keys;
        for (const kvo::dispatch::Step& s : kvo::dispatch::dispatchSteps(QStringLiteral("Clienti"), QString(), code))
            keys << s.key;
        EXPECT_TRUE(keys.contains(QStringLiteral("frmList_Clienti_Vinzari"))) << code.toStdString();
    }
}

TEST_F(CustomerSales, VariantsIgnoreTickListsAndTakeTheirPeriod) {
    // partners ticked: no tick list, every partner; each export its own period
    f->chp->setChecked(true);
    f->chbxls->setChecked(true);
    const QString march = tmp.filePath(QStringLiteral("march")), feb = tmp.filePath(QStringLiteral("feb"));
    services->fileAnswers = {march};
    run(QStringLiteral("CLVanzTopCsProCl"));
    f->cxDateEdit1->setDate(QDate(2025, 2, 1));
    f->cxDateEdit2->setDate(QDate(2025, 2, 28));
    services->fileAnswers = {feb};
    run(QStringLiteral("CLVanzTopCsProCl"));
    f->chbxls->setChecked(false);
    f->chp->setChecked(false);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    const QString m = kvo::test::sheetXml(march + QStringLiteral(".xlsx"));
    const QString b = kvo::test::sheetXml(feb + QStringLiteral(".xlsx"));
    EXPECT_TRUE(m.contains(QStringLiteral("Birou lemn")));
    EXPECT_TRUE(m.contains(QStringLiteral("Gamma Service SRL")));
    EXPECT_FALSE(b.contains(QStringLiteral("Birou lemn")));
    // a page with a partner restriction: that partner, no "(F)"
    f->cxDateEdit1->setDate(QDate(2025, 3, 1));
    f->cxDateEdit2->setDate(QDate(2025, 3, 31));
    f->chp->setChecked(true);
    dialogs.script = {{true, {QStringLiteral("Gamma Service SRL")}}};
    QStringList partners = printedValues(QStringLiteral("CLVanzCliC25R8"), QStringLiteral("RvCon_dsview_doc_poz"), {"partener"});
    f->chp->setChecked(false);
    partners.removeDuplicates();
    EXPECT_EQ(partners, QStringList{QStringLiteral("Gamma Service SRL")});
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].params["Rpt_filtrat"], QString());
    EXPECT_EQ(printed[0].params["Versiunea"], QString());
}

TEST_F(CustomerSales, ConditionsDiscountsTopsAndMarkup) {
    const QString poz = QStringLiteral("RvCon_dsview_doc_poz");
    // philatelic: article codes ending in "*"
    EXPECT_EQ(printedValues(QStringLiteral("CLVanzFilatelice"), poz, {"nr_doc", "articol", "val_poz_lei"}),
              QStringList{"E003|Scaun ergonomic|18.00"});
    // not subsidised: E003's paper is left out
    const QStringList subv = printedValues(QStringLiteral("CLVanzProdSubventii"), poz, {"nr_doc", "articol"});
    EXPECT_TRUE(subv.contains("E003|Birou lemn"));
    EXPECT_FALSE(subv.contains("E003|Hartie A4"));
    // discounts: 10 % off 100
    EXPECT_EQ(printedValues(QStringLiteral("CLVanzRabat"), QStringLiteral("RvCon_dsview_doc_poz_rabat"),
                            {"nr_doc", "valoarefararabat", "rabat", "valoare"}),
              QStringList{"E003|100.00|10.00|90.00"});
    // top customers by value in lei, largest first
    const QStringList top = printedValues(QStringLiteral("CLVanzTopCliC30R5"), QStringLiteral("RvCon_dsTop_Vanzari"),
                                          {"partener", "val_sum"});
    EXPECT_EQ(top, (QStringList{"Alfa Distributie SRL|5582.03", "Gamma Service SRL|2100.00"}));
    // the suppliers' markup: Beta's laptop and monitors (input 60 + 0 + unknown)
    const QStringList fz = printedValues(QStringLiteral("CLVanzTopFurnAdC30R7"),
                                         QStringLiteral("RvCon_dsTop_Vanzari_Furnizor"),
                                         {"furnizor", "val_stoc_pret_intrare_lei", "valoare", "proc_adaos"});
    ASSERT_EQ(fz.size(), 1);
    EXPECT_TRUE(fz[0].startsWith(QStringLiteral("Beta Construct SA|60.00|"))) << fz[0].toStdString();
}
