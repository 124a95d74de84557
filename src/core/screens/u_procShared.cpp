#include "core/screens/u_procShared.h"

#include "core/data/u_dmKvo.h"
#include "core/screens/u_screens.h"
#include "core/data/u_services.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/db/quoting.h"
#include "platform/os/encoding.h"
#include "platform/os/folders.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <stdexcept>
#include <vector>

namespace {

// ---- SQL texts
const QStringList kSqlTipizateStrict{
    QStringLiteral("select * "),
    QStringLiteral("from raport_tipizate "),
    QStringLiteral("where tipizat = :pTipizat "),
    QStringLiteral("  and da_nu_valuta = :pDaNuValuta"),
    QStringLiteral("  and not discontinued "),
    QStringLiteral("  and da_nu_r_java_service"),
    QStringLiteral("order by den_raport"),
    QStringLiteral(";")};
const QStringList kSqlTipizateFamily{
    QStringLiteral("select * "),
    QStringLiteral("from raport_tipizate "),
    QStringLiteral("where tipizat ilike :pTipizat "),
    QStringLiteral("  and da_nu_valuta = :pDaNuValuta"),
    QStringLiteral("  and not discontinued "),
    QStringLiteral("  and da_nu_r_java_service"),
    QStringLiteral("order by den_raport"),
    QStringLiteral(";")};

const QString kMsgCommit = QStringLiteral("Tastati Commit sau RollBack..");
const QString kMsgNoData = QStringLiteral("Fisierul nu contine date sau este intr-un format eronat.");

// The work table's name: checked and folded to lower case like an unquoted
// name in SQL.
QString workTableName(const QString& name) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    const QString n = name.trimmed();
    if (!re.match(n).hasMatch())
        throw std::invalid_argument(QStringLiteral("Numele tabelei de lucru \"%1\" nu este permis.").arg(name).toStdString());
    return n.toLower();
}

// A LIKE pattern that matches `text` literally (backslash is the escape).
QString likeLiteral(const QString& text) {
    QString r;
    r.reserve(text.size() + 4);
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) r += QLatin1Char('\\');
        r += c;
    }
    return r;
}

}  // namespace

// ---------------------------------------------------------------- commit guard

bool VerificareDs(kvo::db::Query& dsD) {
    const kvo::db::DatasetState st = dsD.state();
    if (st == kvo::db::DatasetState::Edit || st == kvo::db::DatasetState::Insert) {
        kvo::screens::showMessage(kMsgCommit, kvo::screens::MessageKind::Warning);
        return false;
    }
    return true;
}

bool VerificareDs(kvo::db::Query& dsD, QCloseEvent* event) {
    const bool ok = VerificareDs(dsD);
    if (!ok && event) event->ignore();
    return ok;
}

// ---------------------------------------------------------------- folders

QString fncGetTempDirectory() { return kvo::os::tempDirectory(); }

// ---------------------------------------------------------------- printed forms

bool umpleComboBoxTipizate(QComboBox* pComboBox, const QString& pTipizat, bool pDaNuTipizatStrict, bool pDaNuValuta) {
    kvo::db::Query q(&dmKvo->pgConn, pDaNuTipizatStrict ? kSqlTipizateStrict : kSqlTipizateFamily);
    q.setParam(QStringLiteral("pTipizat"), pDaNuTipizatStrict ? pTipizat : likeLiteral(pTipizat) + QStringLiteral("_%"));
    q.setParam(QStringLiteral("pDaNuValuta"), pDaNuValuta);
    q.open();
    pComboBox->clear();
    const int col = q.fieldIndex(QStringLiteral("r_java_service"));
    for (int pos = 0; pos < q.recordCount(); ++pos) pComboBox->addItem(q.valueAt(q.physicalRow(pos), col).toString());
    if (pComboBox->count() > 0) pComboBox->setCurrentIndex(0);
    q.close();
    return false;
}

// ---------------------------------------------------------------- text import

QStringList splitImportLines(const QByteArray& bytes) {
    const QString text = kvo::os::decodeTextFile(bytes);
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    // Nothing after the final line break, nor blank lines an editor left at
    // the end, is a line of data.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
    return lines;
}

