// The home page's figures: against the local service's demo data, the way a
// person signs in and looks; and answers that come late, fail or say nonsense.
#include <QtTest>

#include <QJsonArray>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <memory>

#include "account/AccountPages.h"
#include "account/HomeCore.h"
#include "account/HomeFigures.h"
#include "api/TRESTC.h"
#include "app/Globals.h"
#include "app/PageRefresh.h"
#include "app/Unit1.h"
#include "config/Config.h"
#include "lists/ListTables.h"
#include "posting/JobMessages.h"
#include "service/ServiceProcess.h"
#include "support/RealInput.h"
#include "support/RecordingServer.h"

namespace {

// Account answer for the scripted server. "15" appears only as the credits value, so replace("15",
// "4") on this text gives the second user 4 credits and leaves the other fields unchanged.
const QByteArray kAccount =
    "{\"id\":7,\"user\":\"ion\",\"type\":\"PRO\",\"credits\":\"15\",\"email\":\"i@x.ro\",\"pdaemon\":\"1\","
    "\"initialized\":\"1\",\"dfcountry\":\"1\"}";

// A signed-out window with English texts, its settings in a folder of its own.
struct Window {
    // The settings file lives here, and QTemporaryDir removes the folder when the Window is
    // destroyed.
    QTemporaryDir dir;
    std::unique_ptr<TForm1> form;
    // Counts calls of the OpenUnsentDrafts hook. It stays 0 unless a draft count of zero or more
    // was given to the constructor.
    int draftsOpened = 0;

    // The config path and the base URLs are process-wide, so they are set before the form is built
    // and the path is cleared again in the destructor. The hooks answer every confirmation with
    // "no", swallow message boxes and open no URL, so no dialog or browser can block a test.
    Window(const QString& api, int drafts = -1) {
        // Fixed English settings with no auto sign-in, no scaling, no update check and an empty
        // API token, so every Window starts signed out.
        const QString conf = dir.filePath(QStringLiteral("main_conf.ini"));
        QFile f(conf);
        if (f.open(QIODevice::WriteOnly))
            f.write("[mainconfig]\nlanguage=EN\nauto_login=0\nauto_scalling=0\nscalling=10\ncheck_update=0\napitoken=\n");
        f.close();
        SetConfigPath(conf);
        ApiBaseUrl = api;
        SiteBaseUrl = QStringLiteral("https://site.example/");
        form = std::make_unique<TForm1>();
        form->ConfirmationHook = [](const QString&) { return false; };
        form->MessageBoxHook = [](const QString&) {};
        form->OpenUrlHook = [](const QUrl&) {};
        // With the default of -1 the form keeps its own draft count and opener. The late-answer
        // test relies on that when it expects zero drafts.
        if (drafts >= 0) {
            form->UnsentDraftCount = [drafts] { return drafts; };
            // Captures this. That is sound because the Window owns the form and the destructor
            // frees the form first.
            form->OpenUnsentDrafts = [this] { ++draftsOpened; };
        }
        form->FinishIntro();
    }
    // The form goes before the config path is cleared, so it is never alive without its settings
    // file.
    ~Window() {
        form.reset();
        SetConfigPath(QString());
    }
    TForm1& f() { return *form; }
    QString text(const char* name) { return form->Ctl<QLabel>(QLatin1String(name))->text(); }
    // The text a label should show for a count: the plural form of key for n, with n filled in.
    // For example, counted("homeads", 7) picks the form for 7 and substitutes "7".
    QString counted(const char* key, qint64 n) {
        return FormatText(form->PluralText(QLatin1String(key), n), {QString::number(n)});
    }
    QString message(const char* key) { return form->MessageText(QLatin1String(key)); }
    // Types the user name into Edit9 and the password into Edit10, then clicks Button1. It waits
    // up to 15 s for LoggedIn and stops at the first step that fails.
    bool signIn(const QString& user, const QString& password) {
        return RealInput::TypeInto(form.get(), QStringLiteral("Edit9"), user) &&
               RealInput::TypeInto(form.get(), QStringLiteral("Edit10"), password) &&
               RealInput::Click(form.get(), QStringLiteral("Button1")) &&
               QTest::qWaitFor([this] { return form->LoggedIn; }, 15000);
    }
    // Two real clicks, then the page is checked at once, without waiting. It succeeds only if the
    // form is back on the "login" page.
    bool signOut() {
        return RealInput::Click(form.get(), QStringLiteral("Image74")) && RealInput::Click(form.get(), QStringLiteral("Button32")) &&
               form->CurrentPage == QLatin1String("login");
    }
    // Every figure has its answer (or its failure) in place.
    bool settled() {
        // The loading text is fetched once. The wait ends when none of the four labels shows it.
        // LabelHomeJobsTime and LabelHomeDrafts are not among them.
        const QString loading = message("homeloading");
        return QTest::qWaitFor([&] {
            for (const char* n : {"LabelHomeAds", "LabelHomeJobs", "LabelHomeCredits", "LabelHomeReportsNote"})
                if (text(n) == loading) return false;
            return true;
        }, 15000);
    }
};

}  // namespace

