// XML DOM / XPath / HTML parser and the JSON helpers.
#include "platform/net/json.h"
#include "platform/net/xml.h"

#include "qt_print.h"

#include <gtest/gtest.h>

using namespace kvo::net;

TEST(Xml, NamespacesAndElementNavigation) {
    // Three cases sit side by side: a prefixed name, an unprefixed one that takes the default
    // namespace, and plain, where xmlns="" switches the default off.
    const QByteArray text =
        "<?xml version=\"1.0\"?>\n"
        "<a:root xmlns:a=\"urn:a\" xmlns=\"urn:default\">\n"
        "  <!-- comment -->\n"
        "  <item id=\"1\">one</item>\n"
        "  text between\n"
        "  <a:item id=\"2\" a:kind=\"x\">two &amp; <b>bold</b></a:item>\n"
        "  <plain xmlns=\"\">three</plain>\n"
        "</a:root>";
    const XmlDocument doc = XmlDocument::parse(text);
    const XmlNode root = doc.root();
    EXPECT_EQ(root.localName(), QStringLiteral("root"));
    EXPECT_EQ(root.prefix(), QStringLiteral("a"));
    EXPECT_EQ(root.namespaceUri(), QStringLiteral("urn:a"));

    // Steps over the whitespace and the comment that come before the first item.
    const XmlNode first = root.firstChildElement();
    EXPECT_EQ(first.qualifiedName(), QStringLiteral("item"));
    EXPECT_EQ(first.namespaceUri(), QStringLiteral("urn:default"));
    EXPECT_EQ(first.attribute(QStringLiteral("id")), QStringLiteral("1"));

    const XmlNode second = first.nextSiblingElement();
    EXPECT_EQ(second.qualifiedName(), QStringLiteral("a:item"));
    // The text of nested elements is included and entities are resolved: "two & " joined with
    // "bold".
    EXPECT_EQ(second.text(), QStringLiteral("two & bold"));
    EXPECT_EQ(second.attributeNS(QStringLiteral("urn:a"), QStringLiteral("kind")), QStringLiteral("x"));
    EXPECT_TRUE(second.hasAttribute(QStringLiteral("id")));
    EXPECT_FALSE(second.hasAttribute(QStringLiteral("kind")));  // that one is in a namespace

    // The first item in document order is in urn:default, so a search by local name alone would
    // return the wrong one.
    EXPECT_EQ(root.firstChildElementNS(QStringLiteral("urn:a"), QStringLiteral("item")), second);
    EXPECT_EQ(root.firstChildElementNS(QString(), QStringLiteral("plain")).text(), QStringLiteral("three"));
    // Without a namespace argument both item and a:item match. Only direct children count, so b is
    // not among the three below.
    EXPECT_EQ(root.childElements(QStringLiteral("item")).size(), 2);
    EXPECT_EQ(root.childElements().size(), 3);
    // Unlike the child lookups, this one searches deeper: b lies inside the second item.
    EXPECT_EQ(root.findElement(QStringLiteral("b")).text(), QStringLiteral("bold"));
    EXPECT_TRUE(root.firstChildElement(QStringLiteral("nothing")).isNull());
    EXPECT_EQ(second.parentElement(), root);
    // The empty prefix asks for the default namespace in force at that node.
    EXPECT_EQ(second.lookupNamespaceUri(QString()), QStringLiteral("urn:default"));

    // XPath knows only the prefixes it is given.
    const XmlNamespaces ns = {{QStringLiteral("d"), QStringLiteral("urn:default")}, {QStringLiteral("x"), QStringLiteral("urn:a")}};
    EXPECT_EQ(doc.select(QStringLiteral("/x:root/d:item"), ns).size(), 1);
    EXPECT_EQ(doc.select(QStringLiteral("//*[local-name()='item']/@id"), ns).size(), 2);
    EXPECT_EQ(doc.evaluateString(QStringLiteral("string(/x:root/x:item/@id)"), ns), QStringLiteral("2"));
    // The path is relative to the node passed last. An unprefixed name in XPath 1.0 means no
    // namespace, which only plain satisfies.
    EXPECT_EQ(doc.selectOne(QStringLiteral("plain"), ns, root).text(), QStringLiteral("three"));
    EXPECT_THROW(doc.select(QStringLiteral("//[")), XmlError);
}

