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
#include <cstring>
#include <optional>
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

namespace {

// The chunk the import reads a file in: the file is never held whole when
// it is UTF-8 (a buffer of its size costs a page fault every 4 KiB, more
// than reading it).
constexpr qint64 kImportChunk = 1 << 20;

[[noreturn]] void throwUnreadable(const QFile& f) {
    throw std::runtime_error(QStringLiteral("Fisierul \"%1\" nu poate fi citit: %2")
                                 .arg(QDir::toNativeSeparators(f.fileName()), f.errorString())
                                 .toStdString());
}

// Reads `f` from its start in parts of whole lines, each handed to
// `part(bytes, last)` in one buffer reused from part to part; `last` is the
// file's end, whose line may lack its line break. A line longer than a
// chunk is read on until its end. Stops, returning false, when `part` does.
template <class Part>
bool readInLines(QFile& f, Part part) {
    if (!f.seek(0)) throwUnreadable(f);
    QByteArray buf;
    qsizetype kept = 0;  // the unfinished line of the read before
    for (;;) {
        buf.resize(kept + kImportChunk);
        const qint64 n = f.read(buf.data() + kept, kImportChunk);
        if (n < 0) throwUnreadable(f);
        const qsizetype size = kept + qsizetype(n);
        const bool last = n == 0;
        const qsizetype upto = last ? size : QByteArrayView(buf.constData(), size).lastIndexOf('\n') + 1;
        if (upto > 0 && !part(QByteArrayView(buf.constData(), upto), last)) return false;
        if (last) return true;
        kept = size - upto;
        if (kept > 0 && upto > 0) std::memmove(buf.data(), buf.constData() + upto, size_t(kept));
    }
}

// True when the whole file is UTF-8 (with or without its byte-order mark)
// with no zero byte: the case in which its bytes are its text. Qt's check
// refuses what kvo::os::isValidUtf8 refuses (overlong forms, surrogates,
// code points above U+10FFFF), ten times faster.
bool isPlainUtf8File(QFile& f) {
    return readInLines(f, [](QByteArrayView part, bool) { return !part.contains('\0') && part.isValidUtf8(); });
}

bool isBlankLine(QByteArrayView line) {
    for (const char ch : line) {
        const auto u = static_cast<unsigned char>(ch);
        if (u == ' ' || (u >= '\t' && u <= '\r')) continue;
        if (u < 0x80) return false;
        return QString::fromUtf8(line).trimmed().isEmpty();  // the other spaces of Unicode
    }
    return true;
}

// The lines of an import in UTF-8, sent to the work table as they come: the
// heading is skipped; a blank line (nothing but blanks and tabs) is held
// back until a line with something follows, so that blank lines at the end
// are no data; the first line of data begins the transaction, drops and
// makes the work table and begins the COPY. Destroyed before commit(), it
// rolls everything back.
class ImportLines {
public:
    ImportLines(kvo::db::Connection& c, QString tableName) : c_(c), tableName_(std::move(tableName)) {}

    // Whole lines of `text`; `last`: its end, whose line may lack its break.
    void add(QByteArrayView text, bool last) {
        qsizetype from = 0;
        while (from < text.size()) {
            const auto* nl = static_cast<const char*>(std::memchr(text.data() + from, '\n', size_t(text.size() - from)));
            Q_ASSERT(nl || last);
            const qsizetype to = nl ? nl - text.data() : text.size();
            QByteArrayView line(text.data() + from, to - from);
            if (line.endsWith('\r')) line.chop(1);
            this->line(line);
            from = to + 1;
        }
    }
    bool hasData() const { return copy_.has_value(); }
    void finishCopy() { copy_->finish(); }
    void commit() { tx_->commit(); }

private:
    void line(QByteArrayView line) {
        if (heading_) {
            heading_ = false;
            return;
        }
        if (isBlankLine(line)) {
            held_.append(line.toByteArray());
            return;
        }
        if (!copy_) begin();
        for (const QByteArray& blank : std::as_const(held_)) copy_->addText(QByteArrayView(blank));
        held_.clear();
        copy_->addText(line);
    }
    void begin() {
        const QString table = kvo::db::quoteQualifiedIdent(tableName_);
        tx_.emplace(c_);
        c_.exec(QStringLiteral("drop table if exists %1;").arg(table));
        c_.exec(QStringLiteral("CREATE  TABLE %1(rand text)").arg(table));
        copy_.emplace(c_.beginCopy(tableName_, {QStringLiteral("rand")}));
    }

    kvo::db::Connection& c_;
    const QString tableName_;
    bool heading_ = true;
    QList<QByteArray> held_;
    std::optional<kvo::db::Transaction> tx_;  // before the copy: it ends after it
    std::optional<kvo::db::CopyIn> copy_;
};

}  // namespace

bool fncPreluareFisierTabDelimited(QString pNumeFisier, bool pDaNuDialog, const QString& pNumeTabelaTmp,
                                   const ImportStep& pServerStep, kvo::db::Connection* conn) {
    if (pDaNuDialog) {
        const QString chosen = kvo::proc::openFileName(nullptr, QString(), pNumeFisier, QString());
        if (chosen.isEmpty()) return false;
        pNumeFisier = chosen;
    }
    const QString tableName = workTableName(pNumeTabelaTmp);

    QFile f(pNumeFisier);
    if (!f.open(QIODevice::ReadOnly)) throwUnreadable(f);
    kvo::db::Connection& c = conn ? *conn : dmKvo->pgConn;
    ImportLines lines(c, tableName);
    if (isPlainUtf8File(f)) {
        // Its bytes are its text: read again part by part and sent as read
        // (a byte-order mark is no part of the heading).
        bool first = true;
        readInLines(f, [&](QByteArrayView part, bool last) {
            if (first && part.startsWith("\xEF\xBB\xBF")) part = part.sliced(3);
            first = false;
            lines.add(part, last);
            return true;
        });
    } else {
        // A code page or UTF-16: decoded whole, or refused at the line of its
        // first bad byte (kvo::os::TextDecodeError) before anything is sent.
        if (!f.seek(0)) throwUnreadable(f);
        const QByteArray raw = f.readAll();
        lines.add(QByteArrayView(kvo::os::decodeTextFile(raw).toUtf8()), true);
    }
    f.close();
    if (!lines.hasData()) {
        kvo::screens::showMessage(kMsgNoData);
        return false;
    }
    lines.finishCopy();
    if (pServerStep) {
        pServerStep(c);
        c.exec(QStringLiteral("drop table if exists %1;").arg(kvo::db::quoteQualifiedIdent(tableName)));
    }
    lines.commit();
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
