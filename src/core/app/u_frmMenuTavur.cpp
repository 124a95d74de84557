/*
 * Shows the module's menu as a tree and opens the screen behind a clicked node. The granted paths
 * come from one query, either run here or read ahead through a WindowReads object, and are folded
 * into an index-based MenuTree before tree widget items are made from it. The working period and
 * the VAT service address are read only after the window has been shown, on the first paint, a
 * timer or a node click, whichever comes first. Closing the window runs the shutdown and ends the
 * event loop.
 */
#include "core/app/u_frmMenuTavur.h"

#include "ui_u_frmMenuTavur.h"

#include "core/app/u_application.h"
#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/screens/u_screens.h"
#include "core/app/u_startup.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QHideEvent>
#include <QLayout>
#include <QShowEvent>
#include <QTimer>
#include <QTreeWidget>

KVO_REGISTER_SCREEN(TfrmMenuTavur, frmMenuTavur, kvo::screens::Mode::Modeless);

const QString TfrmMenuTavur::kNoRightsMessage =
    QStringLiteral("Nu aveti acordate drepturi detaliate pentru modulul Mijloace Fixe !");

namespace kvo::menu {

// Each level gives three columns in a fixed order: label, sort value, key. buildMenuTree() takes
// the key two columns after the label, and id_traducere repeats as a name, so the order must stay.
// The sorting matters too: it brings the rows of one top-level entry together, and a new root is
// recognised only by comparison with the previous one. Both parameters take the operator code.
const QStringList& menuQuerySql() {
    // One row per granted top-level entry and each path of up to three
    // levels under it, kept when the deepest entry of the path is granted.
    static const QStringList sql = {
        "select a.emitent,",
        "a.aplicatie,",
        "coalesce(bb.menukvo_lang, b.menukvo) as nod_1,",
        "b.scv as scv_1,",
        "b.menukvo as id_traducere,",
        "coalesce(cc.menukvo_lang, c.menukvo) as nod_2,",
        "c.scv as scv_2,",
        "c.menukvo as id_traducere,",
        "coalesce(dd.menukvo_lang, d.menukvo) as nod_3,",
        "d.scv as scv_3,",
        "d.menukvo as id_traducere,",
        "coalesce(ee.menukvo_lang, e.menukvo) as nod_4,",
        "e.scv as scv_4,",
        "e.menukvo as id_traducere",
        "from emitent_menukvo a",
        "inner join emitent on a.emitent = emitent.emitent",
        "inner join menukvo b on a.menukvo   = b.menukvo",
        "and a.aplicatie = b.aplicatie  ",
        "and b.menukvo_sup is null",
        "left outer join menukvo_lang bb on b.menukvo   = bb.menukvo",
        "and b.aplicatie = bb.aplicatie  ",
        "and bb.lang = emitent.lang",
        "left outer join menukvo c on b.menukvo = c.menukvo_sup",
        "left outer join menukvo_lang cc on c.menukvo   = cc.menukvo",
        "and c.aplicatie = cc.aplicatie  ",
        "and cc.lang = emitent.lang",
        "left outer join menukvo d on c.menukvo = d.menukvo_sup",
        "left outer join menukvo_lang dd on d.menukvo   = dd.menukvo",
        "and d.aplicatie = dd.aplicatie  ",
        "and dd.lang = emitent.lang",
        "left outer join menukvo e on d.menukvo = e.menukvo_sup",
        "left outer join menukvo_lang ee on e.menukvo   = ee.menukvo",
        "and e.aplicatie = ee.aplicatie  ",
        "and ee.lang = emitent.lang",
        "where a.emitent = :emitent",
        "  and a.aplicatie = 'Mijloace Fixe'",
        "  and coalesce(e.menukvo,d.menukvo,c.menukvo,b.menukvo)",
        "in",
        "(select menukvo from emitent_menukvo where emitent=:emitent1)",
        "order by a.emitent,",
        "scv_1,",
        "nod_1,",
        "scv_2,",
        "nod_2,",
        "scv_3,",
        "nod_3,",
        "scv_4,",
        "nod_4",
    };
    return sql;
}

// A negative parent makes a root; otherwise the parent must be the index of an existing node.
// Nodes are only appended, so an index handed out earlier stays valid.
int MenuTree::add(int parent, const QString& label, const QString& id) {
    MenuNode n;
    n.label = label;
    n.id = id;
    n.parent = parent;
    const int index = static_cast<int>(nodes.size());
    nodes.append(n);
    if (parent < 0)
        roots.append(index);
    else
        nodes[parent].children.append(index);
    return index;
}

// Depth-first walk with an explicit stack; siblings are pushed in reverse so that the first is
// popped first. With root 0, its children 1 and 3, and 2 under 1, the stack goes [0], [3,1],
// [3,2], [3] and the result is 0, 1, 2, 3. A parent comes before its children, which buildTree()
// depends on.
QList<int> MenuTree::preorder() const {
    QList<int> out;
    out.reserve(nodes.size());
    QList<int> stack;
    for (auto it = roots.crbegin(); it != roots.crend(); ++it) stack.append(*it);
    while (!stack.isEmpty()) {
        const int n = stack.takeLast();
        out.append(n);
        const auto& ch = nodes[n].children;
        for (auto it = ch.crbegin(); it != ch.crend(); ++it) stack.append(*it);
    }
    return out;
}

// Folds the path rows into a tree. A row with a new root lays down its whole chain; a further row
// of that root looks up each label and adds only what is not found. Rows A/B/C and A/B/D give A=0,
// B=1, C=2 from the first; the second finds 0 and 1, then adds D as node 3 under B. Without a
// nod_1 column the tree is empty.
MenuTree buildMenuTree(const QStringList& columns, const QList<QStringList>& rows) {
    MenuTree tree;
    const int nod1 = static_cast<int>(columns.indexOf(QStringLiteral("nod_1")));
    if (nod1 < 0) return tree;
    auto isLevel = [&](int c) { return columns[c].contains(QLatin1String("nod")); };
    auto keyAt = [](const QStringList& row, int c) { return row.value(c + 2); };

    QString lastRoot;
    int p = -1;  // current parent of the new-root pass
    int q = -1;  // current parent of the same-root pass
    bool firstRow = true;
    for (const QStringList& row : rows) {
        // lastRoot starts empty, so firstRow is needed to make a first row with an empty label
        // open a root too.
        if (firstRow || row.value(nod1) != lastRoot) {
            firstRow = false;
            for (int c = nod1; c < columns.size(); ++c) {
                if (c == nod1) {
                    p = tree.add(-1, row.value(c), keyAt(row, c));
                    lastRoot = row.value(c);
                } else if (isLevel(c) && !row.value(c).isEmpty()) {
                    // p moves down to the node just added, so the next filled level hangs under
                    // it.
                    p = tree.add(p, row.value(c), keyAt(row, c));
                }
            }
        } else {
            // The scan may start at column 0 because the columns ahead of nod_1 have no "nod" in
            // their names and are skipped.
            for (int c = 0; c < columns.size(); ++c) {
                if (!isLevel(c) || row.value(c).isEmpty()) continue;
                const QString& label = row[c];
                int found = -1;
                for (int n : tree.preorder()) {
                    if (tree.nodes[n].label == label) {
                        found = n;
                        break;
                    }
                }
                // A found node becomes the parent for the next level. The root label is already in
                // the tree, so q is set by the search before a deeper label has to be added.
                q = found >= 0 ? found : tree.add(q, label, keyAt(row, c));
            }
        }
    }
    return tree;
}

// Leaves a caption alone once it contains the upper-case name, so repeated calls add nothing:
// "Meniu" with database "firma" becomes "FIRMA - Meniu" and then stays. An empty database name
// also leaves it unchanged, as an empty string is contained in any text.
QString prefixedCaption(const QString& caption, const QString& databaseName) {
    const QString u = databaseName.toUpper();
    if (caption.contains(u, Qt::CaseSensitive)) return caption;
    return u + QStringLiteral(" - ") + caption;
}

// Gives the last day of the month only when data_co is the first day: 1 March goes to 1 April and
// back to 31 March, while 15 March would give 14 April.
QDateTime workingPeriodEndFor(const QDateTime& dataCo) { return dataCo.addMonths(1).addDays(-1); }

namespace {

// Expects dsEmitentLang open and closes it after reading, which leaves it ready for the next open.
// No row means an empty language; a longer code is cut to 15 characters.
QString languageOfOpenRow(TdmKvo& dm) {
    const QString lang = dm.dsEmitentLang.isEmpty() ? QString() : dm.dsEmitentLang.field("lang").asString().left(15);
    dm.dsEmitentLang.close();
    return lang;
}

WindowReads*& currentWindowReads() {
    static WindowReads* reads = nullptr;
    return reads;
}

}  // namespace

QString readOperatorLanguage(TdmKvo& dm) {
    dm.dsEmitentLang.setParam(QStringLiteral("emitent"), kvo::operatorCode);
    dm.dsEmitentLang.open();
    return languageOfOpenRow(dm);
}

// Adds the language and menu statements to the caller's batch and keeps what add() returns, to
// fetch each result later. The operator code must be set before this, since both statements take
// it here. From now on current() returns this object, which is how the window learns of the reads.
WindowReads::WindowReads(TdmKvo& dm, kvo::db::Batch& batch) : dm_(dm), batch_(batch) {
    dm.dsEmitentLang.setParam(QStringLiteral("emitent"), kvo::operatorCode);
    language_ = batch.add(dm.dsEmitentLang.sql(), dm.dsEmitentLang.params());
    menu_ = batch.add(menuQuerySql(), {{QStringLiteral("emitent"), kvo::operatorCode},
                                       {QStringLiteral("emitent1"), kvo::operatorCode}});
    currentWindowReads() = this;
}

WindowReads::~WindowReads() {
    // Clears the registration only if it is still its own, so a newer object stays current.
    if (currentWindowReads() == this) currentWindowReads() = nullptr;
}

WindowReads* WindowReads::current() { return currentWindowReads(); }

QString WindowReads::language() {
    dm_.dsEmitentLang.openFrom(batch_.result(language_));
    return languageOfOpenRow(dm_);
}

kvo::db::Result WindowReads::menuRows() { return batch_.result(menu_); }

// Sets the period globals from the "Contabilitate" row; without such a row they keep their
// previous values.
void readWorkingPeriod(TdmKvo& dm) {
    if (dm.dsAplicatie.isActive()) dm.dsAplicatie.close();
    dm.dsAplicatie.open();
    dm.dsAplicatie.first();
    while (!dm.dsAplicatie.eof()) {
        if (dm.dsAplicatie.field("aplicatie").asString() == QLatin1String("Contabilitate")) {
            kvo::workingPeriodStart = dm.dsAplicatie.field("data_co").asDateTime();
            kvo::workingPeriodEnd = workingPeriodEndFor(kvo::workingPeriodStart);
        }
        dm.dsAplicatie.next();
    }
}

void readVatPayerServiceUrl(TdmKvo& dm) {
    dm.dsServiciiWebAnaf.open();
    // The address is taken only from a row whose nr is 1; otherwise the global stays as it was.
    if (!dm.dsServiciiWebAnaf.isEmpty() && dm.dsServiciiWebAnaf.field("nr").asInt64() == 1)
        kvo::vatPayerServiceUrl = dm.dsServiciiWebAnaf.field("base_url_serviciu_web").asString();
    dm.dsServiciiWebAnaf.close();
}

void readShownGlobals(TdmKvo& dm) {
    // Each read on its own: a failure of one leaves the other done, and the
    // message says which one failed.
    try {
        readWorkingPeriod(dm);
    } catch (const std::exception& e) {
        kvo::screens::showMessage(kMsgPeriodUnread + KvoApplication::messageOf(e), kvo::screens::MessageKind::Error);
    }
    try {
        readVatPayerServiceUrl(dm);
    } catch (const std::exception& e) {
        kvo::screens::showMessage(kMsgVatServiceUnread + KvoApplication::messageOf(e), kvo::screens::MessageKind::Error);
    }
}

}  // namespace kvo::menu

