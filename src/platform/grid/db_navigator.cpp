/*
 * Turns ten push buttons and a text label into a control strip for one dataset. A click goes
 * through trigger(), which runs the matching dataset call and reports the result by return value
 * and signals. In the other direction, the dataset's own signals lead to updateState(), which
 * works out again from the dataset which buttons are enabled and what the label says. No position
 * or edit state is kept here, so moves made elsewhere show up as well. Without an open dataset the
 * buttons are disabled and trigger() refuses.
 */
#include "platform/grid/db_navigator.h"

#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/grid/grid_messages.h"

#include <QHBoxLayout>

namespace kvo::grid {

using kvo::db::DatasetState;

DbNavigator::DbNavigator(QWidget* parent) : QWidget(parent) {
    // The layout has to exist before the first addButton(), which reaches it through layout(); the
    // order of the calls is the order on screen.
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(1);
    addButton(First, QStringLiteral("|<"), QStringLiteral("Prima inregistrare"));
    addButton(Prior, QStringLiteral("<"), QStringLiteral("Inregistrarea anterioara"));
    addButton(Next, QStringLiteral(">"), QStringLiteral("Inregistrarea urmatoare"));
    addButton(Last, QStringLiteral(">|"), QStringLiteral("Ultima inregistrare"));
    addButton(Insert, QStringLiteral("+"), QStringLiteral("Adaugare"));
    addButton(Delete, QStringLiteral("-"), QStringLiteral("Stergere"));
    addButton(Edit, QStringLiteral("^"), QStringLiteral("Modificare"));
    addButton(Post, QStringLiteral("\u2713"), QStringLiteral("Salvare"));
    addButton(Cancel, QStringLiteral("x"), QStringLiteral("Anulare"));
    addButton(Refresh, QStringLiteral("\u21bb"), QStringLiteral("Refresh"));
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("navigatorRecordLabel"));
    lay->addSpacing(6);
    lay->addWidget(label_);
    lay->addStretch(1);
    // Comes last because it writes to label_ and walks buttons_; with no dataset yet it leaves
    // every button disabled.
    updateState();
}

QToolButton* DbNavigator::addButton(Button b, const QString& text, const QString& tip) {
    auto* btn = new QToolButton(this);
    btn->setText(text);
    btn->setToolTip(tip);
    btn->setAutoRaise(true);
    // A click leaves the keyboard focus where it was, for example in a cell being edited.
    btn->setFocusPolicy(Qt::NoFocus);
    btn->setObjectName(QStringLiteral("nav%1").arg(int(b)));
    layout()->addWidget(btn);
    buttons_.append({b, btn});
    connect(btn, &QToolButton::clicked, this, [this, b] { trigger(b); });
    return btn;
}

QToolButton* DbNavigator::button(Button b) const {
    for (const auto& p : buttons_)
        if (p.first == b) return p.second;
    return nullptr;
}

void DbNavigator::setDataset(kvo::db::Query* query) {
    // Drops the links to the previous dataset first, otherwise its signals would go on refreshing
    // this strip. A null query just detaches.
    for (const auto& c : connections_) disconnect(c);
    connections_.clear();
    query_ = query;
    if (query_) {
        using Q = kvo::db::Query;
        connections_ << connect(query_, &Q::opened, this, &DbNavigator::updateState)
                     << connect(query_, &Q::closed, this, &DbNavigator::updateState)
                     << connect(query_, &Q::reset, this, &DbNavigator::updateState)
                     << connect(query_, &Q::rowInserted, this, &DbNavigator::updateState)
                     << connect(query_, &Q::rowRemoved, this, &DbNavigator::updateState)
                     << connect(query_, &Q::currentChanged, this, &DbNavigator::updateState)
                     << connect(query_, &Q::stateChanged, this, &DbNavigator::updateState);
    }
    updateState();
}

void DbNavigator::setVisibleButtons(Buttons mask) {
    mask_ = mask;
    // Only visibility changes: hidden buttons still get their enabled state, and trigger() does
    // not look at the mask.
    for (const auto& p : buttons_) p.second->setVisible(mask_.testFlag(p.first));
}

