// DatasetToXML: the root name from the SQL text, element names, the file's
// exact layout with CR-only line ends, escaping (read back with an XML
// parser), the four status texts.
#include "core/procedures/u_DatasetToXML.h"
#include "kvo_dm_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using kvo::db::Query;

namespace {

// Adds a scratch folder to the database fixture. Each test exports under a fresh path in it and
// reads the file back as raw bytes. QTemporaryDir removes the folder and its files when the
// fixture object is destroyed.
class DatasetXml : public kvo::test::DmTest {
protected:
    // The base part runs first because the tests take their connection from it. A fatal failure
    // here makes googletest skip the test body, so no export runs against an unusable folder.
    void SetUp() override {
        DmTest::SetUp();
        ASSERT_TRUE(tmp.isValid());
    }
    QString path(const char* name) const { return tmp.filePath(QString::fromLatin1(name)); }
    // Opened without the Text flag, so the line ends arrive exactly as written. A file that cannot
    // be opened gives the same empty array as an empty file, which is why absence is tested with
    // QFile::exists instead.
    static QByteArray read(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir tmp;
};

}  // namespace

TEST(DatasetXmlNames, RootFromTheSqlText) {
    struct Case {
        const char* sql;
        const char* root;
    };
    // A FROM inside a call is passed over, yet one inside an outer pair of parentheses still
    // counts: the union case yields view_a, its first table. A schema prefix is dropped, and a
    // space in a quoted name becomes an underscore. A name starting with a digit falls back to the
    // fixed root instead of getting a prefix.
    const Case cases[] = {
        {"select * from view_jurnal_cump2007", "view_jurnal_cump2007"},
        {"SELECT * FROM View_Jurnal order by 1", "View_Jurnal"},               // case kept as written
        {"select *\r\nfrom\r\nview_jurnal_cump2007\r\n", "view_jurnal_cump2007"},  // line breaks around FROM
        {"select from_date, x from t_from where 1=1", "t_from"},              // a column named from_...
        {"select extract(year from data_doc) as an from view_doc", "view_doc"},  // FROM inside a call
        {"select 'from x' as s, \"from\" from y", "y"},                      // texts and quoted names
        {"-- from c\nselect /* from d */ * from e", "e"},                    // comments
        {"select * from public.view_x", "view_x"},
        {"select * from \"Vedere Mare\"", "Vedere_Mare"},
        {"(select * from view_a where x union all select * from view_b) order by 1", "view_a"},
        {"select * from (select 1) a", "Tabela"},                            // subquery: fixed root
        {"select 1", "Tabela"},                                              // no FROM
        {"select * from 1abc", "Tabela"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kvo::xmlexport::rootName(QString::fromUtf8(c.sql)).toStdString(), std::string(c.root)) << c.sql;
}

// A character that is not allowed in a name becomes one underscore, so sum(x) gives sum_x_. A bad
// start gets an underscore in front and loses nothing, so 1col gives _1col. Names beginning with
// xml are reserved by the XML standard, and an empty name would give an empty tag.
TEST(DatasetXmlNames, ElementNamesAndEscapes) {
    EXPECT_EQ(kvo::xmlexport::elementName(QStringLiteral("nr_inv")), QStringLiteral("nr_inv"));
    EXPECT_EQ(kvo::xmlexport::elementName(QStringLiteral("1col")), QStringLiteral("_1col"));
    EXPECT_EQ(kvo::xmlexport::elementName(QStringLiteral("den tav")), QStringLiteral("den_tav"));
    EXPECT_EQ(kvo::xmlexport::elementName(QStringLiteral("sum(x)")), QStringLiteral("sum_x_"));
    EXPECT_EQ(kvo::xmlexport::elementName(QStringLiteral("xmlData")), QStringLiteral("_xmlData"));
    EXPECT_EQ(kvo::xmlexport::elementName(QStringLiteral("câmp")), QStringLiteral("câmp"));
    EXPECT_EQ(kvo::xmlexport::elementName(QString()), QStringLiteral("_"));
    EXPECT_EQ(kvo::xmlexport::escapeText(QStringLiteral("A & <b> \"c\" 'd'")),
              QStringLiteral("A &amp; &lt;b&gt; &quot;c&quot; &apos;d&apos;"));
    // CR and LF become numeric references, because a raw CR is the file's own line end and a
    // parser would normalise it. The tab stays as it is. U+0001 is dropped, since XML 1.0 cannot
    // carry it even as a reference.
    EXPECT_EQ(kvo::xmlexport::escapeText(QStringLiteral("a\r\nb\tc") + QChar(1)), QStringLiteral("a&#13;&#10;b\tc"));
}

TEST_F(DatasetXml, FileLayoutEscapesAndReadBack) {
    dbs->exec(dbs->company(),
              // a view of that name with rows of our own (the database's journal and what reads it go)
              "drop view if exists view_jurnal_cump2007 cascade; "
              "create view view_jurnal_cump2007 as select * from (values "
              "(1, 'A & <b> \"c\" ''d''', null::text, 'x' || chr(10) || 'y', date '2025-03-01'), "
              "(2, 'Ştefan', 'ceva', '', null)) as t(nr, den, gol, \"1 col\", data)");
    Query q(&dm->dm().pgConn, QStringLiteral("select * from view_jurnal_cump2007 order by nr"));
    q.open();
    // Moves off the first row, so the recNo check below can tell a restored position from one the
    // export left at the start.
    q.last();
    EXPECT_EQ(DatasetToXML(&q, path("j.xml")), QStringLiteral("Tabela convertita XML."));
    EXPECT_EQ(q.recNo(), 2);  // the position is kept
    const QByteArray bytes = read(path("j.xml"));
    EXPECT_FALSE(bytes.contains('\n'));  // CR only
    const QList<QByteArray> lines = bytes.split('\r');
    // Declaration, root start, two rows of seven lines each (Row, five fields, end of Row) and
    // root end: 1 + 1 + 14 + 1 = 17. It is an ASSERT because the checks below index up to 17.
    ASSERT_EQ(lines.size(), 18);  // 17 lines + the empty rest after the last CR
    EXPECT_EQ(lines[0], "<?xml version=\"1.0\"?>");
    EXPECT_EQ(lines[1], "<view_jurnal_cump2007>");
    EXPECT_EQ(lines[2], "  <Row>");
    EXPECT_EQ(lines[3], "     <nr>1</nr>");
    EXPECT_EQ(lines[4], "     <den>A &amp; &lt;b&gt; &quot;c&quot; &apos;d&apos;</den>");
    // A null keeps its element and leaves it empty, so each row has the same lines.
    EXPECT_EQ(lines[5], "     <gol></gol>");
    EXPECT_EQ(lines[6], "     <_1_col>x&#10;y</_1_col>");
    EXPECT_EQ(lines[7], "     <data>2025-03-01</data>");
    EXPECT_EQ(lines[8], "  </Row>");
    EXPECT_EQ(lines[10], "     <nr>2</nr>");
    EXPECT_EQ(lines[11], "     <den>Ştefan</den>");
    EXPECT_EQ(lines[16], "</view_jurnal_cump2007>");
    EXPECT_TRUE(lines[17].isEmpty());

    // a parser reads the values back unchanged
    QXmlStreamReader r(bytes);
    QStringList dens, cols;
    while (!r.atEnd()) {
        r.readNext();
        // readElementText moves the reader on to the end tag, so the next condition is false for
        // the same element and no value is taken twice.
        if (r.isStartElement() && r.name() == QLatin1String("den")) dens << r.readElementText();
        if (r.isStartElement() && r.name() == QLatin1String("_1_col")) cols << r.readElementText();
    }
    // atEnd also turns true on a parse error, so only this check proves that the loop reached the
    // real end of the document.
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    EXPECT_EQ(dens, (QStringList{QStringLiteral("A & <b> \"c\" 'd'"), QStringLiteral("Ştefan")}));
    EXPECT_EQ(cols, (QStringList{QStringLiteral("x\ny"), QString()}));
}

TEST_F(DatasetXml, EmptyDatasetStatusTextsAndFileErrors) {
    Query q(&dm->dm().pgConn, QStringLiteral("select * from raport_tipizate where false"));
    EXPECT_EQ(DatasetToXML(nullptr, path("a.xml")), QStringLiteral("Lipseste tabela."));
    EXPECT_EQ(DatasetToXML(&q, path("a.xml")), QStringLiteral("Tabela nu este deschisa sau in vizualizare."));
    q.open();
    EXPECT_EQ(DatasetToXML(&q, QString()), QStringLiteral("Lipseste numele fisierului de export."));
    EXPECT_FALSE(QFile::exists(path("a.xml")));
    EXPECT_EQ(DatasetToXML(&q, path("a.xml")), QStringLiteral("Tabela convertita XML."));
    // Without rows the root element is still written, on two lines of its own and named from the
    // SQL text.
    EXPECT_EQ(read(path("a.xml")), QByteArray("<?xml version=\"1.0\"?>\r<raport_tipizate>\r</raport_tipizate>\r"));
    // a dataset being edited is not written
    Query e(&dm->dm().pgConn, QStringLiteral("select * from raport_tipizate order by raport"));
    e.setUpdateTable(QStringLiteral("raport_tipizate"));
    e.setKeyFields({QStringLiteral("raport")});
    e.open();
    e.edit();
    EXPECT_EQ(DatasetToXML(&e, path("b.xml")), QStringLiteral("Tabela nu este deschisa sau in vizualizare."));
    // Leaves the edit state, so the next call gets past the state check and fails on the path
    // instead.
    e.cancelEdit();
    // a folder that does not exist: an I/O error, no file
    EXPECT_THROW(DatasetToXML(&e, path("lipsa/c.xml")), std::runtime_error);
    EXPECT_FALSE(QFile::exists(path("lipsa/c.xml")));
}
