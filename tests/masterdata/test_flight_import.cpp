// Flight-schedule import: the workbook reader (cells by reference, shared,
// inline and rich strings, numbers in plain decimal, date and time formats
// as ISO text, the active sheet of a libxlsxwriter file and of a file zipped
// here by hand, .csv), the load into the connection's own acurse_avion
// (header width, padding, empty rows, a header too wide refused, escaping
// of tab, newline and backslash) and the orders made from it per connection.
#include "masterdata/u_frmImportCurseAvioaneExcel.h"

#include "core/data/u_dmKvo.h"
#include "core/data/u_globals.h"
#include "core/screens/u_screens.h"

#include "platform/db/connection.h"
#include "platform/grid/xlsx_reader.h"

#include "kvo_dm_fixture.h"
#include "test_connection.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <QTableWidget>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <xlsxwriter.h>
#include <zlib.h>

// gtest finds this printer by argument-dependent lookup, so it stands in the global namespace,
// beside QString, and not in the anonymous one below. With it a failed comparison shows readable
// quoted text instead of a list of QChar values.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using Rows = std::vector<std::vector<std::string>>;

// A zip of stored entries, as a hand-made workbook.
QByteArray storedZip(const QList<QPair<QString, QByteArray>>& files) {
    // `out` takes the local headers with their data, `central` the matching directory records.
    // Both grow in the same loop, because each directory record needs the offset of its local
    // header.
    QByteArray out, central;
    // Zip numbers are little-endian whatever the host: 300 (0x012C) is written as 2C 01.
    auto u16 = [](QByteArray& b, quint16 v) {
        b.append(char(v & 0xff));
        b.append(char(v >> 8));
    };
    // Low byte first as well: 0x04034b50 comes out as 50 4B 03 04, the "PK" mark that opens an
    // entry.
    auto u32 = [](QByteArray& b, quint32 v) {
        for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xff));
    };
    for (const auto& f : files) {
        const QByteArray name = f.first.toUtf8();
        // The checksum covers the uncompressed bytes. As entries are stored as they are, these are
        // also the bytes written below.
        const quint32 crc = crc32(0, reinterpret_cast<const Bytef*>(f.second.constData()), uInt(f.second.size()));
        // Taken before anything of this entry is written, so it points at the entry's own header:
        // 0 for the first file, and for the next one the total length of the header, name and data
        // before it.
        const quint32 offset = quint32(out.size());
        u32(out, 0x04034b50);
        // The third value is the compression method, and 0 means stored. That is why the next line
        // can write the same size twice, once as compressed and once as uncompressed.
        u16(out, 20); u16(out, 0); u16(out, 0); u16(out, 0); u16(out, 0);
        u32(out, crc); u32(out, quint32(f.second.size())); u32(out, quint32(f.second.size()));
        // The length counts UTF-8 bytes, not QString characters, so it still fits the appended
        // name if that has letters outside ASCII. The second value says that no extra field
        // follows.
        u16(out, quint16(name.size())); u16(out, 0);
        out += name;
        out += f.second;
        // The directory record repeats the checksum, sizes and name of the local header. The two
        // must agree, since a reader may take the values from either place.
        u32(central, 0x02014b50);
        u16(central, 20); u16(central, 20); u16(central, 0); u16(central, 0); u16(central, 0); u16(central, 0);
        u32(central, crc); u32(central, quint32(f.second.size())); u32(central, quint32(f.second.size()));
        u16(central, quint16(name.size())); u16(central, 0); u16(central, 0); u16(central, 0); u16(central, 0);
        // The last field leads a reader from the directory back to the local header of this entry.
        u32(central, 0); u32(central, offset);
        central += name;
    }
    // Must be read before the directory is appended: at this point the size of `out` is exactly
    // where the directory starts.
    const quint32 cdOffset = quint32(out.size());
    out += central;
    u32(out, 0x06054b50);
    // The entry count appears twice, for this disk and for the whole archive. They are equal
    // because the archive is in one piece.
    u16(out, 0); u16(out, 0); u16(out, quint16(files.size())); u16(out, quint16(files.size()));
    u32(out, quint32(central.size())); u32(out, cdOffset); u16(out, 0);
    return out;
}

