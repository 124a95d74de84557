/*
 * Performs one HTTP exchange per call on a fresh libcurl handle. send() checks the request,
 * translates it into libcurl options and blocks in curl_easy_perform, which calls back into
 * onProgress, onBody and onHeader on the same thread. Those callbacks leave their findings in two
 * locals of send(), Progress and Collected, from which it then builds either an HttpResponse or an
 * HttpError. Buffers that libcurl only borrows (post body, header list, multipart tree) must stay
 * alive until the transfer ends. Calls share just the one-time library initialisation and the CA
 * file path, which a mutex guards.
 */
#include "platform/net/http.h"

#include "platform/os/encoding.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStringDecoder>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace kvo::net {

namespace {

QMutex& caMutex() {
    static QMutex m;
    return m;
}
// Hands out a bare reference, so callers must hold caMutex() while they use it, as setCaBundle()
// and caBundle() do.
QString& caFile() {
    static QString f;
    return f;
}

// Must run before the first curl_easy_init(); call_once makes simultaneous first requests wait
// until the initialisation has finished.
void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

using Clock = std::chrono::steady_clock;

// Watches the progress of one transfer and stops it when the send or receive
// limit runs out.
struct Progress {
    CURL* curl = nullptr;
    // Already resolved by Timeouts::effective(), so each limit is above 0.
    Timeouts limits;
    Clock::time_point begin;     // the call's start: the total limit counts from here
    bool started = false;        // connection established (pre-transfer reached)
    curl_off_t pretransfer = 0;  // detects a new request after a redirect
    Clock::time_point lastActivity;
    curl_off_t lastUp = -1, lastDown = -1;
    // Stays true for the rest of the request once set; it decides whether a pause is measured
    // against sendMs or receiveMs.
    bool uploadDone = false;
    // Set just before the transfer is aborted. libcurl reports the same abort code whichever limit
    // ran out, so send() reads the reason here.
    TimeoutKind expired = TimeoutKind::None;
};

// A non-zero return makes libcurl abort the transfer; 0 lets it go on.
int onProgress(void* p, curl_off_t /*dltotal*/, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow) {
    auto* pr = static_cast<Progress*>(p);
    curl_off_t pre = 0;
    curl_easy_getinfo(pr->curl, CURLINFO_PRETRANSFER_TIME_T, &pre);
    const auto now = Clock::now();
    // Tested before the connection check below, so time spent connecting counts towards the total
    // as well.
    if (std::chrono::duration_cast<std::chrono::milliseconds>(now - pr->begin).count() > pr->limits.totalMs) {
        pr->expired = TimeoutKind::Total;
        return 1;
    }
    if (pre == 0) return 0;  // still connecting: the connect time-out applies
    // First call after connecting, or a new request after a redirect: the idle clock and upload
    // state start afresh, so the earlier request's pause is not charged to this one. Without a
    // body the counters are 0 of 0, hence the upload counts as done at once.
    if (!pr->started || pre != pr->pretransfer) {
        pr->started = true;
        pr->pretransfer = pre;
        pr->lastActivity = now;
        pr->lastUp = ulnow;
        pr->lastDown = dlnow;
        pr->uploadDone = ulnow >= ultotal;
        return 0;
    }
    // Movement in either direction restarts the idle clock. With receiveMs 3000, a byte every 2900
    // ms does not trip the receive limit; only the total limit ends such an answer.
    if (ulnow != pr->lastUp || dlnow != pr->lastDown) {
        if (!pr->uploadDone && ulnow >= ultotal) pr->uploadDone = true;
        pr->lastUp = ulnow;
        pr->lastDown = dlnow;
        pr->lastActivity = now;
        return 0;
    }
    const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(now - pr->lastActivity).count();
    // With 400 of 1000 bytes sent, a pause is held against sendMs; at 1000 of 1000 the server is
    // the one being waited for, so receiveMs applies.
    if (!pr->uploadDone && ulnow < ultotal) {
        if (idle > pr->limits.sendMs) {
            pr->expired = TimeoutKind::Send;
            return 1;
        }
    } else {
        pr->uploadDone = true;
        if (idle > pr->limits.receiveMs) {
            pr->expired = TimeoutKind::Receive;
            return 1;
        }
    }
    return 0;
}

struct Collected {
    QByteArray body;
    QList<HttpHeader> headers;
    qint64 maxBytes = kDefaultMaxResponseBytes;
    bool tooLarge = false;
};

// Checks the cap before appending, so the buffer does not grow past it. With a cap of 10 and 8
// bytes held, a chunk of 2 is accepted, while a chunk of 3 empties the body and sets tooLarge.
size_t onBody(char* data, size_t size, size_t n, void* p) {
    auto* c = static_cast<Collected*>(p);
    const qint64 bytes = static_cast<qint64>(size * n);
    if (c->body.size() + bytes > c->maxBytes) {
        c->tooLarge = true;
        c->body.clear();
        return 0;  // stops the transfer
    }
    c->body.append(data, static_cast<qsizetype>(bytes));
    return size * n;
}

// libcurl delivers one header line per call. Returning less than the full size would abort the
// transfer, so ignored lines are reported as consumed too.
size_t onHeader(char* data, size_t size, size_t n, void* p) {
    auto* c = static_cast<Collected*>(p);
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(size * n)).trimmed();
    if (line.startsWith("HTTP/")) {
        c->headers.clear();  // a new answer (redirect, 100 Continue): keep the last one's headers
    } else if (!line.isEmpty()) {
        const qsizetype colon = line.indexOf(':');
        // Splits at the first colon only, so "X-Time: 10:30" keeps the value "10:30"; a line
        // without a name before the colon is skipped.
        if (colon > 0) c->headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return size * n;
}

// A line break inside a header would end it and start another line of the request, so send()
// refuses such input.
bool hasLineBreak(const QByteArray& b) { return b.contains('\r') || b.contains('\n'); }

// This and the two deleters below let unique_ptr release libcurl's objects on every way out of
// send(), including its throws.
struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct MimeDeleter {
    void operator()(curl_mime* m) const { curl_mime_free(m); }
};

// Total yields an empty text because send() words that message itself.
QString timeoutText(TimeoutKind k, const Timeouts& t) {
    switch (k) {
    case TimeoutKind::Connect: return QStringLiteral("conectare, %1 ms").arg(t.connectMs);
    case TimeoutKind::Send: return QStringLiteral("trimiterea cererii, %1 ms").arg(t.sendMs);
    case TimeoutKind::Receive: return QStringLiteral("primirea raspunsului, %1 ms").arg(t.receiveMs);
    case TimeoutKind::Total:
    case TimeoutKind::None: break;
    }
    return {};
}

QByteArray noProxyList() {
    QByteArray list = qgetenv("no_proxy");
    if (list.isEmpty()) list = qgetenv("NO_PROXY");
    if (!list.isEmpty()) list += ',';
    return list + "localhost,127.0.0.1,::1";
}

}  // namespace

