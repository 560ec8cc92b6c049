/*
 * Checks what each TUserThread account call sends to a RecordingServer: the method, the target
 * path, the form body, the token header and the content type. wire_data gives each call a number
 * and the request it must produce. wire builds a thread aimed at the server's base URL, makes the
 * numbered call, waits for the finish callback and compares the single recorded request. The same
 * UserDefaultInfo is filled on every row, but only the two update rows pass it.
 */
#include <QtTest>

#include "api/UserThread.h"
#include "support/RecordingServer.h"

// The account requests as the service receives them.
class TestUserThread : public QObject {
    Q_OBJECT
private slots:
    // "token" is what the thread is created with, and "sentToken" is what the token header must
    // carry. They differ only on the Login row, where "OLD" is given and an empty header is
    // expected.
    void wire_data() {
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("sentToken");
        // Sign-in never sends a token, even when one is given.
        QTest::newRow("Login") << 0 << "OLD" << QByteArray("POST") << QByteArray("/apitoken")
                               << QByteArray("user=ion+pop%26co&password=p%40ss+%C3%A9%7E") << QByteArray("");
        // Register is the one POST here that passes on the token it was given ("PREV"). Its "+"
        // and "@" appear as %2B and %40, and "&" in the password appears as %26 in both password
        // fields.
        QTest::newRow("Register") << 1 << "PREV" << QByteArray("POST") << QByteArray("/account")
                                  << QByteArray("user=ion&email=i%2Bx%40y.ro&password=s3cr%26t&password_confirmation=s3cr%26t")
                                  << QByteArray("PREV");
        // The thread starts with an empty token here, so the header must still be present but
        // empty (see the hasHeader check in wire).
        QTest::newRow("ResetPassword") << 2 << "" << QByteArray("POST") << QByteArray("/password/email")
                                       << QByteArray("email=i%40y.ro") << QByteArray("");
        // A GET carries no body. A null QByteArray compares equal to an empty recorded body.
        QTest::newRow("GetAccount") << 3 << "T1" << QByteArray("GET") << QByteArray("/account") << QByteArray()
                                    << QByteArray("T1");
        // email, name and website pre-encoded ("@", "!" kept; "&", "~" encoded once),
        // country as decimal text, phone plainly form-encoded.
        QTest::newRow("UpdateAccountInfo") << 4 << "T1" << QByteArray("PUT") << QByteArray("/account/info")
            << QByteArray("email=a%26b@x.ro&name=n+m%26!&country=3&phone=%2B40+721&website=http%3A%2F%2Fw.ro%2F%7Ea")
            << QByteArray("T1");
        // The only difference from the row above is the trailing updateall=true pair, chosen by
        // passing true to UpdateAccountInfo.
        QTest::newRow("UpdateAccountInfo updateall") << 5 << "T1" << QByteArray("PUT") << QByteArray("/account/info")
            << QByteArray("email=a%26b@x.ro&name=n+m%26!&country=3&phone=%2B40+721&website=http%3A%2F%2Fw.ro%2F%7Ea&updateall=true")
            << QByteArray("T1");
    }
    // Runs once per wire_data row. Each row gets a fresh server, so count() and last() see only
    // this row's call.
    void wire() {
        QFETCH(int, op);
        QFETCH(QString, token);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, sentToken);
        RecordingServer srv;
        bool done = false;
        // The finish callback ignores the worker it receives and only sets done. done lives on
        // this function's stack, and the wait below keeps the function alive until the callback
        // runs.
        auto* t = new TUserThread(srv.baseUrl(), [&](TWorkerThread*) { done = true; }, nullptr, token);
        Models::UserDefaultInfo info;
        info.email = QStringLiteral("a&b@x.ro");
        info.name = QStringLiteral("n m&!");
        info.country = 3;
        info.phone = QStringLiteral("+40 721");
        info.website = QStringLiteral("http://w.ro/~a");
        switch (op) {
        // The inputs mix space, "&", "@", "é" and "~" to test form encoding. "ion pop&co" must
        // arrive as ion+pop%26co, and "é" as its UTF-8 bytes %C3%A9.
        case 0: t->Login(QStringLiteral("ion pop&co"), QString::fromUtf8("p@ss é~")); break;
        case 1: t->Register(QStringLiteral("ion"), QStringLiteral("i+x@y.ro"), QStringLiteral("s3cr&t")); break;
        case 2: t->ResetPassword(QStringLiteral("i@y.ro")); break;
        case 3: t->GetAccount(); break;
        case 4: t->UpdateAccountInfo(info, false); break;
        case 5: t->UpdateAccountInfo(info, true); break;
        }
        // The event loop spins for up to 10 s. The callback is the only sign that the request has
        // ended.
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        // Exactly one request is allowed, so a call that sends twice or retries fails here even if
        // its last request is right.
        QCOMPARE(srv.count(), 1);
        const RecordedRequest& r = srv.last();
        QCOMPARE(r.method, method);
        QCOMPARE(r.target, target);
        QCOMPARE(r.body, body);
        QVERIFY(r.hasHeader("token"));
        QCOMPARE(r.header("token"), sentToken);
        // Only bodies of non-GET requests are checked as form-encoded. The GET row's content type
        // is left unchecked.
        if (method != "GET") QCOMPARE(r.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
    }
};

QTEST_MAIN(TestUserThread)
#include "tst_userthread.moc"
