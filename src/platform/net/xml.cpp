/*
 * Wraps libxml2 trees in value-type handles and does the conversion between Qt strings and the
 * library's UTF-8 strings. The static factories of XmlDocument initialise the library, build a
 * tree and hand it to a shared_ptr, and each XmlNode made from it copies that pointer beside a raw
 * node pointer. Navigation walks the raw child and sibling links through a few shared helpers,
 * while XPath queries go through evaluate(), whose result holder releases the library objects on
 * return or throw. Strings allocated by libxml2 are copied into Qt types and freed before a method
 * returns.
 */
#include "platform/net/xml.h"

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <mutex>

namespace kvo::net {

namespace {

// Run first by each factory that builds a document, so the other methods, which need an existing
// tree, can rely on it. call_once makes concurrent first calls wait until initialisation is
// complete.
void initLibxml() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

// The pointer borrows the array's storage, so the array must outlive the libxml2 call; callers
// therefore keep the UTF-8 bytes in named locals. An empty array still yields a non-null pointer
// to a terminator, which is why callers pass nullptr explicitly where libxml2 expects "none".
const xmlChar* X(const QByteArray& b) { return reinterpret_cast<const xmlChar*>(b.constData()); }

// Copies the string and leaves ownership with the tree. Null becomes a null QString, which also
// compares equal to an empty one.
QString fromX(const xmlChar* s) { return s ? QString::fromUtf8(reinterpret_cast<const char*>(s)) : QString(); }

// Takes ownership of a libxml2 string.
QString takeX(xmlChar* s) {
    QString r = fromX(s);
    if (s) xmlFree(s);
    return r;
}

// The tree must be released with xmlFreeDoc, not delete. The shared_ptr stores this deleter, so
// the header can manage with a forward declaration of the document type.
std::shared_ptr<xmlDoc> own(xmlDocPtr d) { return std::shared_ptr<xmlDoc>(d, [](xmlDocPtr p) { xmlFreeDoc(p); }); }

// An empty name is the wildcard behind the default arguments of the navigation methods.
bool nameIs(xmlNodePtr n, const QString& localName) {
    return localName.isEmpty() || fromX(n->name) == localName;
}

// A node without a namespace yields a null QString, so an empty uri matches it and a non-empty one
// does not.
bool nsIs(xmlNodePtr n, const QString& uri) {
    const QString actual = (n->ns && n->ns->href) ? fromX(n->ns->href) : QString();
    return actual == uri;
}

// Returns n itself when it is already an element, so loops must pass c->next to advance. Null is
// accepted and ends the search.
xmlNodePtr nextElement(xmlNodePtr n) {
    while (n && n->type != XML_ELEMENT_NODE) n = n->next;
    return n;
}

// Checks each child before its subtree and excludes start itself: in <a><b><x/></b><x/></a>,
// searching a for x finds the one inside b. A null uri ignores namespaces, while a pointer to an
// empty string demands none. An empty localName is no wildcard here. Recursion goes as deep as the
// elements are nested.
xmlNodePtr findDesc(xmlNodePtr start, const QString& localName, const QString* uri) {
    for (xmlNodePtr c = start->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        if (fromX(c->name) == localName && (!uri || nsIs(c, *uri))) return c;
        if (xmlNodePtr d = findDesc(c, localName, uri)) return d;
    }
    return nullptr;
}

// Holds what one evaluation allocates, so an exception from evaluate() or a later return frees it.
// Pass it by reference: a copy would free the same pointers twice.
struct XPathResult {
    xmlXPathContextPtr ctx = nullptr;
    xmlXPathObjectPtr obj = nullptr;
    ~XPathResult() {
        if (obj) xmlXPathFreeObject(obj);
        if (ctx) xmlXPathFreeContext(ctx);
    }
};

void evaluate(XPathResult& r, xmlDocPtr doc, const QString& xpath, const XmlNamespaces& ns, xmlNodePtr context) {
    if (!doc) throw XmlError(QStringLiteral("Documentul XML este gol."));
    r.ctx = xmlXPathNewContext(doc);
    if (!r.ctx) throw XmlError(QStringLiteral("Contextul XPath nu poate fi creat."));
    for (const auto& [prefix, uri] : ns) {
        const QByteArray p = prefix.toUtf8(), u = uri.toUtf8();
        xmlXPathRegisterNs(r.ctx, X(p), X(u));
    }
    // The document structure begins with the same fields as a node, so it can serve as the context
    // node. With a context given, ".//item" searches below it, but "//item" still starts from the
    // document.
    r.ctx->node = context ? context : reinterpret_cast<xmlNodePtr>(doc);
    const QByteArray expr = xpath.toUtf8();
    r.obj = xmlXPathEvalExpression(X(expr), r.ctx);
    if (!r.obj) throw XmlError(QStringLiteral("Expresie XPath nevalida: %1").arg(xpath));
}

}  // namespace

// ---- XmlNode ---------------------------------------------------------------

bool XmlNode::isElement() const { return node_ && node_->type == XML_ELEMENT_NODE; }
bool XmlNode::isText() const {
    return node_ && (node_->type == XML_TEXT_NODE || node_->type == XML_CDATA_SECTION_NODE);
}
bool XmlNode::isAttribute() const { return node_ && node_->type == XML_ATTRIBUTE_NODE; }

QString XmlNode::localName() const { return node_ ? fromX(node_->name) : QString(); }

QString XmlNode::prefix() const {
    // The type is checked before ns is read because a handle can also refer to the document node,
    // for example from select("/"), and that structure holds other data in that place.
    if (!node_ || (node_->type != XML_ELEMENT_NODE && node_->type != XML_ATTRIBUTE_NODE) || !node_->ns) return {};
    return fromX(node_->ns->prefix);
}

QString XmlNode::qualifiedName() const {
    const QString p = prefix();
    return p.isEmpty() ? localName() : p + QLatin1Char(':') + localName();
}

QString XmlNode::namespaceUri() const {
    if (!node_ || (node_->type != XML_ELEMENT_NODE && node_->type != XML_ATTRIBUTE_NODE) || !node_->ns) return {};
    return fromX(node_->ns->href);
}

QString XmlNode::text() const { return node_ ? takeX(xmlNodeGetContent(node_)) : QString(); }

// Does nothing on a non-element. The old children are freed, so handles to former descendants must
// not be used afterwards; the shared document pointer does not keep removed nodes alive.
void XmlNode::setText(const QString& text) {
    if (!isElement()) return;
    const QByteArray t = text.toUtf8();
    // xmlNodeSetContent interprets entity references in its input, so "a & b" goes in as "a &amp;
    // b" and is stored as "a & b" again.
    xmlChar* escaped = xmlEncodeSpecialChars(node_->doc, X(t));
    xmlNodeSetContent(node_, escaped);
    xmlFree(escaped);
}

// A missing attribute gives a null string and a present but empty one an empty, non-null string;
// hasAttribute() tells them apart more plainly.
QString XmlNode::attribute(const QString& localName) const {
    if (!isElement()) return {};
    const QByteArray n = localName.toUtf8();
    return takeX(xmlGetNoNsProp(node_, X(n)));
}

QString XmlNode::attributeNS(const QString& namespaceUri, const QString& localName) const {
    if (!isElement()) return {};
    const QByteArray n = localName.toUtf8(), u = namespaceUri.toUtf8();
    return takeX(xmlGetNsProp(node_, X(n), namespaceUri.isEmpty() ? nullptr : X(u)));
}

bool XmlNode::hasAttribute(const QString& localName) const {
    if (!isElement()) return false;
    const QByteArray n = localName.toUtf8();
    return xmlHasNsProp(node_, X(n), nullptr) != nullptr;
}

bool XmlNode::hasAttributeNS(const QString& namespaceUri, const QString& localName) const {
    if (!isElement()) return false;
    const QByteArray n = localName.toUtf8(), u = namespaceUri.toUtf8();
    return xmlHasNsProp(node_, X(n), namespaceUri.isEmpty() ? nullptr : X(u)) != nullptr;
}

void XmlNode::setAttribute(const QString& name, const QString& value) {
    if (!isElement()) return;
    const QByteArray n = name.toUtf8(), v = value.toUtf8();
    // Replaces an existing value. Unlike xmlNodeSetContent, xmlSetProp takes the value as plain
    // text, so it needs no escaping first.
    xmlSetProp(node_, X(n), X(v));
}

QString XmlNode::lookupNamespaceUri(const QString& prefix) const {
    if (!node_) return {};
    const QByteArray p = prefix.toUtf8();
    xmlNsPtr ns = xmlSearchNs(node_->doc, node_, prefix.isEmpty() ? nullptr : X(p));
    return ns ? fromX(ns->href) : QString();
}

XmlNode XmlNode::parentElement() const {
    if (!node_) return {};
    xmlNodePtr p = node_->parent;
    // The parent of the root element is the document node, so the walk upwards ends here with a
    // null handle.
    if (!p || p->type != XML_ELEMENT_NODE) return {};
    return XmlNode(doc_, p);
}

XmlNode XmlNode::firstChildElement(const QString& localName) const {
    if (!node_) return {};
    for (xmlNodePtr c = nextElement(node_->children); c; c = nextElement(c->next))
        if (nameIs(c, localName)) return XmlNode(doc_, c);
    return {};
}

XmlNode XmlNode::firstChildElementNS(const QString& namespaceUri, const QString& localName) const {
    if (!node_) return {};
    for (xmlNodePtr c = nextElement(node_->children); c; c = nextElement(c->next))
        if (nameIs(c, localName) && nsIs(c, namespaceUri)) return XmlNode(doc_, c);
    return {};
}

XmlNode XmlNode::nextSiblingElement(const QString& localName) const {
    if (!node_) return {};
    for (xmlNodePtr c = nextElement(node_->next); c; c = nextElement(c->next))
        if (nameIs(c, localName)) return XmlNode(doc_, c);
    return {};
}

XmlNode XmlNode::nextSiblingElementNS(const QString& namespaceUri, const QString& localName) const {
    if (!node_) return {};
    for (xmlNodePtr c = nextElement(node_->next); c; c = nextElement(c->next))
        if (nameIs(c, localName) && nsIs(c, namespaceUri)) return XmlNode(doc_, c);
    return {};
}

// The matches are collected before returning, so a caller can append further children while
// iterating over the list.
QList<XmlNode> XmlNode::childElements(const QString& localName) const {
    QList<XmlNode> out;
    if (!node_) return out;
    for (xmlNodePtr c = nextElement(node_->children); c; c = nextElement(c->next))
        if (nameIs(c, localName)) out.append(XmlNode(doc_, c));
    return out;
}

XmlNode XmlNode::findElement(const QString& localName) const {
    if (!node_) return {};
    xmlNodePtr d = findDesc(node_, localName, nullptr);
    return d ? XmlNode(doc_, d) : XmlNode();
}

XmlNode XmlNode::findElementNS(const QString& namespaceUri, const QString& localName) const {
    if (!node_) return {};
    // The URI is passed by address even when empty, so the namespace is compared in both cases.
    xmlNodePtr d = findDesc(node_, localName, &namespaceUri);
    return d ? XmlNode(doc_, d) : XmlNode();
}

XmlNode XmlNode::appendElement(const QString& localName, const QString& namespaceUri, const QString& prefix) {
    if (!isElement()) return {};
    const QByteArray n = localName.toUtf8();
    xmlNodePtr child = xmlNewChild(node_, nullptr, X(n), nullptr);
    if (!namespaceUri.isEmpty()) {
        const QByteArray u = namespaceUri.toUtf8(), p = prefix.toUtf8();
        xmlNsPtr ns = xmlSearchNsByHref(node_->doc, node_, X(u));
        // A declaration is reused only if its prefix matches too. If the URI is in scope as "a"
        // and the caller asks for "b", the child gets its own declaration for "b".
        if (!ns || (ns->prefix ? fromX(ns->prefix) : QString()) != prefix)
            ns = xmlNewNs(child, X(u), prefix.isEmpty() ? nullptr : X(p));
        xmlSetNs(child, ns);
    } else if (xmlSearchNs(node_->doc, node_, nullptr)) {
        // A default namespace is in scope: undeclare it so the child has none.
        xmlNsPtr ns = xmlNewNs(child, X(QByteArray("")), nullptr);
        Q_UNUSED(ns);
    }
    return XmlNode(doc_, child);
}

QByteArray XmlNode::toXml() const {
    if (!node_) return {};
    xmlBufferPtr buf = xmlBufferCreate();
    xmlNodeDump(buf, node_->doc, node_, 0, 0);
    // Copies the bytes out, since the buffer is freed on the next line.
    QByteArray out(reinterpret_cast<const char*>(xmlBufferContent(buf)), xmlBufferLength(buf));
    xmlBufferFree(buf);
    return out;
}

// ---- XmlDocument -----------------------------------------------------------

XmlDocument XmlDocument::parse(const QByteArray& bytes) {
    initLibxml();
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) throw XmlError(QStringLiteral("Parserul XML nu poate fi creat."));
    // NOCDATA turns CDATA sections into ordinary text nodes. NOERROR and NOWARNING silence the
    // library's own reporting only; the last error stays in the context for the message below.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
    xmlDocPtr d = xmlCtxtReadMemory(ctxt, bytes.constData(), static_cast<int>(bytes.size()), nullptr, nullptr, options);
    if (!d || !ctxt->wellFormed) {
        // The error belongs to the parser context, so its text and line are copied before the
        // context is freed.
        const xmlError* e = xmlCtxtGetLastError(ctxt);
        QString msg = e && e->message ? QString::fromUtf8(e->message).trimmed() : QStringLiteral("document gol");
        const int line = e ? e->line : 0;
        if (d) xmlFreeDoc(d);
        xmlFreeParserCtxt(ctxt);
        throw XmlError(QStringLiteral("XML nevalid (linia %1): %2").arg(line).arg(msg));
    }
    xmlFreeParserCtxt(ctxt);
    return XmlDocument(own(d));
}

