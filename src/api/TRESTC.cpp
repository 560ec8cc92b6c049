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

int TRESTC::TimeoutSeconds = 30;

TRESTC::TRESTC(const QString& baseUrl, const QString& token) : BaseURL(baseUrl) {
    AddParam(QStringLiteral("token"), token, TRESTRequestParameterKind::pkHTTPHEADER);
}

void TRESTC::AddParam(const QString& name, const QString& value, TRESTRequestParameterKind kind) {
    Params.append({name, value, kind, false});
}

void TRESTC::AddEncodedParam(const QString& name, const QString& value, TRESTRequestParameterKind kind) {
    Params.append({name, EncodeValue(value), kind, true});
}

void TRESTC::SetBody(const QByteArray& body, const QString& contentType) {
    Body = body;
    BodyContentType = contentType;
}

QString TRESTC::EncodeValue(const QString& value) {
    static const QByteArray safe = "!$'()*-.@_";
    QString out;
    const QByteArray utf8 = value.toUtf8();
    out.reserve(utf8.size() * 3);
    for (unsigned char c : utf8) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || safe.contains(char(c)))
            out += QChar(c);
        else if (c == ' ')
            out += QLatin1Char('+');
        else
            out += QStringLiteral("%%1").arg(int(c), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

namespace {
// Plain (not pre-encoded) values go through standard form encoding.
QByteArray formEncode(const QString& v) {
    return QUrl::toPercentEncoding(v);
}
QByteArray wireValue(const TRESTRequestParameter& p) {
    return p.DoNotEncode ? p.Value.toLatin1() : formEncode(p.Value);
}
} // namespace

void TRESTC::Execute() {
    Response = TRESTResponse();

    QString resource = Resource;
    QByteArray pairs;
    auto appendPair = [&pairs](const TRESTRequestParameter& p) {
        if (!pairs.isEmpty()) pairs += '&';
        pairs += (p.DoNotEncode ? p.Name.toLatin1() : formEncode(p.Name)) + '=' + wireValue(p);
    };
    for (const auto& p : Params) {
        if (p.Kind == TRESTRequestParameterKind::pkURLSEGMENT)
            resource.replace(QLatin1Char('{') + p.Name + QLatin1Char('}'),
                             p.DoNotEncode ? p.Value : QString::fromLatin1(formEncode(p.Value)));
        else if (p.Kind == TRESTRequestParameterKind::pkGETorPOST)
            appendPair(p);
    }

    const bool bodyMethod = Method == TRESTRequestMethod::rmPOST || Method == TRESTRequestMethod::rmPUT ||
                            Method == TRESTRequestMethod::rmPATCH;
    QByteArray urlText = (BaseURL + resource).toUtf8();
    QByteArray payload;
    QByteArray contentType;
    if (!Body.isEmpty() || !BodyContentType.isEmpty()) {
        payload = Body;
        contentType = BodyContentType.toLatin1();
        if (!pairs.isEmpty()) urlText += (urlText.contains('?') ? '&' : '?') + pairs;
    } else if (bodyMethod) {
        payload = pairs;
        contentType = "application/x-www-form-urlencoded";
    } else if (!pairs.isEmpty()) {
        urlText += (urlText.contains('?') ? '&' : '?') + pairs;
    }

    QNetworkRequest req(QUrl::fromEncoded(urlText));
    req.setRawHeader("Accept", Accept.toLatin1());
    req.setRawHeader("Accept-Charset", AcceptCharset.toLatin1());
    req.setRawHeader("Accept-Encoding", AcceptEncoding.toLatin1());
    if (!UserAgent.isEmpty()) req.setHeader(QNetworkRequest::UserAgentHeader, UserAgent);
    if (!contentType.isEmpty()) req.setRawHeader("Content-Type", contentType);
    for (const auto& p : Params)
        if (p.Kind == TRESTRequestParameterKind::pkHTTPHEADER)
            req.setRawHeader(p.Name.toLatin1(), p.Value.toUtf8());
    req.setTransferTimeout(TimeoutSeconds * 1000);

    QNetworkAccessManager nam;
    QNetworkReply* reply = nullptr;
    switch (Method) {
    case TRESTRequestMethod::rmGET: reply = nam.get(req); break;
    case TRESTRequestMethod::rmDELETE:
        reply = payload.isEmpty() ? nam.deleteResource(req) : nam.sendCustomRequest(req, "DELETE", payload);
        break;
    case TRESTRequestMethod::rmPOST: reply = nam.post(req, payload); break;
    case TRESTRequestMethod::rmPUT: reply = nam.put(req, payload); break;
    case TRESTRequestMethod::rmPATCH: reply = nam.sendCustomRequest(req, "PATCH", payload); break;
    }

    QEventLoop loop;
    QTimer guard;  // a stalled service must still end the request
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    guard.start((TimeoutSeconds + 5) * 1000);
    if (!reply->isFinished()) loop.exec();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        Response.StatusCode = status.toInt();
        Response.RawBytes = reply->readAll();
        Response.ContentType = QString::fromLatin1(reply->rawHeader("Content-Type"));
    }
    if (reply->error() != QNetworkReply::NoError) Response.ErrorText = reply->errorString();
    delete reply;
}

QString TRESTResponse::MediaType() const {
    return ContentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
}

QString TRESTResponse::Content() const {
    const int at = ContentType.indexOf(QLatin1String("charset="), 0, Qt::CaseInsensitive);
    if (at >= 0) {
        QString cs = ContentType.mid(at + 8).section(QLatin1Char(';'), 0, 0).trimmed().remove(QLatin1Char('"'));
        QStringDecoder dec(cs.toLatin1().constData());
        if (dec.isValid()) return dec.decode(RawBytes);
    }
    return QString::fromUtf8(RawBytes);
}

QJsonDocument TRESTResponse::JSONValue() const {
    if (RawBytes.isEmpty()) return {};
    QJsonParseError err;
    QJsonDocument doc = QJsonDocument::fromJson(RawBytes, &err);
    if (err.error != QJsonParseError::NoError) return {};
    return doc;
}

bool TRESTResponse::GetSimpleValue(const QString& name, QString& value) const {
    const QString mt = MediaType();
    if (mt == QLatin1String("text/html") || mt == QLatin1String("text/plain")) {
        const QString body = Content();
        const QString needle = name + QLatin1Char('=');
        const int at = body.indexOf(needle);
        if (at < 0) return false;
        const int start = at + needle.size();
        const int end = body.indexOf(QLatin1Char('&'), start);
        value = end < 0 ? body.mid(start) : body.mid(start, end - start);
        return true;
    }
    if (mt == QLatin1String("application/json")) {
        const QJsonDocument doc = JSONValue();
        if (!doc.isObject()) return false;
        const QJsonObject o = doc.object();
        if (!o.contains(name)) return false;
        const QJsonValue v = o.value(name);
        if (v.isString()) value = v.toString();
        else if (v.isDouble()) {
            const double d = v.toDouble();
            value = (d == qint64(d) && qAbs(d) < 9e15) ? QString::number(qint64(d)) : QString::number(d, 'g', 17);
        } else if (v.isBool()) value = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        else if (v.isNull()) value = QStringLiteral("null");
        else value = QString::fromUtf8(v.isObject() ? QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact)
                                                    : QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
        return true;
    }
    return false;
}
