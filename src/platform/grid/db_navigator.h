#pragma once
// DbNavigator: the record navigator of a dataset (first, prior, next, last,
// insert, delete, edit, post, cancel, refresh) with a button mask and the
// record label "Inregistrarea 5 din 100", or the screen's own label format
// ("Inreg.%1  din %2": %1 the current row's number, %2 the row count). The
// label follows every change of the current row, the rows (filter, sort,
// refresh), inserts and deletes.
//
// Errors of the dataset are shown as a message box with the database's text;
// a silent refusal (Abort) shows nothing. Delete asks for confirmation.
// Before any action the navigator emits aboutToAct() so that a grid can
// commit the cell being edited.
#include "platform/db/query.h"

#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

namespace kvo::grid {

class DbNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button {
        First = 0x001,
        Prior = 0x002,
        Next = 0x004,
        Last = 0x008,
        Insert = 0x010,
        Delete = 0x020,
        Edit = 0x040,
        Post = 0x080,
        Cancel = 0x100,
        Refresh = 0x200,
        Navigation = First | Prior | Next | Last,
        AllButtons = 0x3FF
    };
    Q_DECLARE_FLAGS(Buttons, Button)

    explicit DbNavigator(QWidget* parent = nullptr);

    void setDataset(kvo::db::Query* query);
    kvo::db::Query* dataset() const { return query_; }

    void setVisibleButtons(Buttons mask);
    Buttons visibleButtons() const { return mask_; }
    void setConfirmDelete(bool on) { confirmDelete_ = on; }
    void setRecordLabelVisible(bool on);
    // The record label: `format` with %1 replaced by the current row's number
    // and %2 by the row count. `emptyText` is shown while the dataset is
    // closed or empty; a null one shows the format with 0 and 0.
    void setRecordLabelFormat(const QString& format, const QString& emptyText = QString());
    QLabel* recordLabel() const { return label_; }

    QToolButton* button(Button b) const;
    QString recordText() const;

    // Runs a button's action as if clicked (false when it failed or was refused).
    bool trigger(Button b);

signals:
    void aboutToAct(kvo::grid::DbNavigator::Button button);
    void acted(kvo::grid::DbNavigator::Button button);

public slots:
    void updateState();

private:
    QToolButton* addButton(Button b, const QString& text, const QString& tip);

    QPointer<kvo::db::Query> query_;
    Buttons mask_ = AllButtons;
    bool confirmDelete_ = true;
    QString labelFormat_;
    QString labelEmpty_;
    bool customLabel_ = false;
    QList<QPair<Button, QToolButton*>> buttons_;
    QLabel* label_;
    QList<QMetaObject::Connection> connections_;
};

}  // namespace kvo::grid

Q_DECLARE_OPERATORS_FOR_FLAGS(kvo::grid::DbNavigator::Buttons)