void DbNavigator::setRecordLabelVisible(bool on) { label_->setVisible(on); }

void DbNavigator::setRecordLabelFormat(const QString& format, const QString& emptyText) {
    customLabel_ = true;
    labelFormat_ = format;
    labelEmpty_ = emptyText;
    label_->setText(recordText());
}

QString DbNavigator::recordText() const {
    const bool active = query_ && query_->isActive();
    const int count = active ? query_->recordCount() : 0;
    if (!customLabel_) {
        if (!active) return QString();
        if (count == 0) return QStringLiteral("Nicio inregistrare");
        // A record number below 1 is shown as 1, so 0 of 5 rows reads "Inregistrarea 1 din 5".
        return QStringLiteral("Inregistrarea %1 din %2").arg(std::max(1, query_->recNo())).arg(count);
    }
    // Tests for null, not empty: a non-null empty text blanks the label when there are no rows,
    // while a null one lets the format through with zeros.
    if (count == 0 && !labelEmpty_.isNull()) return labelEmpty_;
    QString text = labelFormat_;
    // With "Inreg.%1  din %2" on row 3 of 10 this gives "Inreg.3  din 10". The count test also
    // keeps a null query_ from being used.
    text.replace(QLatin1String("%1"), QString::number(count == 0 ? 0 : query_->recNo()));
    text.replace(QLatin1String("%2"), QString::number(count));
    return text;
}

void DbNavigator::updateState() {
    const bool active = query_ && query_->isActive();
    const DatasetState st = active ? query_->state() : DatasetState::Inactive;
    const bool browse = st == DatasetState::Browse;
    const bool editing = st == DatasetState::Edit || st == DatasetState::Insert;
    const bool empty = !active || query_->isEmpty();
    const bool canModify = active && query_->canModify();
    // Record numbers count from 1: at 5 of 5, Next and Last go off while First and Prior stay on.
    const bool atFirst = empty || query_->recNo() <= 1;
    const bool atLast = empty || query_->recNo() >= query_->recordCount();
    for (const auto& p : buttons_) {
        bool on = false;
        switch (p.first) {
        case First:
        case Prior: on = active && !atFirst; break;
        case Next:
        case Last: on = active && !atLast; break;
        // Unlike Delete and Edit, this stays available on an empty dataset, so a first row can be
        // added.
        case Insert: on = canModify && browse; break;
        case Delete:
        case Edit: on = canModify && browse && !empty; break;
        case Post:
        case Cancel: on = editing; break;
        case Refresh: on = active; break;
        default: break;
        }
        p.second->setEnabled(on);
    }
    label_->setText(recordText());
}

bool DbNavigator::trigger(Button b) {
    if (!query_ || !query_->isActive()) return false;
    // Sent before the delete question, so listeners also hear of a delete that is then declined;
    // acted() follows only a call that succeeded.
    emit aboutToAct(b);
    if (b == Delete && confirmDelete_) {
        if (!showGridMessage(this, GridMessage::Question, QStringLiteral("Stergeti inregistrarea?"))) return false;
    }
    try {
        switch (b) {
        case First: query_->first(); break;
        case Prior: query_->prior(); break;
        case Next: query_->next(); break;
        case Last: query_->last(); break;
        case Insert: query_->insert(); break;
        case Delete: query_->remove(); break;
        case Edit: query_->edit(); break;
        case Post: query_->post(); break;
        case Cancel: query_->cancelEdit(); break;
        case Refresh: query_->refresh(); break;
        default: return false;
        }
    } catch (const kvo::db::Abort&) {
        // An Abort ends the action without a message; the caller just gets false.
        updateState();
        return false;
    } catch (const kvo::db::DbError& e) {
        // Buttons and label are brought up to date before the message is shown, since the failed
        // call may have left the dataset in another state.
        updateState();
        showGridMessage(this, GridMessage::Error, e.message());
        return false;
    }
    updateState();
    emit acted(b);
    return true;
}

}  // namespace kvo::grid