Timeouts Timeouts::effective() const {
    Timeouts t;
    t.connectMs = connectMs > 0 ? connectMs : kDefaultConnectTimeoutMs;
    t.sendMs = sendMs > 0 ? sendMs : kDefaultSendTimeoutMs;
    t.receiveMs = receiveMs > 0 ? receiveMs : kDefaultReceiveTimeoutMs;
    // Adds the limits already resolved in t, not the raw members: interactive() gives 10000 +
    // 30000 + 30000 = 70000 ms, and all defaults give 210000 ms.
    t.totalMs = totalMs > 0 ? totalMs : t.connectMs + t.sendMs + t.receiveMs;
    return t;
}

MultipartPart MultipartPart::field(const QString& name, const QString& value) {
    MultipartPart p;
    p.name = name;
    p.data = value.toUtf8();
    return p;
}

// Stores only the path. The file is checked and read during send(), so it must still exist then.
MultipartPart MultipartPart::file(const QString& name, const QString& filePath, const QString& fileName,
                                  const QByteArray& contentType) {
    MultipartPart p;
    p.name = name;
    p.filePath = filePath;
    p.fileName = fileName.isEmpty() ? QFileInfo(filePath).fileName() : fileName;
    p.contentType = contentType;
    p.isFile = true;
    return p;
}

