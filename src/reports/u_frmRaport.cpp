#include "reports/u_frmRaport.h"

#include "ui_u_frmRaport.h"

#include "core/u_dmKvo.h"
#include "core/u_globals.h"
#include "core/u_screens.h"

#include "platform/db/errors.h"
#include "platform/db/quoting.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyledItemDelegate>

namespace {

// ---- SQL texts
const QStringList kSqlRaport = {
    QStringLiteral("select *"),
    QStringLiteral("from raport"),
    QStringLiteral("where aplicatie = :aplicatie"),
    QStringLiteral("order by den_raport"),
};
const QString kSqlRaportClasa =
    QStringLiteral("select distinct clasa from raport where aplicatie=:aplicatie order by clasa ");
const QString kSqlPerioada = QStringLiteral(
    "select data_co, cast(date_trunc('month', coalesce(data_co, cast(data_sold_initial + interval '1 day' as date)) "
    "+ 31) - interval '1 day' as date) as data_end from aplicatie where aplicatie = 'Contabilitate'");

const QString kAllClasses = QStringLiteral("Toate Clasele");
const QString kDiscontinued = QStringLiteral("discontinued");
const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");

bool isEditing(const kvo::db::Query& q) {
    return q.state() == kvo::db::DatasetState::Edit || q.state() == kvo::db::DatasetState::Insert;
}

// The pick list "True" / "False" of the discontinued column.
class PickListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* box = new QComboBox(parent);
        box->addItems({kTrue, kFalse});
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<QComboBox*>(editor)->setCurrentText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
    }
};

}  // namespace