class TestHomePage : public QObject {
    Q_OBJECT
private slots:
    // Signed in as the demo user, home shows what the service's API says.
    void figuresOfTheDemoData() {
        ServiceProcess svc;
        // Postings wait a long step: the queue does not move while the test looks.
        QVERIFY(svc.start({"--speed-factor", "10"}));
        // The test reads the expected figures through the API with the same demo account.
        // Comparisons then follow whatever the demo data hold, rather than fixed numbers.
        const QByteArray token = svc.login(QStringLiteral("demo"), QStringLiteral("demo1234"));
        QVERIFY(!token.isEmpty());
        const qint64 ads = svc.api("GET", "plugs?page=1", token).json().value("total").toInteger();
        const qint64 waiting = svc.api("GET", "stat/submitter", token).str("submitter").toLongLong();
        const qint64 sleep = svc.api("GET", "daemon", token).str("sleep").toLongLong();
        const QJsonArray reports = svc.api("GET", "reports?page=1", token).json().value("data").toArray();
        const QString credits = svc.api("GET", "account", token).str("credits");
        // Preconditions that keep the checks meaningful. With no ads, waiting postings or sleep,
        // zero figures would pass trivially, and at least three reports are needed so
        // PanelHomeReport2 exists.
        QVERIFY(ads > 0 && waiting > 0 && sleep > 0 && reports.size() >= 3);

        // The form talks to the service under its "/api/" path. The draft count is stubbed to 3.
        Window w(QString::fromLatin1(svc.root()) + QStringLiteral("/api/"), 3);
        QVERIFY(RealInput::Show(w.form.get()));
        QVERIFY(w.signIn(QStringLiteral("demo"), QStringLiteral("demo1234")));
        // The first page after signing in.
        QCOMPARE(w.f().CurrentPage, QStringLiteral("user_home"));
        QVERIFY(w.settled());
        QCOMPARE(w.text("LabelHomeAds"), w.counted("homeads", ads));
        QCOMPARE(w.text("LabelHomeJobs"), w.counted("homepostings", waiting));
        // The expected estimate is built with the same Posting helpers from the waiting count and
        // the sleep. The estimate's plural key and n pick the wording.
        const Posting::Estimate e = Posting::EstimateTime(waiting, sleep);
        QCOMPARE(w.text("LabelHomeJobsTime"),
                 FormatText(w.message("homeestimate"), {Posting::FormatEstimate(w.f().PluralText(e.key, e.n), e.n)}));
        QCOMPARE(w.text("LabelHomeCredits"), w.counted("homecredits", credits.toLongLong()));
        QCOMPARE(w.text("LabelHomeDrafts"), w.counted("homedrafts", 3));
        // Report panels are numbered from 1 and capped at THomeFigures::ReportLines, whatever the
        // number of reports the service returns.
        for (int i = 0; i < reports.size() && i < THomeFigures::ReportLines; ++i) {
            const QJsonObject r = reports.at(i).toObject();
            const QByteArray n = QByteArray::number(i + 1);
            QCOMPARE(w.text("LabelHomeReportName" + n), r.value("name").toString());
            QCOMPARE(w.text("LabelHomeReportPosted" + n), w.counted("homeposted", r.value("totalsub").toInteger()));
            QCOMPARE(w.text("LabelHomeReportFailed" + n), w.counted("homefailed", r.value("errorsub").toInteger()));
        }
        // No panel exists one past the last report returned.
        QVERIFY(!RealInput::Find(w.form.get(), QStringLiteral("PanelHomeReport%1").arg(reports.size() + 1)));

        // Clicking the drafts tile must call the stubbed opener exactly once.
        QVERIFY(RealInput::Click(w.form.get(), QStringLiteral("PanelHomeDrafts")));
        QCOMPARE(w.draftsOpened, 1);

        // A report line opens that report in the report viewer.
        const QJsonObject second = reports.at(1).toObject();
        // The second report is chosen, so the viewer cannot pass just by showing the first.
        QVERIFY(RealInput::Click(w.form.get(), QStringLiteral("PanelHomeReport2")));
        QTRY_VERIFY_WITH_TIMEOUT(RealInput::Find(w.form.get(), QStringLiteral("Panel13")), 15000);
        QCOMPARE(w.f().CurrentPage, QStringLiteral("rlist"));
        QCOMPARE(w.text("Label7"), second.value("name").toString());
        // The report's content is read through the API only to make sure there is something to
        // show. This way the non-empty check on Memo4 can fail.
        const QString log = QString::fromUtf8(svc.api("GET", "report/" + QByteArray::number(second.value("id").toInteger()) +
                                                             "/content", token).body);
        QVERIFY(!log.isEmpty());
        QTRY_VERIFY(!w.f().Ctl<QPlainTextEdit>(QStringLiteral("Memo4"))->toPlainText().isEmpty());

        // Back home by the logo: the credits are asked for again, with the same answer.
        QVERIFY(RealInput::Click(w.form.get(), QStringLiteral("Button28")));
        // Button28, then the logo Image47, returns to the home page, whose figures must load again
        // and settle.
        QVERIFY(RealInput::Click(w.form.get(), QStringLiteral("Image47")));
        QCOMPARE(w.f().CurrentPage, QStringLiteral("user_home"));
        QVERIFY(w.settled());
        QCOMPARE(w.text("LabelHomeCredits"), w.counted("homecredits", credits.toLongLong()));
        QCOMPARE(w.text("LabelHomeAds"), w.counted("homeads", ads));
    }

