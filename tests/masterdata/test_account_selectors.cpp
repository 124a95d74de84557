// Account and work-point selectors: the condition built from the selected
// rows in selection order, what "Ok" does for the chooser's code (store and
// close, or filter and print/export the caller's rows), the stored
// condition taken by its one run, the search, the tick list and vCont, and
// the one-account filter of the receivables.
#include "masterdata/u_frmAccountSelectors.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/screens/u_reportContext.h"
#include "core/screens/u_screens.h"

#include "fake_chooser.h"
#include "kvo_dm_fixture.h"
#include "test_db.h"

#include "platform/db/query.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/grid_view.h"

#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Selects the rows with these key values, in this order (as CTRL+click).
void selectRows(TfrmMultiSelect* d, const QStringList& fields, const QList<QStringList>& rows) {
    auto* view = d->grid->view();
    view->selectionModel()->clearSelection();
    for (const QStringList& values : rows) {
        QList<kvo::db::Value> v;
        for (const QString& s : values) v << kvo::db::Value(s);
        ASSERT_TRUE(d->dsSelect.locate(fields, v)) << values.join("/").toStdString();
        view->selectionModel()->select(view->model()->index(d->dsSelect.currentPosition(), 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

}  // namespace

class AccountSelectors : public kvo::test::DmSuiteTest {
protected:
    static void SetUpTestSuite() {
        DmSuiteTest::SetUpTestSuite();
        kvo::setReportContext(&chooser);
    }
    static void TearDownTestSuite() {
        for (const char* k : {"frmConta_select", "frmConts_select", "frmEu_punct_lucru_select", "frmConta_spec_select",
                              "frmContsConta_Select", "frmSelect_Conta"})
            kvo::screens::destroy(k);
        kvo::setReportContext(nullptr);
        DmSuiteTest::TearDownTestSuite();
    }
    void SetUp() override {
        services->clear();
        kvo::vConditieSelectie.clear();
    }
    // Shown (opens its rows) without a modal loop.
    template <class T>
    static T* shown(T* dialog) {
        dialog->show();
        dialog->hide();
        return dialog;
    }
    inline static kvo::test::FakeChooser chooser;
};

TEST_F(AccountSelectors, ConditionInSelectionOrderWithQuotesDoubled) {
    TfrmConta_select* d = shown(frmConta_select());
    ASSERT_TRUE(d->dsSelect.isActive());
    selectRows(d, {"conts", "conta"}, {{"401", "O'Brien"}, {"212", "01"}});
    EXPECT_EQ(d->condition(), "(conts = '401' and conta = 'O''Brien') or (conts = '212' and conta = '01')");
    EXPECT_EQ(TfrmMultiSelect::term({"conts", "conta"}, {"411", ""}), "(conts = '411' and conta = '')");

    TfrmConts_select* s = shown(frmConts_select());
    selectRows(s, {"conts"}, {{"411"}, {"401"}});
    EXPECT_EQ(s->condition(), "(conts = '411') or (conts = '401')");

    TfrmEu_punct_lucru_select* p = shown(frmEu_punct_lucru_select());
    EXPECT_EQ(p->dsSelect.connection(), &dmKvo->pgConn);
    EXPECT_TRUE(p->edSearch->isHidden());
    selectRows(p, {"eu_punct_lucru"}, {{"Punct lucru Cluj"}});
    EXPECT_EQ(p->condition(), "(eu_punct_lucru = 'Punct lucru Cluj')");
}

TEST_F(AccountSelectors, StoredConditionServesOneRunOnly) {
    TfrmConta_select* d = shown(frmConta_select());
    chooser.code = "ListaBalA";
    selectRows(d, {"conts", "conta"}, {{"411", "411.01"}});
    d->show();
    d->btnOk->click();
    EXPECT_FALSE(d->isVisible());  // stored, closed
    EXPECT_EQ(kvo::vConditieSelectie, "(conts = '411' and conta = '411.01')");
    // the trial balance takes it for its run; the next run is unfiltered
    EXPECT_EQ(kvo::takeConditieSelectie(), "(conts = '411' and conta = '411.01')");
    EXPECT_EQ(kvo::takeConditieSelectie(), QString());

    // "Ok" with nothing selected stores the empty condition
    kvo::vConditieSelectie = "(conts = '1')";
    d->grid->view()->selectionModel()->clearSelection();
    d->btnOk->click();
    EXPECT_EQ(kvo::vConditieSelectie, QString());

    // a code the dialog does not know: neither stored nor filtered
    chooser.code = "ListaBalA1";
    selectRows(d, {"conts", "conta"}, {{"411", "411.01"}});
    d->btnOk->click();
    EXPECT_EQ(kvo::vConditieSelectie, QString());

    // work points: always stored
    TfrmEu_punct_lucru_select* p = shown(frmEu_punct_lucru_select());
    chooser.code = "Oricare";
    selectRows(p, {"eu_punct_lucru"}, {{"Sediu Bucuresti"}});
    p->btnOk->click();
    EXPECT_EQ(kvo::vConditieSelectie, "(eu_punct_lucru = 'Sediu Bucuresti')");
}

TEST_F(AccountSelectors, SearchIsAPrefixFilterOnConts) {
    TfrmConta_select* d = shown(frmConta_select());
    const int all = d->dsSelect.recordCount();
    d->edSearch->setText("40");
    EXPECT_EQ(d->dsSelect.filter(), "Conts Like '40%'");
    EXPECT_EQ(d->dsSelect.recordCount(),
              std::stoi(dbs->scalar(dbs->company(), "select count(*) from conta where not discontinued and conts like '40%'")));
    d->edSearch->setText("");
    EXPECT_EQ(d->dsSelect.recordCount(), all);
    EXPECT_EQ(all, std::stoi(dbs->scalar(dbs->company(), "select count(*) from conta where not discontinued")));
}

TEST_F(AccountSelectors, FilterAndPrintTheCallersRows) {
    kvo::db::Query rows(&dmKvo->conKvo,
                        "select conts, conta, den_conta, moneda from conta order by conts, conta");
    rows.open();
    const int all = rows.recordCount();
    QStringList printed;
    bool exportBox = false;
    int exported = -1;
    kvo::AccountSelectionCaller caller;
    caller.datasets = {&rows};
    caller.exportChecked = [&] { return exportBox; };
    caller.print = [&](const QString& page) { printed << page + " " + QString::number(rows.recordCount()); };
    caller.exportDataset = [&](kvo::db::Query& d) { exported = d.recordCount(); };

    TfrmConta_select* d = shown(frmConta_select());
    d->setCaller(caller);
    chooser.code = "FiseAnalitice";
    selectRows(d, {"conts", "conta"}, {{"401", "401.01"}, {"401", "401.5"}});
    // the focused row decides the page: 401.5 is in EUR
    d->btnOk->click();
    EXPECT_EQ(printed, QStringList{"FisaContValutaPortret 2"});
    EXPECT_FALSE(rows.isFiltered());  // switched off afterwards
    ASSERT_TRUE(d->dsSelect.locate({"conts", "conta"}, {QString("212"), QString("01")}));
    d->btnOk->click();
    EXPECT_EQ(printed.last(), "FisaContPortret 2");
    chooser.code = "FiseAnaliticeFSPg";
    d->btnOk->click();
    EXPECT_EQ(printed.last(), "FisaContFSPg 2");

    // the caller's "Export Excel" box exports the filtered rows
    exportBox = true;
    d->btnOk->click();
    EXPECT_EQ(exported, 2);
    EXPECT_EQ(printed.size(), 3);

    // the fixed-asset account list keeps its filter (the list screen clears it)
    exportBox = false;
    chooser.code = "TaVurContInvD";
    d->btnOk->click();
    EXPECT_EQ(printed.last(), "TaVurContInvD 2");
    EXPECT_TRUE(rows.isFiltered());
    rows.setFiltered(false);
    EXPECT_EQ(rows.recordCount(), all);

    // general ledger by synthetic accounts; prints even with the box ticked
    exportBox = true;
    TfrmConts_select* s = shown(frmConts_select());
    s->setCaller(caller);
    chooser.code = "ListCM";
    selectRows(s, {"conts"}, {{"401"}});
    s->btnOk->click();
    EXPECT_EQ(printed.last(),
              QString::fromStdString("Carte_Mare " + dbs->scalar(dbs->company(), "select count(*) from conta where conts = '401'")));
    d->clearCaller();
    s->clearCaller();
}

TEST_F(AccountSelectors, TickListBuildsVCont) {
    TfrmContsConta_Select* d = frmContsConta_Select();
    // the caller prepares the table before every showing
    const auto prepareAndShow = [d] {
        d->prepare("create temp table temp_cont_listare as select distinct conts,conta,cast(null as varchar(5)) as "
                   "moneda,cast(false as  bool) as da_nu_listare from conta where conts in ('401','411') "
                   "order by conts,conta");
        d->show();
    };
    prepareAndShow();
    ASSERT_TRUE(d->dsTemp_cont_list.isActive());
    const auto tick = [&](const QString& conts, const QString& conta) {
        ASSERT_TRUE(d->dsTemp_cont_list.locate({"conts", "conta"}, {conts, conta}));
        d->dsTemp_cont_list.edit();
        d->dsTemp_cont_list.field("da_nu_listare").setValue(true);
        d->dsTemp_cont_list.post();
    };
    // nothing ticked: empty
    d->btnAccepta->click();
    EXPECT_EQ(d->vCont, QString());
    EXPECT_FALSE(d->isVisible());

    prepareAndShow();
    tick("411", "411.01");
    tick("401", "401.5");
    // the ticks are in the session table the report joins
    d->btnAccepta->click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    // walked in the list's order (401 before 411)
    EXPECT_EQ(d->vCont, "'401401.5','411411.01'");

    // "Selectie multipla" with an empty edit ticks every row
    prepareAndShow();
    d->Edit1->setText("");
    d->btnSelectie->click();
    EXPECT_EQ(d->dsTemp_cont_list.sql(), "select * from  temp_cont_listare where da_nu_listare");
    EXPECT_EQ(d->dsTemp_cont_list.recordCount(),
              std::stoi(dbs->scalar(dbs->company(), "select count(*) from conta where conts in ('401','411')")));
    d->hide();
}

TEST_F(AccountSelectors, TickListInTheCallersRowOrder) {
    TfrmContsConta_Select* d = frmContsConta_Select();
    d->prepare("create temp table temp_cont_listare as select * from (values ('411','411.01',null::varchar(5),true),"
               " ('401','401.5',null,true), ('5121',null,null,true)) as t(conts,conta,moneda,da_nu_listare)");
    d->show();
    d->btnAccepta->click();
    EXPECT_EQ(d->vCont, "'411411.01','401401.5'");  // a row without conta is left out
}

TEST_F(AccountSelectors, OneAccountFiltersTheReceivables) {
    kvo::db::Query docs(&dmKvo->conKvo,
                        "select * from (values ('411', '411.01', 1), ('411', '411.02', 2), ('401', '401.01', 3))"
                        " as t(conts_doc, conta_doc, id)");
    docs.open();
    kvo::AccountSelectionCaller caller;
    caller.datasets = {&docs};
    TfrmSelect_Conta* d = frmSelect_Conta();
    d->setCaller(caller);
    d->show();
    ASSERT_TRUE(d->dsconta_select.locate({"conts", "conta"}, {QString("411"), QString("411.02")}));
    chooser.code = "CLFNeincCliDCont";
    d->btnOk->click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(docs.filter(), "conts_doc = '411' and conta_doc = '411.02'");
    EXPECT_EQ(docs.recordCount(), 1);
    // a code whose report prints another dataset: not filtered
    docs.setFiltered(false);
    chooser.code = "CLGarNeincTermenSc";
    d->show();
    d->btnOk->click();
    EXPECT_FALSE(docs.isFiltered());
    d->clearCaller();
}