// The grid's columns over the catalogue dataset: a field may be shown more
// than once (the code is), and discontinued reads "True" / "False".
class RaportColumnsModel : public QAbstractTableModel {
public:
    RaportColumnsModel(kvo::db::DatasetModel* source, QStringList fields, QObject* parent)
        : QAbstractTableModel(parent), src_(source), fields_(std::move(fields)) {
        connect(src_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        connect(src_, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
        connect(src_, &QAbstractItemModel::rowsAboutToBeInserted, this,
                [this](const QModelIndex&, int first, int last) { beginInsertRows({}, first, last); });
        connect(src_, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
        connect(src_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [this](const QModelIndex&, int first, int last) { beginRemoveRows({}, first, last); });
        connect(src_, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
        connect(src_, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { emit layoutAboutToBeChanged(); });
        connect(src_, &QAbstractItemModel::layoutChanged, this, [this] { emit layoutChanged(); });
        connect(src_, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& tl, const QModelIndex& br) {
                    if (fields_.isEmpty()) return;
                    emit dataChanged(index(tl.row(), 0), index(br.row(), columnCount() - 1));
                });
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : src_->rowCount(); }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(fields_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        const QModelIndex s = sourceIndex(index);
        if (!s.isValid()) return {};
        if (isDiscontinued(index.column()) && (role == Qt::DisplayRole || role == Qt::EditRole)) {
            const QVariant v = src_->data(s, Qt::EditRole);
            return v.isValid() ? (v.toBool() ? kTrue : kFalse) : QVariant();
        }
        return src_->data(s, role);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return fields_.value(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        const QModelIndex s = sourceIndex(index);
        return s.isValid() ? src_->flags(s) : Qt::NoItemFlags;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        const QModelIndex s = sourceIndex(index);
        if (!s.isValid() || role != Qt::EditRole) return false;
        if (isDiscontinued(index.column()))
            return src_->setData(s, value.toString().compare(kTrue, Qt::CaseInsensitive) == 0, role);
        return src_->setData(s, value, role);
    }
    QString fieldAt(int column) const { return fields_.value(column); }

private:
    bool isDiscontinued(int column) const { return fields_.value(column) == kDiscontinued; }
    QModelIndex sourceIndex(const QModelIndex& index) const {
        if (!index.isValid()) return {};
        const int c = src_->query()->fieldIndex(fields_.value(index.column()));
        return c < 0 ? QModelIndex() : src_->index(index.row(), c);
    }

    kvo::db::DatasetModel* src_;
    QStringList fields_;
};

// "Liste": currentApplication becomes "Mijloace Fixe" and the chooser
// shows its catalogue.
static void openFromMenu(TfrmRaport& f) {
    kvo::currentApplication = QStringLiteral("Mijloace Fixe");
    f.openFor(kvo::currentApplication, QStringLiteral("Liste Mijloace Fixe"));
}

KVO_REGISTER_SCREEN(TfrmRaport, frmRaport, kvo::screens::Mode::Modeless, {"Liste"}, openFromMenu);

const QStringList& TfrmRaport::gridColumns() {
    static const QStringList columns = {"den_raport", "raport",  "grupa",      "discontinued", "clasa", "aplicatie",
                                        "sub_grupa",  "parametrii", "tabele", "firma",        "raport"};
    return columns;
}

TfrmRaport::TfrmRaport(QWidget* parent) : QWidget(parent), ui_(new Ui::TfrmRaport) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("frmRaport"));
    setWindowTitle(QStringLiteral("frmRaport"));

    kvo::db::Connection* conn = dmKvo ? &dmKvo->pgConn : nullptr;
    dsRaport.setConnection(conn);
    dsRaport.setSql(kSqlRaport);
    dsRaport.setUpdateTable(QStringLiteral("raport"));
    dsRaport.setKeyFields({QStringLiteral("raport"), QStringLiteral("aplicatie")});
    for (const char* f : {"raport", "den_raport", "aplicatie", "discontinued"})
        dsRaport.setFieldRequired(QString::fromLatin1(f), true);
    dsRaport_Clasa.setConnection(conn);
    dsRaport_Clasa.setSql(kSqlRaportClasa);
    dsPerioada.setConnection(conn);
    dsPerioada.setSql(kSqlPerioada);
    dsPerioada.setFieldReadOnly(QStringLiteral("data_end"), true);

    datasetModel_ = new kvo::db::DatasetModel(&dsRaport, this);
    datasetModel_->setEditable(true);
    datasetModel_->setBoolAsCheckState(false);
    columnsModel_ = new RaportColumnsModel(datasetModel_, gridColumns(), this);
    ui_->DBGrid1->setModel(columnsModel_);
    ui_->DBGrid1->setItemDelegateForColumn(static_cast<int>(gridColumns().indexOf(kDiscontinued)),
                                           new PickListDelegate(ui_->DBGrid1));
    ui_->DBGrid1->verticalHeader()->setDefaultSectionSize(ui_->DBGrid1->fontMetrics().height() + 6);
    ui_->DBGrid1->setColumnWidth(0, 380);
    // The report codes run to some twenty characters: keep them readable.
    for (int col = 0; col < gridColumns().size(); ++col)
        if (gridColumns().at(col) == QLatin1String("raport")) ui_->DBGrid1->setColumnWidth(col, 150);

    classButtons_ = new QButtonGroup(this);
    classButtons_->setExclusive(true);
    connect(classButtons_, &QButtonGroup::idClicked, this, [this](int) { applyListFilter(); });
    connect(ui_->rbRapoarteActive, &QRadioButton::clicked, this, [this] { applyListFilter(); });
    connect(ui_->rbToateRapoartele, &QRadioButton::clicked, this, [this] { applyListFilter(); });

    // The grid and the catalogue's current row follow each other.
    connect(ui_->DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                if (syncing_ || !current.isValid() || !dsRaport.isActive()) return;
                if (current.row() + 1 == dsRaport.recNo()) return;
                if (!postPending()) {
                    syncing_ = true;
                    ui_->DBGrid1->setCurrentIndex(previous);
                    syncing_ = false;
                    return;
                }
                dsRaport.setRecNo(current.row() + 1);
            });
    connect(&dsRaport, &kvo::db::Query::currentChanged, this, [this](int) { syncGridToDataset(); });
    connect(&dsRaport, &kvo::db::Query::reset, this, [this] { syncGridToDataset(); });
    connect(&dsRaport, &kvo::db::Query::opened, this, [this] { syncGridToDataset(); });
    connect(&dsRaport, &kvo::db::Query::closed, this, [this] { updateRecordLabel(); });
    connect(ui_->DBGrid1, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { gridDoubleClick(index.column()); });

    // Navigator.
    connect(ui_->btnFirst, &QToolButton::clicked, this, [this] { navigate([this] { dsRaport.first(); }); });
    connect(ui_->btnPrior, &QToolButton::clicked, this, [this] { navigate([this] { dsRaport.prior(); }); });
    connect(ui_->btnNext, &QToolButton::clicked, this, [this] { navigate([this] { dsRaport.next(); }); });
    connect(ui_->btnLast, &QToolButton::clicked, this, [this] { navigate([this] { dsRaport.last(); }); });
    connect(ui_->btnEdit, &QToolButton::clicked, this, [this] {
        try {
            if (dsRaport.isActive() && !dsRaport.isEmpty() && !isEditing(dsRaport)) dsRaport.edit();
        } catch (const kvo::db::DbError& e) {
            showDbError(e.message());
        }
    });
    connect(ui_->btnPost, &QToolButton::clicked, this, [this] { postPending(); });
    connect(ui_->btnCancel, &QToolButton::clicked, this, [this] {
        if (isEditing(dsRaport)) dsRaport.cancelEdit();
    });
    connect(ui_->btnRefresh, &QToolButton::clicked, this, [this] {
        try {
            if (dsRaport.isActive()) dsRaport.refresh();
        } catch (const kvo::db::DbError& e) {
            showDbError(e.message());
        }
    });

    connect(ui_->BitBtn1, &QPushButton::clicked, this, [this] {
        kvo::screens::runAction(QString::fromLatin1(kOkAction), *this);
    });
    connect(ui_->BitBtn2, &QPushButton::clicked, this, [this] { close(); });
    connect(ui_->BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(ui_->cxButton1, &QPushButton::clicked, this, [this] {
        kvo::screens::runAction(QString::fromLatin1(kIntrastatAction), *this);
    });

    kvo::screens::translateOnActivate(this);
    kvo::setReportContext(this);
    updateRecordLabel();
}

TfrmRaport::~TfrmRaport() {
    if (kvo::reportContext() == this) kvo::setReportContext(nullptr);
    ui_->DBGrid1->setModel(nullptr);
    dsRaport.close();
    dsRaport_Clasa.close();
    dsPerioada.close();
    delete ui_;
}

QTableView* TfrmRaport::grid() const { return ui_->DBGrid1; }

void TfrmRaport::setApplication(const QString& application) {
    dsRaport.setParam(QStringLiteral("aplicatie"), application);
    dsRaport_Clasa.setParam(QStringLiteral("aplicatie"), application);
}

void TfrmRaport::openFor(const QString& application, const QString& caption) {
    const bool otherApplication = dsRaport.params().value(QStringLiteral("aplicatie")).toString() != application;
    setApplication(application);
    setWindowTitle(caption);
    if (isVisible()) {
        // Already shown: a catalogue of another application is read again.
        if (otherApplication) loadCatalogue();
    } else {
        show();
    }
    activateWindow();
}

// ---------------------------------------------------------------- current row

QString TfrmRaport::currentText(const char* field) const {
    auto& q = const_cast<kvo::db::Query&>(dsRaport);
    if (!q.isActive() || q.isEmpty()) return {};
    const kvo::db::Field f = q.findField(QString::fromLatin1(field));
    return f.isValid() ? f.asString() : QString();
}

QString TfrmRaport::reportCode() const { return currentText("raport"); }
QString TfrmRaport::reportCaption() const { return currentText("den_raport"); }
QString TfrmRaport::reportClass() const { return currentText("clasa"); }
QString TfrmRaport::reportApplication() const { return currentText("aplicatie"); }
QString TfrmRaport::standardSelect() const { return currentText("standard_select"); }
QString TfrmRaport::renomSelect() const { return currentText("renom_select"); }
QString TfrmRaport::javaService() const { return currentText("r_java_service"); }

kvo::ReportPeriod TfrmRaport::period() {
    kvo::ReportPeriod p;
    dsPerioada.close();
    dsPerioada.open();
    if (!dsPerioada.isEmpty()) {
        const kvo::db::Field co = dsPerioada.field(QStringLiteral("data_co"));
        if (!co.isNull()) p.dataCo = co.asDate();
        p.dataEnd = dsPerioada.field(QStringLiteral("data_end")).asDate();
    }
    dsPerioada.close();
    return p;
}

// ---------------------------------------------------------------- show / close

void TfrmRaport::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous()) loadCatalogue();
}

