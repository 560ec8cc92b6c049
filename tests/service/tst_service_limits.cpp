// The service under hostile or heavy use: slow work never holds up other
// requests, id lists cost linear time, oversized bodies are refused from
// their header, idle and dripping connections are closed, and a save cut
// short leaves a picture's file and row together or neither.
#include "ServiceProcess.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTcpSocket>
#include <QTest>

namespace {

QByteArray jpeg(QColor c) {
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(c);
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "JPG");
    return out;
}

// A comma list: the given ids first, then `extra` distinct ids nobody owns.
QByteArray idText(const QList<qint64>& own, int extra, qint64 firstForeign = 1000000001) {
    QByteArray t;
    for (qint64 id : own) t += QByteArray::number(id) + ',';
    for (int i = 0; i < extra; ++i) t += QByteArray::number(firstForeign + i) + ',';
    t.chop(1);
    return t;
}

// Reads from a raw socket until the peer closes or the time is up.
QByteArray readUntilClosed(QTcpSocket& s, int ms) {
    QByteArray got;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms && s.state() == QAbstractSocket::ConnectedState) {
        s.waitForReadyRead(100);
        got += s.readAll();
    }
    got += s.readAll();
    return got;
}

}  // namespace

class TstServiceLimits : public QObject {
    Q_OBJECT

private slots:
    // Password hashing runs beside the request threads: lists are answered
    // while sign-ins are still being hashed.
    void listAnsweredWhileSignInsHash() {
        ServiceProcess svc;
        QVERIFY(svc.start({"--no-demo", "--kdf-iterations", "150000"}));
        const QByteArray token = svc.newUser("hasher");
        QVERIFY(!token.isEmpty());
        QNetworkAccessManager nam;
        QList<QNetworkReply*> signIns;
        for (int i = 0; i < 3; ++i) {
            QNetworkRequest req(QUrl::fromEncoded(svc.root() + "/api/apitoken"));
            req.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
            signIns << nam.post(req, form({{"user", "hasher"}, {"password", "hasher-pw1"}}));
        }
        QTest::qWait(50);  // the sign-ins have reached the service
        int listsBeforeFirstSignIn = 0;
        for (int i = 0; i < 3; ++i) {
            const Resp r = svc.api("GET", "plugs?page=1", token);
            QCOMPARE(r.status, 200);
            bool anyDone = false;
            for (QNetworkReply* s : signIns) anyDone = anyDone || s->isFinished();
            if (!anyDone) ++listsBeforeFirstSignIn;
        }
        QCOMPARE(listsBeforeFirstSignIn, 3);
        QVERIFY(QTest::qWaitFor([&] {
            for (QNetworkReply* s : signIns)
                if (!s->isFinished()) return false;
            return true;
        }, 60000));
        for (QNetworkReply* s : signIns) {
            QCOMPARE(s->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
            s->deleteLater();
        }
    }

    // Id lists are deduplicated and checked in one pass: 300,000 ids cost
    // about ten times what 30,000 do (the bound is loose: only a cost that
    // grows with the square of the count fails it).
    void idListsInLinearTime() {
        ServiceProcess svc;
        QVERIFY(svc.start({"--no-demo"}));
        const QByteArray token = svc.newUser("lister");
        const qint64 p1 = svc.newPlug(token, "One"), p2 = svc.newPlug(token, "Two");
        QVERIFY(p1 > 0 && p2 > 0);
        QCOMPARE(svc.api("PUT", "account/info", token,
                         form({{"email", "a@b.ro"}, {"name", "pw"}, {"country", "1"}})).status, 200);
        QCOMPARE(svc.api("POST", "feeders/autoadd/1", token).status, 201);
        QList<qint64> feeders;
        for (const QJsonValue v : svc.api("GET", "feeders?page=1", token).json()["data"].toArray())
            feeders << v.toObject()["id"].toVariant().toLongLong();
        QVERIFY(feeders.size() >= 2);

        // Repeats collapse: 300,000 ids naming two plugs post two plugs.
        QByteArray plugIds;
        for (int i = 0; i < 150000; ++i) plugIds += QByteArray::number(i % 2 ? p1 : p2) + ',';
        QByteArray feederIds;
        for (int i = 0; i < 300000; ++i) feederIds += QByteArray::number(feeders[i % 2]) + ',';
        Resp r = svc.api("POST", "submitter", token,
                         "plug_ids=" + plugIds + "&feeder_ids=" + feederIds + "&report_name=many");
        QCOMPARE(r.status, 201);
        QCOMPARE(r.str("plugs_count"), QStringLiteral("2"));
        QCOMPARE(r.json()["report"].toObject()["total"].toInt(), 4);

        // Distinct ids, one of them foreign: named in the refusal.
        const auto timed = [&](int extra, const char* field) {
            QElapsedTimer t;
            t.start();
            const QByteArray body = field == QByteArray("plug_ids")
                                        ? "plug_ids=" + idText({p1, p2}, extra) + "&all_feeders=1"
                                        : "all_plugs=1&feeder_ids=" + idText(feeders, extra);
            const Resp a = svc.api("POST", "submitter", token, body);
            const qint64 ms = t.elapsed();
            if (a.status != 404 || !a.str("error").contains(QLatin1String("1000000001"))) {
                qWarning("%d %s", a.status, a.body.constData());
                return qint64(-1);
            }
            return ms;
        };
        for (const char* field : {"plug_ids", "feeder_ids"}) {
            const qint64 small = timed(30000, field), large = timed(300000, field);
            QVERIFY(small >= 0 && large >= 0);
            QVERIFY2(large < 40 * qMax<qint64>(small, 100),
                     qPrintable(QStringLiteral("%1: 30,000 ids %2 ms, 300,000 ids %3 ms").arg(field).arg(small).arg(large)));
        }
    }

    // A body over the limit is refused from its Content-Length: the service
    // answers 413 while the upload is still coming, and keeps none of it.
    void oversizedBodyRefusedFromItsHeader() {
        ServiceProcess svc;
        QVERIFY(svc.start({"--no-demo"}));
        QCOMPARE(svc.call("GET", "/api/version/window").status, 200);
        const qint64 before = svc.residentKb();
        QVERIFY(before > 0);

        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), svc.port);
        QVERIFY(s.waitForConnected(5000));
        s.write("POST /api/plug/1/imagebody/1 HTTP/1.1\r\nHost: x\r\nContent-Type: image/jpeg\r\n"
                "Content-Length: 419430400\r\n\r\n");
        const QByteArray chunk(256 * 1024, 'x');
        QByteArray answer;
        qint64 sent = 0;
        // Up to 96 MB of the announced 400 MB, while the answer has not come.
        while (sent < 96LL * 1024 * 1024 && s.state() == QAbstractSocket::ConnectedState && !answer.contains("\r\n\r\n")) {
            if (s.write(chunk) < 0) break;
            sent += chunk.size();
            s.waitForBytesWritten(1000);
            answer += s.readAll();
        }
        answer += readUntilClosed(s, 5000);
        QVERIFY2(answer.startsWith("HTTP/1.1 413"), answer.left(200).constData());
        QVERIFY(answer.contains("request body larger than"));
        const qint64 after = svc.residentKb();
        QVERIFY2(after - before < 32 * 1024,
                 qPrintable(QStringLiteral("sent %1 MB, memory %2 -> %3 kB").arg(sent >> 20).arg(before).arg(after)));

