/*
 * Checks the REST client and its worker threads against local servers: URL encoding, the exact
 * wire form of each request kind, status and body for each outcome, time-out, deadline and size
 * limits, reading single values from responses, and the life cycle of worker threads. Most tests
 * go through runRequest, which hands a TProbeThread's TRESTC to a setup callback, starts it and
 * waits for its handler. DripServer streams bodies slowly, so the inactivity time-out, deadline
 * and size limit can be told apart. TRESTC's limits are static and some tests lower them, so init
 * restores them before every test and again at the end.
 */
#include <QtTest>

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include "api/CpanelThread.h"
#include "api/TRESTC.h"
#include "api/WorkerThread.h"
#include "support/RecordingServer.h"

namespace {
// Runs one request synchronously on a worker and returns its response copy.
struct Outcome {
    TRESTResponse resp;
    bool done = false;
};

// Exposes Prepare followed by Start, so a test can send any resource with any method.
class TProbeThread : public TWorkerThread {
    Q_OBJECT
public:
    ZT_WORKER_CTOR(TProbeThread)
    void Go(const QString& resource, TRESTRequestMethod m) {
        Prepare(resource, m);
        Start();
    }
};

// The handler copies the response and sets done. The wait's result is ignored, so callers check
// done themselves. The thread is created with new and not deleted here; workerPattern shows such
// threads freeing themselves.
Outcome runRequest(const QString& base, const QString& resource, TRESTRequestMethod m,
                   const std::function<void(TRESTC*)>& setup = {}, const QString& token = QString()) {
    Outcome o;
    auto* t = new TProbeThread(base, [&o](TWorkerThread* w) {
        o.resp = w->GetResponse();
        o.done = true;
    }, nullptr, token);
    // Parameters, body or token are set on the thread's client before the request is prepared and
    // started.
    if (setup) setup(t->Rest);
    t->Go(resource, m);
    (void)QTest::qWaitFor([&] { return o.done; }, 20000);
    return o;
}

// Answers every request with a head and then its body a few bytes at a time:
// `declared` as Content-Length (-1: none, the close ends the body), `step`
// bytes every `everyMs`, `total` bytes in all.
class DripServer : public QTcpServer {
public:
    // declared is sent as Content-Length, with -1 meaning none. total is the number of body bytes
    // actually sent.
    qint64 declared = -1, total = 0;
    int step = 1, everyMs = 200;
    // Listens on a free port on localhost. baseUrl reports whichever port was given.
    DripServer() { listen(QHostAddress::LocalHost); }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(serverPort()); }

protected:
    // The head buffer is heap-allocated per connection and deleted with its socket. The timer's
    // byte counter is likewise deleted with its timer.
    void incomingConnection(qintptr fd) override {
        auto* s = new QTcpSocket(this);
        s->setSocketDescriptor(fd);
        auto* head = new QByteArray;
        connect(s, &QObject::destroyed, s, [head] { delete head; });
        connect(s, &QTcpSocket::readyRead, s, [this, s, head] {
            *head += s->readAll();
            // Waits for the blank line that ends the request head. The "answering" property makes
            // sure a connection gets only one answer, however many more bytes arrive.
            if (!head->contains("\r\n\r\n") || s->property("answering").toBool()) return;
            s->setProperty("answering", true);
            QByteArray h = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
            // Without a declared length the answer says Connection: close, so the client can only
            // tell the body's end by the disconnect.
            h += declared >= 0 ? "Content-Length: " + QByteArray::number(declared) + "\r\n" : QByteArray("Connection: close\r\n");
            s->write(h + "\r\n");
            auto* t = new QTimer(s);
            auto* sent = new qint64(0);
            connect(t, &QObject::destroyed, t, [sent] { delete sent; });
            connect(t, &QTimer::timeout, s, [this, s, t, sent] {
                // The last chunk is clipped to what remains. With total 100000 and step 65536, the
                // chunks are 65536 then 34464.
                const qint64 n = qMin<qint64>(step, total - *sent);
                s->write(QByteArray(int(n), ' '));
                *sent += n;
                // After the last byte the server disconnects, which ends the body when no length
                // was declared.
                if (*sent >= total) {
                    t->stop();
                    s->disconnectFromHost();
                }
            });
            t->start(everyMs);
        });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    }
};
} // namespace