void TfrmRaport::loadCatalogue() {
    clearClassItems();
    try {
        if (dsRaport_Clasa.isActive()) dsRaport_Clasa.close();
        if (dsRaport.isActive()) dsRaport.close();
        dsRaport.open();
        dsRaport_Clasa.setSql(kSqlRaportClasa);
        dsRaport_Clasa.open();
        addClassItem(kAllClasses);
        for (dsRaport_Clasa.first(); !dsRaport_Clasa.eof(); dsRaport_Clasa.next()) {
            addClassItem(dsRaport_Clasa.field(QStringLiteral("clasa")).asString());
            updateRecordLabel();
        }
        dsRaport_Clasa.close();
        setClassIndex(0);
    } catch (const kvo::db::DbError& e) {
        showDbError(e.message());
    }
    updateRecordLabel();
}

void TfrmRaport::closeEvent(QCloseEvent* event) {
    if (dsRaport.isActive()) dsRaport.close();
    if (dsRaport_Clasa.isActive()) dsRaport_Clasa.close();
    QWidget::closeEvent(event);
}

// ---------------------------------------------------------------- list filter

QString TfrmRaport::listFilterText(bool activeOnly, int classIndex, const QString& className) {
    if (activeOnly) {
        if (classIndex <= 0) return QStringLiteral("discontinued = False");
        return QStringLiteral("discontinued = False  and clasa = ") + kvo::db::quoteLiteral(className);
    }
    if (classIndex <= 0) return {};
    return QStringLiteral("(discontinued = false or discontinued = true) and Clasa = ") +
           kvo::db::quoteLiteral(className);
}