    // The answers for a user who signed out meanwhile arrive after the next
    // user's: they are dropped. A figure whose answer fails says so.
    void lateAnswerOfThePreviousUser() {
        RecordingServer srv;
        srv.answer(QStringLiteral("POST apitoken"), ScriptedAnswer::json(200, "{\"api_token\":\"T1\"}"));
        srv.answer(QStringLiteral("GET account"), ScriptedAnswer::json(200, kAccount));
        // The first user's ad count is delayed by 1.5 s, so it arrives after the second user has
        // signed in.
        ScriptedAnswer slowAds = ScriptedAnswer::json(200, "{\"total\":7,\"data\":[]}");
        slowAds.delayMs = 1500;
        srv.answer(QStringLiteral("GET plugs"), slowAds);
        Window w(srv.baseUrl());
        QVERIFY(RealInput::Show(w.form.get()));
        QVERIFY(w.signIn(QStringLiteral("ion"), QStringLiteral("pw")));
        // Right after sign-in the delayed figure still shows the loading text.
        QCOMPARE(w.text("LabelHomeAds"), w.message("homeloading"));
        QVERIFY(w.signOut());

        // New script for the second user: token T2, 4 credits and 2 ads. The reports request fails
        // with 500, and the waiting count is "-1", which the page must show as a failed load.
        srv.answer(QStringLiteral("POST apitoken"), ScriptedAnswer::json(200, "{\"api_token\":\"T2\"}"));
        srv.answer(QStringLiteral("GET account"), ScriptedAnswer::json(200, QByteArray(kAccount).replace("15", "4")));
        srv.answer(QStringLiteral("GET plugs"), ScriptedAnswer::json(200, "{\"total\":2,\"data\":[]}"));
        srv.answer(QStringLiteral("GET reports"), ScriptedAnswer::json(500, "{}"));
        srv.answer(QStringLiteral("GET stat/submitter"), ScriptedAnswer::json(200, "{\"submitter\":\"-1\"}"));
        QVERIFY(w.signIn(QStringLiteral("maria"), QStringLiteral("pw")));
        QVERIFY(w.settled());
        QCOMPARE(w.text("LabelHomeAds"), w.counted("homeads", 2));
        QCOMPARE(w.text("LabelHomeCredits"), w.counted("homecredits", 4));
        QCOMPARE(w.text("LabelHomeJobs"), w.message("homeloadfailed"));
        QCOMPARE(w.text("LabelHomeReportsNote"), w.message("homeloadfailed"));
        QVERIFY(!RealInput::Find(w.form.get(), QStringLiteral("PanelHomeReport1")));
        // Nothing kept on this machine for this user: the drafts tile says none.
        QCOMPARE(w.text("LabelHomeDrafts"), w.counted("homedrafts", 0));
        // The first user's answer has come by now, and changed nothing.
        QTest::qWait(1800);
        QCOMPARE(w.text("LabelHomeAds"), w.counted("homeads", 2));
    }

