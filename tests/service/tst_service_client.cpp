// The client's own request workers against the running service: the
// requests the program really sends (pre-encoded fields, raw JPEG uploads,
// segments) are understood, and the answers read the way its handlers read them.
#include "ServiceProcess.h"

#include "api/CpanelThread.h"
#include "api/FeederThread.h"
#include "api/LocationThread.h"
#include "api/PlugThread.h"
#include "api/ReportThread.h"
#include "api/SubmitterThread.h"
#include "api/UserThread.h"
#include "app/Globals.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

// The program defines these in its shell; the workers read them.
QString ApiBaseUrl;
// ApiBaseUrl and SiteBaseUrl stay empty until initTestCase builds them from the running service's
// root. The default argument of run is read at each call, so it picks up the value set there.
QString SiteBaseUrl;

class TstServiceClient : public QObject {
    Q_OBJECT
    ServiceProcess svc;
    // Empty until signInAndAccount stores the login token, and every later run passes it to the
    // worker. QtTest runs private slots in declaration order, so plugWithPhotosAndPosting depends
    // on signInAndAccount having run first.
    QString token;

    // run builds a worker of type T whose completion callback copies its response into out and
    // sets done. op then starts one request on it, and qWaitFor keeps the event loop turning until
    // done is set. If 30 seconds pass first, it only warns and returns out as it was first
    // constructed, so the caller's QCOMPARE on StatusCode reports the failure instead of the test
    // hanging.
    template <class T, class Op>
    TRESTResponse run(Op op, const QString& base = ApiBaseUrl) {
        TRESTResponse out;
        bool done = false;
        auto* t = new T(base, [&](TWorkerThread* w) { out = w->GetResponse(); done = true; }, nullptr, token);
        op(t);
        if (!QTest::qWaitFor([&] { return done; }, 30000)) qWarning("request did not end");
        return out;
    }
    // Reads one named field through GetSimpleValue. If that call leaves v untouched, the result is
    // an empty string.
    static QString value(const TRESTResponse& r, const char* name) {
        QString v;
        r.GetSimpleValue(QString::fromLatin1(name), v);
        return v;
    }

private slots:
    void initTestCase() {
        // The service must start before its root can be used. Both globals are filled here because
        // the workers read them rather than taking a URL from the test.
        QVERIFY(svc.start({"--no-demo", "--speed-factor", "0.002"}));
        ApiBaseUrl = QString::fromLatin1(svc.root()) + QStringLiteral("/api/");
        SiteBaseUrl = QString::fromLatin1(svc.root()) + QStringLiteral("/site/");
    }

    void signInAndAccount() {
        // Registration must answer 201. The login that follows must answer 200 and carry
        // api_token, which is kept for every later request.
        auto r = run<TUserThread>([](TUserThread* t) { t->Register("eve", "eve@example.com", "eve-secret"); });
        QCOMPARE(r.StatusCode, 201);
        r = run<TUserThread>([](TUserThread* t) { t->Login("eve", "eve-secret"); });
        QCOMPARE(r.StatusCode, 200);
        token = value(r, "api_token");
        QVERIFY(!token.isEmpty());
        // The values hold &, spaces, +, % and a non-ASCII letter, so the echoed dfpass and dfwww
        // only match if the worker encodes these fields without loss.
        Models::UserDefaultInfo info{QStringLiteral("eve.site@x.ro"), QStringLiteral("p&ss wörd+%"), 1,
                                     QStringLiteral("0744 111"), QStringLiteral("https://eve.ro/a b?x=1&y=2")};
        r = run<TUserThread>([&](TUserThread* t) { t->UpdateAccountInfo(info, true); });
        QCOMPARE(r.StatusCode, 200);
        QCOMPARE(value(r, "dfpass"), info.name);
        QCOMPARE(value(r, "dfwww"), info.website);
        r = run<TUserThread>([](TUserThread* t) { t->GetAccount(); });
        QCOMPARE(r.StatusCode, 200);
        QCOMPARE(value(r, "user"), QStringLiteral("eve"));
        // After the account update, GetAccount reports initialized as "1".
        QCOMPARE(value(r, "initialized"), QStringLiteral("1"));
        r = run<TCpanelThread>([](TCpanelThread* t) { t->GetVersion(); });
        QCOMPARE(r.StatusCode, 200);
        // The version answer is plain content, read here as a number and compared with 0.7.
        QCOMPARE(r.Content().toDouble(), 0.7);
    }

