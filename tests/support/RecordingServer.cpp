/*
 * A scripted HTTP/1.1 test server that records each request and answers it. Data flows from
 * onNewConnection, which registers each socket in Conns, to onReadyRead, which appends bytes to
 * that socket's buffer, then to parseOne, which cuts out whole requests, records them and chooses
 * an answer. The answer is then dropped, left hanging, held for a later release, or written at
 * once or after a delay through send and reply. Conns decides whether a socket is still usable:
 * every delayed or held answer checks it before writing, and closing or dropping a socket removes
 * it.
 */
#include "support/RecordingServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace {
// Normalises a route key: it trims the key, upper-cases a method written before the first space
// and strips one leading "/". For example " get /plug/5" becomes "GET plug/5", and "/user/login"
// becomes "user/login". A query is not removed.
QString normKey(QString k) {
    k = k.trimmed();
    const int sp = k.indexOf(QLatin1Char(' '));
    QString method, path = k;
    if (sp > 0) {
        method = k.left(sp).toUpper();
        path = k.mid(sp + 1).trimmed();
    }
    if (path.startsWith(QLatin1Char('/'))) path.remove(0, 1);
    return method.isEmpty() ? path : method + QLatin1Char(' ') + path;
}

// Codes not listed get the phrase "Status", so the status line keeps its three parts for any code.
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 422: return "Unprocessable Entity";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}
} // namespace

