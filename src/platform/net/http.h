#pragma once
// HTTP(S) client over libcurl.
//
// One call, one request: send() performs the request described by an
// HttpRequest and returns the final answer (after redirects) as an
// HttpResponse, or throws HttpError when no answer arrived. An answer with an
// error status (404, 500 ...) is returned like any other: callers look at
// `status`.
//
// Bodies: a raw byte body with its content type; or an url-encoded form
// (`form`, sent as application/x-www-form-urlencoded, each name and value
// percent-encoded); or an ordered multipart/form-data body (`multipart`,
// fields and file parts in the order given; files are streamed from disk).
// Methods: GET, POST, PUT, DELETE (a DELETE may carry a body), HEAD.
//
// Authentication: Basic (user and password) or Bearer (token), or headers of
// the caller's own. Header names and values must not hold line breaks.
//
// Time-outs (Timeouts, milliseconds) are always finite; a value of 0 or less
// means the default of that limit, never "wait for ever":
//   connect  establishing the connection (name lookup, TCP and TLS handshake);
//            default 30,000 ms;
//   send     sending the request: the longest pause allowed while the
//            request body has not been sent completely; default 60,000 ms;
//   receive  receiving the answer: the longest pause allowed without a byte
//            of the answer arriving once the request is sent (so a service
//            that works for minutes before it answers needs a long receive
//            time-out); default 120,000 ms;
//   total    the whole call, from the first connection attempt to the last
//            byte of the final answer (redirects included): an answer that
//            trickles in, each pause shorter than the receive limit, still
//            ends here; default connect + send + receive, so that a call
//            given only the three limits keeps them all.
// Each limit has its own message ("Timpul de asteptare a expirat (primirea
// raspunsului, 3000 ms) la <address>", "Timpul total al cererii a expirat
// (5000 ms) la <address>" ...). The pause limits are checked about once a
// second and whenever bytes arrive; the total one by libcurl as well.
//
// Size: the answer's body is read up to HttpRequest::maxResponseBytes
// (default kDefaultMaxResponseBytes, 128 MiB; 0 or less: the default). A
// longer answer, announced by its Content-Length or found while reading, is
// dropped and raises HttpError (isTooLarge()): "Raspunsul de la <address>
// depaseste <n> octeti ... si nu a fost citit.".
//
// Redirects are followed (at most maxRedirects, never more than
// kMaxRedirects) unless followRedirects is false. A request to https://
// follows only redirects to https:// (a redirect to http:// is refused with
// an HttpError); a request to http:// follows redirects to either. Only
// http:// and https:// addresses are accepted.
//
// TLS: peer certificate and host name are always verified against the
// system's certificate authorities. setCaBundle() replaces that list by a PEM
// file of the caller's (tests trust their own throw-away authority with it);
// there is no switch that turns verification off.
//
// Proxies: the usual environment variables (http_proxy, https_proxy,
// no_proxy) apply; loopback addresses are always reached directly.
//
// Thread-safe: send() may run on any thread; the GUI thread blocks in it.
#include "platform/net/errors.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace kvo::net {

constexpr int kDefaultConnectTimeoutMs = 30000;
constexpr int kDefaultSendTimeoutMs = 60000;
constexpr int kDefaultReceiveTimeoutMs = 120000;
constexpr int kMaxRedirects = 5;
constexpr qint64 kDefaultMaxResponseBytes = qint64(128) * 1024 * 1024;

struct Timeouts {
    int connectMs = kDefaultConnectTimeoutMs;
    int sendMs = kDefaultSendTimeoutMs;
    int receiveMs = kDefaultReceiveTimeoutMs;
    int totalMs = 0;  // overall deadline; <= 0: connect + send + receive

    // The limits actually applied (defaults in place of values <= 0).
    Timeouts effective() const;
    // For a lookup the operator waits for: connect 10 s, send and receive 30 s.
    static Timeouts interactive() { return {10000, 30000, 30000}; }
};