    void plugWithPhotosAndPosting() {
        auto r = run<TLocationThread>([](TLocationThread* t) { t->SearchLocations("1", QStringLiteral("Flore")); });
        QCOMPARE(r.StatusCode, 200);
        // The first returned location must be Florești. Its country_id, id_city and id fill the
        // plug's country, city and subcity below.
        const QJsonObject loc = r.JSONValue().object()["locations"].toArray()[0].toObject();
        QCOMPARE(loc["name"].toString(), QStringLiteral("Florești"));

        Models::Plug p;
        // Name and description mix &, %, +, a newline and Romanian diacritics. GetPlug must later
        // return both exactly as sent.
        p.name = QStringLiteral("Casă & grădină 100% ăîșț");
        p.description = QStringLiteral("Rând 1\nRând 2: preț + TVA = 5%");
        p.price = QStringLiteral("120000");
        p.contact = QStringLiteral("0744 111");
        p.category_id = 2;
        p.subcategory_id = 1;
        p.type = QStringLiteral("sell");
        p.country_id = loc["country_id"].toString();
        p.city_id = loc["id_city"].toString();
        p.subcity_id = loc["id"].toString();
        p.currency = QStringLiteral("EUR");
        p.price_type = QStringLiteral("1");
        r = run<TPlugThread>([&](TPlugThread* t) { t->CreatePlug(p); });
        // On failure, the raw answer body is printed as the message.
        QVERIFY2(r.StatusCode == 201, r.RawBytes.constData());
        p.id = value(r, "id").toInt();
        QVERIFY(p.id > 0);

        // The optionals string is stored as given and compared verbatim after GetPlug.
        const QString opt = QStringLiteral("'rooms'=>'3','state'=>'new',");
        QCOMPARE(run<TPlugThread>([&](TPlugThread* t) { t->SaveOptionals(p.id, opt); }).StatusCode, 201);

        QTemporaryDir dir;
        QList<QByteArray> photos;
        // Two JPEGs, 40×30 and 80×30, with different fills, so their bytes differ. n is also the
        // slot each one is uploaded to, so slot 2 holds the second file.
        for (int n = 1; n <= 2; ++n) {
            QImage img(40 * n, 30, QImage::Format_RGB32);
            img.fill(n == 1 ? Qt::red : Qt::darkGreen);
            const QString path = dir.filePath(QStringLiteral("%1.jpg").arg(n));
            QVERIFY(img.save(path, "JPG"));
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            photos << f.readAll();
            QCOMPARE(run<TPlugThread>([&](TPlugThread* t) { QVERIFY(t->UploadImage(p.id, path, n)); }).StatusCode, 201);
        }
        r = run<TPlugThread>([&](TPlugThread* t) { t->GetPlug(QString::number(p.id)); });
        QCOMPARE(r.StatusCode, 200);
        QJsonObject doc = r.JSONValue().object();
        QCOMPARE(doc["name"].toString(), p.name);
        QCOMPARE(doc["description"].toString(), p.description);
        QCOMPARE(doc["optionals"].toString(), opt);
        QCOMPARE(doc["img_count"].toInt(), 2);
        QCOMPARE(doc["price_type"].toString(), QStringLiteral("1"));
        QCOMPARE(doc["subcity"].toObject()["id"].toString(), p.subcity_id);
        r = run<TPlugThread>([&](TPlugThread* t) { t->DownloadImage(p.id, 2); });
        QCOMPARE(r.StatusCode, 200);
        // The downloaded bytes must equal the second file exactly, so the upload is stored
        // unchanged.
        QCOMPARE(r.RawBytes, photos[1]);

        // The last field contains & and a space. The answer must echo the type back.
        Models::Feeder f{0, QStringLiteral("olx_ro"), QStringLiteral("olx.ro"), QStringLiteral("eve@x.ro"), QStringLiteral("a&b c")};
        r = run<TFeederThread>([&](TFeederThread* t) { t->AddFeeder(f); });
        QCOMPARE(r.StatusCode, 201);
        QCOMPARE(value(r, "type"), QStringLiteral("olx_ro"));
        QCOMPARE(run<TFeederThread>([](TFeederThread* t) { t->AutoAddFeeders(1); }).StatusCode, 201);

        // The submit answer is read the way the program reads it: one plug queued, and a total of
        // at least two.
        r = run<TSubmitterThread>([&](TSubmitterThread* t) {
            t->SubmitToAllSites(QString::number(p.id), QStringLiteral("Raport & test"), QString(), QString());
        });
        QCOMPARE(r.StatusCode, 201);
        QString plugs, total;
        TSubmitterThread::ReadSubmitResult(r, plugs, total);
        QCOMPARE(plugs, QStringLiteral("1"));
        QVERIFY(total.toInt() >= 2);

        QJsonObject row;
        // Each poll is a full ListReports request. Polling continues until the first row has an
        // enddate, or 20 seconds pass, so row then holds a finished report.
        QVERIFY(QTest::qWaitFor([&] {
            const auto lr = run<TReportThread>([](TReportThread* t) { t->ListReports(1, QString()); });
            row = lr.JSONValue().object()["data"].toArray()[0].toObject();
            return !row["enddate"].toString().isEmpty();
        }, 20000));
        QCOMPARE(row["name"].toString(), QStringLiteral("Raport & test"));
        QCOMPARE(row["total"].toInt(), total.toInt());
        // The id arrives as a JSON number, so toInteger is used before turning it into text.
        r = run<TReportThread>([&](TReportThread* t) { t->GetReportContent(QString::number(row["id"].toInteger())); });
        QCOMPARE(r.StatusCode, 200);
        QVERIFY(r.Content().contains(QStringLiteral("T_MSG_OK_POST")));
        QVERIFY(r.Content().contains(QStringLiteral("MSG_RAPORT_END")));

        // Saving again sends clear_images: the photos go until re-uploaded.
        r = run<TPlugThread>([&](TPlugThread* t) { t->UpdatePlug(p); });
        QCOMPARE(r.StatusCode, 200);
        // The update answers with the plug's id as a string.
        QCOMPARE(value(r, "id"), QString::number(p.id));
        r = run<TPlugThread>([&](TPlugThread* t) { t->GetPlug(QString::number(p.id)); });
        QCOMPARE(r.JSONValue().object()["img_count"].toInt(), 0);
    }
};

// The class is declared in this .cpp, so the included moc file supplies its meta-object code.
QTEST_MAIN(TstServiceClient)
#include "tst_service_client.moc"
