#pragma once
// The request channel: one HTTP request to the service, configured on the
// interface thread and executed synchronously inside a worker thread.
#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QString>

enum class TRESTRequestMethod { rmPOST, rmPUT, rmGET, rmDELETE, rmPATCH };

enum class TRESTRequestParameterKind { pkCOOKIE, pkGETorPOST, pkURLSEGMENT, pkHTTPHEADER, pkREQUESTBODY };

struct TRESTRequestParameter {
    QString Name;
    QString Value;
    TRESTRequestParameterKind Kind = TRESTRequestParameterKind::pkGETorPOST;
    bool DoNotEncode = false;
};

// What came back. StatusCode 0 and an empty body mean no answer was received.
struct TRESTResponse {
    int StatusCode = 0;
    QByteArray RawBytes;
    QString ContentType;              // the Content-Type header as sent
    QString ErrorText;                // the network error, if any (never shown)

    QString Content() const;          // body decoded (UTF-8 unless the charset says otherwise)
    QString MediaType() const;        // ContentType without parameters, lower case
    QJsonDocument JSONValue() const;  // null when the body is empty or not JSON
    // One top-level value by media type (compared without case): text/html and
    // text/plain as name=value&... (name at the start of the body or after "&"),
    // application/json as a member of the top-level object: a string without its
    // quotes, a number or literal exactly as written, an object or array as its
    // JSON text. False leaves value as it was.
    bool GetSimpleValue(const QString& name, QString& value) const;
};

class TRESTC {
public:
    TRESTC(const QString& baseUrl, const QString& token);

    // Seconds without any traffic (connecting, sending or receiving) after which a
    // request is abandoned and counts as "no answer" (status 0, empty body). An
    // upload or download that keeps moving is never cut, however long it takes.
    static int TimeoutSeconds;
    // Seconds from the start of a request to its end, however the bytes move:
    // past it the request is abandoned like an idle one (a server that sends a
    // byte now and then never holds a page for ever).
    static int DeadlineSeconds;
    // Largest answer body taken; a bigger answer (by its Content-Length or by
    // what has arrived) is abandoned like an idle one.
    static qint64 MaxResponseBytes;

    QString BaseURL;
    QString Resource;                 // may hold "{name}" placeholders for URL segments
    TRESTRequestMethod Method = TRESTRequestMethod::rmGET;
    QString UserAgent;                // empty: the HTTP library's default
    QString Accept = QStringLiteral("application/json, text/plain; q=0.9, text/html;q=0.8,");
    QString AcceptCharset = QStringLiteral("UTF-8, *;q=0.8");
    QString AcceptEncoding = QStringLiteral("UTF-8");
    QList<TRESTRequestParameter> Params;
    QByteArray Body;                  // raw request body (image upload)
    QString BodyContentType;

    void AddParam(const QString& name, const QString& value,
                  TRESTRequestParameterKind kind = TRESTRequestParameterKind::pkGETorPOST);
    // Percent-encodes the value with EncodeValue and sends it exactly as encoded.
    void AddEncodedParam(const QString& name, const QString& value,
                         TRESTRequestParameterKind kind = TRESTRequestParameterKind::pkGETorPOST);
    void SetBody(const QByteArray& body, const QString& contentType);

    // Replaces the value of the "token" header (sign-in always sends it empty).
    void SetToken(const QString& token);

    // The pre-encoding of AddEncodedParam: A-Z a-z 0-9 ! $ ' ( ) * - . @ _ as
    // themselves, space as "+", every other byte of the UTF-8 text as %XX.
    static QString EncodeValue(const QString& value);
    // How a plain AddParam value of kind GET-or-POST goes on the wire: the
    // standard form encoding (A-Z a-z 0-9 * - . _ as themselves, space as "+",
    // every other byte of the UTF-8 text as %XX). Names are encoded the same way.
    static QByteArray FormEncode(const QString& value);
    // A plain URL-segment value: every byte but A-Z a-z 0-9 - . _ ~ as %XX.
    static QByteArray SegmentEncode(const QString& value);
    // The request as it will go on the wire (for tests and diagnostics):
    // the target URL (base URL + resource + query) and the body.
    QByteArray BuildUrl(QByteArray* body = nullptr, QByteArray* contentType = nullptr) const;

    // Runs the request and blocks until it ends; call from the worker thread.
    void Execute();

    TRESTResponse Response;
};
