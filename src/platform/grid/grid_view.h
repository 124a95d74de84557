#pragma once
// The widgets a DbGrid is made of: the table view, its header with the
// filter row, the cell delegate (editors, check boxes, "..." lookup
// buttons, group rows) and the footer with the summaries. DbGrid puts them
// together; screens use DbGrid.
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QImage>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVector>
#include <functional>
#include <memory>

class QTextLayout;

namespace kvo::grid {

class DbGrid;
class GridModel;

// Column header; with the filter row on, a line of text boxes under the
// captions, one per column, that report every change.
class GridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit GridHeader(QWidget* parent = nullptr);

    void setFilterRowVisible(bool on);
    bool isFilterRowVisible() const { return filterRow_; }
    void setFilterText(int logical, const QString& text);  // no signal
    QString filterText(int logical) const;
    QLineEdit* filterEditor(int logical) const;
    void clearFilterTexts();

    QSize sizeHint() const override;
    void updateFilterEditors();
    // Between these, changes of many sections in a row (a layout applied,
    // the designed columns placed) leave the filter row as it is, and the
    // view, which lays itself out again after each moved section, gets the
    // header's size measured once: the outermost end measures the final
    // sections again, lays the view out and the filter row once.
    void beginSectionBatch() { ++batch_; }
    void endSectionBatch();

signals:
    void filterTextEdited(int logical, const QString& text);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool viewportEvent(QEvent* e) override;

private:
    void ensureEditors();
    int captionHeight() const;
    int filterHeight() const;

    bool filterRow_ = false;
    int batch_ = 0;
    mutable QSize batchHint_;  // the size measured inside the batch (invalid: not asked)
    QVector<QLineEdit*> editors_;
};

// A one-line text laid out for a cell: the text, the width it is laid out
// in, its alignment and elide mode.
struct LaidOutKey {
    QString text;
    int width = 0;
    int alignment = 0;
    int elide = 0;
    bool operator==(const LaidOutKey& o) const {
        return width == o.width && alignment == o.alignment && elide == o.elide && text == o.text;
    }
};
inline size_t qHash(const LaidOutKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.text, k.width, k.alignment, k.elide);
}

// Where the style puts a cell's text, relative to the cell, for cells of one
// size and layout.
struct TextPlaceKey {
    QSize cell, decoration;
    int features = 0, decorationPosition = 0, decorationAlignment = 0, displayAlignment = 0, direction = 0;
    bool operator==(const TextPlaceKey& o) const {
        return cell == o.cell && decoration == o.decoration && features == o.features &&
               decorationPosition == o.decorationPosition && decorationAlignment == o.decorationAlignment &&
               displayAlignment == o.displayAlignment && direction == o.direction;
    }
};
inline size_t qHash(const TextPlaceKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.cell.width(), k.cell.height(), k.decoration.width(), k.decoration.height(), k.features,
                      k.decorationPosition, k.decorationAlignment, k.displayAlignment, k.direction);
}

// Cells: typed editors, check boxes, lookup buttons and group rows. A
// one-line text is drawn from a layout kept for the next paints (elided as
// the style elides it when it does not fit), exactly where and as the style
// draws it.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridDelegate(DbGrid* grid);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    QWidget* currentEditor() const { return editor_; }
    // The "..." button of a lookup cell.
    static QRect lookupButtonRect(const QRect& cell);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    // One line of plain text (elided when too wide), drawn from a text laid out
    // once and kept (the style lays a cell's text out three times at every
    // paint); false when the cell is painted the style's way.
    bool paintFittingText(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    DbGrid* grid_;
    mutable QPointer<QWidget> editor_;
    // Laid-out texts (elided ones too) by text, width, alignment and elide
    // mode, in the font below (null: the style paints it).
    mutable QHash<LaidOutKey, std::shared_ptr<QTextLayout>> laidOut_;
    mutable QFont laidOutFont_;
    // The text rectangles the style gave, less the cell's corner, in that font.
    mutable QHash<TextPlaceKey, QRect> textPlaces_;
    mutable const QStyle* textPlacesStyle_ = nullptr;
};

// A scroll bar of the grid, drawn exactly as QScrollBar draws it. Qt's raster
// engine hands every fill of more than about a hundred lines to its thread
// pool and waits for it; a full-length scroll bar (its groove, its borders)
// is made of such fills, each costing far more in thread hand-over than in
// drawing. So the Fusion style's vertical scroll bar is drawn in short pieces
// down its length, each short enough to be filled in this thread, cut beside
// the buttons, never through them. (A horizontal bar is drawn whole: cut
// across, the outlines along it blend differently at the slider's corners; so
// is a bar under the mouse or pressed, which shows the part the mouse is on.)
class GridScrollBar : public QScrollBar {
    Q_OBJECT
public:
    GridScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Where the pieces start along the bar (empty: drawn whole).
    QVector<int> pieceStarts() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QImage pieces_;
};

// The table view: no per-row widgets, uniform row heights, incremental
// search on the raw result, appending below the last row.
class GridView : public QTableView {
    Q_OBJECT
public:
    explicit GridView(DbGrid* grid);

    GridHeader* gridHeader() const { return header_; }
    // Commits and closes an open cell editor; false when the value was refused.
    bool commitEditor();
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    void keyboardSearch(const QString& search) override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    DbGrid* grid_;
    GridHeader* header_;
};

// Footer line of summaries, aligned with the columns of the view.
class GridFooter : public QWidget {
    Q_OBJECT
public:
    GridFooter(GridView* view, std::function<QString(int logical)> text, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    GridView* view_;
    std::function<QString(int)> text_;
};

}  // namespace kvo::grid
