#pragma once
// Reconciling printed figures in tests: the amounts a page prints, read back
// from its text, and an independent sum computed by SQL over the base tables.
// Both sides are compared as exact two-decimal strings ("39000.00"), so a
// test fails on a single cent.
//
//   const QString text = kvo::test::pdfText(pdf);            // or PrintedPage::text
//   EXPECT_EQ(kvo::test::amountsOnLine(text, "Total").value(0),
//             kvo::test::sqlAmount(conn, "select sum(val_inv) from tavur where ..."));
#include "pdf_readback.h"
#include "platform/db/connection.h"
#include "platform/db/decimal.h"
#include "platform/db/params.h"
#include "platform/db/result.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace kvo::test {

// Every amount with two decimals on a line, as the report formats print them
// ("#,##0.00": "39,000.00", "-1,234.50", "(1,234.50)" for a negative; a
// Romanian "39.000,00" is read too), normalised to plain "39000.00" /
// "-1234.50", left to right.
inline QStringList amountsIn(const QString& line) {
    static const QRegularExpression re(
        QStringLiteral(R"((?<![\w.,])(-|\()?(\d{1,3}(?:([,.])\d{3})*|\d+)([.,])(\d{2})(\))?(?![\w.,]?\d))"));
    QStringList out;
    auto it = re.globalMatch(line);
    while (it.hasNext()) {
        const auto m = it.next();
        if (!m.captured(3).isEmpty() && m.captured(3) == m.captured(4)) continue;  // "1,234,56": not an amount
        QString whole = m.captured(2);
        whole.remove(QLatin1Char(',')).remove(QLatin1Char('.'));
        const QString v = whole + QLatin1Char('.') + m.captured(5);
        const bool negative = m.captured(1) == QLatin1String("-") || (m.captured(1) == QLatin1String("(") && !m.captured(6).isEmpty());
        out << kvo::db::Decimal::fromString((negative ? QStringLiteral("-") : QString()) + v).toString(2);
    }
    return out;
}

// The lines of a page's text that contain `label`.
inline QStringList linesWith(const QString& text, const QString& label) {
    QStringList out;
    for (const QString& l : text.split(QLatin1Char('\n')))
        if (l.contains(label)) out << l;
    return out;
}

// The amounts of the nth line (0: the first) that contains `label`; empty
// when there is no such line.
inline QStringList amountsOnLine(const QString& text, const QString& label, int nth = 0) {
    const QStringList lines = linesWith(text, label);
    return nth < lines.size() ? amountsIn(lines.at(nth)) : QStringList();
}

// The amounts of the last line that contains `label` and prints amounts: a
// report's total row ("Total") after the group totals ("Total 1", ...) and
// the column captions ("Total sume D") that precede it. Empty when there is
// no such line.
inline QStringList lastAmountsOnLine(const QString& text, const QString& label) {
    const QStringList lines = linesWith(text, label);
    for (int i = lines.size() - 1; i >= 0; --i) {
        const QStringList a = amountsIn(lines.at(i));
        if (!a.isEmpty()) return a;
    }
    return QStringList();
}

// An independent figure: the first column of the first row of `sql`, rounded
// to the cent ("0.00" when the query finds nothing or the sum is null).
inline QString sqlAmount(kvo::db::Connection& conn, const QString& sql, const kvo::db::Params& params = {}) {
    const kvo::db::Value v = conn.scalar(sql, params);
    return v.isNull() ? QStringLiteral("0.00") : v.toDecimal().toString(2);
}

// Several independent figures at once: the columns of the first row of
// `sql`, each rounded to the cent ("0.00" for a null).
inline QStringList sqlAmounts(kvo::db::Connection& conn, const QString& sql, const kvo::db::Params& params = {}) {
    QStringList out;
    const kvo::db::Result r = conn.select(sql, params);
    if (r.rowCount() == 0) return out;
    for (int c = 0; c < r.columnCount(); ++c) {
        const kvo::db::Value v = r.value(0, c);
        out << (v.isNull() ? QStringLiteral("0.00") : v.toDecimal().toString(2));
    }
    return out;
}

}  // namespace kvo::test
