/*
 * Paints the grid's table, header, scroll bars and footer, and turns mouse, keyboard and editor
 * input into calls on DbGrid and GridModel. The view builds the header and scroll bars; the
 * delegate asks the model for each cell's row kind, paints by it, and carries values between
 * editors and the model. Filter editors and footer sums are placed from the horizontal header's
 * section positions, so they must be refreshed whenever sections change, the view scrolls sideways
 * or it is resized. Text layouts and scroll bar images are kept between paints, with keys or sizes
 * that tell when they no longer fit.
 */
#include "platform/grid/grid_view.h"

#include "platform/db/query.h"
#include "platform/grid/db_grid.h"
#include "platform/grid/grid_model.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTextLayout>

#include <algorithm>
#include <memory>

namespace kvo::grid {

using kvo::db::DatasetState;

namespace {
// Stands for null in the date editors. It is also their minimum date, because Qt shows the special
// value text (here a blank) only at the minimum; setModelData() turns it back into an invalid
// QVariant.
const QDate kNullDate(1900, 1, 1);
}

// ------------------------------------------------------------------ header

GridHeader::GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Each filter editor lies over its own section as a separate widget, so nothing moves it along
    // with the section: every change of the sections has to place the editors again.
    connect(this, &QHeaderView::sectionResized, this, [this] { updateFilterEditors(); });
    connect(this, &QHeaderView::sectionMoved, this, [this] { updateFilterEditors(); });
    connect(this, &QHeaderView::sectionCountChanged, this, [this] { updateFilterEditors(); });
    connect(this, &QHeaderView::geometriesChanged, this, [this] { updateFilterEditors(); });
}

// Asks the base class on purpose: the override below adds the filter row, and this height is where
// that row begins. With captions 24 high and editors 22 high, the header is 46 high and the
// editors start at y = 24.
int GridHeader::captionHeight() const { return QHeaderView::sizeHint().height(); }

// Measured once on a temporary editor and shared by all headers from then on.
int GridHeader::filterHeight() const {
    static int h = 0;
    if (h == 0) h = QLineEdit().sizeHint().height();
    return h;
}

// Inside a batch the first measure answers all later calls. That batchHint_ is valid also tells
// endSectionBatch() that somebody laid out the header from a hint taken midway.
QSize GridHeader::sizeHint() const {
    // Measuring every caption is the costly part of the view's layout.
    if (batch_ > 0 && batchHint_.isValid()) return batchHint_;
    QSize s = QHeaderView::sizeHint();
    if (filterRow_) s.setHeight(s.height() + filterHeight());
    if (batch_ > 0) batchHint_ = s;
    return s;
}

void GridHeader::setFilterRowVisible(bool on) {
    if (filterRow_ == on) return;
    // Set before the layout is asked for, because sizeHint() adds the filter row only when the
    // flag is on.
    filterRow_ = on;
    updateGeometry();
    if (auto* view = qobject_cast<QTableView*>(parentWidget())) {
        // The view lays out its header from sizeHint().
        QResizeEvent re(view->size(), view->size());
        QApplication::sendEvent(view, &re);
    }
    updateFilterEditors();
}

// Keeps one editor per section, with the logical index as the position in editors_. Editors are
// added and removed only at the end, so the index captured by each connection stays right and the
// remaining editors keep their text.
void GridHeader::ensureEditors() {
    const int n = count();
    while (editors_.size() > n) delete editors_.takeLast();
    while (editors_.size() < n) {
        const int logical = static_cast<int>(editors_.size());
        auto* ed = new QLineEdit(viewport());
        ed->setObjectName(QStringLiteral("filterRow%1").arg(logical));
        ed->setFrame(true);
        ed->hide();
        // textEdited comes only from the user's typing, not from setText() or clear(), so
        // setFilterText() and clearFilterTexts() change the texts without a filterTextEdited
        // signal.
        connect(ed, &QLineEdit::textEdited, this, [this, logical](const QString& t) { emit filterTextEdited(logical, t); });
        editors_.append(ed);
    }
}

// Batches may be nested: only the end of the outermost one brings the layout up to date, and an
// end without an open batch does nothing.
void GridHeader::endSectionBatch() {
    if (batch_ > 0 && --batch_ == 0) {
        const bool measured = batchHint_.isValid();
        // Dropped here so that the next batch measures anew instead of starting with this one's
        // hint.
        batchHint_ = QSize();
        // The view measured the header inside the batch: it lays itself out
        // again from the final sections (this also lays out the filter row).
        if (measured)
            emit geometriesChanged();
        else
            updateFilterEditors();
    }
}