void TfrmRaport::applyListFilter() {
    const int index = classIndex();
    const QString text = listFilterText(activeOnly(), index, classItems().value(index));
    try {
        dsRaport.setFiltered(false);
        dsRaport.setFilter(text);
        dsRaport.setFiltered(true);
    } catch (const kvo::db::DbError& e) {
        showDbError(e.message());
    }
    updateRecordLabel();
}

QStringList TfrmRaport::classItems() const {
    QStringList items;
    for (QAbstractButton* b : classButtons_->buttons()) items << b->text();
    return items;
}

int TfrmRaport::classIndex() const { return classButtons_->checkedId(); }

void TfrmRaport::setClassIndex(int index) {
    if (QAbstractButton* b = classButtons_->button(index)) b->setChecked(true);
    applyListFilter();
}

void TfrmRaport::setActiveOnly(bool activeOnly) {
    (activeOnly ? ui_->rbRapoarteActive : ui_->rbToateRapoartele)->setChecked(true);
    applyListFilter();
}

bool TfrmRaport::activeOnly() const { return ui_->rbRapoarteActive->isChecked(); }

void TfrmRaport::clearClassItems() {
    const QList<QAbstractButton*> buttons = classButtons_->buttons();
    for (QAbstractButton* b : buttons) {
        classButtons_->removeButton(b);
        delete b;
    }
}

void TfrmRaport::addClassItem(const QString& text) {
    const int id = static_cast<int>(classButtons_->buttons().size());
    auto* button = new QRadioButton(text, ui_->RadioGroup2);
    button->setObjectName(QStringLiteral("RadioGroup2_%1").arg(id));
    classButtons_->addButton(button, id);
    constexpr int kRowsPerColumn = 4;
    static_cast<QGridLayout*>(ui_->RadioGroup2->layout())->addWidget(button, id % kRowsPerColumn, id / kRowsPerColumn);
}

// ---------------------------------------------------------------- record label, grid

QString TfrmRaport::recordLabelText(int recNo, int recordCount) {
    return QStringLiteral("Inreg.") + QString::number(recNo) + QStringLiteral(" ") + QStringLiteral(" din ") +
           QString::number(recordCount);
}

QString TfrmRaport::recordLabel() const { return ui_->Label1->text(); }

void TfrmRaport::updateRecordLabel() {
    const bool active = dsRaport.isActive();
    ui_->Label1->setText(recordLabelText(active ? dsRaport.recNo() : 0, active ? dsRaport.recordCount() : 0));
}

void TfrmRaport::syncGridToDataset() {
    updateRecordLabel();
    if (syncing_ || !dsRaport.isActive()) return;
    const int row = dsRaport.recNo() - 1;
    if (row < 0) return;
    const QModelIndex current = ui_->DBGrid1->currentIndex();
    if (current.isValid() && current.row() == row) return;
    syncing_ = true;
    ui_->DBGrid1->setCurrentIndex(columnsModel_->index(row, current.isValid() ? current.column() : 0));
    syncing_ = false;
}

bool TfrmRaport::postPending() {
    if (!isEditing(dsRaport)) return true;
    try {
        dsRaport.post();
        return true;
    } catch (const kvo::db::Abort&) {
    } catch (const kvo::db::DbError& e) {
        showDbError(e.message());
    }
    return false;
}

void TfrmRaport::navigate(const std::function<void()>& move) {
    if (!dsRaport.isActive() || !postPending()) return;
    move();
}

void TfrmRaport::gridDoubleClick(int column) {
    if (columnsModel_->fieldAt(column) != kDiscontinued) return;
    if (!dsRaport.isActive() || dsRaport.isEmpty()) return;
    try {
        if (!isEditing(dsRaport)) dsRaport.edit();
        const kvo::db::Field f = dsRaport.field(kDiscontinued);
        f.setValue(!f.asBool());
    } catch (const kvo::db::DbError& e) {
        showDbError(e.message());
    }
}

void TfrmRaport::BitBtn3Click() {
    try {
        if (dsRaport.isActive())
            dsRaport.refresh();
        else
            dsRaport.open();
    } catch (const kvo::db::DbError& e) {
        showDbError(e.message());
    }
    updateRecordLabel();
}

void TfrmRaport::showDbError(const QString& message) {
    kvo::screens::showMessage(message, kvo::screens::MessageKind::Error);
}