    // While postings wait the queue is followed; leaving the page stops it.
    void queueFollowedOnlyWhileShown() {
        RecordingServer srv;
        srv.answer(QStringLiteral("POST apitoken"), ScriptedAnswer::json(200, "{\"api_token\":\"T1\"}"));
        srv.answer(QStringLiteral("GET account"), ScriptedAnswer::json(200, kAccount));
        // A sleep of 10 and 4 waiting postings give the page a queue to follow.
        srv.answer(QStringLiteral("GET daemon"), ScriptedAnswer::json(200, "{\"sleep\":\"10\"}"));
        srv.answer(QStringLiteral("GET stat/submitter"), ScriptedAnswer::json(200, "{\"submitter\":\"4\",\"plug\":\"1\",\"report\":\"1\"}"));
        Window w(srv.baseUrl());
        // A 100 ms refresh interval makes repeated polling visible within the 10 s wait.
        w.f().Account->Home->Refresh->IntervalMs = 100;
        QVERIFY(RealInput::Show(w.form.get()));
        QVERIFY(w.signIn(QStringLiteral("ion"), QStringLiteral("pw")));
        // Three or more requests prove the count is asked repeatedly, not once.
        QTRY_VERIFY_WITH_TIMEOUT(srv.requestsTo(QStringLiteral("stat/submitter")).size() >= 3, 10000);
        QCOMPARE(w.text("LabelHomeJobs"), w.counted("homepostings", 4));
        // Image74 followed by MMenu9 leaves the home page.
        QVERIFY(RealInput::Click(w.form.get(), QStringLiteral("Image74")) && RealInput::Click(w.form.get(), QStringLiteral("MMenu9")));
        // 150 ms lets a request already in flight reach the server before the baseline count is
        // taken.
        QTest::qWait(150);
        const int asked = int(srv.requestsTo(QStringLiteral("stat/submitter")).size());
        // 600 ms spans six refresh intervals. Any polling still running would have added requests.
        QTest::qWait(600);
        QCOMPARE(int(srv.requestsTo(QStringLiteral("stat/submitter")).size()), asked);
    }

    // Answers whose counts are not whole numbers of zero or more are unreadable.
    void countsMustBeCounts_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<qint64>("total");
        // A number and a numeric string are both readable. Negative, fractional or wordy totals, a
        // body with no "data" list, and non-JSON are not.
        QTest::newRow("number") << QByteArray("{\"total\":7,\"data\":[]}") << true << qint64(7);
        QTest::newRow("text") << QByteArray("{\"total\":\"12\",\"data\":[]}") << true << qint64(12);
        QTest::newRow("negative") << QByteArray("{\"total\":-3,\"data\":[]}") << false << qint64(0);
        QTest::newRow("fraction") << QByteArray("{\"total\":2.5,\"data\":[]}") << false << qint64(0);
        QTest::newRow("words") << QByteArray("{\"total\":\"many\",\"data\":[]}") << false << qint64(0);
        QTest::newRow("no list") << QByteArray("{\"total\":3}") << false << qint64(0);
        QTest::newRow("not json") << QByteArray("<html>") << false << qint64(0);
    }
    void countsMustBeCounts() {
        QFETCH(QByteArray, body);
        QFETCH(bool, readable);
        QFETCH(qint64, total);
        TRESTResponse r;
        r.StatusCode = 200;
        r.ContentType = QStringLiteral("application/json");
        r.RawBytes = body;
        qint64 n = 0;
        // n is compared only for readable rows, since the failing rows say nothing about what n
        // holds.
        QCOMPARE(HomeCore::ListTotal(r, n), readable);
        if (readable) QCOMPARE(n, total);
        // The same rule for the report counters; the newest reports come first.
        r.RawBytes = "{\"data\":[{\"id\":3,\"name\":\"a\",\"totalsub\":1,\"errorsub\":0},"
                     "{\"id\":9,\"name\":\"b\",\"totalsub\":" + (readable ? QByteArray::number(total) : QByteArray("-3")) +
                     ",\"errorsub\":\"2\"}]}";
        QList<HomeCore::ReportLine> lines;
        // Limit 5 is above the two entries, so both come back. The report with id 9, listed last
        // in the body, must come first.
        QCOMPARE(HomeCore::LastReports(r, 5, lines), readable);
        if (readable) {
            QCOMPARE(lines.size(), 2);
            QCOMPARE(lines.at(0).id, qint64(9));
            QCOMPARE(lines.at(0).posted, total);
            QCOMPARE(lines.at(0).failed, qint64(2));
        }
    }
};

QTEST_MAIN(TestHomePage)
#include "tst_homepage.moc"
