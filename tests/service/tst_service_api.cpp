// The service's REST API over a real socket: statuses the client tells
// apart, ownership, paging and search, bad input, restart persistence.
#include "ServiceProcess.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTest>

namespace {
// Encodes a solid w×h image in fmt, JPEG by default, and returns the bytes. The same bytes are
// later compared with what the service serves back.
QByteArray jpeg(int w, int h, QColor c, const char* fmt = "JPG") {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, fmt);
    return out;
}
}  // namespace

// The test functions run in declaration order against one shared svc. alice, bob and alicePlug are
// set once in initTestCase and are read by statuses and otherUsersItems.
class TstServiceApi : public QObject {
    Q_OBJECT
    ServiceProcess svc;
    QByteArray alice, bob;
    qint64 alicePlug = 0;

private slots:
    void initTestCase() {
        // --no-demo keeps the demo account out of this instance, unlike the second instance in
        // restartKeepsEverything.
        QVERIFY(svc.start({"--no-demo", "--speed-factor", "0.002"}));
        alice = svc.newUser("alice");
        bob = svc.newUser("bob");
        QVERIFY(!alice.isEmpty() && !bob.isEmpty());
        // Distinct tokens are needed for the ownership checks in otherUsersItems to mean anything.
        QVERIFY(alice != bob);
        alicePlug = svc.newPlug(alice, "Plug of alice");
        QVERIFY(alicePlug > 0);
    }