void GridHeader::updateFilterEditors() {
    // Each change of a section would measure every caption again.
    if (batch_ > 0) return;
    if (!filterRow_) {
        for (QLineEdit* e : editors_) e->hide();
        return;
    }
    ensureEditors();
    const int top = captionHeight();
    const int h = filterHeight();
    for (int l = 0; l < editors_.size(); ++l) {
        QLineEdit* e = editors_[l];
        if (isSectionHidden(l)) {
            e->hide();
            continue;
        }
        // The viewport position already contains the horizontal scroll offset, which is why
        // GridView calls this method after each sideways scroll. A moved section needs no extra
        // care, as the position is looked up by logical index.
        e->setGeometry(sectionViewportPosition(l), top, sectionSize(l), h);
        e->show();
    }
}

// Creates the editors first, since a text may be set before the filter row was ever shown. An
// equal text is not set again, which leaves the cursor where the user has it; an index out of
// range is ignored.
void GridHeader::setFilterText(int logical, const QString& text) {
    ensureEditors();
    if (logical >= 0 && logical < editors_.size() && editors_[logical]->text() != text) editors_[logical]->setText(text);
}

QString GridHeader::filterText(int logical) const {
    return logical >= 0 && logical < editors_.size() ? editors_[logical]->text() : QString();
}

// Creates missing editors on demand, even from a const header. The header owns the editor, and
// ensureEditors() deletes it when its section goes, so callers should not hold on to the pointer.
QLineEdit* GridHeader::filterEditor(int logical) const {
    const_cast<GridHeader*>(this)->ensureEditors();
    return logical >= 0 && logical < editors_.size() ? editors_[logical] : nullptr;
}

void GridHeader::clearFilterTexts() {
    for (QLineEdit* e : editors_) e->clear();
}

// The caption is drawn only in the part above the filter row, at least one pixel high; otherwise
// it would be centred over the full height and end up partly behind the editors.
void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logical) const {
    QRect r = rect;
    if (filterRow_) r.setHeight(std::max(1, rect.height() - filterHeight()));
    QHeaderView::paintSection(painter, r, logical);
}

void GridHeader::mousePressEvent(QMouseEvent* e) {
    // Presses in the filter row stop here, so they can't start a sort, a move or a resize of the
    // section.
    if (filterRow_ && e->position().y() >= captionHeight()) return;
    QHeaderView::mousePressEvent(e);
}

void GridHeader::resizeEvent(QResizeEvent* e) {
    QHeaderView::resizeEvent(e);
    updateFilterEditors();
}

bool GridHeader::viewportEvent(QEvent* e) {
    // The base class goes first, so that the sections have their new places when the editors are
    // laid over them.
    const bool r = QHeaderView::viewportEvent(e);
    if (e->type() == QEvent::Resize) updateFilterEditors();
    return r;
}

// ------------------------------------------------------------------ delegate

