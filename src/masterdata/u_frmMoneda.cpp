/*
 * Two screens built on NomenclatureScreen, each configured by a static descriptor that carries its
 * SQL, keys and columns. The currency screen adds a date row and a fetch that runs as a single
 * insert on the server, with the number of inserted rows deciding which message is shown. The rate
 * history is driven by the query parameter :moneda, which is its only record of the currency
 * shown. The currency screen passes the current row's code to showFor, which sets that parameter
 * before anything is read.
 */
#include "masterdata/u_frmMoneda.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_fieldEdits.h"
#include "core/screens/u_screens.h"

#include "platform/db/errors.h"

#include <QApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kSqlMoneda = QStringLiteral("select * from moneda order by moneda");

// "select *" feeds the insert by position, so o_curs_bnr() has to return exactly three columns in
// the order data_curs, moneda, curs_bnr. The subquery drops rates of currencies that the moneda
// table does not hold.
const QStringList kSqlPreluareCurs = {
    QStringLiteral("insert into curs(data_curs, moneda, curs_bnr) (select *"),
    QStringLiteral("from o_curs_bnr()"),
    QStringLiteral("where data_curs = :pDataCurs and moneda in (select moneda from moneda))")};

// Newest rate first. The :moneda placeholder is filled by TfrmCurs before the query is opened.
const QStringList kSqlCurs = {QStringLiteral("select * from curs"), QStringLiteral("where moneda = :moneda"),
                              QStringLiteral("order by data_curs desc")};

const QString kMsgDataGoala = QStringLiteral("Data curs trebuie completata.");
const QString kMsgDataNecitita =
    QStringLiteral("Data curs \"%1\" nu este o data. Scrieti data ca zz.ll.aaaa (de exemplu 03.03.2025).");
const QString kMsgActualizat = QStringLiteral("S-au actualizat cursurile valutare pentru data ");
const QString kMsgFaraCurs = QStringLiteral("Nu s-a gasit niciun curs valutar BNR pentru data ");

using kvo::screens::WaitCursor;

// A width turns an Auto column into a Text one, while a kind given explicitly is kept. So
// den_moneda with width 30 becomes Text, and discontinued with width 0 stays Auto.
kvo::masterdata::NomColumn column(const QString& field, const QString& caption, int width = 0,
                                  kvo::grid::ColumnKind kind = kvo::grid::ColumnKind::Auto) {
    kvo::masterdata::NomColumn c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.kind = width > 0 && kind == kvo::grid::ColumnKind::Auto ? kvo::grid::ColumnKind::Text : kind;
    return c;
}

}  // namespace

// ---------------------------------------------------------------- TfrmMoneda

const QString TfrmMoneda::kDateFormat = QStringLiteral("dd.MM.yyyy");

const kvo::masterdata::NomenclatureDescriptor& TfrmMoneda::descriptorData() {
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid for the base class.
    static const kvo::masterdata::NomenclatureDescriptor d = [] {
        kvo::masterdata::NomenclatureDescriptor d;
        d.className = QStringLiteral("TfrmMoneda");
        d.caption = QStringLiteral("Moneda");
        d.table = QStringLiteral("moneda");
        d.sql = kSqlMoneda;
        d.keyFields = {QStringLiteral("moneda")};
        d.columns = {column("moneda", QString(), 3), column("den_moneda", "Denumire Moneda", 30),
                     column("lim_sup_reg_inc_pl", "Limita Reglare"), column("discontinued", "Inactiv")};
        return d;
    }();
    return d;
}

TfrmMoneda::TfrmMoneda(QWidget* parent) : NomenclatureScreen(descriptorData(), parent) {
    auto* row = new QHBoxLayout();
    auto* label = new QLabel(QStringLiteral("Data Curs"), this);
    label->setObjectName(QStringLiteral("lblDataCurs"));
    edDataCurs = new QLineEdit(this);
    edDataCurs->setObjectName(QStringLiteral("edDataCurs"));
    edDataCurs->setPlaceholderText(QStringLiteral("zz.ll.aaaa"));
    edDataCurs->setMaximumWidth(120);
    btnPreluareCursBNR = new QPushButton(QStringLiteral("PreluareCursBNR"), this);
    btnPreluareCursBNR->setObjectName(QStringLiteral("btnPreluareCursBNR"));
    // Push buttons in a dialog are auto-default in Qt, so without this Enter in the date box could
    // press one of them. The same holds for btnCurs below.
    btnPreluareCursBNR->setAutoDefault(false);
    btnCurs = new QPushButton(QStringLiteral("Curs"), this);
    btnCurs->setObjectName(QStringLiteral("btnCurs"));
    btnCurs->setAutoDefault(false);
    row->addWidget(label);
    row->addWidget(edDataCurs);
    row->addWidget(btnPreluareCursBNR);
    row->addStretch(1);
    // Index 0 puts the button ahead of those the base class has already placed in the row; the
    // date row goes above everything else in the same way.
    buttonRow()->insertWidget(0, btnCurs);
    mainLayout()->insertLayout(0, row);
    connect(btnPreluareCursBNR, &QPushButton::clicked, this, &TfrmMoneda::btnPreluareCursBNRClick);
    connect(btnCurs, &QPushButton::clicked, this, &TfrmMoneda::btnCursClick);
    // The older rate fetch (reading the bank's files one day back at a
    // time) is not offered: its button was never visible.
}

