/*
 * Turns a list of named parameters into one HTTP request, runs it synchronously and interprets the
 * answer. Parameters are queued with AddParam or AddEncodedParam. BuildUrl places each by kind
 * into URL segments, the query or the form body, and Execute adds the header kind. Execute sends
 * the request through a local network manager and blocks in an event loop guarded by idle,
 * deadline and size limits. TRESTResponse keeps the status, bytes and content type, and
 * GetSimpleValue reads one field from either form-style text or a JSON object.
 */
#include "api/TRESTC.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <cstring>

// Shared by every channel. Each Execute reads these values when it sets up its timers, so a change
// affects only requests started afterwards.
int TRESTC::TimeoutSeconds = 30;
int TRESTC::DeadlineSeconds = 300;
qint64 TRESTC::MaxResponseBytes = 64 * 1024 * 1024;

TRESTC::TRESTC(const QString& baseUrl, const QString& token) : BaseURL(baseUrl) {
    // Every channel starts with this header, so SetToken normally finds and replaces it rather
    // than adding a second one.
    AddParam(QStringLiteral("token"), token, TRESTRequestParameterKind::pkHTTPHEADER);
}

void TRESTC::AddParam(const QString& name, const QString& value, TRESTRequestParameterKind kind) {
    Params.append({name, value, kind, false});
}

void TRESTC::AddEncodedParam(const QString& name, const QString& value, TRESTRequestParameterKind kind) {
    // The value is encoded now and flagged DoNotEncode, so BuildUrl sends it unchanged. The name
    // stays plain and is also sent without any encoding.
    Params.append({name, EncodeValue(value), kind, true});
}

void TRESTC::SetBody(const QByteArray& body, const QString& contentType) {
    Body = body;
    BodyContentType = contentType;
}

void TRESTC::SetToken(const QString& token) {
    // Only the first token header is replaced. If none exists, one is appended at the end of
    // Params.
    for (auto& p : Params)
        if (p.Kind == TRESTRequestParameterKind::pkHTTPHEADER && p.Name == QLatin1String("token")) {
            p.Value = token;
            return;
        }
    AddParam(QStringLiteral("token"), token, TRESTRequestParameterKind::pkHTTPHEADER);
}

