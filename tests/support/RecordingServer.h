#pragma once
// RecordingServer: a small HTTP/1.1 server on 127.0.0.1 for wire tests.
//
// It listens on a free port, records every request exactly as it arrived
// (method, path, raw query, headers, raw body) and answers with scripted
// replies. It lives in the test's own thread and is served by that thread's
// event loop, so a test that starts worker threads waits with QTRY_* or
// QSignalSpy::wait / waitForRequests while the server answers.
//
// Typical use:
//
//     RecordingServer srv;                      // listening already
//     ApiBaseUrl = srv.baseUrl();               // "http://127.0.0.1:<port>/"
//     srv.answer("user/login", {200, "application/json", R"({"api_token":"T1"})"});
//     srv.answer("GET plug/5", {404});          // method-qualified key
//     ... start a worker ...
//     QVERIFY(srv.waitForRequests(1));
//     const RecordedRequest& r = srv.last();
//     QCOMPARE(r.method, QByteArray("POST"));
//     QCOMPARE(r.path, QByteArray("/user/login"));
//     QCOMPARE(r.header("token"), QByteArray(""));   // case-insensitive
//     QCOMPARE(r.body, QByteArray("email=a%40b&password=x"));
//
// Choosing the answer for a request, first match wins:
//   1. the queue filled by enqueue(), in order (each entry answers one request);
//   2. answer("METHOD path", ...) for that method and path;
//   3. answer("path", ...) for the path (any method);
//   4. the default answer (setDefault; initially 200, application/json, "{}").
// Keys are paths without the query; a leading "/" is optional ("user/login" ==
// "/user/login"). Paths are compared as sent (still percent-encoded).
//
// Scripted latency and answer order, per route (for races). A route key is a
// key as above ("METHOD path" or "path"); a key ending in "*" matches every
// path that starts with what comes before it ("GET site/art_images-57_*"):
//   setLatency(key, ms)  every answer on the route waits ms more (added to the
//                        answer's own delayMs);
//   hold(key)            answers on the route are kept back until released:
//                        heldCount(), release(i) sends the i-th held answer
//                        (0-based, in arrival order), releaseInOrder({2, 0, 1})
//                        sends them in that order, releaseAll() in arrival order.
//                        waitForHeld(n) runs the event loop until n are held.
//
// Failure modes for tests of "no answer":
//   ScriptedAnswer::hang()      never answers (the client's time-out must fire);
//   ScriptedAnswer::dropped()   closes the connection without any answer;
//   setHangAll(true)            every request hangs until setHangAll(false)
//                               (requests hung so far stay unanswered);
//   closeConnections()          closes every open connection now.
//   RecordingServer::closedPort() gives a port on which nothing listens.
#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

struct RecordedRequest {
    QByteArray method;                               // "GET", "POST", ...
    QByteArray target;                               // request target as sent: path[?query]
    QByteArray path;                                 // "/user/login" (still percent-encoded)
    QByteArray rawQuery;                             // after "?", as sent; empty if none
    QList<QPair<QByteArray, QByteArray>> headers;    // in order, names as sent
    QByteArray body;                                 // raw body (de-chunked if chunked)
    qint64 receivedMs = 0;                           // ms since the server started

    // First header with this name (case-insensitive); empty if absent.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    // Path without the leading "/".
    QByteArray relPath() const { return path.startsWith('/') ? path.mid(1) : path; }
    // name=value pairs of the query / form body, in order, NOT decoded.
    QList<QPair<QByteArray, QByteArray>> queryFields() const { return splitFields(rawQuery); }
    QList<QPair<QByteArray, QByteArray>> formFields() const { return splitFields(body); }
    // Field names only, in order ("email", "password", ...).
    QList<QByteArray> formNames() const;
    QList<QByteArray> queryNames() const;

    static QList<QPair<QByteArray, QByteArray>> splitFields(const QByteArray& text);
};