// Fixture for the tests that need a database. DmTest supplies `dm`, `dbs` and the recorded
// `services` messages; this class adds a temporary directory for input files and a way to read
// back the loaded table.
class FlightImport : public kvo::test::DmTest {
protected:
    void SetUp() override {
        DmTest::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on to write
        // files into a directory that could not be made.
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        // The screen goes first, ahead of the base tear-down, so that it does not outlive the
        // connection and services it works with.
        kvo::screens::destroy(QStringLiteral("frmImportCurseAvioaneExcel"));
        DmTest::TearDown();
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Returns the full path, ready to hand to importFile. The QFile is closed when the function
    // ends, so the bytes are on disk before the caller opens the file. The open is checked with
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    QString writeFile(const QString& name, const QByteArray& bytes) const {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path(name);
    }
    // The work table as the screen's connection sees it.
    Rows table() {
        Rows out;
        // A temporary table can be read just from the session that made it, so the query has to go
        // through the data module's connection and not through `dbs`. Ordering by ctid gives the
        // physical order, which for a freshly filled table is the order of loading.
        const kvo::db::Result r = dm->dm().pgConn.select(
            "select zi, avion, nrcursa, ruta, plecare, sosire from pg_temp.acurse_avion order by ctid");
        for (int i = 0; i < r.rowCount(); ++i) {
            std::vector<std::string> row;
            // Null gets its own marker, so that a missing cell and an empty text compare as
            // different.
            for (int c = 0; c < 6; ++c) row.push_back(r.isNull(i, c) ? "<null>" : r.value(i, c).toString().toStdString());
            out.push_back(row);
        }
        return out;
    }
    // A workbook made with libxlsxwriter: a first sheet, and the schedule on
    // the second sheet, which is the active one.
    QString libxlsxwriterWorkbook() const {
        const QString file = path("zboruri.xlsx");
        lxw_workbook* wb = workbook_new(file.toUtf8().constData());
        lxw_worksheet* first = workbook_add_worksheet(wb, "Prima");
        // Decoy text: a reader that took the first sheet instead of the active one would load
        // this.
        worksheet_write_string(first, 0, 0, "alta foaie", nullptr);
        lxw_worksheet* ws = workbook_add_worksheet(wb, "Zboruri");
        lxw_format* date = workbook_add_format(wb);
        format_set_num_format(date, "dd/mm/yyyy");
        // The built-in format is given by number alone, without a format code, so the reader has
        // to know from the number that it is a date. The custom format above is recognised by its
        // code.
        lxw_format* builtinDate = workbook_add_format(wb);
        format_set_num_format_index(builtinDate, 14);
        lxw_format* time = workbook_add_format(wb);
        format_set_num_format(time, "hh:mm");
        const char* header[] = {"zi", "avion", "nrcursa", "ruta", "plecare", "sosire"};
        for (int c = 0; c < 6; ++c) worksheet_write_string(ws, 0, lxw_col_t(c), header[c], nullptr);
        // libxlsxwriter stores the date as a day serial, here 45809, and the cell's format is what
        // marks it as a date. Rows and columns in these calls count from 0, so row 1 is the second
        // row of the sheet.
        lxw_datetime d1 = {2025, 6, 1, 0, 0, 0};
        worksheet_write_datetime(ws, 1, 0, &d1, date);
        // Written as text, so the leading zeros must survive the import.
        worksheet_write_string(ws, 1, 1, "007", nullptr);
        worksheet_write_number(ws, 1, 2, 12, nullptr);
        worksheet_write_number(ws, 1, 3, 1234.5, nullptr);
        // With no date part the value is just a fraction of a day: 10.5 / 24 = 0.4375.
        lxw_datetime t1 = {0, 0, 0, 10, 30, 0};
        worksheet_write_datetime(ws, 1, 4, &t1, time);
        // Eleven digits do not fit a 32-bit integer, and the import must give them back in full,
        // without an exponent.
        worksheet_write_number(ws, 1, 5, 12345678901.0, nullptr);
        // Row 3: cells 2 and 4 absent.
        lxw_datetime d2 = {2025, 6, 2, 0, 0, 0};
        worksheet_write_datetime(ws, 2, 0, &d2, builtinDate);
        worksheet_write_string(ws, 2, 2, "RO302", nullptr);
        worksheet_write_string(ws, 2, 4, "", nullptr);
        // Row 4 empty, row 5 with the characters COPY must escape.
        worksheet_write_string(ws, 4, 0, "a\tb", nullptr);
        worksheet_write_string(ws, 4, 1, "x\ny", nullptr);
        worksheet_write_string(ws, 4, 2, "c:\\zbor", nullptr);
        // The cell holds the two characters \N, which is the null marker of COPY's text format.
        // Unless the backslash is escaped, the cell would arrive as null.
        worksheet_write_string(ws, 4, 3, "\\N", nullptr);
        // Makes the second sheet the active one; without this call the first sheet stays active.
        worksheet_activate(ws);
        // The file is written here and the workbook with its sheets and formats is freed, so none
        // of these pointers may be used afterwards.
        EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
        return file;
    }

    // gtest builds a new fixture object for each test, so every test has its own directory,
    // removed with its files when the object goes.
    QTemporaryDir dir;
};

TEST(SheetText, PlainDecimalAndFormats) {
    // Pairs of number text as a sheet may hold it and the expected plain form. 1.2345678901E+10
    // moves the point ten places and becomes 12345678901; 0.10000000000000001 must keep all its
    // digits, where a shortest-form double would print 0.1; minus zero loses its sign.
    const QList<QPair<QString, QString>> numbers = {{"12", "12"},           {"1234.5", "1234.5"},
                                                    {"12345678901", "12345678901"}, {"1.2345678901E+10", "12345678901"},
                                                    {"1E+20", "100000000000000000000"}, {"-2.5E-3", "-0.0025"},
                                                    {"0.10000000000000001", "0.10000000000000001"}, {"-0", "0"}};
    for (const auto& n : numbers) EXPECT_EQ(kvo::grid::plainDecimal(n.first), n.second) << n.first.toStdString();

    struct Fmt {
        int id;
        QString code;
        bool date, time;
    };
    // An empty code means the id alone decides. In "hh:mm" the mm stands for minutes and must not
    // set the date flag, while in "d mmmm yyyy" it is a month and must not set the time flag. The
    // bracketed prefix and the quoted word are no obstacle to recognising the rest.
    const QList<Fmt> formats = {{14, "", true, false},        {20, "", false, true},         {22, "", true, true},
                                {0, "", false, false},         {2, "", false, false},         {164, "dd/mm/yyyy", true, false},
                                {165, "hh:mm", false, true},   {166, "[$-418]d mmmm yyyy;@", true, false},
                                {167, "#,##0.00", false, false}, {168, "\"ora\" hh:mm", false, true},
                                {169, "yyyy-mm-dd hh:mm", true, true}, {170, "0.00%", false, false}};
    for (const Fmt& f : formats) {
        // Cleared for each format, so that a result left from the previous one cannot pass for
        // this one.
        bool d = false, t = false;
        kvo::grid::isDateTimeFormat(f.id, f.code, &d, &t);
        EXPECT_EQ(d, f.date) << f.id << " " << f.code.toStdString();
        EXPECT_EQ(t, f.time) << f.id << " " << f.code.toStdString();
    }
    // The whole part of a serial counts days and the fraction is the time of day: 0.4375 * 24 =
    // 10.5 hours, so 10:30. With both flags set the two parts are joined by a space.
    EXPECT_EQ(kvo::grid::serialToIso(45809, true, false, false), "2025-06-01");
    EXPECT_EQ(kvo::grid::serialToIso(0.4375, false, true, false), "10:30");
    EXPECT_EQ(kvo::grid::serialToIso(45809.4375, true, true, false), "2025-06-01 10:30");
    // The index counts from 0 and ignores the row digits. The letters are base 26 with A as 1: AA
    // is 1 * 26 + 1 = 27, less 1 gives 26.
    EXPECT_EQ(kvo::grid::columnIndexOfReference("C7"), 2);
    EXPECT_EQ(kvo::grid::columnIndexOfReference("AA10"), 26);
}

TEST_F(FlightImport, LibxlsxwriterWorkbookActiveSheet) {
    const QString file = libxlsxwriterWorkbook();
    TfrmImportCurseAvioaneExcel* f = frmImportCurseAvioaneExcel();
    ASSERT_TRUE(f->importFile(file));
    EXPECT_EQ(services.texts(), QStringList{"Fisierul a fost importat!"});
    EXPECT_EQ(f->columnCount, 6);
    // The header row is not loaded and the empty sheet row is skipped, so sheet rows 2, 3 and 5
    // become three table rows. Absent cells arrive as null and do not shift the cells after them.
    EXPECT_EQ(table(), (Rows{{"2025-06-01", "007", "12", "1234.5", "10:30", "12345678901"},
                             {"2025-06-02", "<null>", "RO302", "<null>", "<null>", "<null>"},
                             {"a\tb", "x\ny", "c:\\zbor", "\\N", "<null>", "<null>"}}));
    EXPECT_EQ(f->ds.recordCount(), 3);
}

TEST_F(FlightImport, HandZippedWorkbookWithInlineAndRichStrings) {
    const QByteArray contentTypes = "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>";
    // The workbook has an unusual name and folder and an absolute target, so it can be found just
    // by following this relationship, not by assuming the customary path.
    const QByteArray rels =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"/book/wb.xml\"/></Relationships>";
    // activeTab counts from 0, so 1 means sheet B. Its r:id "rB" leads through the relationships
    // below to the part with the cells.
    const QByteArray workbook =
        "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<bookViews><workbookView activeTab=\"1\"/></bookViews><sheets>"
        "<sheet name=\"A\" sheetId=\"1\" r:id=\"rA\"/><sheet name=\"B\" sheetId=\"2\" r:id=\"rB\"/></sheets></workbook>";
    // These targets are relative to the workbook's own folder: foi/b.xml stands for
    // book/foi/b.xml.
    const QByteArray wbRels =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rA\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"foi/a.xml\"/>"
        "<Relationship Id=\"rB\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"foi/b.xml\"/>"
        "<Relationship Id=\"rS\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sir.xml\"/>"
        "</Relationships>";
    // Cells refer to these entries by position from 0. Entry 1 is rich text whose runs join to
    // "Bucuresti - Roma"; the phonetic text in rPh does not belong to the value and its x must not
    // appear.
    const QByteArray shared =
        "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<si><t>zi</t></si><si><r><t>Bucu</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">resti - Ro</t></r><rPh><t>x</t></rPh><r><t>ma</t></r></si>"
        "<si><t>0042</t></si></sst>";
    const QByteArray sheetA =
        "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>nu aceasta</t></is></c></row></sheetData></worksheet>";
    // Row 2 is missing, and in row 3 the cell D3 comes before C3, so cells have to be placed by
    // reference and not by order. Row 4 has a formula, whose stored result is wanted, and a
    // boolean, which is read as TRUE.
    const QByteArray sheetB =
        "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>avion</t></is></c>"
        "<c r=\"C1\" t=\"inlineStr\"><is><t>nr</t></is></c><c r=\"D1\" t=\"inlineStr\"><is><t>ruta</t></is></c></row>"
        "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>2</v></c><c r=\"D3\" t=\"s\"><v>1</v></c>"
        "<c r=\"C3\" t=\"inlineStr\"><is><r><t>RO</t></r><r><t>1</t></r></is></c></row>"
        "<row r=\"4\"><c r=\"B4\" t=\"str\"><f>A1</f><v>calculat</v></c><c r=\"C4\" t=\"b\"><v>1</v></c>"
        "<c r=\"E4\"><v>7</v></c></row>"
        "</sheetData></worksheet>";
    const QString file = writeFile("manual.xlsx", storedZip({{"[Content_Types].xml", contentTypes},
                                                             {"_rels/.rels", rels},
                                                             {"book/wb.xml", workbook},
                                                             {"book/_rels/wb.xml.rels", wbRels},
                                                             {"book/sir.xml", shared},
                                                             {"book/foi/a.xml", sheetA},
                                                             {"book/foi/b.xml", sheetB}}));
    TfrmImportCurseAvioaneExcel* f = frmImportCurseAvioaneExcel();
    ASSERT_TRUE(f->importFile(file)) << services.texts().join("|").toStdString();
    EXPECT_EQ(f->columnCount, 4);  // the header's width: the fifth cell of row 4 is not read
    EXPECT_EQ(table(), (Rows{{"0042", "<null>", "RO1", "Bucuresti - Roma", "<null>", "<null>"},
                             {"<null>", "calculat", "TRUE", "<null>", "<null>", "<null>"}}));
}

TEST_F(FlightImport, CsvHeaderWidthsAndRefusal) {
    TfrmImportCurseAvioaneExcel* f = frmImportCurseAvioaneExcel();
    // Header only: an empty table and the success text.
    ASSERT_TRUE(f->importFile(writeFile("gol.csv", "zi;avion;nrcursa;ruta;plecare;sosire\n")));
    EXPECT_EQ(services.texts(), QStringList{"Fisierul a fost importat!"});
    // The query itself would fail without a table, so this also shows that a file with just a
    // header still creates one.
    EXPECT_TRUE(table().empty());

    // Four header cells: the last two columns stay null; a short row is padded.
    services.clear();
    // Quotes protect the separator in "RO;1", and a doubled quote inside quotes stands for one.
    // The blank line gives no row.
    ASSERT_TRUE(f->importFile(writeFile("patru.csv", "zi;avion;nrcursa;ruta\n2025-06-01;B737;\"RO;1\";\"OTP-\"\"ATH\"\"\"\n\n"
                                                     "2025-06-02;A320\n")));
    EXPECT_EQ(table(), (Rows{{"2025-06-01", "B737", "RO;1", "OTP-\"ATH\"", "<null>", "<null>"},
                             {"2025-06-02", "A320", "<null>", "<null>", "<null>", "<null>"}}));

    // The sheet view shows the file as read: header row first, a short row short.
    QTableWidget* v = f->sheetView;
    ASSERT_EQ(v->rowCount(), 3);
    ASSERT_EQ(v->columnCount(), 4);
    // Columns are lettered as in a spreadsheet, so index 3 is D.
    EXPECT_EQ(v->horizontalHeaderItem(3)->text(), "D");
    EXPECT_EQ(v->item(0, 0)->text(), "zi");
    EXPECT_EQ(v->item(1, 2)->text(), "RO;1");
    EXPECT_EQ(v->item(2, 1)->text(), "A320");
    // A cell missing from a short row has no item at all, so code reading the view must check for
    // null before asking for the text.
    EXPECT_EQ(v->item(2, 2), nullptr);

    // Seven header cells: refused before the table is touched, the sheet still shown.
    services.clear();
    // This file is separated by commas, the earlier ones by semicolons; both are split into cells.
    // Seven columns are one more than the work table has.
    EXPECT_FALSE(f->importFile(writeFile("sapte.csv", "a,b,c,d,e,f,g\n1,2,3,4,5,6,7\n")));
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_EQ(services.messages[0].kind, kvo::MessageKind::Error);
    EXPECT_NE(services.messages[0].text, "Fisierul a fost importat!");
    // The two rows of the previous import are still there, while the view already shows the
    // refused file. After a refusal the view and the table therefore differ.
    EXPECT_EQ(table().size(), 2u);
    EXPECT_EQ(v->rowCount(), 2);
    EXPECT_EQ(v->columnCount(), 7);
    EXPECT_EQ(v->item(1, 6)->text(), "7");
}

TEST_F(FlightImport, UnreadableFileChangesNothing) {
    TfrmImportCurseAvioaneExcel* f = frmImportCurseAvioaneExcel();
    // A good import first, so that there are rows which the failed one could destroy.
    ASSERT_TRUE(f->importFile(writeFile("bun.csv", "zi;avion\n2025-06-01;B737\n")));
    services.clear();
    // The content begins like a zip entry but has no archive behind it, so a check of the first
    // bytes alone would accept it. The space after \x04 also ends the hex escape, which would
    // otherwise take in any hex digits that follow.
    EXPECT_FALSE(f->importFile(writeFile("stricat.xlsx", "PK\x03\x04 nu este o arhiva")));
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_EQ(services.messages[0].kind, kvo::MessageKind::Error);
    EXPECT_EQ(table(), (Rows{{"2025-06-01", "B737", "<null>", "<null>", "<null>", "<null>"}}));
}

TEST_F(FlightImport, CancelledDialogAndFailingInsert) {
    TfrmImportCurseAvioaneExcel* f = frmImportCurseAvioaneExcel();
    f->btnImportaClick();  // no answer queued: cancelled
    EXPECT_EQ(services.texts(), QStringList{"Nu s-a ales niciun fisier..."});
    // Nothing loaded on this connection: the function fails.
    services.clear();
    f->btnInsereazaClick();
    ASSERT_EQ(services.messages.size(), 1);
    const QString text = services.messages[0].text;
    const QString prefix = "Nu s-au inserat comenzile";
    EXPECT_TRUE(text.startsWith(prefix));
    // Makes sure there is text after the prefix before its first character is looked at; that
    // character must not be a blank.
    EXPECT_GT(text.size(), prefix.size());
    EXPECT_FALSE(text.mid(prefix.size(), 1).trimmed().isEmpty()) << "the message follows with no separator";
    EXPECT_TRUE(services.messages[0].text.contains("acurse_avion")) << services.messages[0].text.toStdString();
}

TEST_F(FlightImport, TwoConnectionsImportThenInsertTheirOwnOrders) {
    TfrmImportCurseAvioaneExcel* f = frmImportCurseAvioaneExcel();
    ASSERT_TRUE(f->importFile(writeFile("mine.csv", "zi;avion;nrcursa;ruta;plecare;sosire\n2025-07-01;B737;MY101;OTP-ATH;10:30;12:45\n")));
    // Another operator imports in the meantime on its own connection.
    kvo::db::Connection other(kvo::test::settingsFor(dbs->company()));
    other.open();
    // The same table name does not clash, because each session keeps its temporary tables in its
    // own schema.
    other.exec("create temporary table acurse_avion (zi text, avion text,nrcursa text, ruta text, plecare text, sosire text)");
    other.exec("insert into acurse_avion values ('2025-07-02', 'A320', 'OT202', 'CLJ-FCO', '08:00', '10:00')");

    services.clear();
    f->btnInsereazaClick();
    EXPECT_EQ(services.texts(), QStringList{"Comenzile au fost inserate!"});
    // The order key joins flight number and day: MY101 and 2025-07-01 give "MY101 2025-07-01". The
    // filter also asks for OT202, so a row made from the other connection's table would show up
    // here.
    EXPECT_EQ(dbs->rows(dbs->company(), "select com_int, den_comanda, data_incep::text, ora_plecare, ora_sosire, emitent_com_int "
                                        "from com_int where com_int like 'MY101%' or com_int like 'OT202%' order by com_int"),
              (Rows{{"MY101 2025-07-01", "OTP-ATH", "2025-07-01", "10:30", "12:45", "KVO"}}));
    // Now the other session runs the function on its own table. The argument ends up as the issuer
    // of the order.
    other.exec("select o_velmaro_import_curse_avion('KVOEN')");
    EXPECT_EQ(dbs->scalar(dbs->company(), "select emitent_com_int from com_int where com_int = 'OT202 2025-07-02'"), "KVOEN");
    // Still one: the second run did not create the first operator's order again.
    EXPECT_EQ(dbs->scalar(dbs->company(), "select count(*) from com_int where com_int like 'MY101%'"), "1");
}

}  // namespace