XmlDocument XmlDocument::parseHtml(const QByteArray& bytes, const QString& encoding) {
    initLibxml();
    const QByteArray enc = encoding.toLatin1();
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
    // With no encoding given, libxml2 works it out from the page itself.
    htmlDocPtr d = htmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), nullptr,
                                  enc.isEmpty() ? nullptr : enc.constData(), options);
    if (!d) {
        // Even an empty page is a document.
        d = htmlNewDoc(nullptr, nullptr);
        if (!d) throw XmlError(QStringLiteral("Documentul HTML nu poate fi creat."));
    }
    return XmlDocument(own(d));
}

// The namespace is declared on the root, so appendElement() calls with the same URI and prefix
// reuse it. Without a URI the prefix is ignored.
XmlDocument XmlDocument::create(const QString& rootName, const QString& namespaceUri, const QString& prefix) {
    initLibxml();
    xmlDocPtr d = xmlNewDoc(X(QByteArray("1.0")));
    const QByteArray n = rootName.toUtf8();
    xmlNodePtr root = xmlNewDocNode(d, nullptr, X(n), nullptr);
    xmlDocSetRootElement(d, root);
    if (!namespaceUri.isEmpty()) {
        const QByteArray u = namespaceUri.toUtf8(), p = prefix.toUtf8();
        xmlNsPtr ns = xmlNewNs(root, X(u), prefix.isEmpty() ? nullptr : X(p));
        xmlSetNs(root, ns);
    }
    return XmlDocument(own(d));
}