GridDelegate::GridDelegate(DbGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

// The one place that defines the button: painting, the hit test and the editor's width all rely on
// it. QRect::right() is the last pixel inside, hence the + 1: a cell from 100 to 179 gets a button
// from 158 to 179. Cells narrower than 44 give it half their width.
QRect GridDelegate::lookupButtonRect(const QRect& cell) {
    const int w = std::min(22, cell.width() / 2);
    return QRect(cell.right() - w + 1, cell.top(), w, cell.height());
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto kind = static_cast<RowKind>(index.data(GridModel::RowKindRole).toInt());
    GridModel* model = grid_->model();
    if (kind == RowKind::GroupHeader) {
        // A group header is drawn once, from the first visible column, across the whole row; its
        // other cells draw nothing that would cover the text.
        if (index.column() != grid_->firstVisibleLogical()) return;
        const GridModel::Group* g = model->groupAtRow(index.row());
        // The width is counted up to the viewport's right edge. Scrolled so that the cell starts
        // at -50 in a viewport of 400, the bar is 450 wide and still ends at 400.
        const int width = grid_->view()->viewport()->width();
        QRect r(option.rect.left(), option.rect.top(), std::max(option.rect.width(), width - option.rect.left()),
                option.rect.height());
        painter->save();
        painter->fillRect(r, option.palette.alternateBase());
        if (option.state & QStyle::State_HasFocus) painter->fillRect(r, option.palette.highlight().color().lighter(170));
        QFont f = option.font;
        f.setBold(true);
        painter->setFont(f);
        painter->setPen(option.palette.text().color());
        const int indent = 4 + (g ? g->level : 0) * 16;
        const QString mark = g && g->collapsed ? QStringLiteral("+ ") : QStringLiteral("- ");
        painter->drawText(r.adjusted(indent, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          mark + index.data(GridModel::GroupTextRole).toString());
        painter->restore();
        return;
    }
    if (kind == RowKind::GroupFooter) {
        painter->save();
        painter->fillRect(option.rect, option.palette.button());
        QFont f = option.font;
        f.setBold(true);
        painter->setFont(f);
        painter->setPen(option.palette.buttonText().color());
        painter->drawText(option.rect.adjusted(3, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
        return;
    }
    const bool lookup = index.data(GridModel::LookupRole).toBool();
    const QModelIndex cur = grid_->view()->currentIndex();
    const bool current = cur.row() == index.row() && cur.column() == index.column();
    // Only the current cell shows the button, and only when it can be edited. The cell itself is
    // painted in a rectangle that ends just before the button, so its text is elided there instead
    // of running under it.
    if (lookup && current && (index.flags() & Qt::ItemIsEditable)) {
        QStyleOptionViewItem o = option;
        const QRect button = lookupButtonRect(option.rect);
        o.rect.setRight(button.left() - 1);
        QStyledItemDelegate::paint(painter, o, index);
        QStyleOptionButton b;
        b.rect = button;
        b.text = QStringLiteral("...");
        b.state = QStyle::State_Enabled | QStyle::State_Raised;
        b.palette = option.palette;
        QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_PushButton, &b, painter, option.widget);
        return;
    }
    // A false result means that nothing has been drawn yet, so the usual painting can take over
    // without drawing twice.
    if (paintFittingText(painter, option, index)) return;
    QStyledItemDelegate::paint(painter, option, index);
}

// Paints plain one-line cells from kept text layouts and leaves the rest to the style by returning
// false. Every false return comes before the first drawing call; that has to stay so, since
// paint() then draws the whole cell.
bool GridDelegate::paintFittingText(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    constexpr auto kOther = QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator |
                            QStyleOptionViewItem::HasDecoration;
    if (opt.text.isEmpty() || (opt.features & kOther) || opt.direction != Qt::LeftToRight ||
        (opt.state & (QStyle::State_Editing | QStyle::State_HasFocus)))
        return false;
    for (const QChar c : opt.text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\t') || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            return false;
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const QString text = opt.text;
    // From here on the style sees a cell without text: it draws only the background, and the text
    // rectangle it gives can be kept without the text being part of the key.
    opt.text.clear();
    // Font and style are not part of the keys, so a change of either empties both stores. The size
    // limits keep long scrolling through differing texts from piling up layouts.
    if (opt.font != laidOutFont_ || style != textPlacesStyle_ || laidOut_.size() > 2048 || textPlaces_.size() > 256) {
        laidOut_.clear();
        textPlaces_.clear();
        laidOutFont_ = opt.font;
        textPlacesStyle_ = style;
    }
    // The style's layout of a cell moves with the cell: worked out once per
    // size and layout.
    const TextPlaceKey placeKey{opt.rect.size(),
                                opt.decorationSize,
                                int(opt.features),
                                int(opt.decorationPosition),
                                int(opt.decorationAlignment),
                                int(opt.displayAlignment),
                                int(opt.direction)};
    auto place = textPlaces_.constFind(placeKey);
    if (place == textPlaces_.constEnd()) {
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect r =
            style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).adjusted(margin, 0, -margin, 0);
        // Kept relative to the cell's corner: a text rectangle at (104, 40) in a cell at (100, 40)
        // is stored as (4, 0), and the same kind of cell at (300, 80) gets (304, 80).
        place = textPlaces_.insert(placeKey, r.translated(-opt.rect.topLeft()));
    }
    const QRect textRect = place.value().translated(opt.rect.topLeft());
    const Qt::Alignment align = QStyle::visualAlignment(opt.direction, opt.displayAlignment);
    const LaidOutKey key{text, textRect.width(), int(align), int(opt.textElideMode)};
    auto it = laidOut_.find(key);
    if (it == laidOut_.end()) {
        // One line as wide as the text rectangle (null: the text takes more than one line).
        const auto layOut = [&](const QString& shown) {
            auto layout = std::make_shared<QTextLayout>(shown, opt.font);
            QTextOption to;
            // Lines break only at separators, so a text that is too wide stays on one line and its
            // natural width can be compared with the rectangle.
            to.setWrapMode(QTextOption::ManualWrap);
            to.setTextDirection(opt.direction);
            to.setAlignment(align);
            layout->setTextOption(to);
            layout->setCacheEnabled(true);  // the glyphs stay shaped for the next paints
            layout->beginLayout();
            QTextLine line = layout->createLine();
            line.setLineWidth(textRect.width());
            line.setPosition(QPointF(0, 0));
            // A second valid line means that the text doesn't fit in one.
            const bool one = !layout->createLine().isValid();
            layout->endLayout();
            if (!one) layout.reset();
            return layout;
        };
        std::shared_ptr<QTextLayout> layout = layOut(text);
        const qreal natural = layout ? layout->lineAt(0).naturalTextWidth() : 0;
        // With a rectangle 80 wide, a text of 60 is used as laid out, one of 95 is elided and laid
        // out again, and one of exactly 80 goes to the style.
        if (layout && natural > textRect.width()) {
            // Too wide: the style draws the text elided to the rectangle's width,
            // placed by the whole text's line (kept only when both lines are as high).
            const qreal height = layout->lineAt(0).height();
            // Without eliding there is no shortened text to lay out: the empty string leads to a
            // null layout, and the style draws the cell.
            const QString elided =
                opt.textElideMode == Qt::ElideNone
                    ? QString()
                    : QFontMetrics(opt.font).elidedText(text, opt.textElideMode, textRect.width());
            layout = elided.isEmpty() ? nullptr : layOut(elided);
            if (layout &&
                (layout->lineAt(0).naturalTextWidth() > textRect.width() || layout->lineAt(0).height() != height))
                layout.reset();
        } else if (layout && natural == textRect.width()) {
            layout.reset();  // exactly as wide: left to the style
        }
        // Null layouts are stored too, so a text that is left to the style isn't measured again at
        // each paint.
        it = laidOut_.insert(key, layout);
    }
    if (!it.value()) return false;
    const QTextLayout& layout = *it.value();
    // With no text, check box, icon or focus, the Fusion style's item draws
    // its background alone: drawn straight (the item would lay the cell out
    // three times over to draw nothing more).
    if (style->inherits("QFusionStyle"))
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    else
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    QPalette::ColorGroup cg = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    // Enabled cells of a window that isn't active take the inactive colours, which matters most
    // for the selected text.
    if (cg == QPalette::Normal && !(opt.state & QStyle::State_Active)) cg = QPalette::Inactive;
    // Placed as the style places it: the line's whole height aligned in the text rectangle.
    const QRect placed = QStyle::alignedRect(opt.direction, opt.displayAlignment & Qt::AlignVertical_Mask,
                                             QSize(textRect.width(), int(layout.lineAt(0).height())), textRect);
    painter->save();
    painter->setClipRect(opt.rect);
    painter->setPen(
        opt.palette.color(cg, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    layout.draw(painter, QPointF(textRect.left(), placed.top()));
    painter->restore();
    return true;
}

// Handles the left button over the lookup button of an editable cell. Press and double click are
// consumed as well, because otherwise they could open the cell's editor; the action itself waits
// for the release.
bool GridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                               const QModelIndex& index) {
    if (index.data(GridModel::LookupRole).toBool() && (index.flags() & Qt::ItemIsEditable)) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
            event->type() == QEvent::MouseButtonDblClick) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() == Qt::LeftButton && lookupButtonRect(option.rect).contains(me->position().toPoint())) {
                if (event->type() == QEvent::MouseButtonRelease) {
                    // The clicked cell becomes current before the picker runs or the signal goes
                    // out, so both find the grid on the right row.
                    grid_->view()->setCurrentIndex(index);
                    const GridColumn* desc = grid_->model()->columnDescriptor(index.column());
                    if (desc && desc->picker)
                        grid_->runPickerAt(index.column());
                    else
                        emit grid_->lookupRequested(grid_->fieldAt(index.column()));
                }
                return true;
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    GridModel* model = grid_->model();
    const int col = index.column();
    const ColumnKind kind = model->effectiveKind(col);
    const GridColumn* desc = model->columnDescriptor(col);
    QWidget* ed = nullptr;
    switch (kind) {
    // No widget means that the view opens no editor for the cell.
    case ColumnKind::Boolean: return nullptr;
    case ColumnKind::Date: {
        auto* d = new QDateEdit(parent);
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        d->setMinimumDate(kNullDate);
        d->setSpecialValueText(QStringLiteral(" "));
        ed = d;
        break;
    }
    case ColumnKind::DateTime: {
        auto* d = new QDateTimeEdit(parent);
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
        d->setMinimumDate(kNullDate);
        d->setSpecialValueText(QStringLiteral(" "));
        ed = d;
        break;
    }
    case ColumnKind::PickList: {
        auto* c = new QComboBox(parent);
        c->setEditable(false);
        if (desc) c->addItems(desc->pickItems);
        ed = c;
        break;
    }
    case ColumnKind::Combo: {
        auto* c = new QComboBox(parent);
        c->setEditable(true);
        if (desc) {
            c->addItems(desc->pickItems);
            // The fixed items come first, then the source's values in the order of its visible
            // rows. Nulls are skipped, repeated values are added as often as they occur, and an
            // inactive source or unknown field adds nothing.
            if (desc->comboSource && desc->comboSource->isActive()) {
                const int sc = desc->comboSource->fieldIndex(desc->comboField);
                if (sc >= 0) {
                    const int n = desc->comboSource->recordCount();
                    for (int p = 0; p < n; ++p) {
                        const kvo::db::RawCell cell = desc->comboSource->rawValue(desc->comboSource->physicalRow(p), sc);
                        if (!cell.isNull) c->addItem(QString::fromUtf8(cell.data, cell.length));
                    }
                }
            }
        }
        ed = c;
        break;
    }
    case ColumnKind::Memo: ed = new QPlainTextEdit(parent); break;
    default: {
        auto* l = new QLineEdit(parent);
        l->setFrame(false);
        int maxLen = desc ? desc->maxLength : 0;
        if (maxLen <= 0) maxLen = model->query()->fieldByIndex(col).maxLength();
        // Zero or less leaves QLineEdit's own limit in place.
        if (maxLen > 0) l->setMaxLength(maxLen);
        if (kind == ColumnKind::Number) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ed = l;
        break;
    }
    }
    Q_UNUSED(option);
    editor_ = ed;
    return ed;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QVariant v = index.data(Qt::EditRole);
    if (auto* d = qobject_cast<QDateTimeEdit*>(editor)) {
        // QDateEdit derives from QDateTimeEdit, so the outer cast catches both and this one tells
        // them apart. An invalid date, as a null cell gives, becomes kNullDate and shows as blank.
        if (qobject_cast<QDateEdit*>(editor)) {
            d->setDate(v.toDate().isValid() ? v.toDate() : kNullDate);
        } else {
            const QDateTime dt = v.toDateTime();
            d->setDateTime(dt.isValid() ? dt : QDateTime(kNullDate, QTime(0, 0)));
        }
    } else if (auto* c = qobject_cast<QComboBox*>(editor)) {
        // An editable combo takes any text. A pick list needs an entry equal to the whole text,
        // letter case aside; without one the index is -1 and nothing is selected.
        if (c->isEditable())
            c->setCurrentText(v.toString());
        else
            c->setCurrentIndex(c->findText(v.toString(), Qt::MatchFixedString));
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(editor)) {
        p->setPlainText(v.toString());
    } else if (auto* l = qobject_cast<QLineEdit*>(editor)) {
        // Fifteen significant digits hide the rounding noise of a double: 0.1 + 0.2 appears as
        // 0.3, not as 0.30000000000000004.
        if (v.typeId() == QMetaType::Double)
            l->setText(QString::number(v.toDouble(), 'g', 15));
        else
            l->setText(v.toString());
    }
}

// The counterpart of setEditorData(), with the same order of casts. For both date editors the date
// alone decides about null, so any time of day on kNullDate gives an invalid QVariant.
void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    if (auto* d = qobject_cast<QDateTimeEdit*>(editor)) {
        if (qobject_cast<QDateEdit*>(editor))
            model->setData(index, d->date() == kNullDate ? QVariant() : QVariant(d->date()));
        else
            model->setData(index, d->date() == kNullDate ? QVariant() : QVariant(d->dateTime()));
    } else if (auto* c = qobject_cast<QComboBox*>(editor)) {
        model->setData(index, c->currentText());
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(editor)) {
        model->setData(index, p->toPlainText());
    } else if (auto* l = qobject_cast<QLineEdit*>(editor)) {
        model->setData(index, l->text());
    }
}

void GridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QRect r = option.rect;
    // A memo gets room for several lines by reaching over the rows below: in rows of 20 its editor
    // is 80 high.
    if (qobject_cast<QPlainTextEdit*>(editor)) r.setHeight(r.height() * 4);
    // The editor ends before the lookup button, which stays visible and can be clicked during
    // editing.
    if (index.data(GridModel::LookupRole).toBool()) r.setRight(lookupButtonRect(option.rect).left() - 1);
    editor->setGeometry(r);
}

// ------------------------------------------------------------------ scroll bar

GridScrollBar::GridScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

// Returns where each piece of the bar starts, beginning with 0; an empty list means that the bar
// is to be painted whole. A bar 16 wide allows pieces of 95 - 32 = 63, and from a width of 44 on
// the pieces would be under 8 and it isn't cut.
QVector<int> GridScrollBar::pieceStarts() const {
    QStyle* s = style();
    const bool vertical = orientation() == Qt::Vertical;
    const int length = vertical ? height() : width();
    const int across = vertical ? width() : height();
    // A fill of up to 95 lines stays in this thread: a piece's length, plus
    // the bar's width twice for the outlines across it.
    const int piece = 95 - 2 * across;
    // A horizontal bar is drawn whole: cut across, the outlines along it
    // blend differently at the slider's corners.
    if (!vertical || !s->inherits("QFusionStyle") || s->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this) ||
        devicePixelRatio() != 1.0 || piece < 8 || length <= piece)
        return {};
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    // The spans a cut may not fall into: the buttons, with the outline pixel
    // on each side (their short outlines across the bar are kept whole).
    QVector<std::pair<int, int>> whole;
    for (const QStyle::SubControl sc :
         {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine}) {
        const QRect r = s->subControlRect(QStyle::CC_ScrollBar, &opt, sc, this);
        if (r.isEmpty()) continue;
        whole.append(vertical ? std::pair(r.top() - 1, r.bottom() + 1) : std::pair(r.left() - 1, r.right() + 1));
    }
    // Overlapping spans merged; a cut at c parts pixel c - 1 from pixel c.
    std::sort(whole.begin(), whole.end());
    // Spans that touch are joined too: (-1, 16) and (17, 40) become (-1, 40), so moving a cut out
    // of one span can't put it into the next.
    QVector<std::pair<int, int>> merged;
    for (const auto& w : whole) {
        if (!merged.isEmpty() && w.first <= merged.last().second + 1)
            merged.last().second = std::max(merged.last().second, w.second);
        else
            merged.append(w);
    }
    QVector<int> starts{0};
    int from = 0;
    while (from + piece < length) {
        // A cut inside a span moves back to the span's start, or past its end when the start isn't
        // beyond the last cut. For a bar 16 wide and 330 long with a button at 314 to 329, the
        // span is 313 to 330: the cuts are 63, 126, 189 and 252, then 315 moves back to 313.
        int cut = from + piece;
        for (const auto& w : merged)
            if (w.first < cut && cut <= w.second) cut = w.first > from ? w.first : w.second + 1;
        // A cut pushed past the end leaves the rest of the bar as the last piece.
        if (cut >= length) break;
        starts.append(cut);
        from = cut;
    }
    return starts;
}

