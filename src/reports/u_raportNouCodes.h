#pragma once
// The report codes of the new report launcher (TfrmRaportNou), as data.
//
// Everything the launcher does for a catalogue row of raport_jr is decided
// by its code (r_java_service), compared exactly and case-sensitively:
//   - the layout: which period edits are shown, whether both edits start at
//     today's date, whether the period buttons stay, and which filter
//     choosers sit in which row;
//   - the print family: the filters in WHERE order (chooser and column
//     expression), the call (period-data with six dates, or title-and-where),
//     the title and WHERE templates, the data_list write made before the
//     call and whether the research function runs first;
//   - the export screen that "ExportExcel" opens, by registry key.
// A code that is in none of the tables is listed and does nothing.
//
// planPrint() is the whole of "Print" but the execution: from the code, the
// two dates and the chooser boxes it gives the message to show or the
// request to send. The chooser boxes are editable: a box is taken only when
// it reads as a list of SQL string literals (accounts: ('conts','conta')
// pairs), and its values are quoted again with the server's rules before
// they reach the WHERE text.
#include "core/data/u_periodGuard.h"

#include <QDate>
#include <QMap>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace kvo::raportnou {

// ---------------------------------------------------------------- choosers

enum class Chooser { partener, cont, grPartener, moneda, loc, grDoc, magazie, articol, comanda, comandaInt };

struct ChooserDef {
    Chooser id;
    QString name;           // the layout's name: "partener"
    QString buttonObject;   // object name of the button
    QString buttonCaption;  // "alege Parteneri"
    QString boxObject;      // the text box: "cxTextEditSelPart"
    QString hint;           // the text box's hint: "parteneri selectati"
    QString dialogKey;      // registry key of the two-list dialog: "frmFiltruPartener"
    QString resultField;    // the dialog's result field: "vParteneriSelectati"
    bool pairs = false;     // accounts: ('conts','conta') pairs
};

// The ten choosers, in the order of the screen.
const QList<ChooserDef>& choosers();
const ChooserDef& chooser(Chooser id);

// The box text as a list of literals quoted again by the server's rules
// (single values: 'a','b'; pairs: ('a','b'),('c','d')), empty for an empty
// box; nullopt when the text does not read as such a list. Accepted forms of
// a literal: '...' with '' for a quote, and E'...' with backslash escapes
// (what quote_literal makes of a value with a backslash).
std::optional<QString> requoteList(const QString& text, bool pairs);
// The refusal of a box that is not a list: names the chooser.
QString badBoxMessage(const ChooserDef& def);

// ---------------------------------------------------------------- layouts

enum class PeriodEdits { Both, EndOnly, None };

struct Placement {
    Chooser chooser;
    int row;  // 1..5
};

struct Layout {
    PeriodEdits period = PeriodEdits::Both;
    bool presetToday = false;
    bool periodButtons = true;
    QList<Placement> choosers;
};

// The layout of a code; nullopt: the reset state stays.
std::optional<Layout> layoutFor(const QString& code);

// Where a chooser of a row sits inside the group "cum se listeaza".
int chooserButtonLeft();
int chooserBoxLeft();
int chooserButtonTop(int row);
int chooserBoxTop(int row);

// ---------------------------------------------------------------- print families

enum class CallKind { PeriodData, TitleAndWhere };
enum class DateSource { Start, End, Today, StartMinusOne };
enum class FilterForm { In, CaseWhenIn, DebCred };
enum class PeriodWrite { None, StartEnd, StartEndSecondEndBeforeStart };

struct FilterSpec {
    Chooser chooser;
    QString column;  // the column expression: "partener", "(conts_doc, conta_doc)"
    FilterForm form = FilterForm::In;
};

struct Family {
    int number = 0;
    QStringList codes;
    QList<FilterSpec> filters;  // in WHERE order
    CallKind call = CallKind::PeriodData;
    std::array<DateSource, 6> dates{};  // period-data: the six dates in call order
    // Title-and-where: the title and WHERE templates. Placeholders:
    //   {first} {last}  first and last day of the start date's month, SQL literals
    //   {start} {end}   the two edits, SQL literals
    //   {luna}          the start date as "MMMM yyyy" (title)
    //   {start_txt} {end_txt}  the two edits as "dd.MM.yyyy" (title)
    // An empty WHERE template: the WHERE text comes from the filters.
    QString titleTemplate;
    QString whereTemplate;
    PeriodWrite write = PeriodWrite::None;
    bool research = false;  // the research codes run o_ovelt_balanta_cercetare first
};

const QList<Family>& families();
// The family of a code, nullptr for none.
const Family* familyOf(const QString& code);
// Filters a code adds after its family's (the cost places of two customer codes).
QList<FilterSpec> extraFilters(const QString& code);
// The codes that fill the research tables before they are printed or exported.
bool isResearchCode(const QString& code);

// The code that has only an Excel export.
inline const QString kExcelOnlyCode = QStringLiteral("rCOCheltVenInAvansPer");
QString excelOnlyMessage();

// ---------------------------------------------------------------- WHERE rule

// A box's text for a chooser (already quoted again), empty for none.
using BoxTexts = QMap<Chooser, QString>;

// The WHERE text of a list of filters: for each filter with a non-empty box,
// the first becomes "where <column> in (<box>)" and the others append
// "  and <column> in (<box>)"; the special forms stand as they are written.
QString whereText(const QList<FilterSpec>& filters, const BoxTexts& boxes);

// ---------------------------------------------------------------- dates

// The launcher's empty date: day number -700000 counted from 30 December 1899.
QDate emptyDate();
// An edit's value as the call sends it (the empty date when empty).
inline QDate sentDate(const QDate& d) { return d.isValid() ? d : emptyDate(); }
// 'yyyy-MM-dd' as an SQL literal.
QString dateLiteral(const QDate& d);

// ---------------------------------------------------------------- the print plan

struct PrintInput {
    QString code;
    QDate start, end;  // invalid: the edit is empty
    bool startVisible = true, endVisible = true;
    QDate today;
    QMap<Chooser, QString> boxes;  // the boxes as the operator left them
};

struct PrintPlan {
    enum class Kind { Nothing, Message, Send };
    Kind kind = Kind::Nothing;
    QString message;
    // Send:
    CallKind call = CallKind::PeriodData;
    std::array<QDate, 6> dates{};
    QString title;
    QString where;
    kvo::PeriodRow periodRow;  // written under the guard before the call (may be empty)
    bool research = false;
};

PrintPlan planPrint(const PrintInput& in);

inline const QString kStartMissing = QStringLiteral("Data de inceput trebuie completata...");
inline const QString kEndMissing = QStringLiteral("Data de sfarsit trebuie completata...");

// ---------------------------------------------------------------- export screens

enum class ExportExtra { None, IntrastatDatesBefore, ResearchAfter };

struct ExportTarget {
    QStringList codes;
    QString screenKey;  // registry key: "frmExportExcelFurnViewBalAvans"
    ExportExtra extra = ExportExtra::None;
};

// In the order in which the launcher tests the codes.
const QList<ExportTarget>& exportTargets();

// The two purchase journals written as XML.
struct XmlJournal {
    QString code;
    QString sql;
    QString fileName;
    QString folder;  // relative to the working folder
};
const XmlJournal* xmlJournalFor(const QString& code);

}  // namespace kvo::raportnou