// filePath stays empty, which is what makes send() take the bytes from data although isFile is
// set.
MultipartPart MultipartPart::fileData(const QString& name, const QByteArray& data, const QString& fileName,
                                      const QByteArray& contentType) {
    MultipartPart p;
    p.name = name;
    p.data = data;
    p.fileName = fileName;
    p.contentType = contentType;
    p.isFile = true;
    return p;
}

// Removes every header of that name before appending, so exactly one remains and it moves to the
// end of the list.
void HttpRequest::setHeader(const QByteArray& name, const QByteArray& value) {
    for (auto it = headers.begin(); it != headers.end();) {
        if (it->name.compare(name, Qt::CaseInsensitive) == 0)
            it = headers.erase(it);
        else
            ++it;
    }
    headers.append({name, value});
}

// Repeated headers such as Set-Cookie have to be read from `headers`, since only the first match
// is returned here.
QByteArray HttpResponse::header(const QByteArray& name) const {
    for (const auto& h : headers)
        if (h.name.compare(name, Qt::CaseInsensitive) == 0) return h.value;
    return {};
}

QString HttpResponse::mediaType() const { return mediaTypeOf(contentType); }

QString HttpResponse::charset() const { return contentTypeParameter(contentType, "charset").toLower(); }

// Only the Content-Type header is consulted; an encoding declared inside the body, as in an XML
// prolog, has no influence.
QString HttpResponse::text() const { return decodeCharset(body, charset()); }

QString mediaTypeOf(const QByteArray& contentType) {
    const qsizetype semi = contentType.indexOf(';');
    return QString::fromLatin1(semi < 0 ? contentType : contentType.left(semi)).trimmed().toLower();
}

QString contentTypeParameter(const QByteArray& contentType, const QByteArray& name) {
    const QList<QByteArray> parts = contentType.split(';');
    // Starts at 1 because part 0 is the media type. For `text/xml; Charset="UTF-8"` the name
    // "charset" yields UTF-8, with its case kept.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray p = parts[i].trimmed();
        const qsizetype eq = p.indexOf('=');
        if (eq <= 0) continue;
        if (p.left(eq).trimmed().compare(name, Qt::CaseInsensitive) != 0) continue;
        QByteArray v = p.mid(eq + 1).trimmed();
        // The size test keeps a lone quote, which both starts and ends with '"', from being
        // treated as a quoted pair.
        if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"')) v = v.mid(1, v.size() - 2);
        return QString::fromLatin1(v);
    }
    return {};
}

QString decodeCharset(const QByteArray& bytes, const QString& charset) {
    const QString cs = charset.trimmed().toLower();
    // ASCII is a subset of Latin-1, so stray bytes above 127 in a us-ascii text still become
    // characters.
    if (cs == QLatin1String("iso-8859-1") || cs == QLatin1String("latin1") || cs == QLatin1String("us-ascii"))
        return QString::fromLatin1(bytes);
    if (cs == QLatin1String("windows-1250") || cs == QLatin1String("cp1250"))
        return kvo::os::decodeWindows1250(bytes);
    if (cs == QLatin1String("utf-16") || cs == QLatin1String("utf-16le") || cs == QLatin1String("utf-16be")) {
        auto enc = cs == QLatin1String("utf-16le")   ? QStringConverter::Utf16LE
                   : cs == QLatin1String("utf-16be") ? QStringConverter::Utf16BE
                                                     : QStringConverter::Utf16;
        // Plain "utf-16" takes the byte order from a byte order mark, and the machine's own order
        // when there is none.
        QStringDecoder dec(enc);
        return dec.decode(bytes);
    }
    // Unknown charset names end up here too; invalid sequences become replacement characters
    // instead of raising an error.
    QByteArray b = bytes;
    if (b.startsWith("\xEF\xBB\xBF")) b.remove(0, 3);
    return QString::fromUtf8(b);
}

