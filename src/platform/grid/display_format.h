#pragma once
// Display formats of numeric grid columns and footer sums. The grammar
// ("#,##0.00", "###,###", ",0.00;-,0.00", "#0.##") is kvo::db::NumberFormat's,
// shared with the report engine; an empty zero section is as if absent. An
// empty format gives the shortest exact text of the value.
//
// Rounding is decimal, half away from zero, so 2.345 with "0.00" is "2.35"
// whether it comes as a Decimal or as a double. The separators written are
// those of FormatSettings (default '.' and ',').
#include "platform/db/decimal.h"

#include <QChar>
#include <QString>

namespace kvo::grid {

struct FormatSettings {
    QChar decimalSeparator = QLatin1Char('.');
    QChar thousandSeparator = QLatin1Char(',');
};

// The separators the grids use (the program may set them once at start-up).
const FormatSettings& defaultFormatSettings();
void setDefaultFormatSettings(const FormatSettings& settings);
// Changes whenever setDefaultFormatSettings() is called (texts formatted
// before may read otherwise now).
quint64 defaultFormatSettingsVersion();

QString formatNumber(const QString& format, const kvo::db::Decimal& value,
                     const FormatSettings& settings = defaultFormatSettings());
QString formatNumber(const QString& format, double value, const FormatSettings& settings = defaultFormatSettings());
QString formatNumber(const QString& format, qint64 value, const FormatSettings& settings = defaultFormatSettings());

// The same format as an Excel number format code ("," grouping written the
// way Excel wants it: ",0.00;-,0.00" -> "#,##0.00;-#,##0.00"). Empty stays
// empty (Excel's General).
QString excelNumberFormat(const QString& format);

// Qt date format ("dd.MM.yyyy hh:mm") -> Excel number format ("dd.mm.yyyy hh:mm").
QString excelDateFormat(const QString& qtFormat);

}  // namespace kvo::grid