namespace {

// Prefixes the caption of every window that becomes active with the
// database name in upper case, once.
class CaptionPrefixHook : public QObject {
public:
    using QObject::QObject;
    // Installed on the application, so it sees the events of all its objects; only top-level
    // widgets being activated are touched. Returning false lets the event go on to its receiver.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow()) {
                const QString caption = kvo::menu::prefixedCaption(w->windowTitle(), kvo::databaseName);
                if (caption != w->windowTitle()) w->setWindowTitle(caption);
            }
        }
        return false;
    }
};

QString buildStamp() {
    // The compiler pads a one-digit day with an extra space ("Mar  5"); simplified() reduces it to
    // one, as the format expects.
    const QDate d = QDate::fromString(QString::fromLatin1(__DATE__).simplified(), QStringLiteral("MMM d yyyy"));
    return d.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ') + QString::fromLatin1(__TIME__).left(5);
}

}  // namespace

TfrmMenuTavur::TfrmMenuTavur(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TfrmMenuTavur>()) {
    ui->setupUi(this);
    TreeView1 = ui->TreeView1;
    ui->lblStatus->setText(QStringLiteral("Mijloace Fixe - versiunea din ") + buildStamp());
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { onTreeClick(); });
    connect(TreeView1, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* it) { TreeView1->setCurrentItem(it); });
    connect(TreeView1, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* it) { TreeView1->setCurrentItem(it); });
    // The tree's first paint after a show tells that the window was drawn.
    TreeView1->viewport()->installEventFilter(this);
    // When the reads were sent ahead, the tree stays empty here and fillFromDatabase() has to be
    // called separately, while the WindowReads object is still current.
    if (!kvo::menu::WindowReads::current()) fillFromDatabase();
}