QString percentEncode(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

QString buildQuery(const QList<QPair<QString, QString>>& items) {
    QString out;
    for (const auto& [name, value] : items) {
        // Each item writes at least "=", so a non-empty `out` reliably means an item came before:
        // (a, 1), (b, empty) gives "a=1&b=".
        if (!out.isEmpty()) out += QLatin1Char('&');
        out += percentEncode(name) + QLatin1Char('=') + percentEncode(value);
    }
    return out;
}

// The file is not opened here, so a wrong path shows only when a later https request fails.
// Requests already running keep the path they read.
void setCaBundle(const QString& pemFile) {
    QMutexLocker lock(&caMutex());
    caFile() = pemFile;
}

QString caBundle() {
    QMutexLocker lock(&caMutex());
    return caFile();
}

// Every throw before curl_easy_perform leaves curlCode() at 0 and means that nothing was sent; the
// later ones carry libcurl's code.
HttpResponse send(const HttpRequest& request) {
    globalInit();
    const QString url = request.url.trimmed();
    if (url.isEmpty()) throw HttpError(QStringLiteral("Adresa cererii HTTP lipseste."));
    // Used only to validate the address; libcurl receives the trimmed text itself, not a form
    // normalised by QUrl.
    const QUrl parsed(url);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw HttpError(QStringLiteral("Adresa cererii HTTP nu este valida: %1").arg(url));
    const QByteArray method = request.method.toUpper();
    for (const auto& h : request.headers)
        if (h.name.isEmpty() || hasLineBreak(h.name) || hasLineBreak(h.value))
            throw HttpError(QStringLiteral("Antet HTTP nevalid: %1").arg(QString::fromUtf8(h.name)));
    if (hasLineBreak(request.contentType) || hasLineBreak(method) || request.bearerToken.contains(QLatin1Char('\n')) ||
        request.bearerToken.contains(QLatin1Char('\r')))
        throw HttpError(QStringLiteral("Antet HTTP nevalid."));

    // A new handle for each call means that no connection, cookie or option carries over from an
    // earlier request.
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) throw HttpError(QStringLiteral("Clientul HTTP nu poate fi initializat."));
    CURL* c = curl.get();
    const Timeouts limits = request.timeouts.effective();

    const QByteArray urlBytes = url.toUtf8();
    // Zeroed so that an empty text after a failure means libcurl gave no detail.
    char errbuf[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // A secure request never continues in clear text: from https only https
    // redirects are followed; from http both.
    const bool secure = scheme == QLatin1String("https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    // A request for 9 gives 5, and -1 gives 0. The lower bound matters because libcurl takes -1 as
    // unlimited.
    const int maxRedirects = std::clamp(request.maxRedirects, 0, kMaxRedirects);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, static_cast<long>(maxRedirects));
    // Connecting may not outlast the whole call: connect 30000 with total 5000 is given 5000 ms.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::min(limits.connectMs, limits.totalMs)));
    // The total limit is watched below as well; libcurl's own clock stops a
    // call that stalls where no progress is reported (a slow TLS handshake).
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.totalMs));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray ca = caBundle().toLocal8Bit();
    if (!ca.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    const QByteArray noProxy = noProxyList();
    curl_easy_setopt(c, CURLOPT_NOPROXY, noProxy.constData());

    const qint64 maxBytes = request.maxResponseBytes > 0 ? request.maxResponseBytes : kDefaultMaxResponseBytes;
    // Stops an answer whose announced length is over the cap before its body is read; onBody
    // covers answers that announce none.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));

    Progress progress;
    progress.curl = c;
    progress.limits = limits;
    progress.begin = Clock::now();
    // Progress reports are off by default; without this onProgress would not run and the send and
    // receive limits would have no effect.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &progress);

    Collected collected;
    collected.maxBytes = maxBytes;
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &collected);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &collected);

    // Body.
    QByteArray body = request.body;
    QByteArray contentType = request.contentType;
    // libcurl does not take ownership through CURLOPT_MIMEPOST, so this must outlive the transfer.
    // Declared after `curl`, it is freed before the handle.
    std::unique_ptr<curl_mime, MimeDeleter> mime;
    if (!request.multipart.isEmpty()) {
        mime.reset(curl_mime_init(c));
        for (const auto& part : request.multipart) {
            curl_mimepart* mp = curl_mime_addpart(mime.get());
            const QByteArray name = part.name.toUtf8();
            curl_mime_name(mp, name.constData());
            if (part.isFile && !part.filePath.isEmpty()) {
                const QFileInfo fi(part.filePath);
                // Checked here so that the error names the file, instead of surfacing as a general
                // libcurl read failure.
                if (!fi.isFile() || !fi.isReadable())
                    throw HttpError(QStringLiteral("Fisierul %1 nu exista sau nu poate fi citit.").arg(part.filePath));
                const QByteArray path = part.filePath.toLocal8Bit();
                curl_mime_filedata(mp, path.constData());
            } else {
                // libcurl copies the bytes; the explicit size lets data with zero bytes through
                // whole.
                curl_mime_data(mp, part.data.constData(), static_cast<size_t>(part.data.size()));
            }
            if (part.isFile) {
                const QByteArray fn = part.fileName.toUtf8();
                // Has to follow curl_mime_filedata, which sets the file name from the path; this
                // call replaces it with the chosen one.
                curl_mime_filename(mp, fn.constData());
            }
            if (!part.contentType.isEmpty()) curl_mime_type(mp, part.contentType.constData());
        }
        curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
        contentType.clear();  // libcurl writes multipart/form-data with its boundary
    } else if (!request.form.isEmpty()) {
        body = buildQuery(request.form).toLatin1();
        if (contentType.isEmpty()) contentType = "application/x-www-form-urlencoded";
    }
    // Tests isNull(), not isEmpty(): QByteArray("") is a body of length 0, while a default
    // QByteArray() means no body.
    const bool hasBody = !request.multipart.isEmpty() || !request.form.isEmpty() || !request.body.isNull();

    // A GET with a body goes to the last branch and is sent like a post under the method name GET.
    if (method == "GET" && !hasBody) {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        // Tells libcurl not to wait for a body, which an answer to HEAD does not carry.
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    } else {
        if (request.multipart.isEmpty()) {
            // The size is given explicitly because libcurl would otherwise stop at the first zero
            // byte. POSTFIELDS is not copied, so `body` must stay unchanged until the transfer
            // ends.
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.constData());
        }
        // Replaces only the method word; the body is still handled as a post. The word also stays
        // in force across redirects, so a redirected DELETE remains a DELETE.
        if (method != "POST") curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.constData());
        if (!hasBody && method != "POST") {
            // A DELETE or PUT without a body: no body at all.
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
        }
    }

    // Headers.
    curl_slist* rawList = nullptr;
    // curl_slist_append copies the line, so temporaries may be passed.
    auto add = [&rawList](const QByteArray& line) { rawList = curl_slist_append(rawList, line.constData()); };
    // libcurl labels a post body as a url-encoded form on its own; the bare "Content-Type:"
    // suppresses that for a raw body whose type was not given.
    if (!contentType.isEmpty()) add("Content-Type: " + contentType);
    else if (request.multipart.isEmpty() && hasBody) add("Content-Type:");
    // Suppresses "Expect: 100-continue", which libcurl may add to larger bodies and which delays
    // them when the server does not respond to it.
    add("Expect:");
    if (!request.bearerToken.isEmpty()) add("Authorization: Bearer " + request.bearerToken.toUtf8());
    for (const auto& h : request.headers) {
        // "Name:" with nothing after it would make libcurl drop the header; the semicolon form
        // sends it empty.
        if (h.value.isEmpty())
            add(h.name + ";");  // a header sent with an empty value
        else
            add(h.name + ": " + h.value);
    }
    // Takes ownership only now because the first append creates the list's head. The list must
    // last until the transfer ends.
    std::unique_ptr<curl_slist, SlistDeleter> headerList(rawList);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headerList.get());
    const QByteArray user = request.basicUser.toUtf8();
    const QByteArray password = request.basicPassword.toUtf8();
    // Depends on the flag, not on a non-empty user, so an empty user name or password can be sent.
    if (request.basicAuth) {
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }

    // An answer with status 404 or 500 still gives CURLE_OK, because libcurl is not told to fail
    // on error statuses.
    const CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK) {
        TimeoutKind kind = progress.expired;
        // Here one of libcurl's own clocks ran out, connect or total, and the code does not say
        // which.
        if (kind == TimeoutKind::None && rc == CURLE_OPERATION_TIMEDOUT) {
            const auto elapsed =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - progress.begin).count();
            curl_off_t pre = 0;
            curl_easy_getinfo(c, CURLINFO_PRETRANSFER_TIME_T, &pre);
            // No connection and time left means the connect limit: 10001 ms elapsed of 70000 gives
            // Connect. With connect capped by a total of 5000, elapsed reaches 5000 and gives
            // Total.
            kind = pre == 0 && elapsed < limits.totalMs ? TimeoutKind::Connect : TimeoutKind::Total;
        }
        if (kind == TimeoutKind::Total)
            throw HttpError(QStringLiteral("Timpul total al cererii a expirat (%1 ms) la %2: raspunsul nu s-a incheiat "
                                           "in acest timp.")
                                .arg(limits.totalMs)
                                .arg(url),
                            rc, kind);
        if (kind != TimeoutKind::None)
            throw HttpError(QStringLiteral("Timpul de asteptare a expirat (%1) la %2").arg(timeoutText(kind, limits), url),
                            rc, kind);
        // A stop by onBody arrives as a general write error, so the flag is tested as well as the
        // code for an announced length.
        if (collected.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
            throw HttpError(QStringLiteral("Raspunsul de la %1 depaseste %2 octeti, cat se primeste la aceasta cerere, "
                                           "si nu a fost citit.")
                                .arg(url)
                                .arg(maxBytes),
                            rc, TimeoutKind::None, true);
        if (rc == CURLE_TOO_MANY_REDIRECTS)
            throw HttpError(QStringLiteral("Prea multe redirectionari (peste %1) la %2").arg(maxRedirects).arg(url), rc);
        if (rc == CURLE_UNSUPPORTED_PROTOCOL && secure) {
            char* next = nullptr;
            // The text belongs to the handle, so it is copied into the message before the throw
            // releases it; `next` may stay null, and then no address is shown.
            curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &next);
            throw HttpError(QStringLiteral("Redirectionare refuzata: cererea securizata %1 a fost trimisa catre o adresa "
                                           "nesecurizata%2.")
                                .arg(url, next ? QStringLiteral(" (%1)").arg(QString::fromUtf8(next)) : QString()),
                            rc);
        }
        QString detail = QString::fromUtf8(errbuf).trimmed();
        if (detail.isEmpty()) detail = QString::fromUtf8(curl_easy_strerror(rc));
        throw HttpError(QStringLiteral("Eroare la comunicarea cu %1: %2").arg(url, detail), rc);
    }

    HttpResponse response;
    // libcurl writes a long through this pointer, so an int variable would be overrun where long
    // is wider.
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    response.status = static_cast<int>(status);
    // Null when the answer has no Content-Type. Like `eff` below, it points into the handle's
    // memory and must be copied before the handle is freed.
    char* ct = nullptr;
    curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &ct);
    if (ct) response.contentType = QByteArray(ct);
    char* eff = nullptr;
    curl_easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &eff);
    if (eff) response.effectiveUrl = QString::fromUtf8(eff);
    response.headers = std::move(collected.headers);
    response.body = std::move(collected.body);
    return response;
}

HttpResponse get(const QString& url, const Timeouts& timeouts) {
    HttpRequest r;
    r.url = url;
    r.timeouts = timeouts;
    return send(r);
}

HttpResponse post(const QString& url, const QByteArray& body, const QByteArray& contentType, const Timeouts& timeouts) {
    HttpRequest r;
    r.method = "POST";
    r.url = url;
    // A null body would count as absent in send(), and with an empty contentType libcurl's form
    // label would then be sent; "" keeps it a body of length 0.
    r.body = body.isNull() ? QByteArray("") : body;
    r.contentType = contentType;
    r.timeouts = timeouts;
    return send(r);
}

// Leaves the body null, so none is sent. A 404 comes back as a status, not as an exception.
HttpResponse deleteResource(const QString& url, const Timeouts& timeouts) {
    HttpRequest r;
    r.method = "DELETE";
    r.url = url;
    r.timeouts = timeouts;
    return send(r);
}

}  // namespace kvo::net