struct ScriptedAnswer {
    int status = 200;
    QByteArray contentType = "application/json";    // empty: no Content-Type header
    QByteArray body = "{}";
    QList<QPair<QByteArray, QByteArray>> extraHeaders;
    int delayMs = 0;                                 // answer after this many ms
    bool hangs = false;                              // never answer
    bool drops = false;                              // close without answering

    ScriptedAnswer() = default;
    ScriptedAnswer(int s, QByteArray ct = "application/json", QByteArray b = QByteArray())
        : status(s), contentType(std::move(ct)), body(std::move(b)) {}
    static ScriptedAnswer json(int s, const QByteArray& b) { return ScriptedAnswer(s, "application/json", b); }
    static ScriptedAnswer text(int s, const QByteArray& b) { return ScriptedAnswer(s, "text/plain; charset=UTF-8", b); }
    static ScriptedAnswer hang() { ScriptedAnswer a; a.hangs = true; return a; }
    static ScriptedAnswer dropped() { ScriptedAnswer a; a.drops = true; return a; }
};

class RecordingServer : public QObject {
    Q_OBJECT
public:
    explicit RecordingServer(QObject* parent = nullptr);
    ~RecordingServer() override;

    bool isListening() const;
    quint16 port() const;
    // "http://127.0.0.1:<port>/" + sub (sub should end in "/" when not empty).
    QString baseUrl(const QString& sub = QString()) const;

    void answer(const QString& key, const ScriptedAnswer& a);
    void enqueue(const ScriptedAnswer& a);
    void setDefault(const ScriptedAnswer& a);
    void setHangAll(bool on);
    void setLatency(const QString& key, int ms);
    void hold(const QString& key);
    int heldCount() const { return int(Held.size()); }
    // The request of the i-th held answer.
    const RecordedRequest& heldRequest(int i) const { return Requests.at(Held.at(i).request); }
    void release(int i);
    void releaseInOrder(const QList<int>& order);
    void releaseAll();
    bool waitForHeld(int n, int timeoutMs = 5000);
    void closeConnections();
    // Forget recorded requests (scripted answers stay).
    void clearRecorded();
    // Forget recorded requests and every scripted answer.
    void reset();

    const QList<RecordedRequest>& requests() const { return Requests; }
    int count() const { return int(Requests.size()); }
    const RecordedRequest& last() const { return Requests.last(); }
    const RecordedRequest& at(int i) const { return Requests.at(i); }
    // Requests on this path (leading "/" optional), in arrival order.
    QList<RecordedRequest> requestsTo(const QString& path) const;

    // Runs the event loop until at least n requests were recorded (true) or
    // the time is up (false).
    bool waitForRequests(int n, int timeoutMs = 5000);

    // A TCP port on 127.0.0.1 on which nothing listens (connections are refused).
    static quint16 closedPort();

signals:
    void requestReceived(int index);

private:
    struct Conn {
        QByteArray buf;
    };
    void onNewConnection();
    void onReadyRead(QTcpSocket* s);
    bool parseOne(QTcpSocket* s, Conn& c);
    ScriptedAnswer pick(const RecordedRequest& r);
    void reply(QTcpSocket* s, const ScriptedAnswer& a, bool keepAlive);

    QTcpServer* Server;
    QElapsedTimer Clock;
    QList<RecordedRequest> Requests;
    QList<ScriptedAnswer> Queue;
    QHash<QString, ScriptedAnswer> ByKey;
    ScriptedAnswer Default;
    bool HangAll = false;
    QHash<QTcpSocket*, Conn> Conns;
    struct HeldAnswer {
        QTcpSocket* socket = nullptr;
        ScriptedAnswer answer;
        bool keepAlive = true;
        int request = 0;
        bool sent = false;
    };
    QHash<QString, int> Latency;
    QStringList HoldKeys;
    QList<HeldAnswer> Held;
    static bool routeMatches(const QString& key, const RecordedRequest& r);
    void send(QTcpSocket* s, const ScriptedAnswer& a, bool keepAlive);
};