void GridScrollBar::paintEvent(QPaintEvent* e) {
    // Under the mouse or pressed, the bar shows the part the mouse is on:
    // QScrollBar paints it whole.
    const bool mouse = underMouse() || isSliderDown() || QGuiApplication::mouseButtons() != Qt::NoButton;
    const QVector<int> starts = mouse ? QVector<int>() : pieceStarts();
    if (starts.size() < 2) {
        QScrollBar::paintEvent(e);
        return;
    }
    // The option QScrollBar paints with when the mouse is elsewhere.
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    opt.subControls = QStyle::SC_All;
    opt.activeSubControls = QStyle::SC_None;
    const bool vertical = orientation() == Qt::Vertical;
    const int length = vertical ? height() : width();
    // One image of the bar's size serves all pieces and later paints; it is made anew only when
    // the size changes.
    if (pieces_.size() != size()) pieces_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(this);
    for (qsizetype i = 0; i < starts.size(); ++i) {
        const int a = starts[i];
        const int b = i + 1 < starts.size() ? starts[i + 1] : length;
        // Pieces outside the exposed area are skipped, and the others are cut down to it.
        const QRect r = (vertical ? QRect(0, a, width(), b - a) : QRect(a, 0, b - a, height())) & e->rect();
        if (r.isEmpty()) continue;
        // The piece drawn into its own part of the image, with the pen, the
        // background and the font a painter on the bar starts with: the
        // image's edges keep every fill within the piece.
        QImage part(pieces_.bits() + r.top() * pieces_.bytesPerLine() + r.left() * 4, r.width(), r.height(),
                    pieces_.bytesPerLine(), QImage::Format_ARGB32_Premultiplied);
        // The image still holds the previous paint, which would show through wherever the style
        // draws nothing or blends.
        part.fill(Qt::transparent);
        QPainter piece(&part);
        piece.setPen(QPen(palette().brush(foregroundRole()), 1));
        piece.setBackground(palette().brush(backgroundRole()));
        piece.setFont(font());
        // The style draws the whole bar in the bar's own coordinates; the shift brings this
        // piece's corner to the origin of its part.
        piece.translate(-r.topLeft());
        style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &piece, this);
        // The painter must be done with the part before the same memory is read through pieces_.
        piece.end();
        p.drawImage(r.topLeft(), pieces_, r);
    }
}