bool fncPreluareFisierTabDelimited(QString pNumeFisier, bool pDaNuDialog, const QString& pNumeTabelaTmp,
                                   const ImportStep& pServerStep, kvo::db::Connection* conn) {
    if (pDaNuDialog) {
        const QString chosen = kvo::proc::openFileName(nullptr, QString(), pNumeFisier, QString());
        if (chosen.isEmpty()) return false;
        pNumeFisier = chosen;
    }
    const QString tableName = workTableName(pNumeTabelaTmp);
    const QString table = kvo::db::quoteQualifiedIdent(tableName);

    QFile f(pNumeFisier);
    if (!f.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(QStringLiteral("Fisierul \"%1\" nu poate fi citit: %2")
                                     .arg(QDir::toNativeSeparators(pNumeFisier), f.errorString())
                                     .toStdString());
    }
    // The lines as splitImportLines() makes them, read in place from the
    // decoded text in UTF-8 (a file in UTF-8 is that text already): no copy
    // of a large file line by line, nor a list of its lines.
    const QByteArray raw = f.readAll();
    f.close();
    using kvo::os::TextEncoding;
    const TextEncoding encoding = kvo::os::detectEncoding(raw);
    const QByteArray text = encoding == TextEncoding::Utf8      ? raw
                            : encoding == TextEncoding::Utf8Bom ? raw.sliced(3)
                                                                : kvo::os::decodeTextFile(raw).toUtf8();
    // The line [from, to) without its carriage return.
    auto lineAt = [&text](qsizetype from, qsizetype to) {
        QByteArrayView line(text.constData() + from, to - from);
        if (line.endsWith('\r')) line.chop(1);
        return line;
    };
    // The end of the last line that holds something: blank lines at the end
    // are no data.
    qsizetype end = text.size();
    for (;;) {
        const qsizetype start = end > 0 ? text.lastIndexOf('\n', end - 1) + 1 : 0;
        if (!QString::fromUtf8(lineAt(start, end)).trimmed().isEmpty() || start == 0) break;
        end = start - 1;
    }
    const qsizetype headingEnd = text.indexOf('\n');
    if (headingEnd < 0 || headingEnd >= end) {
        kvo::screens::showMessage(kMsgNoData);
        return false;
    }

    kvo::db::Connection& c = conn ? *conn : dmKvo->pgConn;
    kvo::db::Transaction tx(c);
    c.exec(QStringLiteral("drop table if exists %1;").arg(table));
    c.exec(QStringLiteral("CREATE  TABLE %1(rand text)").arg(table));
    {
        kvo::db::CopyIn copy = c.beginCopy(tableName, {QStringLiteral("rand")});
        for (qsizetype from = headingEnd + 1; from <= end;) {  // after the column headings
            qsizetype to = text.indexOf('\n', from);
            if (to < 0 || to > end) to = end;
            copy.addText(lineAt(from, to));
            from = to + 1;
        }
        copy.finish();
    }
    if (pServerStep) {
        pServerStep(c);
        c.exec(QStringLiteral("drop table if exists %1;").arg(table));
    }
    tx.commit();
    return true;
}

// ---------------------------------------------------------------- file dialogs

namespace kvo::proc {

QString openFileName(QWidget* parent, const QString& caption, const QString& preset, const QString& filter) {
    kvo::screens::CursorPause pause;
    return kvo::services().fileDialog(kvo::FileDialogKind::Open, parent, caption, preset, filter);
}

QString saveFileName(QWidget* parent, const QString& caption, const QString& preset, const QString& filter) {
    kvo::screens::CursorPause pause;
    return kvo::services().fileDialog(kvo::FileDialogKind::Save, parent, caption, preset, filter);
}

QString folderName(QWidget* parent, const QString& caption, const QString& preset) {
    kvo::screens::CursorPause pause;
    return kvo::services().fileDialog(kvo::FileDialogKind::Folder, parent, caption, preset, QString());
}

}  // namespace kvo::proc