// The box is set back to today before the base class refreshes, so a date typed during an earlier
// showing is not carried over.
void TfrmMoneda::refreshOnShow() {
    edDataCurs->setText(QDate::currentDate().toString(kDateFormat));
    NomenclatureScreen::refreshOnShow();
}

// Checks run from cheap to costly: empty text, then unreadable text, then the database. Each
// failure shows its own message and returns, so the insert only ever gets a valid date.
void TfrmMoneda::btnPreluareCursBNRClick() {
    const QString typed = edDataCurs->text().trimmed();
    if (typed.isEmpty()) {
        kvo::screens::showMessage(kMsgDataGoala, kvo::screens::MessageKind::Error);
        return;
    }
    const QDate day = kvo::dateFromTypedText(typed);
    if (!day.isValid()) {
        kvo::screens::showMessage(kMsgDataNecitita.arg(typed), kvo::screens::MessageKind::Error);
        return;
    }
    // the date as the box shows it from now on
    const QString shown = day.toString(kDateFormat);
    // The box is rewritten in the fixed format, so the user sees how the text was understood: 3
    // March 2025 becomes 03.03.2025. The messages below use the same text.
    edDataCurs->setText(shown);
    qint64 inserted = 0;
    try {
        WaitCursor wait;
        kvo::db::Params p;
        p.set(QStringLiteral("pDataCurs"), kvo::db::Value(day));
        // The date is bound as a date value, not as text, so the server's date format setting
        // plays no part.
        inserted = dmKvo->pgConn.exec(kSqlPreluareCurs, p);
    } catch (const kvo::db::DbError& e) {
        kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
        return;
    }
    // No inserted row is not a database error: the function had no rate of that day for a listed
    // currency. It gets a warning instead of the success text.
    if (inserted <= 0) {
        kvo::screens::showMessage(kMsgFaraCurs + shown + QStringLiteral("."), kvo::screens::MessageKind::Warning);
        return;
    }
    kvo::screens::showMessage(kMsgActualizat + shown);
}

void TfrmMoneda::btnCursClick() {
    QString moneda;
    // The field is read only when there is a current row. Without one the code stays empty and the
    // history is still opened.
    if (ds.isActive() && !ds.isEmpty()) moneda = ds.field(QStringLiteral("moneda")).asString();
    frmCurs()->showFor(moneda, this);
}

KVO_REGISTER_SCREEN(TfrmMoneda, frmMoneda, kvo::screens::Mode::Modal);

// ---------------------------------------------------------------- TfrmCurs

const kvo::masterdata::NomenclatureDescriptor& TfrmCurs::descriptorData() {
    static const kvo::masterdata::NomenclatureDescriptor d = [] {
        kvo::masterdata::NomenclatureDescriptor d;
        d.className = QStringLiteral("TfrmCurs");
        d.caption = QStringLiteral("Curs");
        // Joining with line breaks keeps the words at the ends of the parts separate, so "curs"
        // and "where" do not run together.
        d.sql = kSqlCurs.join(QLatin1Char('\n'));
        d.keyFields = {QStringLiteral("data_curs"), QStringLiteral("moneda")};
        d.readOnly = true;
        // The curs query offers no active or inactive split, so the base filter for it is switched
        // off.
        d.inactiveFilter = false;
        d.filterRow = true;
        d.quickFilter = {QStringLiteral("data_curs"), QStringLiteral("moneda")};
        d.columns = {column("data_curs", "DataCurs"), column("moneda", QString(), 3), column("curs_bnr", "CursBNR"),
                     column("curs_contabil", "CursContabil"), column("curs_vinzare", "CursVinzare")};
        return d;
    }();
    return d;
}

TfrmCurs::TfrmCurs(QWidget* parent) : NomenclatureScreen(descriptorData(), parent) {
    // Gives the placeholder a value from the start, so the query can also be opened before showFor
    // has been called.
    ds.setParam(QStringLiteral("moneda"), kvo::db::Value(QString()));
}

// Read back from the query parameter, so it cannot differ from the currency the next read will
// use.
QString TfrmCurs::moneda() const { return ds.params().value(QStringLiteral("moneda")).toString(); }

// The parameter has to be set before the window is shown. While the window is hidden nothing is
// read here, and the reading is left to the showing.
void TfrmCurs::showFor(const QString& moneda, QWidget* opener) {
    ds.setParam(QStringLiteral("moneda"), kvo::db::Value(moneda));
    if (isVisible()) {
        // Already on screen: read the new currency's rows now.
        try {
            openDataset();
            // An open dataset keeps the rows of the former currency; closing and opening it runs
            // the query with the new parameter.
            ds.close();
            ds.open();
        } catch (const kvo::db::DbError& e) {
            kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
        }
    }
    kvo::screens::showOwned(this, opener);
}

KVO_REGISTER_SCREEN(TfrmCurs, frmCurs, kvo::screens::Mode::Modeless);
