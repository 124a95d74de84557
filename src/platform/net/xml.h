#pragma once
// XML and HTML documents over libxml2.
//
// XmlDocument owns a parsed (or created) document; XmlNode is a light handle
// to one node of it that keeps the document alive, so nodes stay valid
// however long they are kept. Copies share the document.
//
// Parsing: parse() reads XML (the encoding from the declaration, UTF-8 by
// default) and throws XmlError with the parser's message and line on
// malformed input. It never fetches anything from the network and does not
// expand external entities. parseHtml() reads real-world HTML leniently
// (tag soup is repaired, never an error for markup) into the same DOM, with
// lower-case element names and no namespaces.
//
// Navigation is element-only: firstChildElement / nextSiblingElement /
// childElements skip text, comments and processing instructions. Names are
// matched by local name; the ...NS variants also require the namespace URI
// (an empty URI means "no namespace").
//
// XPath 1.0: select() with the prefixes the expression uses mapped to
// namespace URIs (the document's own prefixes mean nothing to XPath).
//
// Building: create() a document, appendElement(), setAttribute(), setText(),
// then toXml().
#include "platform/net/errors.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>

struct _xmlDoc;
struct _xmlNode;

namespace kvo::net {

using XmlNamespaces = QList<QPair<QString, QString>>;  // prefix -> URI, for XPath

class XmlNode {
public:
    XmlNode() = default;

    bool isNull() const { return node_ == nullptr; }
    explicit operator bool() const { return node_ != nullptr; }
    bool isElement() const;
    bool isText() const;       // text or CDATA
    bool isAttribute() const;

    QString localName() const;
    QString prefix() const;
    QString qualifiedName() const;  // "prefix:local" or "local"
    QString namespaceUri() const;   // empty when the node has no namespace

    // Text of the node and all its descendants (an attribute: its value).
    QString text() const;
    // Replaces the children of an element by one text node (escaped on output).
    void setText(const QString& text);

    // Attribute without a namespace (or, with the NS variant, in that namespace).
    QString attribute(const QString& localName) const;
    QString attributeNS(const QString& namespaceUri, const QString& localName) const;
    bool hasAttribute(const QString& localName) const;
    bool hasAttributeNS(const QString& namespaceUri, const QString& localName) const;
    void setAttribute(const QString& name, const QString& value);

    // The URI bound to a prefix at this node ("" prefix: the default namespace).
    QString lookupNamespaceUri(const QString& prefix) const;

    XmlNode parentElement() const;
    XmlNode firstChildElement(const QString& localName = {}) const;
    XmlNode firstChildElementNS(const QString& namespaceUri, const QString& localName) const;
    XmlNode nextSiblingElement(const QString& localName = {}) const;
    XmlNode nextSiblingElementNS(const QString& namespaceUri, const QString& localName) const;
    QList<XmlNode> childElements(const QString& localName = {}) const;
    // First descendant element (depth-first, document order) of that local name.
    XmlNode findElement(const QString& localName) const;
    XmlNode findElementNS(const QString& namespaceUri, const QString& localName) const;

    // Appends a child element; a namespace URI gets a declaration (prefix
    // `prefix`, or the default namespace when empty) unless one is in scope.
    XmlNode appendElement(const QString& localName, const QString& namespaceUri = {}, const QString& prefix = {});

    // The node serialised as XML text (UTF-8), without an XML declaration.
    QByteArray toXml() const;

    _xmlNode* raw() const { return node_; }
    bool operator==(const XmlNode& o) const { return node_ == o.node_; }

private:
    friend class XmlDocument;
    XmlNode(std::shared_ptr<_xmlDoc> doc, _xmlNode* node) : doc_(std::move(doc)), node_(node) {}
    std::shared_ptr<_xmlDoc> doc_;
    _xmlNode* node_ = nullptr;
};

class XmlDocument {
public:
    XmlDocument() = default;

    static XmlDocument parse(const QByteArray& bytes);
    static XmlDocument parseHtml(const QByteArray& bytes, const QString& encoding = {});
    // A new document with one root element.
    static XmlDocument create(const QString& rootName, const QString& namespaceUri = {}, const QString& prefix = {});

    bool isNull() const { return !doc_; }
    XmlNode root() const;

    // Nodes the XPath expression selects (elements, attributes or text nodes),
    // relative to `context` (default: the document). Throws XmlError for an
    // invalid expression.
    QList<XmlNode> select(const QString& xpath, const XmlNamespaces& ns = {}, const XmlNode& context = {}) const;
    XmlNode selectOne(const QString& xpath, const XmlNamespaces& ns = {}, const XmlNode& context = {}) const;
    // The expression's value converted to a string (XPath string()).
    QString evaluateString(const QString& xpath, const XmlNamespaces& ns = {}, const XmlNode& context = {}) const;

    // The document as text with an XML declaration, in `encoding`.
    QByteArray toXml(bool indent = false, const QByteArray& encoding = "UTF-8") const;

private:
    explicit XmlDocument(std::shared_ptr<_xmlDoc> doc) : doc_(std::move(doc)) {}
    std::shared_ptr<_xmlDoc> doc_;
};

}  // namespace kvo::net
