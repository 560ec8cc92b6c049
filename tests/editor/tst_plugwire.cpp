// Wire format of the plug and location requests, against the recording server.
#include <QTemporaryDir>
#include <QtTest>

#include "api/LocationThread.h"
#include "api/PlugThread.h"
#include "support/RecordingServer.h"

// The workers read these; the window's program sets them from the settings.
QString ApiBaseUrl;
QString SiteBaseUrl;

using Fields = QList<QPair<QByteArray, QByteArray>>;

// init() creates a new RecordingServer for each test and points both base URLs at it. cleanup()
// deletes it.
class TstPlugWire : public QObject {
    Q_OBJECT
    RecordingServer* Srv = nullptr;
    // Set by the completion handler of the last Run(). It holds -1 when the worker is not a
    // TPlugThread.
    int LastItemId = -1;

    // Runs one operation and waits for its completion handler.
    template <class T>
    RecordedRequest Run(const std::function<void(T*)>& op) {
        // The handler writes done and LastItemId through references to this frame. It runs while
        // qWaitFor below spins the event loop.
        bool done = false;
        auto* t = new T(ApiBaseUrl, [&](TWorkerThread* w) { LastItemId = [&] {
                            // if constexpr keeps the cast to TPlugThread out of the code built for
                            // other worker types, such as TLocationThread.
                            if constexpr (std::is_same_v<T, TPlugThread>) return static_cast<TPlugThread*>(w)->ItemId;
                            else return -1;
                        }();
                            // Every request is expected to carry "TOKEN1" in its token header.
                            done = true; }, nullptr, QStringLiteral("TOKEN1"));
        // The request count is taken before the operation. An operation that sends nothing then
        // yields an empty RecordedRequest instead of an earlier one.
        const int before = Srv->count();
        op(t);
        // On timeout the helper only warns. The comparisons that follow then fail on the empty or
        // stale record.
        if (!QTest::qWaitFor([&] { return done; }, 10000)) qWarning("no completion");
        return Srv->count() > before ? Srv->last() : RecordedRequest();
    }

    // The values are chosen to need escaping: &, accented letters, a newline, spaces, ? and =, and
    // ~. The ids travel as text, with category 2 sent as "CAT_2" and subcategory 7 as "SUB_7".
    static Models::Plug SamplePlug() {
        Models::Plug p;
        p.id = 57;
        p.name = "Bike & helmet";
        p.description = "Très bon état\nline 2";
        p.price = "1 200";
        p.contact = "0740 123";
        p.category_id = 2;
        p.subcategory_id = 7;
        p.www = "http://a.ro/x?y=1";
        p.wwwname = "shop~1";
        p.type = "sell";
        p.city_id = "77";
        p.currency = "EUR";
        p.country_id = "1";
        p.postcode = "400001";
        p.subcity_id = "812";
        p.price_type = "2";
        return p;
    }

private slots:
    void init() {
        Srv = new RecordingServer(this);
        ApiBaseUrl = Srv->baseUrl("api/");
        SiteBaseUrl = Srv->baseUrl("site/");
    }
    void cleanup() { delete Srv; }

    void createAndUpdateSendTheFifteenFieldsInOrder_data() {
        QTest::addColumn<bool>("update");
        QTest::newRow("create") << false;
        QTest::newRow("update") << true;
    }
    void createAndUpdateSendTheFifteenFieldsInOrder() {
        QFETCH(bool, update);
        const Models::Plug p = SamplePlug();
        // Both branches are void calls, which the conditional operator accepts.
        const RecordedRequest r = Run<TPlugThread>([&](TPlugThread* t) { update ? t->UpdatePlug(p) : t->CreatePlug(p); });
        QCOMPARE(r.method, update ? QByteArray("PUT") : QByteArray("POST"));
        QCOMPARE(r.path, update ? QByteArray("/api/plug/57") : QByteArray("/api/plug"));
        QCOMPARE(r.header("token"), QByteArray("TOKEN1"));
        QVERIFY(r.header("content-type").startsWith("application/x-www-form-urlencoded"));
        // The fields are compared in order. In the expected values a space becomes +, & becomes
        // %26, and è becomes its UTF-8 bytes %C3%A8.
        Fields want{{"name", "Bike+%26+helmet"},                        // pre-encoded
                    {"description", "Tr%C3%A8s+bon+%C3%A9tat%0Aline+2"}, // pre-encoded
                    {"price", "1+200"},
                    {"contact", "0740+123"},
                    {"category", "CAT_2"},
                    {"www", "http%3A%2F%2Fa.ro%2Fx%3Fy%3D1"},
                    {"wwwname", "shop%7E1"},  // "~" is escaped by the pre-encoding
                    {"type", "sell"},
                    {"city", "77"},
                    {"currency", "EUR"},
                    {"country", "1"},
                    {"subcategory", "SUB_7"},
                    {"postcode", "400001"},
                    {"subcity", "812"},
                    {"price_type", "2"}};
        // Only an update adds a sixteenth field, clear_images=true, after the fifteen shared ones.
        if (update) want.append(qMakePair(QByteArray("clear_images"), QByteArray("true")));
        QCOMPARE(r.formFields(), want);
        // Everything goes in the form body. Nothing is put in the query string.
        QVERIFY(r.rawQuery.isEmpty());
    }