XmlNode XmlDocument::root() const {
    if (!doc_) return {};
    xmlNodePtr r = xmlDocGetRootElement(doc_.get());
    // A document can lack a root element, as the fallback in parseHtml() does.
    return r ? XmlNode(doc_, r) : XmlNode();
}

// An expression that yields a number, string or boolean gives an empty list, not an error;
// evaluateString() is for those. The context must belong to this document, because the returned
// handles keep only doc_ alive.
QList<XmlNode> XmlDocument::select(const QString& xpath, const XmlNamespaces& ns, const XmlNode& context) const {
    XPathResult r;
    evaluate(r, doc_.get(), xpath, ns, context.raw());
    QList<XmlNode> out;
    if (r.obj->type == XPATH_NODESET && r.obj->nodesetval) {
        for (int i = 0; i < r.obj->nodesetval->nodeNr; ++i) {
            xmlNodePtr n = r.obj->nodesetval->nodeTab[i];
            // Namespace entries are separate structures owned by the XPath result, so a handle to
            // one would dangle once r is destroyed. Other nodes live in the tree.
            if (n && n->type != XML_NAMESPACE_DECL) out.append(XmlNode(doc_, n));
        }
    }
    return out;
}

XmlNode XmlDocument::selectOne(const QString& xpath, const XmlNamespaces& ns, const XmlNode& context) const {
    const QList<XmlNode> all = select(xpath, ns, context);
    return all.isEmpty() ? XmlNode() : all.first();
}

QString XmlDocument::evaluateString(const QString& xpath, const XmlNamespaces& ns, const XmlNode& context) const {
    XPathResult r;
    evaluate(r, doc_.get(), xpath, ns, context.raw());
    // A node set converts to the text of its first node in document order, an empty set to an
    // empty string, and count(//a) with three matches to "3".
    return takeX(xmlXPathCastToString(r.obj));
}

QByteArray XmlDocument::toXml(bool indent, const QByteArray& encoding) const {
    if (!doc_) return {};
    xmlChar* mem = nullptr;
    int size = 0;
    // Indentation is added only inside elements without direct text, and whitespace kept by
    // parse() counts as text, so input that was already laid out keeps its layout.
    xmlDocDumpFormatMemoryEnc(doc_.get(), &mem, &size, encoding.constData(), indent ? 1 : 0);
    QByteArray out(reinterpret_cast<const char*>(mem), size);
    xmlFree(mem);
    return out;
}

}  // namespace kvo::net