namespace {
const char kHex[] = "0123456789ABCDEF";

// Letters and digits always pass through. keep lists the other bytes left as they are, and
// spaceAsPlus chooses "+" over "%XX" for a space.
QByteArray percentEncode(const QString& value, const char* keep, bool spaceAsPlus) {
    const QByteArray utf8 = value.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() * 3);
    for (unsigned char c : utf8) {
        // The c check keeps a NUL byte out of strchr. strchr would otherwise match the terminator
        // of keep and let a raw 0 through.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c && std::strchr(keep, c)))
            out += char(c);
        else if (c == ' ' && spaceAsPlus)
            out += '+';
        else {
            // Each escaped byte becomes "%" plus two upper-case hex digits. A character that takes
            // two UTF-8 bytes therefore becomes six characters of output.
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}
} // namespace

QString TRESTC::EncodeValue(const QString& value) {
    return QString::fromLatin1(percentEncode(value, "!$'()*-.@_", true));
}
QByteArray TRESTC::FormEncode(const QString& value) { return percentEncode(value, "*-._", true); }
QByteArray TRESTC::SegmentEncode(const QString& value) { return percentEncode(value, "-._~", false); }

// Segment parameters are substituted into Resource in Params order, and GET-or-POST parameters are
// joined as name=value pairs; other kinds are ignored here. Where the pairs go depends on the
// request. With a raw body set they join the query. With POST, PUT or PATCH they become a form
// body. Otherwise they join the query.
QByteArray TRESTC::BuildUrl(QByteArray* bodyOut, QByteArray* contentTypeOut) const {
    QString resource = Resource;
    QByteArray pairs;
    for (const auto& p : Params) {
        if (p.Kind == TRESTRequestParameterKind::pkURLSEGMENT) {
            // Every occurrence of the placeholder is replaced, so "report/{id}" with id 7 becomes
            // "report/7". A placeholder with no matching parameter stays in the URL as written.
            resource.replace(QLatin1Char('{') + p.Name + QLatin1Char('}'),
                             p.DoNotEncode ? p.Value : QString::fromLatin1(SegmentEncode(p.Value)));
        } else if (p.Kind == TRESTRequestParameterKind::pkGETorPOST) {
            if (!pairs.isEmpty()) pairs += '&';
            pairs += p.DoNotEncode ? p.Name.toUtf8() : FormEncode(p.Name);
            pairs += '=';
            pairs += p.DoNotEncode ? p.Value.toUtf8() : FormEncode(p.Value);
        }
    }

    const bool bodyMethod = Method == TRESTRequestMethod::rmPOST || Method == TRESTRequestMethod::rmPUT ||
                            Method == TRESTRequestMethod::rmPATCH;
    QByteArray url = (BaseURL + resource).toUtf8();
    QByteArray body, contentType;
    // Either a body or a content type alone selects this branch, whatever the method.
    if (!Body.isEmpty() || !BodyContentType.isEmpty()) {
        // A raw body (image upload): the form pairs travel in the query.
        body = Body;
        contentType = BodyContentType.toLatin1();
        // The separator is "&" when the URL already has a "?". For example, base ".../x?a=1" plus
        // pairs "p=2" gives ".../x?a=1&p=2".
        if (!pairs.isEmpty()) url += (url.contains('?') ? '&' : '?') + pairs;
    } else if (bodyMethod) {
        // The form body is set even when pairs is empty, so a POST without parameters still
        // carries the form content type.
        body = pairs;
        contentType = "application/x-www-form-urlencoded";
    } else if (!pairs.isEmpty()) {
        url += (url.contains('?') ? '&' : '?') + pairs;
    }
    if (bodyOut) *bodyOut = body;
    if (contentTypeOut) *contentTypeOut = contentType;
    return url;
}

void TRESTC::Execute() {
    // Cleared first, so a request that fails in transport leaves status 0 and no body, not
    // leftovers from an earlier run.
    Response = TRESTResponse();

    QByteArray payload, contentType;
    const QByteArray urlText = BuildUrl(&payload, &contentType);
    // StrictMode keeps every %XX exactly as built: the service must receive
    // the pre-encoded values byte for byte.
    QUrl url = QUrl::fromEncoded(urlText, QUrl::StrictMode);
    // When strict parsing rejects the text, the tolerant parse is used instead.
    if (!url.isValid()) url = QUrl::fromEncoded(urlText);

    QNetworkRequest req(url);
    req.setRawHeader("Accept", Accept.toLatin1());
    req.setRawHeader("Accept-Charset", AcceptCharset.toLatin1());
    req.setRawHeader("Accept-Encoding", AcceptEncoding.toLatin1());
    if (!UserAgent.isEmpty()) req.setHeader(QNetworkRequest::UserAgentHeader, UserAgent);
    if (!contentType.isEmpty()) req.setRawHeader("Content-Type", contentType);
    for (const auto& p : Params)
        if (p.Kind == TRESTRequestParameterKind::pkHTTPHEADER) {
            // A null value would drop the header; "token" must be sent even when empty.
            QByteArray v = p.Value.toUtf8();
            if (v.isNull()) v = QByteArray("");
            req.setRawHeader(p.Name.toLatin1(), v);
        }
    req.setTransferTimeout(TimeoutSeconds * 1000);

    // The manager and its reply are created per call on the thread running Execute, and both end
    // with this call.
    QNetworkAccessManager nam;
    QNetworkReply* reply = nullptr;
    switch (Method) {
    case TRESTRequestMethod::rmGET: reply = nam.get(req); break;
    case TRESTRequestMethod::rmDELETE:
        // A DELETE without a body uses the plain delete call. One with form pairs needs a custom
        // request to carry them.
        reply = payload.isEmpty() ? nam.deleteResource(req) : nam.sendCustomRequest(req, "DELETE", payload);
        break;
    case TRESTRequestMethod::rmPOST: reply = nam.post(req, payload); break;
    case TRESTRequestMethod::rmPUT: reply = nam.put(req, payload); break;
    case TRESTRequestMethod::rmPATCH: reply = nam.sendCustomRequest(req, "PATCH", payload); break;
    }

    // Our own inactivity watchdog besides the transfer time-out: it also covers
    // the connection phase, and every byte moved re-arms it.
    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(TimeoutSeconds * 1000);
    bool timedOut = false;
    // The reply is the context object, so this handler stops with the reply. abort ends the reply,
    // and its finished signal then quits the loop.
    QObject::connect(&idle, &QTimer::timeout, reply, [&] {
        timedOut = true;
        reply->abort();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setInterval(DeadlineSeconds * 1000);
    QObject::connect(&deadline, &QTimer::timeout, reply, [&] {
        timedOut = true;
        reply->abort();
    });
    const qint64 maxBytes = MaxResponseBytes;
    bool tooLarge = false;
    auto tooBig = [&](qint64 bytes) {
        // Sizes at or under the limit pass. Once timedOut is set by any cause, no second abort is
        // issued. With the default limit of 67108864 bytes, a Content-Length of 70000000 aborts as
        // soon as the headers arrive.
        if (bytes <= maxBytes || timedOut) return;
        timedOut = tooLarge = true;
        reply->abort();
    };
    auto rearm = [&idle] { idle.start(); };
    QObject::connect(reply, &QNetworkReply::uploadProgress, &idle, rearm);
    QObject::connect(reply, &QNetworkReply::downloadProgress, &idle, [&](qint64 received, qint64) {
        idle.start();
        tooBig(received);
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &idle, [&] {
        idle.start();
        // A missing Content-Length reads as 0 and passes, leaving the downloadProgress handler to
        // catch a body that grows too large.
        tooBig(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    idle.start();
    deadline.start();
    // A reply that has already finished will not emit finished again, so the loop runs only while
    // the reply is still open.
    if (!reply->isFinished()) loop.exec();
    idle.stop();
    deadline.stop();

    const QNetworkReply::NetworkError err = reply->error();
    // Errors below 200 are transport failures (refused, reset, time-out,
    // cancelled, proxy): nothing usable came back, whatever arrived before.
    const bool transportFailure = timedOut || (err != QNetworkReply::NoError && int(err) < 200);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Status, body and content type are kept whenever any HTTP answer arrived. An error status
    // such as 404 still fills them, so callers see the service's own error body.
    if (!transportFailure && status.isValid()) {
        Response.StatusCode = status.toInt();
        Response.RawBytes = reply->readAll();
        Response.ContentType = QString::fromLatin1(reply->rawHeader("Content-Type"));
    }
    if (err != QNetworkReply::NoError) Response.ErrorText = reply->errorString();
    // An abort started here reports as a cancellation, so this line replaces that text with the
    // actual cause.
    if (timedOut) Response.ErrorText = tooLarge ? QStringLiteral("answer too large") : QStringLiteral("time-out");
    delete reply;
}

QString TRESTResponse::MediaType() const {
    return ContentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
}

QString TRESTResponse::Content() const {
    // The charset parameter is cut at the next ";" and stripped of quotes. For example,
    // charset="ISO-8859-1" gives ISO-8859-1. A name the decoder does not know falls back to UTF-8.
    const int at = ContentType.indexOf(QLatin1String("charset="), 0, Qt::CaseInsensitive);
    if (at >= 0) {
        QString cs = ContentType.mid(at + 8).section(QLatin1Char(';'), 0, 0).trimmed().remove(QLatin1Char('"'));
        QStringDecoder dec(cs.toLatin1().constData());
        if (dec.isValid()) return dec.decode(RawBytes);
    }
    return QString::fromUtf8(RawBytes);
}

QJsonDocument TRESTResponse::JSONValue() const {
    // An empty body gives a null document without calling the parser, and any parse error also
    // gives a null document.
    if (RawBytes.isEmpty()) return {};
    QJsonParseError err;
    QJsonDocument doc = QJsonDocument::fromJson(RawBytes, &err);
    if (err.error != QJsonParseError::NoError) return {};
    return doc;
}

namespace {
// Finds the raw text of the value of member `name` of the top-level JSON object
// in `text` (already known to be a valid object). Empty when absent.
QByteArray rawJsonMember(const QByteArray& text, const QString& name) {
    // Walks the top-level members one at a time. Each value is skipped by counting bracket depth
    // and jumping over strings, so commas inside nested objects, arrays or strings do not end a
    // member.
    const int n = int(text.size());
    int i = 0;
    auto skipWs = [&] { while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i; };
    auto skipString = [&] {  // at the opening quote
        ++i;
        while (i < n && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
        ++i;
    };
    skipWs();
    if (i >= n || text[i] != '{') return {};
    ++i;
    QByteArray found;
    for (;;) {
        skipWs();
        if (i >= n || text[i] != '"') return found;
        const int ks = i;
        skipString();
        const QByteArray keyJson = text.mid(ks, i - ks);
        // The key is decoded by parsing it as a one-element JSON array, so an escaped key compares
        // equal to its unescaped form.
        const QString key = QJsonDocument::fromJson("[" + keyJson + "]").array().at(0).toString();
        skipWs();
        ++i;  // ':'
        skipWs();
        const int vs = i;
        // Depth 0 is the member's own level, where a "," or a closing bracket ends the value. For
        // example, in {"a":[1,2],"b":3} the value of "a" is [1,2].
        int depth = 0;
        while (i < n) {
            const char c = text[i];
            if (c == '"') { skipString(); continue; }
            if (c == '{' || c == '[') ++depth;
            else if (c == '}' || c == ']') { if (depth == 0) break; --depth; }
            else if (c == ',' && depth == 0) break;
            ++i;
        }
        if (key == name) found = text.mid(vs, i - vs).trimmed();  // the last duplicate wins, as in the parsed object
        if (i < n && text[i] == ',') ++i;
        else return found;
    }
}
} // namespace

bool TRESTResponse::GetSimpleValue(const QString& name, QString& value) const {
    const QString mt = MediaType();
    if (mt == QLatin1String("text/html") || mt == QLatin1String("text/plain")) {
        const QString body = Content();
        const QString needle = name + QLatin1Char('=');
        // The name must start a field: at the start of the body or after "&",
        // so "n" is not found inside "token=...".
        int at = -1;
        // A hit that is not at a field start moves the search on by one character. In
        // "token=x&n=5", the "n=" inside "token=" is skipped, and the "n=" after "&" yields 5.
        for (int from = 0; (at = body.indexOf(needle, from)) >= 0; from = at + 1)
            if (at == 0 || body.at(at - 1) == QLatin1Char('&')) break;
        if (at < 0) return false;
        const int start = at + needle.size();
        const int end = body.indexOf(QLatin1Char('&'), start);
        // The value runs to the next "&" or to the end of the body. It is returned as it appears,
        // without percent-decoding.
        value = end < 0 ? body.mid(start) : body.mid(start, end - start);
        return true;
    }
    if (mt == QLatin1String("application/json")) {
        const QJsonDocument doc = JSONValue();
        if (!doc.isObject()) return false;
        const QJsonObject o = doc.object();
        if (!o.contains(name)) return false;
        const QJsonValue v = o.value(name);
        // Non-strings come from the raw text, so numbers keep their exact digits: 1.50 stays
        // "1.50", and a large id is not rounded through a double.
        if (v.isString()) value = v.toString();
        else value = QString::fromUtf8(rawJsonMember(RawBytes, name));
        return true;
    }
    return false;
}