// Needs dmKvo and the operator code. The rows come from the read-ahead results when there are
// some, otherwise from queries run here, and both ways share the steps that follow. Without
// granted entries it returns early, leaving an empty tree and no caption hook.
void TfrmMenuTavur::fillFromDatabase() {
    // 1.
    move(0, 0);
    TreeView1->clear();
    // 2.
    // (Read ahead when start-up sent these reads with its own.)
    kvo::menu::WindowReads* ahead = kvo::menu::WindowReads::current();
    kvo::operatorLanguage = ahead ? ahead->language() : kvo::menu::readOperatorLanguage(*dmKvo);
    // 3.
    kvo::db::Query dsMeniu(&dmKvo->pgConn, kvo::menu::menuQuerySql());
    dsMeniu.setParam(QStringLiteral("emitent"), kvo::operatorCode);
    dsMeniu.setParam(QStringLiteral("emitent1"), kvo::operatorCode);
    if (ahead)
        dsMeniu.openFrom(ahead->menuRows());
    else
        dsMeniu.open();
    // 4.
    if (dsMeniu.isEmpty()) {
        kvo::screens::showMessage(kNoRightsMessage);
        dsMeniu.close();
        return;
    }
    // 5.
    const QStringList columns = dsMeniu.fieldNames();
    QList<QStringList> rows;
    rows.reserve(dsMeniu.recordCount());
    dsMeniu.first();
    while (!dsMeniu.eof()) {
        QStringList row;
        row.reserve(columns.size());
        // Fields are copied by position because the key columns share one name.
        for (int c = 0; c < columns.size(); ++c) row.append(dsMeniu.fieldByIndex(c).asString());
        rows.append(row);
        dsMeniu.next();
    }
    buildTree(kvo::menu::buildMenuTree(columns, rows));
    // 6.
    dsMeniu.close();
    // 7.
    captionHook_ = new CaptionPrefixHook(this);
    qApp->installEventFilter(captionHook_);
}