    void optionalsArePreEncoded() {
        const RecordedRequest r =
            Run<TPlugThread>([](TPlugThread* t) { t->SaveOptionals(57, "'rooms'=>'3','state'=>'new',"); });
        QCOMPARE(r.method, QByteArray("PUT"));
        QCOMPARE(r.path, QByteArray("/api/plug/57/optionals"));
        // The optionals text is percent-encoded before sending: "=>" becomes %3D%3E and ","
        // becomes %2C, while the single quotes pass unchanged.
        QCOMPARE(r.body, QByteArray("optionals='rooms'%3D%3E'3'%2C'state'%3D%3E'new'%2C"));
    }

    void uploadSendsTheFileAsBody() {
        QTemporaryDir dir;
        const QString path = dir.filePath("p.jpg");
        // The explicit length of 26 keeps the bytes after the embedded \x00. A plain char*
        // constructor would stop at the first zero.
        QByteArray bytes("\xFF\xD8\xFF\xE0 fake jpeg \x00\x01\x02 end", 26);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        // The slot number 3 becomes the last segment of the path.
        const RecordedRequest r = Run<TPlugThread>([&](TPlugThread* t) { QVERIFY(t->UploadImage(57, path, 3)); });
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.path, QByteArray("/api/plug/57/imagebody/3"));
        // The body is the raw file bytes, compared byte for byte, even though the content type
        // names multipart.
        QCOMPARE(r.body, bytes);
        QVERIFY(r.header("content-type").contains("multipart/form-data"));
        QCOMPARE(r.header("token"), QByteArray("TOKEN1"));
        // a missing file starts nothing
        auto* t = new TPlugThread(ApiBaseUrl, [](TWorkerThread*) {}, nullptr, "T");
        // UploadImage returns false for a missing file, so there is no completion to wait for.
        QVERIFY(!t->UploadImage(57, dir.filePath("missing.jpg"), 4));
        delete t;
    }

    // op selects the call in the switch of simpleRequests(). itemId is what the handler reads from
    // ItemId: 9 for deleting plug 9, 2 for downloading image 2, and 0 for the other calls.
    void simpleRequests_data() {
        QTest::addColumn<int>("op");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<int>("itemId");
        QTest::newRow("get") << 0 << QByteArray("GET") << QByteArray("/api/plug/57") << 0;
        QTest::newRow("delete") << 1 << QByteArray("DELETE") << QByteArray("/api/plug/9") << 9;
        QTest::newRow("delete all") << 2 << QByteArray("DELETE") << QByteArray("/api/plugs") << 0;
        // The search text "bike x" is sent with + for the space. An empty search still sends
        // search=.
        QTest::newRow("list") << 3 << QByteArray("GET") << QByteArray("/api/plugs?page=2&search=bike+x") << 0;
        QTest::newRow("list empty search") << 4 << QByteArray("GET") << QByteArray("/api/plugs?page=1&search=") << 0;
        // Image downloads go to the site base, not the API, as art_images-<plug>_<n>.jpg.
        QTest::newRow("download from the site") << 5 << QByteArray("GET") << QByteArray("/site/art_images-57_2.jpg") << 2;
        QTest::newRow("form") << 6 << QByteArray("GET") << QByteArray("/api/plug/optionals/form/CAT_3") << 0;
    }
    void simpleRequests() {
        QFETCH(int, op);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(int, itemId);
        const RecordedRequest r = Run<TPlugThread>([op](TPlugThread* t) {
            switch (op) {
            case 0: t->GetPlug("57"); break;
            case 1: t->DeletePlug(9); break;
            case 2: t->DeleteAllPlugs(); break;
            case 3: t->ListPlugs(2, "bike x"); break;
            case 4: t->ListPlugs(1, ""); break;
            case 5: t->DownloadImage(57, 2); break;
            case 6: t->GetOptionalsForm("CAT_3"); break;
            }
        });
        QCOMPARE(r.method, method);
        // target includes the query string, unlike path, so the list rows are checked with their
        // parameters.
        QCOMPARE(r.target, target);
        QCOMPARE(LastItemId, itemId);
        QCOMPARE(r.header("token"), QByteArray("TOKEN1"));
    }

    void locationSearch() {
        const RecordedRequest r =
            Run<TLocationThread>([](TLocationThread* t) { t->SearchLocations("1", "Cluj Napoca ș"); });
        QCOMPARE(r.method, QByteArray("GET"));
        QCOMPARE(r.path, QByteArray("/api/plug/location/country/1/cities/subcities/search"));
        // The term is sent in the query with + for spaces and "ș" as its UTF-8 bytes %C8%99.
        QCOMPARE(r.rawQuery, QByteArray("subcityterm=Cluj+Napoca+%C8%99"));
    }

    void answersReachTheHandler() {
        // A scripted 404 answer. The completion handler still runs and sees the status through
        // GetResponse().
        Srv->answer("GET api/plug/5", ScriptedAnswer::json(404, R"({"error":"x"})"));
        int status = -1;
        bool done = false;
        auto* t = new TPlugThread(ApiBaseUrl, [&](TWorkerThread* w) { status = w->GetResponse().StatusCode; done = true; },
                                  nullptr, "T");
        t->GetPlug("5");
        QTRY_VERIFY(done);
        QCOMPARE(status, 404);
    }
};

QTEST_GUILESS_MAIN(TstPlugWire)
#include "tst_plugwire.moc"