    void statuses_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("who");  // 0 no token, 1 alice, 2 bob, 3 a made-up token
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        const auto row = [](const char* n, const char* m, const char* p, int who, const char* b, int st) {
            QTest::newRow(n) << QByteArray(m) << QByteArray(p) << who << QByteArray(b) << st;
        };
        // This row depends on initTestCase having registered alice already, so it must run
        // afterwards.
        row("register taken", "POST", "account", 0, "user=alice&email=x1@example.com&password=secret1&password_confirmation=secret1", 409);
        row("register short password", "POST", "account", 0, "user=zed&email=zed@example.com&password=abc&password_confirmation=abc", 422);
        row("register passwords differ", "POST", "account", 0, "user=zed&email=zed@example.com&password=secret1&password_confirmation=secret2", 422);
        row("register bad mail", "POST", "account", 0, "user=zed&email=zed&password=secret1&password_confirmation=secret1", 422);
        row("login wrong password", "POST", "apitoken", 0, "user=alice&password=wrong-pw", 401);
        row("login unknown user", "POST", "apitoken", 0, "user=nobody&password=wrong-pw", 401);
        row("login empty", "POST", "apitoken", 0, "", 422);
        row("reset known", "POST", "password/email", 0, "email=alice%40example.com", 200);
        row("reset unknown", "POST", "password/email", 0, "email=nobody%40example.com", 404);
        row("reset malformed", "POST", "password/email", 0, "email=nobody", 422);
        row("account without token", "GET", "account", 0, "", 401);
        row("account made-up token", "GET", "account", 3, "", 401);
        row("account", "GET", "account", 1, "", 200);
        row("info unknown country", "PUT", "account/info", 1, "email=u&name=p&country=99&phone=&website=", 422);
        row("version", "GET", "version/window", 0, "", 200);
        row("plug unknown", "GET", "plug/999999", 1, "", 404);
        row("plug id not a number", "GET", "plug/abc", 1, "", 404);
        row("plug id with SQL", "GET", "plug/1%20OR%201=1", 1, "", 404);
        row("plug update unknown", "PUT", "plug/999999", 1, "name=x&category=CAT_1&subcategory=SUB_1", 404);
        row("plug delete unknown", "DELETE", "plug/999999", 1, "", 404);
        row("optionals unknown plug", "PUT", "plug/999999/optionals", 1, "optionals=x", 404);
        row("feeder unknown", "GET", "feeder/999999", 1, "", 404);
        row("feeder delete unknown", "DELETE", "feeder/999999", 1, "", 404);
        row("report content unknown", "GET", "report/999999/content", 1, "", 404);
        row("report stop unknown", "PUT", "report/999999/stop", 1, "", 404);
        row("report delete unknown", "DELETE", "report/999999", 1, "", 404);
        row("form unknown category", "GET", "plug/optionals/form/CAT_99", 1, "", 404);
        row("websites unknown country", "GET", "websites/77", 1, "", 404);
        row("autoadd unknown country", "POST", "feeders/autoadd/77", 1, "", 404);
        // bob has never set his account info, which is why autoadd fails with 422;
        // feedersAndCatalogue shows the same call succeeding once account/info is set.
        row("autoadd without defaults", "POST", "feeders/autoadd/1", 2, "", 422);
        row("submit without targets", "POST", "submitter", 1, "report_name=x&otf_mail=&otf_name=", 422);
        row("submit unknown plug", "POST", "submitter", 1, "plug_ids=999999&all_feeders=1&report_name=&otf_mail=&otf_name=", 404);
        row("submit bad notify mail", "POST", "submitter", 1, "all_plugs=1&all_feeders=1&report_name=&otf_mail=nope&otf_name=", 422);
        // alice has no feeders yet at this point; otherUsersItems adds one later, so this row
        // relies on statuses running before it.
        row("submit without feeders", "POST", "submitter", 1, "all_plugs=1&all_feeders=1&report_name=&otf_mail=&otf_name=", 422);
        row("daemon speed not a number", "PUT", "daemon", 1, "speed=abc", 422);
        row("mail interval not offered", "PUT", "mail-verify", 1, "verifyevery=5", 422);
        row("links none usable", "POST", "websites", 1, "data=http%3A%2F%2F%0A", 409);
        row("unknown resource", "GET", "nothing/here", 1, "", 404);
        // Invalid UTF-8, a broken %-escape and an embedded NUL are each refused with 422 rather
        // than stored.
        row("non-UTF-8 field", "POST", "plug", 1, "name=%FF%FE&category=CAT_1&subcategory=SUB_1", 422);
        row("broken escape", "POST", "plug", 1, "name=%G1&category=CAT_1&subcategory=SUB_1", 422);
        row("NUL in field", "POST", "plug", 1, "name=a%00b&category=CAT_1&subcategory=SUB_1", 422);
        row("non-UTF-8 search", "GET", "plugs?page=1&search=%C3%28", 1, "", 422);
        row("plug without name", "POST", "plug", 1, "category=CAT_1&subcategory=SUB_1", 422);
        row("plug category 18", "POST", "plug", 1, "name=x&category=CAT_18&subcategory=SUB_1", 422);
        // The 21-digit price is refused, while the next row shows that free text is kept: "+"
        // decodes to a space, giving "1.200 lei".
        row("plug price too long", "POST", "plug", 1, "name=x&price=123456789012345678901&category=CAT_1&subcategory=SUB_1", 422);
        row("plug price as typed", "POST", "plug", 1, "name=x&price=1.200+lei&category=CAT_1&subcategory=SUB_1", 201);
        row("plug locality of other city", "POST", "plug", 1, "name=x&category=CAT_1&subcategory=SUB_1&country=1&city=1&subcity=9", 422);
        row("plug currency", "POST", "plug", 1, "name=x&category=CAT_1&subcategory=SUB_1&currency=GBP", 422);
        row("plug minimal", "POST", "plug", 1, "name=x&category=CAT_1&subcategory=SUB_1", 201);
    }
    void statuses() {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(int, who);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        // 64 'a' characters have the shape of a token but were never issued.
        const QByteArray token = who == 1 ? alice : who == 2 ? bob : who == 3 ? QByteArray(64, 'a') : QByteArray();
        const Resp r = svc.api(method, path, token, body);
        // On a mismatch, the message shows the actual status and the response body.
        QVERIFY2(r.status == status, qPrintable(QStringLiteral("%1 %2").arg(r.status).arg(QString::fromUtf8(r.body))));
    }

    void tokenRequired_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        const char* rows[][2] = {
            {"GET", "account"}, {"PUT", "account/info"}, {"GET", "plugs"}, {"DELETE", "plugs"}, {"GET", "plug/1"},
            {"POST", "plug"}, {"PUT", "plug/1"}, {"DELETE", "plug/1"}, {"PUT", "plug/1/optionals"},
            {"POST", "plug/1/imagebody/1"}, {"GET", "plug/optionals/form/CAT_1"},
            {"GET", "plug/location/country/1/cities/subcities/search?subcityterm=flo"}, {"GET", "feeders"},
            {"GET", "feeder/1"}, {"POST", "feeder"}, {"PUT", "feeder/1"}, {"DELETE", "feeder/1"}, {"DELETE", "feeders"},
            {"POST", "feeders/autoadd/1"}, {"GET", "feeder-lists"}, {"GET", "websites/1"}, {"POST", "websites"},
            {"GET", "reports"}, {"GET", "report/1/content"}, {"DELETE", "report/1"}, {"DELETE", "reports"},
            {"PUT", "report/1/stop"}, {"PUT", "reports/stop"}, {"GET", "stat/submitter"}, {"POST", "submitter"},
            {"GET", "mail-verify"}, {"PUT", "mail-verify"}, {"GET", "daemon"}, {"PUT", "daemon"}, {"PUT", "daemon/restart"}};
        for (const auto& r : rows) QTest::newRow(QByteArray(r[0]) + ' ' + r[1]) << QByteArray(r[0]) << QByteArray(r[1]);
    }
    void tokenRequired() {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        // The three calls send no header, an empty header, and a quoted string; all three must
        // give 401.
        QCOMPARE(svc.api(method, path).status, 401);
        QCOMPARE(svc.api(method, path, "").status, 401);
        QCOMPARE(svc.api(method, path, "not-a-token' OR '1'='1").status, 401);
    }

    void accountRoundTrip() {
        const QByteArray t = svc.newUser("carla");
        Resp r = svc.api("GET", "account", t);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.str("user"), QStringLiteral("carla"));
        // The account type changes after the first read: the next GET already returns "STANDARD".
        QCOMPARE(r.str("type"), QStringLiteral("NOU"));  // greeted once
        QCOMPARE(r.str("initialized"), QStringLiteral("0"));
        QCOMPARE(svc.api("GET", "account", t).str("type"), QStringLiteral("STANDARD"));
        // form percent-encodes the "&" in the name. The checks below show that email comes back as
        // dfuser, name as dfpass, and that initialized flips from "0" to "1".
        r = svc.api("PUT", "account/info", t,
                    form({{"email", "carla.site@example.com"}, {"name", "p&ss w0rd"}, {"country", "1"},
                          {"phone", "0744"}, {"website", "https://carla.ro"}, {"updateall", "true"}}));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.str("dfuser"), QStringLiteral("carla.site@example.com"));
        QCOMPARE(r.str("dfpass"), QStringLiteral("p&ss w0rd"));
        QCOMPARE(r.str("initialized"), QStringLiteral("1"));
        // Signing in by e-mail works too, and each sign-in gets its own token.
        const QByteArray t2 = svc.login("carla@example.com", "carla-pw1");
        QVERIFY(!t2.isEmpty() && t2 != t);
        // This endpoint returns a plain body rather than JSON, so the raw bytes are compared.
        QCOMPARE(svc.api("GET", "version/window").body, QByteArray("0.7"));
    }

    void plugLifecycle() {
        // The name and description mix Romanian diacritics, quotes, SQL text, a newline, "&" and
        // "%". Reading back equal strings shows they were stored verbatim.
        const QString name = QStringLiteral("Apartament ăâîșț'; DROP TABLE plugs; --");
        const qint64 id = svc.newPlug(alice, name, QStringLiteral("Linia 1\nLinia 2 & 100%"));
        QVERIFY(id > 0);
        Resp r = svc.api("GET", "plug/" + QByteArray::number(id), alice);
        QCOMPARE(r.status, 200);
        QJsonObject o = r.json();
        QCOMPARE(o["name"].toString(), name);
        QCOMPARE(o["description"].toString(), QStringLiteral("Linia 1\nLinia 2 & 100%"));
        QCOMPARE(o["category"].toString(), QStringLiteral("CAT_2"));
        // The names come from the country 1 and subcity 2 that newPlug always sends.
        QCOMPARE(o["subcity"].toObject()["name"].toString(), QStringLiteral("Florești"));
        QCOMPARE(o["country"].toObject()["name"].toString(), QStringLiteral("Romania"));
        QCOMPARE(o["img_count"].toInt(), 0);

        // The optionals text is stored as given and compared byte for byte after the round trip.
        const QByteArray opt = "'rooms'=>'3','state'=>'new',";
        QCOMPARE(svc.api("PUT", "plug/" + QByteArray::number(id) + "/optionals", alice, "optionals=" + QUrl::toPercentEncoding(opt)).status, 201);
        QCOMPARE(svc.api("GET", "plug/" + QByteArray::number(id), alice).str("optionals").toUtf8(), opt);

        const QByteArray one = jpeg(64, 48, Qt::red), two = jpeg(32, 32, Qt::blue);
        QCOMPARE(svc.call("POST", "/api/plug/" + QByteArray::number(id) + "/imagebody/1", alice, one, "multipart/form-data").status, 201);
        QCOMPARE(svc.call("POST", "/api/plug/" + QByteArray::number(id) + "/imagebody/2", alice, two, "multipart/form-data").status, 201);
        QCOMPARE(svc.api("GET", "plug/" + QByteArray::number(id), alice).json()["img_count"].toInt(), 2);
        // Pictures are served under /site/art_images-<id>_<slot>.jpg. A JPEG upload comes back
        // with exactly the bytes sent.
        r = svc.call("GET", "/site/art_images-" + QByteArray::number(id) + "_2.jpg");
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, two);
        QVERIFY(r.type.startsWith("image/jpeg"));

        // An update with clear_images drops the photos; the editor uploads them again.
        r = svc.api("PUT", "plug/" + QByteArray::number(id), alice,
                    form({{"name", "Renamed"}, {"category", "CAT_3"}, {"subcategory", "SUB_1"}, {"clear_images", "true"}}));
        // With clear_images, the update also removes the rows and the files, so the picture URL
        // answers 404 afterwards.
        QCOMPARE(r.status, 200);
        QCOMPARE(r.str("id"), QString::number(id));
        o = svc.api("GET", "plug/" + QByteArray::number(id), alice).json();
        QCOMPARE(o["name"].toString(), QStringLiteral("Renamed"));
        QCOMPARE(o["img_count"].toInt(), 0);
        QCOMPARE(svc.call("GET", "/site/art_images-" + QByteArray::number(id) + "_2.jpg").status, 404);

        // The first delete gives 204; repeating it gives 404 because the plug no longer exists.
        QCOMPARE(svc.api("DELETE", "plug/" + QByteArray::number(id), alice).status, 204);
        QCOMPARE(svc.api("GET", "plug/" + QByteArray::number(id), alice).status, 404);
        QCOMPARE(svc.api("DELETE", "plug/" + QByteArray::number(id), alice).status, 404);
    }

    void uploads_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // The picture row starts with the JPEG start bytes, so its 413 comes from size, not from a
        // format check.
        QTest::newRow("13 MB body") << QByteArray("1") << QByteArray(13 * 1024 * 1024, 'x') << 413;
        QTest::newRow("9 MB picture") << QByteArray("1") << (QByteArray("\xFF\xD8\xFF") + QByteArray(9 * 1024 * 1024, 'x')) << 413;
        QTest::newRow("not a picture") << QByteArray("1") << QByteArray("hello") << 422;
        QTest::newRow("empty") << QByteArray("1") << QByteArray() << 422;
        // Slot 0, slot 21 and an empty slot are all refused.
        QTest::newRow("number 0") << QByteArray("0") << jpeg(8, 8, Qt::red) << 422;
        QTest::newRow("number 21") << QByteArray("21") << jpeg(8, 8, Qt::red) << 422;
        QTest::newRow("no number") << QByteArray("") << jpeg(8, 8, Qt::red) << 422;
    }
    void uploads() {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        // Each row gets a fresh plug, so the img_count of 0 below describes only this row's
        // upload.
        const qint64 id = svc.newPlug(alice, "upload target");
        const Resp r = svc.call("POST", "/api/plug/" + QByteArray::number(id) + "/imagebody/" + path, alice, body, "multipart/form-data");
        QCOMPARE(r.status, status);
        // Nothing half-stored: no picture row and no file.
        QCOMPARE(svc.api("GET", "plug/" + QByteArray::number(id), alice).json()["img_count"].toInt(), 0);
        // Stored pictures live as <id>_* files under dataDir/images; none may remain after a
        // refused upload.
        QVERIFY(QDir(svc.dataDir + "/images").entryList({QString::number(id) + "_*"}, QDir::Files).isEmpty());
    }

    void uploadsConvertAndFrame() {
        const qint64 id = svc.newPlug(alice, "png and multipart");
        const QByteArray png = jpeg(20, 10, Qt::green, "PNG");
        // A PNG sent as image/png is stored as JPEG: the served bytes start with FF D8, and the
        // 20×10 size is kept.
        QCOMPARE(svc.call("POST", "/api/plug/" + QByteArray::number(id) + "/imagebody/1", alice, png, "image/png").status, 201);
        const QByteArray pic = jpeg(16, 16, Qt::yellow);
        // The multipart part is framed by the boundary XyZ; the service must extract it, so the
        // stored bytes equal pic exactly.
        const QByteArray framed = "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.jpg\"\r\n"
                                  "Content-Type: image/jpeg\r\n\r\n" + pic + "\r\n--XyZ--\r\n";
        QCOMPARE(svc.call("POST", "/api/plug/" + QByteArray::number(id) + "/imagebody/2", alice, framed,
                          "multipart/form-data; boundary=XyZ").status, 201);
        const Resp one = svc.call("GET", "/site/art_images-" + QByteArray::number(id) + "_1.jpg");
        QVERIFY(one.body.startsWith("\xFF\xD8"));
        QCOMPARE(QImage::fromData(one.body).size(), QSize(20, 10));
        QCOMPARE(svc.call("GET", "/site/art_images-" + QByteArray::number(id) + "_2.jpg").body, pic);
    }

    void otherUsersItems() {
        const QByteArray p = QByteArray::number(alicePlug);
        QCOMPARE(svc.api("PUT", "account/info", alice, "email=a%40x.ro&name=pw&country=1&phone=&website=").status, 200);
        Resp r = svc.api("POST", "feeder", alice, form({{"type", "olx_ro"}, {"name", ""}, {"fuser", "a@x.ro"}, {"fpass", "pw"}}));
        QCOMPARE(r.status, 201);
        const QByteArray f = QByteArray::number(r.json()["id"].toInteger());
        r = svc.api("POST", "submitter", alice, "plug_ids=" + p + "&feeder_ids=" + f + "&report_name=alice&otf_mail=&otf_name=");
        QCOMPARE(r.status, 201);
        const QByteArray rep = QByteArray::number(r.json()["report"].toObject()["id"].toInteger());

        // Every read, update and delete on alice's plug, feeder and report is probed. bob's body
        // below is valid enough for updates, so each 404 must come from ownership, not from bad
        // input.
        const QList<QPair<QByteArray, QByteArray>> probes = {
            {"GET", "plug/" + p}, {"PUT", "plug/" + p}, {"DELETE", "plug/" + p}, {"PUT", "plug/" + p + "/optionals"},
            {"POST", "plug/" + p + "/imagebody/1"}, {"GET", "feeder/" + f}, {"PUT", "feeder/" + f},
            {"DELETE", "feeder/" + f}, {"GET", "report/" + rep + "/content"}, {"PUT", "report/" + rep + "/stop"},
            {"DELETE", "report/" + rep}};
        for (const auto& [m, path] : probes) {
            r = svc.api(m, path, bob, "name=stolen&category=CAT_1&subcategory=SUB_1&type=olx_ro&optionals=x");
            QVERIFY2(r.status == 404, qPrintable(m + ' ' + path + " -> " + QByteArray::number(r.status)));
            // The error body must not reveal alice's name or her plug's name.
            QVERIFY(!r.body.contains("alice") && !r.body.contains("Plug of alice"));
        }
        r = svc.api("POST", "submitter", bob, "plug_ids=" + p + "&all_feeders=1&report_name=&otf_mail=&otf_name=");
        QCOMPARE(r.status, 404);
        QCOMPARE(svc.api("GET", "plugs?page=1&search=", bob).json()["total"].toInt(), 0);
        QCOMPARE(svc.api("GET", "feeders?page=1&search=", bob).json()["total"].toInt(), 0);
        QCOMPARE(svc.api("GET", "reports?page=1&search=", bob).json()["total"].toInt(), 0);
        // Bob's delete-alls leave alice's items alone.
        svc.api("DELETE", "plugs", bob);
        svc.api("DELETE", "feeders", bob);
        svc.api("DELETE", "reports", bob);
        // The statuses of bob's delete-alls are not checked; only the survival of alice's three
        // items is.
        QCOMPARE(svc.api("GET", "plug/" + p, alice).status, 200);
        QCOMPARE(svc.api("GET", "feeder/" + f, alice).status, 200);
        QCOMPARE(svc.api("GET", "report/" + rep + "/content", alice).status, 200);
    }

    void pagingAndSearch() {
        const QByteArray t = svc.newUser("pager");
        // 118 + 3 + 1 + 1 = 123 plugs. With 50 rows a page, pages 1 to 3 hold 50, 50 and 23 rows,
        // and page 9 holds none.
        for (int i = 1; i <= 118; ++i) QVERIFY(svc.newPlug(t, QStringLiteral("Item %1").arg(i)) > 0);
        for (int i = 1; i <= 3; ++i) QVERIFY(svc.newPlug(t, QStringLiteral("Bicicletă roșie %1").arg(i)) > 0);
        QVERIFY(svc.newPlug(t, QStringLiteral("Reducere 50% azi")) > 0);
        QVERIFY(svc.newPlug(t, QStringLiteral("cod_produs")) > 0);
        struct Case { QByteArray query; int total, rows; };
        // A page of "abc" or -1 falls back to the first page, with 50 rows. The quoted SQL
        // searches match nothing, and the later DeletedPlugs count of 123 shows that no row was
        // lost to them.
        const QList<Case> cases = {
            {"page=1&search=", 123, 50}, {"page=2&search=", 123, 50}, {"page=3&search=", 123, 23},
            {"page=9&search=", 123, 0}, {"page=abc&search=", 123, 50}, {"page=-1", 123, 50},
            {"page=1&search=" + QUrl::toPercentEncoding("Bicicletă"), 3, 3},
            {"page=1&search=" + QUrl::toPercentEncoding("roșie 2"), 1, 1},
            {"page=1&search=%25", 1, 1},   // a literal %, not a wildcard
            {"page=1&search=_", 1, 1},     // a literal _, not a wildcard
            {"page=1&search=" + QUrl::toPercentEncoding("' OR '1'='1"), 0, 0},
            {"page=1&search=" + QUrl::toPercentEncoding("\"; DELETE FROM plugs; --"), 0, 0},
        };
        for (const Case& c : cases) {
            const QJsonObject o = svc.api("GET", "plugs?" + c.query, t).json();
            QVERIFY2(o["total"].toInt() == c.total, c.query.constData());
            QVERIFY2(o["data"].toArray().size() == c.rows, c.query.constData());
        }
        const QJsonArray first = svc.api("GET", "plugs?page=1", t).json()["data"].toArray();
        // Only the first row of a page is checked for these keys.
        for (const char* k : {"id", "name", "description", "price", "currency", "contact", "category", "subcategory", "city", "www"})
            QVERIFY2(first[0].toObject().contains(QLatin1String(k)), k);
        Resp r = svc.api("DELETE", "plugs", t);
        QCOMPARE(r.status, 200);
        // str() reads the count whether it is sent as a string or a number.
        QCOMPARE(r.str("DeletedPlugs"), QStringLiteral("123"));
        QCOMPARE(svc.api("GET", "plugs?page=1", t).json()["total"].toInt(), 0);
    }

    void feedersAndCatalogue() {
        const QByteArray t = svc.newUser("feedy");
        const QJsonArray sites = svc.api("GET", "websites/1", t).json()["data"].toArray();
        // The catalogue for country 1 must hold at least 10 sites. free counts the sites with an
        // empty auth field, and both kinds must be present.
        QVERIFY(sites.size() >= 10);
        int free = 0;
        for (const auto& s : sites) {
            const QJsonObject o = s.toObject();
            for (const char* k : {"type", "domain", "auth", "pagerank", "alexarank", "max_life", "max_images"})
                QVERIFY(o.contains(QLatin1String(k)));
            free += o["auth"].toString().isEmpty() ? 1 : 0;
        }
        QVERIFY(free > 0 && free < sites.size());
        // autoadd needs the default account that account/info stores. After that it adds exactly
        // the free sites, and newonly lists only the sites - free that remain.
        QCOMPARE(svc.api("POST", "feeders/autoadd/1", t).status, 422);  // no default account yet
        QCOMPARE(svc.api("PUT", "account/info", t, "email=me%40x.ro&name=pw&country=1&phone=&website=").status, 200);
        QCOMPARE(svc.api("POST", "feeders/autoadd/1", t).status, 201);
        QCOMPARE(svc.api("GET", "feeders?page=1&search=", t).json()["total"].toInt(), free);
        QCOMPARE(svc.api("GET", "websites/1?newonly=true", t).json()["data"].toArray().size(), sites.size() - free);

        Resp r = svc.api("POST", "feeder", t, form({{"type", "olx_ro"}, {"name", "OLX"}, {"fuser", "me@x.ro"}, {"fpass", "a&b c"}}));
        QCOMPARE(r.status, 201);
        QCOMPARE(r.str("type"), QStringLiteral("olx_ro"));
        const QByteArray id = QByteArray::number(r.json()["id"].toInteger());
        // A second feeder with the same type, name and user is refused with 409, even with another
        // password.
        QCOMPARE(svc.api("POST", "feeder", t, form({{"type", "olx_ro"}, {"name", "OLX"}, {"fuser", "me@x.ro"}, {"fpass", "x"}})).status, 409);
        QCOMPARE(svc.api("POST", "feeder", t, form({{"type", "nosuchsite"}, {"name", "x"}, {"fuser", "u"}, {"fpass", "p"}})).status, 422);
        r = svc.api("PUT", "feeder/" + id, t, form({{"type", "olx_ro"}, {"name", "OLX 2"}, {"fuser", "me2@x.ro"}, {"fpass", "p2"}}));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.str("fuser"), QStringLiteral("me2@x.ro"));
        r = svc.api("GET", "feeder/" + id, t);
        QCOMPARE(r.str("name"), QStringLiteral("OLX 2"));
        // The password is returned as stored after the update.
        QCOMPARE(r.str("fpass"), QStringLiteral("p2"));
        QCOMPARE(svc.api("GET", "feeders?page=1&search=OLX", t).json()["total"].toInt(), 1);
        QCOMPARE(svc.api("GET", "feeder-lists?page=1&search=", t).json()["total"].toInt(), 0);
        QCOMPARE(svc.api("DELETE", "feeder/" + id, t).status, 204);
        r = svc.api("DELETE", "feeders", t);
        QCOMPARE(r.status, 200);
        // The OLX feeder was deleted on its own, so only the free autoadded ones are left for the
        // delete-all.
        QCOMPARE(r.str("DeletedFeeders"), QString::number(free));

        // Of the four links, the service accepts 2; sending the same list again adds nothing and
        // gives 409.
        const QByteArray links = "data=" + QUrl::toPercentEncoding("http://anunturi-noi.ro\nhttp://olx.ro\nhttp://\nhttp://www.alt-site.ro/x\n");
        r = svc.api("POST", "websites", t, links);
        QCOMPARE(r.status, 201);
        QCOMPARE(r.json()["total"].toInt(), 2);
        QCOMPARE(svc.api("POST", "websites", t, links).status, 409);  // nothing new the second time
    }

    void controlPanel() {
        Resp r = svc.api("GET", "daemon", alice);
        QCOMPARE(r.status, 200);
        // The speed set through PUT daemon is read back as sleep. The end of the block restores 10
        // so the shared service keeps its starting value.
        QCOMPARE(r.str("sleep"), QStringLiteral("10"));
        QCOMPARE(svc.api("PUT", "daemon", alice, "speed=20").status, 200);
        QCOMPARE(svc.api("GET", "daemon", alice).str("sleep"), QStringLiteral("20"));
        QCOMPARE(svc.api("PUT", "daemon/restart", alice).status, 200);
        QCOMPARE(svc.api("PUT", "daemon", alice, "speed=10").status, 200);

        r = svc.api("GET", "mail-verify", alice);
        QCOMPARE(r.status, 200);
        // Before any setting, port is JSON null and verifyevery is "7200". 21600 is accepted here,
        // while statuses shows 5 refused.
        QVERIFY(r.json()["port"].isNull());
        QCOMPARE(r.str("verifyevery"), QStringLiteral("7200"));
        const QByteArray body = "verifymail=" + QUrl::toPercentEncoding("box@example.com") + "&verifymailpass=" +
                                QUrl::toPercentEncoding("p&w") + "&verifytype=imap&verifyevery=21600&auto_offset=1"
                                "&mail_offset=2&mail_unknown_st=0&mail_imposible_st=1&oldmail_delete=1&oldmail_days=15"
                                "&activated_moveto=Done&server=imap.example.com&port=993";
        QCOMPARE(svc.api("PUT", "mail-verify", alice, body).status, 200);
        const QJsonObject o = svc.api("GET", "mail-verify", alice).json();
        QCOMPARE(o["verifymailpass"].toString(), QStringLiteral("p&w"));
        QCOMPARE(o["verifyevery"].toString(), QStringLiteral("21600"));
        QCOMPARE(o["oldmail_delete"].toInt(), 1);
        QCOMPARE(o["oldmail_days"].toInt(), 15);
        QCOMPARE(o["port"].toInt(), 993);
        // A type of smtp is refused, and so is a port of 70000, which lies above 65535.
        QCOMPARE(svc.api("PUT", "mail-verify", alice, "verifytype=smtp").status, 422);
        QCOMPARE(svc.api("PUT", "mail-verify", alice, "port=70000").status, 422);
    }

    void transfer() {
        const QByteArray from = svc.newUser("giver"), to = svc.newUser("taker");
        for (int i = 0; i < 3; ++i) QVERIFY(svc.newPlug(from, QStringLiteral("gift %1").arg(i)) > 0);
        // Transfer runs through GET plugs with query fields. Count=2 moves two of the giver's
        // three plugs, leaving 2 with the taker and 1 with the giver.
        Resp r = svc.api("GET", "plugs?ToUser=taker&Count=2&NewAccount=0&User=&Pass=&AutoConf=0", from);
        QCOMPARE(r.status, 200);
        // The body is only checked for containing "2".
        QVERIFY(r.body.contains("2"));
        QCOMPARE(svc.api("GET", "plugs?page=1", to).json()["total"].toInt(), 2);
        QCOMPARE(svc.api("GET", "plugs?page=1", from).json()["total"].toInt(), 1);
        // An unknown target user gives 404, and a non-numeric count gives 422.
        QCOMPARE(svc.api("GET", "plugs?ToUser=ghost&Count=1&NewAccount=0&User=&Pass=&AutoConf=0", from).status, 404);
        QCOMPARE(svc.api("GET", "plugs?ToUser=taker&Count=x&NewAccount=0&User=&Pass=&AutoConf=0", from).status, 422);
        // With NewAccount=1 the service creates the user "newbie" with the given password and
        // moves one plug there, which the sign-in below confirms.
        r = svc.api("GET", "plugs?ToUser=&Count=1&NewAccount=1&User=newbie&Pass=newbie-pw&AutoConf=1", from);
        QCOMPARE(r.status, 200);
        const QByteArray nt = svc.login("newbie", "newbie-pw");
        QVERIFY(!nt.isEmpty());
        QCOMPARE(svc.api("GET", "plugs?page=1", nt).json()["total"].toInt(), 1);
    }

    void restartKeepsEverything() {
        // s2 is a separate process with its own temporary data folder. Without --no-demo it seeds
        // the demo account and announces it on standard output.
        ServiceProcess s2;
        QVERIFY(s2.start({"--speed-factor", "0.002"}));  // with the demo account
        QVERIFY(s2.output().contains("demo account: user \"demo\", password \"demo1234\""));
        const QByteArray t = s2.login("demo", "demo1234");
        QVERIFY(!t.isEmpty());
        const QJsonObject plugs = s2.api("GET", "plugs?page=1", t).json();
        // The seeded demo data holds at least 5 plugs, 3 feeders, 2 feeder lists and 2 reports.
        QVERIFY(plugs["total"].toInt() >= 5);
        QVERIFY(s2.api("GET", "feeders?page=1", t).json()["total"].toInt() >= 3);
        QVERIFY(s2.api("GET", "feeder-lists?page=1", t).json()["total"].toInt() >= 2);
        QVERIFY(s2.api("GET", "reports?page=1", t).json()["total"].toInt() >= 2);
        const qint64 id = s2.newPlug(t, QStringLiteral("Survives a restart"));
        QCOMPARE(s2.call("POST", "/api/plug/" + QByteArray::number(id) + "/imagebody/1", t, jpeg(10, 10, Qt::cyan),
                         "multipart/form-data").status, 201);
        const QByteArray pic = s2.call("GET", "/site/art_images-" + QByteArray::number(id) + "_1.jpg").body;
        const int total = s2.api("GET", "plugs?page=1", t).json()["total"].toInt();
        // stop and start reuse the same dataDir, while start resets and reads a new port. The
        // token, the plug count, the plug and the picture bytes must all survive, and an equal
        // total shows that the demo data was not seeded twice.
        s2.stop();
        QVERIFY(s2.start({"--speed-factor", "0.002"}));
        QCOMPARE(s2.api("GET", "account", t).status, 200);  // the token still holds
        QCOMPARE(s2.api("GET", "plugs?page=1", t).json()["total"].toInt(), total);  // no second demo seeding
        QCOMPARE(s2.api("GET", "plug/" + QByteArray::number(id), t).str("name"), QStringLiteral("Survives a restart"));
        QCOMPARE(s2.call("GET", "/site/art_images-" + QByteArray::number(id) + "_1.jpg").body, pic);
        QVERIFY(!s2.login("demo", "demo1234").isEmpty());
    }

    // This runs after every test function and before the destructor stops the service.
    void cleanupTestCase() { QVERIFY(svc.running()); }  // no request brought it down
};

QTEST_MAIN(TstServiceApi)
#include "tst_service_api.moc"