// The header's value is empty both when it is absent and when it is sent empty; use hasHeader to
// tell the two apart.
QByteArray RecordedRequest::header(const QByteArray& name) const {
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray& name) const {
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Splits on every "&" and only at the first "=". For example "a=1&b&c=x=y" gives (a,1), (b,""),
// (c,"x=y"). Empty text gives no pairs rather than one empty pair.
QList<QPair<QByteArray, QByteArray>> RecordedRequest::splitFields(const QByteArray& text) {
    QList<QPair<QByteArray, QByteArray>> out;
    if (text.isEmpty()) return out;
    for (const QByteArray& part : text.split('&')) {
        const int eq = part.indexOf('=');
        if (eq < 0) out.append({part, QByteArray()});
        else out.append({part.left(eq), part.mid(eq + 1)});
    }
    return out;
}

QList<QByteArray> RecordedRequest::formNames() const {
    QList<QByteArray> n;
    for (const auto& f : formFields()) n.append(f.first);
    return n;
}

QList<QByteArray> RecordedRequest::queryNames() const {
    QList<QByteArray> n;
    for (const auto& f : queryFields()) n.append(f.first);
    return n;
}

// Port 0 lets the system pick a free port. Clock starts here, so receivedMs counts from
// construction. A failed listen shows only through isListening.
RecordingServer::RecordingServer(QObject* parent) : QObject(parent), Server(new QTcpServer(this)) {
    Clock.start();
    connect(Server, &QTcpServer::newConnection, this, &RecordingServer::onNewConnection);
    Server->listen(QHostAddress::LocalHost, 0);
}

RecordingServer::~RecordingServer() { closeConnections(); }

bool RecordingServer::isListening() const { return Server->isListening(); }
quint16 RecordingServer::port() const { return Server->serverPort(); }

// Only one leading "/" of sub is dropped, so "/x/" and "x/" give the same URL.
QString RecordingServer::baseUrl(const QString& sub) const {
    QString s = sub;
    if (s.startsWith(QLatin1Char('/'))) s.remove(0, 1);
    return QStringLiteral("http://127.0.0.1:%1/").arg(port()) + s;
}

void RecordingServer::answer(const QString& key, const ScriptedAnswer& a) { ByKey.insert(normKey(key), a); }
void RecordingServer::enqueue(const ScriptedAnswer& a) { Queue.append(a); }
void RecordingServer::setDefault(const ScriptedAnswer& a) { Default = a; }
void RecordingServer::setHangAll(bool on) { HangAll = on; }
void RecordingServer::setLatency(const QString& key, int ms) { Latency.insert(normKey(key), ms); }
void RecordingServer::hold(const QString& key) { HoldKeys.append(normKey(key)); }

// Keys arrive already normalised. A key is tried both as a bare path and as "METHOD path". For
// example "GET site/a*" has the prefix "GET site/a", which matches "GET site/abc", while "site/a*"
// matches that path under any method.
bool RecordingServer::routeMatches(const QString& key, const RecordedRequest& r) {
    const QString path = QString::fromLatin1(r.relPath());
    const QString withMethod = QString::fromLatin1(r.method.toUpper()) + QLatin1Char(' ') + path;
    if (key.endsWith(QLatin1Char('*'))) {
        const QString prefix = key.chopped(1);
        return path.startsWith(prefix) || withMethod.startsWith(prefix);
    }
    return key == path || key == withMethod;
}

// Ignores an out-of-range index or an answer already sent. The entry is marked sent even when its
// socket has closed, so it is never written twice. Sending goes through send, so the answer's
// delayMs still applies.
void RecordingServer::release(int i) {
    if (i < 0 || i >= Held.size() || Held[i].sent) return;
    HeldAnswer& h = Held[i];
    h.sent = true;
    if (Conns.contains(h.socket)) send(h.socket, h.answer, h.keepAlive);
}

void RecordingServer::releaseInOrder(const QList<int>& order) {
    for (int i : order) {
        release(i);
        // Let each answer reach its worker before the next is written.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

void RecordingServer::releaseAll() {
    QList<int> order;
    for (int i = 0; i < Held.size(); ++i) order << i;
    releaseInOrder(order);
}

bool RecordingServer::waitForHeld(int n, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (Held.size() < n && t.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return Held.size() >= n;
}

// The keys are copied and Conns is cleared first. Disconnecting from this stops the disconnected
// handler from removing and deleting the socket a second time. Pending delayed or held answers
// later find the socket missing from Conns and are skipped.
void RecordingServer::closeConnections() {
    const auto socks = Conns.keys();
    Conns.clear();
    for (QTcpSocket* s : socks) {
        s->disconnect(this);
        s->abort();
        s->deleteLater();
    }
}

void RecordingServer::clearRecorded() { Requests.clear(); }

// Held entries are discarded without being sent. Open connections are not closed.
void RecordingServer::reset() {
    Requests.clear();
    Queue.clear();
    ByKey.clear();
    Default = ScriptedAnswer();
    HangAll = false;
    Latency.clear();
    HoldKeys.clear();
    Held.clear();
}

// Compared with relPath only, so a method-qualified key matches nothing here.
QList<RecordedRequest> RecordingServer::requestsTo(const QString& path) const {
    const QString want = normKey(path);
    QList<RecordedRequest> out;
    for (const auto& r : Requests)
        if (QString::fromLatin1(r.relPath()) == want) out.append(r);
    return out;
}

bool RecordingServer::waitForRequests(int n, int timeoutMs) {
    QDeadlineTimer dl(timeoutMs);
    while (count() < n && !dl.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return count() >= n;
}

quint16 RecordingServer::closedPort() {
    // Bind a port, then release it: nothing listens there afterwards.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 p = probe.serverPort();
    probe.close();
    return p;
}

// Drains every pending connection. Each lambda captures its socket, and the disconnected handler
// deletes the socket once it leaves Conns.
void RecordingServer::onNewConnection() {
    while (QTcpSocket* s = Server->nextPendingConnection()) {
        Conns.insert(s, Conn());
        connect(s, &QTcpSocket::readyRead, this, [this, s] { onReadyRead(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            Conns.remove(s);
            s->deleteLater();
        });
    }
}

void RecordingServer::onReadyRead(QTcpSocket* s) {
    auto it = Conns.find(s);
    if (it == Conns.end()) return;
    it->buf += s->readAll();
    // Several requests may arrive back to back on one kept-alive connection.
    while (Conns.contains(s) && parseOne(s, Conns[s])) {
    }
}

// Parses one complete request from the connection buffer, records and answers
// it. False when the buffer does not yet hold a whole request.
bool RecordingServer::parseOne(QTcpSocket* s, Conn& c) {
    const int headEnd = c.buf.indexOf("\r\n\r\n");
    if (headEnd < 0) return false;
    const QList<QByteArray> lines = c.buf.left(headEnd).split('\n');
    RecordedRequest r;
    // Missing parts of the request line become empty byte arrays.
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    r.method = first.value(0);
    r.target = first.value(1);
    const int q = r.target.indexOf('?');
    r.path = q < 0 ? r.target : r.target.left(q);
    r.rawQuery = q < 0 ? QByteArray() : r.target.mid(q + 1);
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        const int colon = line.indexOf(':');
        // Lines without a colon, or with one in the first position, are skipped.
        if (colon <= 0) continue;
        r.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }

    int consumed = headEnd + 4;
    // Chunked body. For example "5\r\nhello\r\n0\r\n\r\n" reads size 5, appends "hello" and steps
    // past its CRLF; size 0 then ends the message at the next CRLF. Any incomplete piece returns
    // false and leaves the buffer untouched until more bytes arrive.
    if (r.header("Transfer-Encoding").toLower().contains("chunked")) {
        int pos = consumed;
        QByteArray body;
        for (;;) {
            const int eol = c.buf.indexOf("\r\n", pos);
            if (eol < 0) return false;
            bool ok = false;
            // Chunk extensions after ";" are ignored, and the size is read as hexadecimal.
            const int size = c.buf.mid(pos, eol - pos).split(';').value(0).trimmed().toInt(&ok, 16);
            if (!ok) return false;
            pos = eol + 2;
            if (size == 0) {
                const int trailerEnd = c.buf.indexOf("\r\n", pos);
                if (trailerEnd < 0) return false;
                pos = trailerEnd + 2;
                break;
            }
            // The chunk data and its trailing CRLF must both be present.
            if (c.buf.size() < pos + size + 2) return false;
            body += c.buf.mid(pos, size);
            pos += size + 2;
        }
        r.body = body;
        consumed = pos;
    } else {
        // Without a Content-Length the body is taken as empty.
        const int len = r.header("Content-Length").toInt();
        if (c.buf.size() < consumed + len) return false;
        r.body = c.buf.mid(consumed, len);
        consumed += len;
    }
    // Removing the consumed bytes makes the next request in the buffer start at offset 0.
    c.buf.remove(0, consumed);
    r.receivedMs = Clock.elapsed();

    // HTTP/1.1 default: the connection is kept alive unless the client asks for "close".
    const bool keepAlive = r.header("Connection").toLower() != "close";
    Requests.append(r);
    // While HangAll is on, pick is not called, so queued answers stay queued.
    ScriptedAnswer a = HangAll ? ScriptedAnswer::hang() : pick(r);
    // The latencies of every matching key add up; for example 100 and 50 on two matching keys add
    // 150 ms.
    for (auto it = Latency.cbegin(); it != Latency.cend(); ++it)
        if (routeMatches(it.key(), r)) a.delayMs += it.value();
    // Emitted after recording and before any answer, carrying the new request's index.
    emit requestReceived(int(Requests.size()) - 1);

    // True keeps parsing further pipelined requests on the same connection.
    if (a.hangs) return true;
    if (a.drops) {
        Conns.remove(s);
        s->disconnect(this);
        s->abort();
        s->deleteLater();
        return false;
    }
    // The first matching hold key keeps the answer back, together with its added latency.
    for (const QString& key : HoldKeys) {
        if (!routeMatches(key, r)) continue;
        HeldAnswer h;
        h.socket = s;
        h.answer = a;
        h.keepAlive = keepAlive;
        h.request = int(Requests.size()) - 1;
        Held.append(h);
        return true;
    }
    send(s, a, keepAlive);
    // False when the reply closed the connection, which ends the parse loop.
    return Conns.contains(s);
}

void RecordingServer::send(QTcpSocket* s, const ScriptedAnswer& given, bool keepAlive) {
    const ScriptedAnswer a = given;
    if (a.delayMs > 0) {
        QPointer<QTcpSocket> ps(s);
        // The QPointer guards against deletion and the Conns check guards against a close or drop
        // during the delay.
        QTimer::singleShot(a.delayMs, this, [this, ps, a, keepAlive] {
            if (ps && Conns.contains(ps.data())) reply(ps.data(), a, keepAlive);
        });
    } else {
        reply(s, a, keepAlive);
    }
}

ScriptedAnswer RecordingServer::pick(const RecordedRequest& r) {
    // The queue wins regardless of the route; "METHOD path" is then tried before "path".
    if (!Queue.isEmpty()) return Queue.takeFirst();
    const QString path = QString::fromLatin1(r.relPath());
    const QString withMethod = QString::fromLatin1(r.method.toUpper()) + QLatin1Char(' ') + path;
    if (ByKey.contains(withMethod)) return ByKey.value(withMethod);
    if (ByKey.contains(path)) return ByKey.value(path);
    return Default;
}

void RecordingServer::reply(QTcpSocket* s, const ScriptedAnswer& a, bool keepAlive) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + reasonPhrase(a.status) + "\r\n";
    if (!a.contentType.isEmpty()) out += "Content-Type: " + a.contentType + "\r\n";
    // Content-Length is always written, as 0 for an empty body, so keep-alive clients know where
    // the reply ends.
    out += "Content-Length: " + QByteArray::number(a.body.size()) + "\r\n";
    for (const auto& h : a.extraHeaders) out += h.first + ": " + h.second + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    out += "\r\n";
    out += a.body;
    s->write(out);
    s->flush();
    if (!keepAlive) {
        Conns.remove(s);
        s->disconnectFromHost();
    }
}