struct HttpHeader {
    QByteArray name;
    QByteArray value;
};

// One part of a multipart/form-data body.
struct MultipartPart {
    QString name;
    QByteArray data;      // field value, or file contents given in memory
    QString filePath;     // file part read from disk (data is ignored)
    QString fileName;     // "filename" of a file part (default: the file's name)
    QByteArray contentType;
    bool isFile = false;

    static MultipartPart field(const QString& name, const QString& value);
    static MultipartPart file(const QString& name, const QString& filePath, const QString& fileName = {},
                              const QByteArray& contentType = {});
    static MultipartPart fileData(const QString& name, const QByteArray& data, const QString& fileName,
                                  const QByteArray& contentType = {});
};

struct HttpRequest {
    QByteArray method = "GET";
    QString url;
    QList<HttpHeader> headers;
    QByteArray body;          // raw body
    QByteArray contentType;   // Content-Type of the raw body (none when empty)
    QList<QPair<QString, QString>> form;  // url-encoded form (replaces body)
    QList<MultipartPart> multipart;       // multipart body (replaces body and form)
    QString basicUser;        // Basic authentication when basicAuth is true
    QString basicPassword;
    bool basicAuth = false;
    QString bearerToken;      // "Authorization: Bearer <token>" when not empty
    Timeouts timeouts;
    bool followRedirects = true;
    int maxRedirects = kMaxRedirects;
    qint64 maxResponseBytes = kDefaultMaxResponseBytes;  // size cap of the answer's body

    // Sets (replaces) a header; names are compared case-insensitively.
    void setHeader(const QByteArray& name, const QByteArray& value);
};

struct HttpResponse {
    int status = 0;
    QByteArray contentType;   // as sent ("application/json; charset=utf-8"), empty when none
    QList<HttpHeader> headers;  // of the final answer, in the order received
    QByteArray body;
    QString effectiveUrl;     // address of the final answer (after redirects)

    // First header of that name (case-insensitive), empty when absent.
    QByteArray header(const QByteArray& name) const;
    // Media type of the content type, lower-case, without parameters ("application/json").
    QString mediaType() const;
    // charset parameter of the content type, lower-case, empty when none.
    QString charset() const;
    // The body as text in the answer's character set (UTF-8 when none is named).
    QString text() const;
    bool isSuccess() const { return status >= 200 && status < 300; }
};

// Performs the request; throws HttpError when no answer was received.
HttpResponse send(const HttpRequest& request);

HttpResponse get(const QString& url, const Timeouts& timeouts = {});
HttpResponse post(const QString& url, const QByteArray& body, const QByteArray& contentType,
                  const Timeouts& timeouts = {});
HttpResponse deleteResource(const QString& url, const Timeouts& timeouts = {});

// Percent-encodes a query or form value (UTF-8; every byte except the
// unreserved A-Z a-z 0-9 - . _ ~ becomes %XX): "a&b c" -> "a%26b%20c".
QString percentEncode(const QString& value);
// "n1=v1&n2=v2" with names and values percent-encoded, in the order given.
QString buildQuery(const QList<QPair<QString, QString>>& items);

// Media type of a Content-Type value (lower-case, no parameters, trimmed).
QString mediaTypeOf(const QByteArray& contentType);
// The value of one parameter of a Content-Type value ("charset"), unquoted,
// empty when absent.
QString contentTypeParameter(const QByteArray& contentType, const QByteArray& name);
// Decodes bytes of a named character set (utf-8, iso-8859-1/latin1,
// windows-1250, utf-16[le|be]); an empty or unknown name reads UTF-8.
QString decodeCharset(const QByteArray& bytes, const QString& charset);

// Certificate authorities trusted for TLS: empty (the default) uses the
// system's list; a PEM file replaces it for every later request.
void setCaBundle(const QString& pemFile);
QString caBundle();

}  // namespace kvo::net