// ------------------------------------------------------------------ view

namespace {

// The row indicator column. Its width is fixed, so the view, which takes the
// width of its size hint within the minimum and the maximum, needs no
// measure of the rows' captions (QHeaderView measures up to 200 of them after
// every reset of the model).
class RowIndicatorHeader : public QHeaderView {
public:
    explicit RowIndicatorHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {
        // As QTableView's own vertical header.
        setSectionsClickable(true);
        setHighlightSections(true);
    }
    QSize sizeHint() const override {
        // Fixed width is recognised by equal limits, as GridView sets them.
        if (minimumWidth() == maximumWidth()) return QSize(minimumWidth(), defaultSectionSize());
        return QHeaderView::sizeHint();
    }
};

}  // namespace

GridView::GridView(DbGrid* grid) : QTableView(grid), grid_(grid) {
    header_ = new GridHeader(this);
    setHorizontalHeader(header_);
    setVerticalHeader(new RowIndicatorHeader(this));
    setVerticalScrollBar(new GridScrollBar(Qt::Vertical, this));
    setHorizontalScrollBar(new GridScrollBar(Qt::Horizontal, this));
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Both limits must stay equal: with different ones, RowIndicatorHeader::sizeHint() goes back
    // to measuring the rows' captions.
    verticalHeader()->setMinimumWidth(14);
    verticalHeader()->setMaximumWidth(14);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setAlternatingRowColors(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // A typed key opens the editor of an editable cell. Qt passes the key to keyboardSearch() only
    // when no editor opens, so searching by typing works on cells that can't be edited.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
}

bool GridView::commitEditor() {
    QWidget* ed = grid_->delegate_ ? grid_->delegate_->currentEditor() : nullptr;
    if (!ed || state() != QAbstractItemView::EditingState) return true;
    // The value is written first, through the delegate's setModelData(), because closing the
    // editor gives up whatever it still holds.
    commitData(ed);
    closeEditor(ed, QAbstractItemDelegate::NoHint);
    return true;
}

// Collects keys typed in quick succession into one search text. The buffer is shared by all grids,
// so it starts empty after a pause longer than Qt's keyboard interval or when another view was the
// last to use it.
void GridView::keyboardSearch(const QString& search) {
    if (!grid_->isIncrementalSearch() || search.isEmpty()) return;
    static QElapsedTimer timer;
    static QString buffer;
    static const GridView* owner = nullptr;
    if (owner != this || !timer.isValid() || timer.elapsed() > QApplication::keyboardInputInterval()) buffer.clear();
    owner = this;
    timer.restart();
    buffer += search;
    int col = currentIndex().isValid() ? currentIndex().column() : grid_->firstVisibleLogical();
    if (col < 0) return;
    // Typing "a", "b", "x" searches for "a", "ab" and "abx". If "abx" isn't found, the buffer
    // falls back to "x" and is searched once more; a single key that finds nothing isn't tried
    // again.
    if (!grid_->searchNext(grid_->fieldAt(col), buffer, true) && buffer.size() > search.size()) {
        // A new start when the longer text matches nothing.
        buffer = search;
        grid_->searchNext(grid_->fieldAt(col), buffer, false);
    }
}

void GridView::keyPressEvent(QKeyEvent* e) {
    kvo::db::Query* q = grid_->dataset();
    // While a cell editor is open, all keys take the usual way, so Escape first closes the editor
    // and only the next one cancels the row's edit.
    if (q && q->isActive() && state() != QAbstractItemView::EditingState) {
        // Down on the last row appends a record. In an empty grid the current row is -1 and so is
        // rowCount() - 1, so Down appends there as well.
        if (e->key() == Qt::Key_Down && e->modifiers() == Qt::NoModifier && grid_->isAppendAllowed() &&
            !grid_->isReadOnly() && q->canModify() && currentIndex().row() == model()->rowCount() - 1) {
            // Pending changes go first; when postPending() returns false, no record is added and
            // the key is used up.
            if (!grid_->postPending()) return;
            try {
                q->append();
            } catch (const std::exception&) {
            }
            return;
        }
        if (e->key() == Qt::Key_Escape && (q->state() == DatasetState::Edit || q->state() == DatasetState::Insert)) {
            try {
                q->cancelEdit();
            } catch (const std::exception&) {
            }
            return;
        }
    }
    QTableView::keyPressEvent(e);
}

void GridView::mouseDoubleClickEvent(QMouseEvent* e) {
    const QModelIndex idx = indexAt(e->position().toPoint());
    if (idx.isValid() && grid_->model()->rowKind(idx.row()) == RowKind::GroupHeader) {
        const GridModel::Group* g = grid_->model()->groupAtRow(idx.row());
        // Returning without the base class keeps the double click from opening an editor. The
        // group belongs to the model's row map, so g should not be used after this call.
        if (g) grid_->model()->setGroupCollapsed(idx.row(), !g->collapsed);
        return;
    }
    QTableView::mouseDoubleClickEvent(e);
}

void GridView::scrollContentsBy(int dx, int dy) {
    // The base class scrolls the header first; the editors and the footer then read the new
    // section positions. Scrolling up or down moves neither.
    QTableView::scrollContentsBy(dx, dy);
    if (dx != 0) {
        header_->updateFilterEditors();
        if (grid_->footer_) grid_->footer_->update();
    }
}

void GridView::resizeEvent(QResizeEvent* e) {
    QTableView::resizeEvent(e);
    header_->updateFilterEditors();
    // The footer is built from an existing view, so the view can get events before there is one.
    if (grid_->footer_) grid_->footer_->update();
}

// ------------------------------------------------------------------ footer

GridFooter::GridFooter(GridView* view, std::function<QString(int)> text, QWidget* parent)
    : QWidget(parent), view_(view), text_(std::move(text)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QHeaderView* h = view_->horizontalHeader();
    // The footer keeps no positions or texts: each paint reads the sections and asks text_ again,
    // so a repaint is all that a change needs. Sideways scrolling is reported by GridView.
    connect(h, &QHeaderView::sectionResized, this, [this] { update(); });
    connect(h, &QHeaderView::sectionMoved, this, [this] { update(); });
    connect(h, &QHeaderView::geometriesChanged, this, [this] { update(); });
}

QSize GridFooter::sizeHint() const { return QSize(100, fontMetrics().height() + 8); }

void GridFooter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().button());
    p.setPen(palette().mid().color());
    p.drawLine(0, 0, width(), 0);
    QHeaderView* h = view_->horizontalHeader();
    QWidget* vp = view_->viewport();
    // The viewport lies inside the view and the footer outside it, so both are measured against
    // the window: with the viewport at 24 and the footer at 10, the columns start at x0 = 14.
    const int x0 = vp->mapTo(window(), QPoint(0, 0)).x() - mapTo(window(), QPoint(0, 0)).x();
    // Keeps the sum of a column that is partly scrolled out from running over the area beside the
    // cells.
    p.setClipRect(QRect(x0, 0, vp->width(), height()));
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(palette().buttonText().color());
    for (int l = 0; l < h->count(); ++l) {
        if (h->isSectionHidden(l)) continue;
        const QString t = text_(l);
        if (t.isEmpty()) continue;
        const QRect r(x0 + h->sectionViewportPosition(l) + 3, 0, h->sectionSize(l) - 6, height());
        p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, t);
    }
}

}  // namespace kvo::grid
