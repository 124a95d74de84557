/*
 * Replaces the captions of a form with their text in the operator's language, using a map held in
 * memory. Traducere walks the form's descendants, picks the caption by widget type and hands it to
 * translate, which looks it up through translations(). That function opens the dataset when needed
 * and builds the map, shared by all forms, on the first lookup. Opening or closing the dataset
 * only marks the map stale; the next lookup rebuilds it. Nothing is locked, so calls belong on the
 * GUI thread, where the widgets live.
 */
#include "core/screens/u_Traducere.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "platform/db/query.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/grid_model.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

namespace {

// The translations, read once from dsTraducerePg (read again only when that
// dataset was reopened). Key: language + '\x1f' + lowered caption; the first
// row of a key wins.
struct Translations {
    // Cleared by the dataset's signals; the old entries stay in map until translations() runs
    // again and refills it.
    bool valid = false;
    // A QPointer becomes null when the dataset is destroyed, so a new one is noticed and connected
    // even at the same address.
    QPointer<kvo::db::Query> watched;
    QHash<QString, QString> map;
};

Translations& cache() {
    static Translations t;
    return t;
}

// The separator keeps pairs apart: without it "a" + "bc" and "ab" + "c" would share one key.
QString key(const QString& lang, const QString& den) { return lang + QChar(0x1f) + den; }

// The dataset is opened before valid is tested, so a reopening that signals a change leads to a
// rebuild within the same call. The returned reference shows the new content after a rebuild;
// don't keep iterators into it.
const QHash<QString, QString>& translations() {
    kvo::db::Query& ds = dmKvo->dsTraducerePg;
    if (!ds.isActive()) ds.open();  // loaded once: the dataset stays open
    Translations& t = cache();
    if (t.watched != &ds) {
        t.watched = &ds;
        t.valid = false;
        // Connected once per dataset object, thanks to the test of watched; otherwise each lookup
        // would add another pair. With the dataset as context object, the connections end with it.
        QObject::connect(&ds, &kvo::db::Query::opened, &ds, [] { cache().valid = false; });
        QObject::connect(&ds, &kvo::db::Query::closed, &ds, [] { cache().valid = false; });
    }
    if (t.valid) return t.map;
    t.map.clear();
    const int lang = ds.fieldIndex(QStringLiteral("lang"));
    const int den = ds.fieldIndex(QStringLiteral("den"));
    const int denLang = ds.fieldIndex(QStringLiteral("den_lang"));
    // Without one of the three columns the map stays empty but counts as valid: captions keep
    // their text until the dataset is opened or closed again.
    if (lang >= 0 && den >= 0 && denLang >= 0) {
        const int n = ds.physicalRowCount();
        for (int r = 0; r < n; ++r) {
            // den is taken as stored, while translate searches with a trimmed, lower-case caption,
            // so a row matches only if its den has that form.
            const QString k = key(ds.valueAt(r, lang).toString(), ds.valueAt(r, den).toString());
            if (!t.map.contains(k)) t.map.insert(k, ds.valueAt(r, denLang).toString());
        }
    }
    t.valid = true;
    return t.map;
}

// Widgets inside these belong to the control, not to the screen's design.
bool insideCompositeControl(const QWidget* w, const QWidget* form) {
    // The walk starts at the parent, so a grid itself passes and gets its columns translated,
    // while the labels and buttons inside it are skipped.
    for (const QWidget* p = w->parentWidget(); p && p != form; p = p->parentWidget()) {
        if (qobject_cast<const kvo::grid::DbGrid*>(p) || qobject_cast<const QCalendarWidget*>(p) ||
            qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p))
            return true;
    }
    return false;
}

}  // namespace

namespace kvo {

bool isRadioGroup(const QWidget* widget) {
    const auto* box = qobject_cast<const QGroupBox*>(widget);
    if (!box) return false;
    const QVariant mark = box->property("kvoRadioGroup");
    // The property decides both ways: set to false, it makes a box holding only radio buttons
    // count as an ordinary group box.
    if (mark.isValid()) return mark.toBool();
    const auto buttons = box->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
    // Needed because the loop below rejects nothing when there are no buttons, and would make an
    // empty box a radio group.
    if (buttons.isEmpty()) return false;
    for (const QAbstractButton* b : buttons)
        if (!qobject_cast<const QRadioButton*>(b)) return false;
    return true;
}

}  // namespace kvo

QString TTraducere::translate(const QString& caption) {
    const QHash<QString, QString>& map = translations();
    // For example " Total " in language "EN" is searched as "EN", 0x1f, "total"; on a miss the
    // caller gets " Total " back, blanks and case intact.
    auto it = map.constFind(key(kvo::operatorLanguage, caption.trimmed().toLower()));
    return it == map.constEnd() ? caption : it.value();
}

// Can run repeatedly on one form: a caption already translated is looked up like a source text and
// stays unless the map has a row for it.
void TTraducere::Traducere(QWidget* lclForma) {
    if (!lclForma) return;
    // Done ahead of the loop so that a failed opening leaves the captions untouched.
    translations();  // opens the dataset (errors go to the caller)
    const QList<QWidget*> widgets = lclForma->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (insideCompositeControl(w, lclForma)) continue;
        if (auto* grid = qobject_cast<kvo::grid::DbGrid*>(w)) {
            QStringList fields;
            // Every column, a field shown twice included ("field:2").
            if (grid->dataset() && grid->dataset()->isActive())
                fields = grid->columnNames();
            else
                fields = kvo::grid::GridModel::entryNames(grid->columns());
            for (const QString& f : fields) {
                const QString caption = grid->columnCaption(f);
                const QString t = translate(caption);
                if (t != caption) grid->setColumnCaption(f, t);
            }
            continue;
        }
        // Must come before the QAbstractButton test: a radio button is one too and would be
        // translated there.
        if (qobject_cast<QRadioButton*>(w)) continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            // Push buttons, tool buttons, check boxes.
            const QString t = translate(b->text());
            if (t != b->text()) b->setText(t);
            continue;
        }
        if (auto* table = qobject_cast<QTableWidget*>(w)) {
            for (int c = 0; c < table->columnCount(); ++c) {
                // Columns without a header item return null and are passed over.
                if (QTableWidgetItem* item = table->horizontalHeaderItem(c)) {
                    const QString t = translate(item->text());
                    if (t != item->text()) item->setText(t);
                }
            }
            continue;
        }
        if (auto* label = qobject_cast<QLabel*>(w)) {
            const QString t = translate(label->text());
            if (t != label->text()) label->setText(t);
            continue;
        }
        if (auto* box = qobject_cast<QGroupBox*>(w)) {
            if (kvo::isRadioGroup(box)) continue;
            const QString t = translate(box->title());
            if (t != box->title()) box->setTitle(t);
            continue;
        }
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            // Only the tab texts are handled here; widgets on the pages are in the list
            // themselves.
            for (int i = 0; i < tabs->count(); ++i) {
                const QString t = translate(tabs->tabText(i));
                if (t != tabs->tabText(i)) tabs->setTabText(i, t);
            }
            continue;
        }
    }
}