class TestRestc : public QObject {
    Q_OBJECT
private slots:
    // Restores the static limits that the time-out and size tests lower, so no test sees another's
    // values.
    void init() {
        TRESTC::TimeoutSeconds = 30;
        TRESTC::DeadlineSeconds = 300;
        TRESTC::MaxResponseBytes = 64 * 1024 * 1024;
    }
    void cleanupTestCase() { init(); }

    void encodeValue_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // Space becomes "+" and "&" becomes "%26". Tilde is encoded too, while the punctuation in
        // "kept punctuation" passes unchanged. Non-ASCII text is encoded as its UTF-8 bytes, four
        // of them for the astral character.
        QTest::newRow("space and amp") << "a b&c" << "a+b%26c";
        QTest::newRow("e acute") << QString::fromUtf8("é") << "%C3%A9";
        QTest::newRow("tilde") << "~" << "%7E";
        QTest::newRow("percent") << "%" << "%25";
        QTest::newRow("kept punctuation") << "!$'()*-.@_" << "!$'()*-.@_";
        QTest::newRow("other ascii") << "+/:;=?#,\"<>[]{}|\\^`" << "%2B%2F%3A%3B%3D%3F%23%2C%22%3C%3E%5B%5D%7B%7D%7C%5C%5E%60";
        QTest::newRow("control") << QString(QChar(9)) + "\n" << "%09%0A";
        QTest::newRow("romanian") << QString::fromUtf8("ș") << "%C8%99";
        QTest::newRow("astral") << QString::fromUtf8("\xF0\x9F\x98\x80") << "%F0%9F%98%80";
    }
    void encodeValue() {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(TRESTC::EncodeValue(in), out);
    }

    // Pre-encoded and plain values, each kind, order of parameters and the
    // fixed headers, as the server receives them.
    void wireFormat_data() {
        QTest::addColumn<int>("method");
        QTest::addColumn<QByteArray>("expMethod");
        QTest::addColumn<QByteArray>("expTarget");
        QTest::addColumn<QByteArray>("expBody");
        // Only plain (z, a) and pre-encoded (e) pairs, in the order added. The URL segment fills
        // {id} in the path, and the header travels as a header.
        const QByteArray fields = "z=a+b%26c%7E%C3%A9%40&e=a+b%26c%7E%C3%A9@&a=1";
        // In the path, the "/" and the space of "x/y z" are encoded, the space as %20 rather than
        // "+".
        QTest::newRow("POST") << int(TRESTRequestMethod::rmPOST) << QByteArray("POST") << QByteArray("/r/x%2Fy%20z") << fields;
        QTest::newRow("PUT") << int(TRESTRequestMethod::rmPUT) << QByteArray("PUT") << QByteArray("/r/x%2Fy%20z") << fields;
        // In a URL the HTTP library writes a percent-encoded unreserved character
        // ("%7E") as itself ("~"); RFC 3986 makes the two equivalent. Everything
        // else travels exactly as encoded.
        QByteArray query = fields;
        query.replace("%7E", "~");
        // GET and DELETE carry the pairs in the query and send no body.
        QTest::newRow("GET") << int(TRESTRequestMethod::rmGET) << QByteArray("GET") << QByteArray("/r/x%2Fy%20z?" + query) << QByteArray();
        QTest::newRow("DELETE") << int(TRESTRequestMethod::rmDELETE) << QByteArray("DELETE") << QByteArray("/r/x%2Fy%20z?" + query) << QByteArray();
    }
    void wireFormat() {
        QFETCH(int, method);
        QFETCH(QByteArray, expMethod);
        QFETCH(QByteArray, expTarget);
        QFETCH(QByteArray, expBody);
        RecordingServer srv;
        const QString v = QString::fromUtf8("a b&c~é@");
        Outcome o = runRequest(srv.baseUrl(), "r/{id}", TRESTRequestMethod(method), [&](TRESTC* r) {
            r->AddParam("z", v);
            r->AddParam("id", "x/y z", TRESTRequestParameterKind::pkURLSEGMENT);
            r->AddEncodedParam("e", v);
            r->AddParam("X-Extra", "yes", TRESTRequestParameterKind::pkHTTPHEADER);
            r->AddParam("a", "1");
        }, "TOK");
        QVERIFY(o.done);
        QCOMPARE(srv.count(), 1);
        const RecordedRequest& r = srv.last();
        QCOMPARE(r.method, expMethod);
        QCOMPARE(r.target, expTarget);
        QCOMPARE(r.body, expBody);
        // The fixed Accept and Accept-Charset headers and the token header are checked byte for
        // byte. Header names match whatever their case.
        QCOMPARE(r.header("accept"), QByteArray("application/json, text/plain; q=0.9, text/html;q=0.8,"));
        QCOMPARE(r.header("Accept-Charset"), QByteArray("UTF-8, *;q=0.8"));
        QCOMPARE(r.header("token"), QByteArray("TOK"));
        QCOMPARE(r.header("x-extra"), QByteArray("yes"));
        // Content-Type is checked only when the pairs travel in the body.
        if (!expBody.isEmpty())
            QCOMPARE(r.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    }

    // Sign-in and its siblings send the header even when the token is empty.
    void emptyTokenHeaderIsSent() {
        RecordingServer srv;
        // An empty token is still sent as an empty header. SetToken("") also overrides a token
        // given to the thread.
        Outcome o = runRequest(srv.baseUrl(), "x", TRESTRequestMethod::rmPOST, {}, QString());
        QVERIFY(o.done);
        QVERIFY(srv.last().hasHeader("token"));
        QCOMPARE(srv.last().header("token"), QByteArray());
        o = runRequest(srv.baseUrl(), "x", TRESTRequestMethod::rmGET, [](TRESTC* r) { r->SetToken(""); }, "OLD");
        QVERIFY(srv.last().hasHeader("token"));
        QCOMPARE(srv.last().header("token"), QByteArray());
    }

    // With a raw body the pairs move to the query string, and the body and its content type arrive
    // exactly as set.
    void rawBodyKeepsPairsInQuery() {
        RecordingServer srv;
        runRequest(srv.baseUrl(), "img", TRESTRequestMethod::rmPOST, [](TRESTC* r) {
            r->AddParam("n", "1");
            r->SetBody(QByteArray("\xFF\xD8jpeg", 6), "image/jpeg");
        });
        QCOMPARE(srv.last().target, QByteArray("/img?n=1"));
        QCOMPARE(srv.last().body, QByteArray("\xFF\xD8jpeg", 6));
        QCOMPARE(srv.last().header("content-type"), QByteArray("image/jpeg"));
    }

    // What comes back for each outcome of a request.
    void outcomes_data() {
        QTest::addColumn<int>("mode");  // 0 scripted answer, 1 closed port, 2 hang, 3 dropped
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("expStatus");
        QTest::addColumn<QByteArray>("expBody");
        QTest::newRow("200") << 0 << 200 << 200 << QByteArray("{\"a\":1}");
        QTest::newRow("422 with body") << 0 << 422 << 422 << QByteArray("{\"a\":1}");
        QTest::newRow("500 with body") << 0 << 500 << 500 << QByteArray("{\"a\":1}");
        QTest::newRow("503 with body") << 0 << 503 << 503 << QByteArray("{\"a\":1}");
        QTest::newRow("refused") << 1 << 0 << 0 << QByteArray();
        QTest::newRow("time-out") << 2 << 0 << 0 << QByteArray();
        QTest::newRow("dropped") << 3 << 0 << 0 << QByteArray();
    }
    void outcomes() {
        QFETCH(int, mode);
        QFETCH(int, status);
        QFETCH(int, expStatus);
        QFETCH(QByteArray, expBody);
        RecordingServer srv;
        if (mode == 0) srv.setDefault(ScriptedAnswer::json(status, "{\"a\":1}"));
        if (mode == 2) {
            srv.setDefault(ScriptedAnswer::hang());
            // The hang row lowers the time-out to 1 s. The 6 s bound then shows the time-out ended
            // the request.
            TRESTC::TimeoutSeconds = 1;
        }
        if (mode == 3) srv.setDefault(ScriptedAnswer::dropped());
        // A port with no listener gives the "refused" row.
        const QString base = mode == 1 ? QStringLiteral("http://127.0.0.1:%1/").arg(RecordingServer::closedPort()) : srv.baseUrl();
        QElapsedTimer clock;
        clock.start();
        Outcome o = runRequest(base, "x", TRESTRequestMethod::rmGET);
        QVERIFY(o.done);
        // Every failure without an HTTP answer ends as status 0 with an empty body. Error statuses
        // keep their body.
        QCOMPARE(o.resp.StatusCode, expStatus);
        QCOMPARE(o.resp.RawBytes, expBody);
        if (mode == 2) QVERIFY2(clock.elapsed() < 6000, "the time-out must end a hung request");
    }

    // A slow answer that keeps sending is not cut by the inactivity time-out.
    void slowButMovingAnswerIsKept() {
        // The 500 ms delay stays under the 1 s time-out, so the answer must be kept.
        RecordingServer srv;
        ScriptedAnswer a = ScriptedAnswer::json(200, "{\"ok\":1}");
        a.delayMs = 500;
        srv.setDefault(a);
        TRESTC::TimeoutSeconds = 1;
        Outcome o = runRequest(srv.baseUrl(), "x", TRESTRequestMethod::rmGET);
        QCOMPARE(o.resp.StatusCode, 200);
    }

    // Past the overall deadline or the size limit a request ends as "no
    // answer", however the bytes keep moving.
    void deadlineAndSizeLimit_data() {
        QTest::addColumn<qint64>("declared");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("everyMs");
        QTest::addColumn<int>("expStatus");
        // A byte every 0.2 s never lets the 1 s idle limit fire; the 2 s deadline does.
        QTest::newRow("drip") << qint64(100000) << qint64(100000) << 1 << 200 << 0;
        // 8 MiB is above the 1 MiB limit. At 65536 bytes every 50 ms, the full body would take 6.4
        // s.
        QTest::newRow("declared too large") << qint64(8 << 20) << qint64(8 << 20) << 65536 << 50 << 0;
        // Undeclared, 65536 bytes every 10 ms passes 1 MiB after about 16 chunks, well before the
        // deadline.
        QTest::newRow("undeclared too large") << qint64(-1) << qint64(8 << 20) << 65536 << 10 << 0;
        // 512 KiB is 8 chunks of 65536, about 80 ms, and under both limits.
        QTest::newRow("within both") << qint64(-1) << qint64(512 * 1024) << 65536 << 10 << 200;
    }
    void deadlineAndSizeLimit() {
        QFETCH(qint64, declared);
        QFETCH(qint64, total);
        QFETCH(int, step);
        QFETCH(int, everyMs);
        QFETCH(int, expStatus);
        DripServer srv;
        srv.declared = declared;
        srv.total = total;
        srv.step = step;
        srv.everyMs = everyMs;
        TRESTC::TimeoutSeconds = 1;
        TRESTC::DeadlineSeconds = 2;
        // 1 << 20 is 1 MiB, the size limit that the oversized rows exceed.
        TRESTC::MaxResponseBytes = 1 << 20;
        QElapsedTimer clock;
        clock.start();
        Outcome o = runRequest(srv.baseUrl(), "x", TRESTRequestMethod::rmGET);
        QVERIFY(o.done);
        QCOMPARE(o.resp.StatusCode, expStatus);
        if (expStatus == 0) {
            QVERIFY(o.resp.RawBytes.isEmpty());
            QVERIFY2(clock.elapsed() < 8000, "the request must end by its deadline");
        } else {
            // A successful answer must keep every byte sent.
            QCOMPARE(o.resp.RawBytes.size(), total);
        }
    }

    void simpleValue_data() {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("value");
        // For text/plain and text/html, the body is read as name=value pairs, whatever the case of
        // the content type. The name must match a whole key, so "n" is not found inside "token".
        QTest::newRow("plain") << QByteArray("text/plain") << QByteArray("n=abc&x=1") << "n" << true << "abc";
        QTest::newRow("plain last") << QByteArray("text/plain; charset=UTF-8") << QByteArray("n=abc&x=1") << "x" << true << "1";
        QTest::newRow("html upper case") << QByteArray("TEXT/HTML") << QByteArray("a=1&n=z") << "n" << true << "z";
        QTest::newRow("plain not inside other name") << QByteArray("text/plain") << QByteArray("token=abc&n=2") << "n" << true << "2";
        QTest::newRow("plain missing") << QByteArray("text/plain") << QByteArray("token=abc") << "n" << false << "old";
        // JSON values come back as written: strings unescaped, numbers with their digits ("0.70"),
        // literals and arrays as text. Keys inside nested objects, or inside strings, are skipped.
        QTest::newRow("json string") << QByteArray("application/json; charset=utf-8") << QByteArray("{\"n\":\"a\\\"b\"}") << "n" << true << "a\"b";
        QTest::newRow("json number as written") << QByteArray("application/json") << QByteArray("{\"v\": 0.70 ,\"n\":12}") << "v" << true << "0.70";
        QTest::newRow("json integer") << QByteArray("application/json") << QByteArray("{\"id\":12}") << "id" << true << "12";
        QTest::newRow("json literal") << QByteArray("application/json") << QByteArray("{\"b\":true,\"z\":null}") << "z" << true << "null";
        QTest::newRow("json nested skipped") << QByteArray("application/json") << QByteArray("{\"o\":{\"n\":1,\"s\":\"},\"},\"n\":[1,2]}") << "n" << true << "[1,2]";
        // When nothing is found, the method returns false and the value stays "old".
        QTest::newRow("json missing") << QByteArray("application/json") << QByteArray("{\"a\":1}") << "n" << false << "old";
        QTest::newRow("json not object") << QByteArray("application/json") << QByteArray("[1]") << "n" << false << "old";
        QTest::newRow("json broken") << QByteArray("application/json") << QByteArray("{\"n\":") << "n" << false << "old";
        QTest::newRow("other type") << QByteArray("application/xml") << QByteArray("n=1") << "n" << false << "old";
    }
    void simpleValue() {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, name);
        QFETCH(bool, found);
        QFETCH(QString, value);
        TRESTResponse r;
        r.StatusCode = 200;
        r.ContentType = QString::fromLatin1(contentType);
        r.RawBytes = body;
        QString v = QStringLiteral("old");
        QCOMPARE(r.GetSimpleValue(name, v), found);
        QCOMPARE(v, value);
    }

    // The charset in the content type decides the decoding. Without one, the bytes are read as
    // UTF-8, as the second case shows.
    void contentUsesCharset() {
        TRESTResponse r;
        r.ContentType = QStringLiteral("text/plain; charset=ISO-8859-1");
        r.RawBytes = QByteArray("\xE9", 1);
        QCOMPARE(r.Content(), QString::fromUtf8("é"));
        r.ContentType = QStringLiteral("text/plain");
        r.RawBytes = QByteArray("\xC3\xA9");
        QCOMPARE(r.Content(), QString::fromUtf8("é"));
    }

    // Worker pattern: named thread, handler on the interface thread, self-freeing,
    // handlers in the order the requests finish, delay, handler set late.
    void workerPattern() {
        RecordingServer srv;
        // The "slow" answer takes 400 ms. The "fast" request waits 150 ms before sending, so it
        // reaches the server later but finishes first.
        ScriptedAnswer slow = ScriptedAnswer::text(200, "0.7");
        slow.delayMs = 400;
        srv.answer("slow", slow);
        QStringList order;
        QList<QPointer<TWorkerThread>> threads;
        QString name;
        bool onMain = true;
        auto make = [&](const QString& tag) {
            // Each handler appends its tag, remembers its thread's name, and keeps onMain true
            // only while every handler runs on the application thread.
            return [&, tag](TWorkerThread* t) {
                order << tag;
                name = t->objectName();
                onMain = onMain && QThread::currentThread() == qApp->thread();
            };
        };
        auto* a = new TCpanelThread(srv.baseUrl(), make("slow"), nullptr, "T");
        a->Prepare("slow", TRESTRequestMethod::rmGET);
        a->Start();
        auto* b = new TProbeThread(srv.baseUrl(), nullptr, nullptr, "T");
        b->OnTerminate = make("fast");  // handler given after construction
        b->Delay = 150;
        b->Go("fast", TRESTRequestMethod::rmGET);
        threads << a << b;
        QTRY_COMPARE_WITH_TIMEOUT(order.size(), 2, 10000);
        // Handlers run in the order the requests finish, not the order they started. name
        // therefore ends as the slow thread's, TCpanelThread.
        QCOMPARE(order, QStringList({"fast", "slow"}));
        QVERIFY(onMain);
        QCOMPARE(name, QStringLiteral("TCpanelThread"));
        QCOMPARE(srv.requestsTo("fast").size(), 1);
        // The 150 ms delay shows as a gap of at least 100 ms between the two arrivals.
        QVERIFY(srv.requestsTo("fast").first().receivedMs - srv.requestsTo("slow").first().receivedMs >= 100);
        // QPointer turns null once each thread has deleted itself after its handler.
        QTRY_VERIFY(threads[0].isNull() && threads[1].isNull());
    }

    // Without a handler the thread never starts and sends nothing.
    void noHandlerNoRequest() {
        RecordingServer srv;
        // A thread with no handler is never started, so the test must delete it itself.
        auto* t = new TProbeThread(srv.baseUrl(), nullptr, nullptr, "T");
        t->Go("x", TRESTRequestMethod::rmGET);
        QTest::qWait(200);
        QCOMPARE(srv.count(), 0);
        QVERIFY(!t->isRunning());
        delete t;
    }

    // A window destroyed while its request runs: its handler is skipped, the
    // thread is still freed.
    void handlerSkippedWhenWindowGone() {
        RecordingServer srv;
        ScriptedAnswer slow = ScriptedAnswer::json(200, "{}");
        slow.delayMs = 300;
        srv.setDefault(slow);
        auto* window = new QObject;
        auto* previous = TWorkerThread::FormObject;
        // FormObject is replaced with a plain cast, so an ordinary QObject can stand in for the
        // window. The previous function is put back at the end.
        TWorkerThread::FormObject = [](TForm1* f) { return reinterpret_cast<QObject*>(f); };
        bool ran = false;
        auto* t = new TProbeThread(srv.baseUrl(), [&](TWorkerThread*) { ran = true; }, reinterpret_cast<TForm1*>(window), "");
        QPointer<TWorkerThread> p(t);
        t->Go("x", TRESTRequestMethod::rmGET);
        // The request must be in flight before the window is deleted, so the handler is skipped
        // rather than never scheduled.
        QVERIFY(srv.waitForRequests(1));
        delete window;
        QTRY_VERIFY_WITH_TIMEOUT(p.isNull(), 5000);
        QVERIFY(!ran);
        TWorkerThread::FormObject = previous;
    }

    void versionRequest() {
        RecordingServer srv;
        srv.answer("version/window", ScriptedAnswer::text(200, "0.7"));
        QString body;
        // The handler reads the body as text through Content, which decodes it by content type.
        auto* t = new TCpanelThread(srv.baseUrl(), [&](TWorkerThread* w) { body = w->GetResponse().Content(); }, nullptr, "TK");
        t->GetVersion();
        QTRY_COMPARE(body, QStringLiteral("0.7"));
        QCOMPARE(srv.last().method, QByteArray("GET"));
        QCOMPARE(srv.last().target, QByteArray("/version/window"));
        QCOMPARE(srv.last().header("token"), QByteArray("TK"));
    }

    // The recording server itself: keep-alive, several requests, answer order.
    void serverScripts() {
        RecordingServer srv;
        // Route order: the enqueued 418 answers the first request whatever its route. After that,
        // "GET p" takes GETs to p, the path-only "p" takes POSTs, and "q", which matches no route,
        // gets the default 200.
        srv.answer("GET p", ScriptedAnswer::json(201, "{}"));
        srv.answer("p", ScriptedAnswer::json(202, "{}"));
        srv.enqueue(ScriptedAnswer::json(418, "{}"));
        QCOMPARE(runRequest(srv.baseUrl(), "p", TRESTRequestMethod::rmGET).resp.StatusCode, 418);
        QCOMPARE(runRequest(srv.baseUrl(), "p", TRESTRequestMethod::rmGET).resp.StatusCode, 201);
        QCOMPARE(runRequest(srv.baseUrl(), "p", TRESTRequestMethod::rmPOST).resp.StatusCode, 202);
        QCOMPARE(runRequest(srv.baseUrl(), "q", TRESTRequestMethod::rmPOST).resp.StatusCode, 200);
        QCOMPARE(srv.count(), 4);
        // The third request, a POST without parameters, still declares an empty body. The header
        // name is matched whatever its case.
        QCOMPARE(srv.at(2).header("CONTENT-LENGTH"), QByteArray("0"));
    }
};

QTEST_MAIN(TestRestc)
#include "tst_restc.moc"
