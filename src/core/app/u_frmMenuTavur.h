#pragma once
// TfrmMenuTavur: the main window ("Menu Mijloace Fixe"). Its tree lists the
// menu entries the operator is entitled to; a click on an entry opens its
// screen. It installs the rule that prefixes every active window's caption
// with the database name, sets the globals that depend on the accounting
// period and on the shared general database, and closing it ends the program.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <memory>

class QTreeWidget;
class QTreeWidgetItem;
class TdmKvo;
namespace kvo::db {
class Batch;
class Result;
}
namespace Ui {
class TfrmMenuTavur;
}

namespace kvo::menu {

// The menu tree built from the rows of the menu query.
struct MenuNode {
    QString label;  // text shown (in the operator's language, or the key)
    QString id;     // untranslated key of the entry (what dispatch compares)
    int parent = -1;
    QList<int> children;
};

struct MenuTree {
    QVector<MenuNode> nodes;
    QList<int> roots;
    // Node indexes in the tree's own order: top to bottom, depth first.
    QList<int> preorder() const;
    int add(int parent, const QString& label, const QString& id);
};

// Builds the tree from the rows of the menu query (cells as text, null as
// ""), given its column names in result order. Rows are taken in order:
// a row whose nod_1 differs from the last root label starts a new root and
// hangs its non-empty deeper levels under it; a row with the same nod_1
// looks up each non-empty level (nod_1 first) as the first node of the
// whole tree bearing that label, and adds the missing ones under the last
// one found. A node's key is the cell two columns to the right of its label.
MenuTree buildMenuTree(const QStringList& columns, const QList<QStringList>& rows);

// The SQL text of the menu query (parameters emitent, emitent1).
const QStringList& menuQuerySql();

// U + " - " + caption, U = databaseName in upper case, unless the caption
// already contains U (case-sensitive).
QString prefixedCaption(const QString& caption, const QString& databaseName);

// Last day of the accounting month that starts at dataCo (one calendar
// month later, less one day).
QDateTime workingPeriodEndFor(const QDateTime& dataCo);

// The operator's language code (first 15 characters; "" without a row).
QString readOperatorLanguage(TdmKvo& dm);

// The two reads the menu window makes when it is created (the operator's
// language, the menu rows), added to a batch so they travel with other
// statements: while an object of this class exists, the menu window takes
// their answers instead of reading again, and its creation leaves the
// reading to fillFromDatabase() (start-up sends them with its own reads).
class WindowReads {
public:
    WindowReads(TdmKvo& dm, kvo::db::Batch& batch);
    ~WindowReads();
    WindowReads(const WindowReads&) = delete;
    WindowReads& operator=(const WindowReads&) = delete;
    // The reads sent ahead for the window being created (null when none).
    static WindowReads* current();
    QString language();           // as readOperatorLanguage()
    kvo::db::Result menuRows();   // the menu query's rows

private:
    TdmKvo& dm_;
    kvo::db::Batch& batch_;
    int language_ = -1;
    int menu_ = -1;
};
// workingPeriodStart/End from the "Contabilitate" row of aplicatie.
void readWorkingPeriod(TdmKvo& dm);
// vatPayerServiceUrl from servicii_web_anaf when exactly one row matches.
void readVatPayerServiceUrl(TdmKvo& dm);
// What the window reads each time it is shown: the working period, then the
// VAT-payer service address, each on its own; a failure of either is shown
// as kMsgPeriodUnread / kMsgVatServiceUnread followed by the error's text,
// and the other is read all the same.
void readShownGlobals(TdmKvo& dm);
inline const QString kMsgPeriodUnread =
    QStringLiteral("Perioada contabila deschisa (luna contabila) nu a putut fi citita: ");
inline const QString kMsgVatServiceUnread =
    QStringLiteral("Adresa serviciului ANAF de verificare a platitorilor de TVA nu a putut fi citita: ");

}  // namespace kvo::menu

class TfrmMenuTavur : public QWidget {
    Q_OBJECT
public:
    static const QString kNoRightsMessage;

    explicit TfrmMenuTavur(QWidget* parent = nullptr);
    ~TfrmMenuTavur() override;

    // What the window's creation reads from the database and builds from
    // it: the operator's language, the tree (or the no-rights message) and
    // the caption rule. The constructor runs it, except while start-up's
    // reads sent ahead exist (kvo::menu::WindowReads): start-up creates the
    // window while its sessions connect and runs this at its own step.
    void fillFromDatabase();

    QTreeWidget* TreeView1 = nullptr;

    // What showing the window does first (its style, its platform window,
    // its layout), done ahead without showing it: start-up runs it while its
    // sessions connect, so that the show itself is quick.
    void prepareShow();

    // Opens the screen registered for a node key (kvo::screens); a key
    // without a screen (a group node) does nothing. What a node does besides
    // showing its screen ("Liste": currentApplication and the chooser's
    // application; "Liste Noi": the launcher's application, the menu sent to
    // the back) is the before-show step of that screen's registration.
    void openNode(const QString& id);
    // Key of a tree item.
    static QString nodeId(const QTreeWidgetItem* item);
    // True when the caption-prefix rule was installed (the operator has menu rows).
    bool captionHookInstalled() const { return captionHook_ != nullptr; }

    // What the window reads each time it is shown (readShownGlobals) is read
    // once it has been drawn, so the operator sees the menu first: queued
    // after its first paint (at the latest kShownGlobalsLatestMs after the
    // show when no paint comes). True from the show until then.
    bool shownGlobalsPending() const { return shownGlobalsPending_; }
    // Reads them now when they are still pending (an entry opened before
    // they were read waits for them here).
    void readPendingShownGlobals();
    static constexpr int kShownGlobalsLatestMs = 250;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTree(const kvo::menu::MenuTree& tree);
    void onTreeClick();

    std::unique_ptr<Ui::TfrmMenuTavur> ui;
    QObject* captionHook_ = nullptr;
    bool shutDown_ = false;
    bool shownGlobalsPending_ = false;
    bool shownGlobalsQueued_ = false;
};

// The main window, created once by start-up (registry key "frmMenuTavur").
TfrmMenuTavur* frmMenuTavur();