TfrmMenuTavur::~TfrmMenuTavur() = default;

// Does the styling, native window creation and layout ahead of time, without showing the window,
// so that the show itself has less left to do.
void TfrmMenuTavur::prepareShow() {
    ensurePolished();
    create();
    if (layout()) layout()->activate();
}

// items is indexed like tree.nodes. The preorder walk guarantees that items[node.parent] is
// already filled when a child is created. The menu key travels in the item's user data, where
// nodeId() finds it.
void TfrmMenuTavur::buildTree(const kvo::menu::MenuTree& tree) {
    QVector<QTreeWidgetItem*> items(tree.nodes.size(), nullptr);
    for (int n : tree.preorder()) {
        const auto& node = tree.nodes[n];
        auto* item = node.parent < 0 ? new QTreeWidgetItem(TreeView1) : new QTreeWidgetItem(items[node.parent]);
        item->setText(0, node.label);
        item->setData(0, Qt::UserRole, node.id);
        items[n] = item;
    }
}

QString TfrmMenuTavur::nodeId(const QTreeWidgetItem* item) {
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

// Works from the selection, not from the clicked item, so a click that leaves nothing selected
// opens nothing.
void TfrmMenuTavur::onTreeClick() {
    const QList<QTreeWidgetItem*> selected = TreeView1->selectedItems();
    if (selected.isEmpty()) return;
    openNode(nodeId(selected.first()));
}

void TfrmMenuTavur::openNode(const QString& id) {
    if (kvo::screens::screenForMenuKey(id).isEmpty()) return;  // a group node
    // A click can come before the first paint or the timer; the screen being opened must not start
    // with the period still unread.
    readPendingShownGlobals();
    try {
        kvo::screens::openMenuNode(id);
    } catch (const kvo::db::Abort&) {
    } catch (const kvo::db::DbError& e) {
        kvo::screens::showMessage(e.message(), kvo::screens::MessageKind::Error);
    } catch (const std::exception& e) {
        kvo::screens::showMessage(QString::fromUtf8(e.what()), kvo::screens::MessageKind::Error);
    }
}

// Spontaneous events come from the window system, such as restoring a minimised window, and do not
// trigger a new read. The timer covers the case where no paint arrives; if the read has already
// happened, it finds the flag cleared and does nothing.
void TfrmMenuTavur::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous() || !dmKvo) return;
    shownGlobalsPending_ = true;
    shownGlobalsQueued_ = false;
    QTimer::singleShot(kShownGlobalsLatestMs, this, [this] { readPendingShownGlobals(); });
}