        // A body without a length cannot be limited beforehand: refused too.
        QTcpSocket c;
        c.connectToHost(QStringLiteral("127.0.0.1"), svc.port);
        QVERIFY(c.waitForConnected(5000));
        c.write("POST /api/account HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n");
        QVERIFY(readUntilClosed(c, 5000).startsWith("HTTP/1.1 411"));

        // Bodies within the limit still pass, one after another on one connection.
        const QByteArray token = svc.newUser("uploader");
        const qint64 plug = svc.newPlug(token, "Poze");
        for (int n = 1; n <= 2; ++n)
            QCOMPARE(svc.call("POST", "/api/plug/" + QByteArray::number(plug) + "/imagebody/" + QByteArray::number(n), token,
                              jpeg(Qt::red), "image/jpeg").status, 201);
        QCOMPARE(svc.api("GET", "plug/" + QByteArray::number(plug), token).json()["img_count"].toInt(), 2);
    }

    // A silent connection is closed after the idle time-out; one that sends a
    // request a byte at a time is closed when the request time-out ends,
    // however often a byte comes.
    void idleAndDrippingConnectionsClosed() {
        ServiceProcess svc;
        QVERIFY(svc.start({"--no-demo", "--idle-timeout", "0.5", "--request-timeout", "1.5"}));
        QElapsedTimer t;

        QTcpSocket idle;
        idle.connectToHost(QStringLiteral("127.0.0.1"), svc.port);
        QVERIFY(idle.waitForConnected(5000));
        t.start();
        readUntilClosed(idle, 10000);
        QCOMPARE(idle.state(), QAbstractSocket::UnconnectedState);

        QTcpSocket drip;
        drip.connectToHost(QStringLiteral("127.0.0.1"), svc.port);
        QVERIFY(drip.waitForConnected(5000));
        const QByteArray request = "GET /api/version/window HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Padding: ";
        QByteArray got;
        t.start();
        for (int i = 0; t.elapsed() < 10000 && drip.state() == QAbstractSocket::ConnectedState; ++i) {
            drip.write(request.mid(i % request.size(), 1));  // never completes the head
            drip.waitForBytesWritten(100);
            drip.waitForReadyRead(200);  // a byte every 0.2 s, well inside the idle time-out
            got += drip.readAll();
        }
        QCOMPARE(drip.state(), QAbstractSocket::UnconnectedState);
        QVERIFY2(got.startsWith("HTTP/1.1 408"), got.constData());

        // Well-behaved clients are unaffected, kept-alive connections included.
        for (int i = 0; i < 3; ++i) QCOMPARE(svc.call("GET", "/api/version/window").body, QByteArray("0.7"));
    }

    // Whatever moment a crash cut a picture save short, the next start
    // leaves each picture with both its file and its row, or neither.
    void picturesTidiedAtStart() {
        ServiceProcess svc;
        QVERIFY(svc.start({"--no-demo"}));
        const QByteArray token = svc.newUser("crasher");
        const qint64 plug = svc.newPlug(token, "Poze");
        const QByteArray p = QByteArray::number(plug);
        for (int n = 1; n <= 2; ++n)
            QCOMPARE(svc.call("POST", "/api/plug/" + p + "/imagebody/" + QByteArray::number(n), token, jpeg(Qt::blue),
                              "image/jpeg").status, 201);
        svc.stop();
        const QString images = svc.dataDir + QStringLiteral("/images/");
        const auto touch = [](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::WriteOnly) && f.write(jpeg(Qt::green)) > 0;
        };
        // Killed while writing aside; killed after the rename, before the commit;
        // a file lost under a committed row.
        QVERIFY(touch(images + QStringLiteral(".part-%1_3-1f2e").arg(plug)));
        QVERIFY(touch(images + QStringLiteral("%1_4.jpg").arg(plug)));
        QVERIFY(QFile::remove(images + QStringLiteral("%1_2.jpg").arg(plug)));
        QVERIFY(svc.start({"--no-demo"}));
        QCOMPARE(QDir(images).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("%1_1.jpg").arg(plug)});
        QCOMPARE(svc.api("GET", "plug/" + p, token).json()["img_count"].toInt(), 1);
        QCOMPARE(svc.call("GET", "/site/art_images-" + p + "_2.jpg").status, 404);
        QCOMPARE(svc.call("GET", "/site/art_images-" + p + "_1.jpg").body, jpeg(Qt::blue));
    }
};

QTEST_MAIN(TstServiceLimits)
#include "tst_service_limits.moc"