TEST(Xml, MalformedTextAndExternalEntities) {
    try {
        XmlDocument::parse("<a>\n<b></a>");
        FAIL();
    } catch (const XmlError& e) {
        // The mismatched closing tag is on the second line, and the message gives the line in
        // Romanian.
        EXPECT_TRUE(e.message().contains(QStringLiteral("linia 2"))) << e.what();
    }
    EXPECT_THROW(XmlDocument::parse(""), XmlError);

    // External entities are never read.
    const XmlDocument doc = XmlDocument::parse(
        "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><x>[&e;]</x>");
    // Entries in that file usually begin with "root:", so finding it would mean the entity had
    // been loaded.
    EXPECT_FALSE(doc.root().text().contains(QStringLiteral("root:")));
}

TEST(Xml, HtmlParserRepairsTagSoup) {
    const XmlDocument doc = XmlDocument::parseHtml(
        "<html><body><TABLE id=t><tr><td>CUI<td>123<tr><td>Nume<td>Firma &amp; Co</table><p>unclosed");
    const QList<XmlNode> cells = doc.select(QStringLiteral("//table[@id='t']//td"));
    // Each unclosed td ends where the next cell or row begins, giving CUI, 123, Nume and Firma &
    // Co. The assertion is fatal because the checks below index into the list.
    ASSERT_EQ(cells.size(), 4);
    EXPECT_EQ(cells[1].text(), QStringLiteral("123"));
    EXPECT_EQ(cells[3].text(), QStringLiteral("Firma & Co"));
    EXPECT_EQ(doc.select(QStringLiteral("//p")).size(), 1);
    // Empty input gives a document here, where the XML parser throws.
    EXPECT_FALSE(XmlDocument::parseHtml("").isNull());
}

TEST(Xml, BuildAndSerialise) {
    XmlDocument doc = XmlDocument::create(QStringLiteral("Declaratie"), QStringLiteral("urn:d"));
    XmlNode root = doc.root();
    // No namespace is given, so the element must not inherit urn:d; the serialiser writes xmlns=""
    // on it to keep it outside.
    XmlNode item = root.appendElement(QStringLiteral("Item"));
    item.setAttribute(QStringLiteral("cod"), QStringLiteral("a\"<b>"));
    item.setText(QStringLiteral("Ș & <x>"));
    const QByteArray out = doc.toXml();
    EXPECT_TRUE(out.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE(out.contains("<Declaratie xmlns=\"urn:d\"><Item xmlns=\"\" cod=\"a&quot;&lt;b&gt;\">\xc8\x98 &amp; &lt;x&gt;</Item></Declaratie>"))
        << out.constData();
    const XmlDocument back = XmlDocument::parse(out);
    EXPECT_EQ(back.root().firstChildElement().text(), QStringLiteral("Ș & <x>"));
    EXPECT_TRUE(back.root().firstChildElement().namespaceUri().isEmpty());
}

TEST(Json, KeepsMemberOrderAndReportsErrors) {
    // The three leading bytes are a UTF-8 byte-order mark, which is skipped. The keys are out of
    // alphabetical order, so sorting would show in the output.
    const Json v = parseJson("\xEF\xBB\xBF{\"z\":1,\"a\":[true,null],\"m\":\"\xc8\x99\"}");
    EXPECT_EQ(toJsonBytes(v), QByteArray("{\"z\":1,\"a\":[true,null],\"m\":\"\xc8\x99\"}"));
    EXPECT_EQ(jsonString(v, "m"), QStringLiteral("ș"));
    // A number is returned as its text, not as the fallback.
    EXPECT_EQ(jsonString(v, "z"), QStringLiteral("1"));
    EXPECT_EQ(jsonString(v, "missing", QStringLiteral("-")), QStringLiteral("-"));
    Json o;
    o["second"] = 2;
    o["first"] = toJson(QStringLiteral("unu"));
    EXPECT_EQ(toJsonBytes(o), QByteArray("{\"second\":2,\"first\":\"unu\"}"));
    // A trailing comma is refused, as strict JSON requires.
    EXPECT_THROW(parseJson("{\"a\":1,}"), JsonError);
    EXPECT_THROW(parseJson("<html>"), JsonError);
}