void TfrmMenuTavur::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous()) return;
    // Hidden before they were read: the next show reads them.
    shownGlobalsPending_ = false;
}

// The read is queued, not called, so the paint in progress finishes first and the window appears
// before the database is asked. shownGlobalsQueued_ keeps further paints from queueing it again
// until the next show.
bool TfrmMenuTavur::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && shownGlobalsPending_ && !shownGlobalsQueued_) {
        shownGlobalsQueued_ = true;
        QMetaObject::invokeMethod(this, [this] { readPendingShownGlobals(); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmMenuTavur::readPendingShownGlobals() {
    if (!shownGlobalsPending_ || !dmKvo) return;
    // Cleared before the read, so another trigger arriving meanwhile does not start a second one.
    shownGlobalsPending_ = false;
    kvo::menu::readShownGlobals(*dmKvo);
}

// A refused shutdown keeps the window open, and the next close asks again. Once it has succeeded,
// shutDown_ makes later close events skip it, so it is not run twice.
void TfrmMenuTavur::closeEvent(QCloseEvent* event) {
    if (!shutDown_) {
        if (!kvo::startup::shutdown(this)) {
            event->ignore();
            return;
        }
        shutDown_ = true;
    }
    event->accept();
    // Ends the event loop without asking the other windows again.
    QCoreApplication::exit(0);
}
