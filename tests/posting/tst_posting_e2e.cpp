// The real client in-process against the real local service: a plug is
// written, posted to all sites, its report fills in and its log is read in
// the language chosen.
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "api/PlugThread.h"
#include "api/ReportThread.h"
#include "api/UserThread.h"
#include "app/Globals.h"
#include "app/Unit1.h"
#include "i18n/Translater.h"
#include "lists/ClientDataSet1.h"
#include "lists/ListTables.h"
#include "posting/InstantPostPage.h"
#include "posting/PostingPages.h"
#include "posting/ReportView.h"
#include "service/ServiceProcess.h"

class TestPostingE2E : public QObject {
    Q_OBJECT
    ServiceProcess svc;

    // Runs one worker and waits for its completion on this thread.
    template <class Worker, class Op>
    TRESTResponse Call(TForm1& form, Op op) {
        // The completion callback captures out and done by reference, so Call must not return
        // before the callback has run or the wait has given up. The worker gets the form and the
        // current token, which stays empty until the sign-in below stores one.
        TRESTResponse out;
        bool done = false;
        auto* t = new Worker(ApiBaseUrl, [&](TWorkerThread* w) { out = w->GetResponse(); done = true; }, &form,
                             form.CurrentUser.api_token);
        // Nothing is sent until op calls one of the worker's request methods, such as Login or
        // CreatePlug.
        op(t);
        // QTest::qWaitFor keeps processing events, so the callback can reach this thread. At the
        // 20 s limit only a warning is printed, and out is returned as it stood for the caller's
        // checks to judge.
        if (!QTest::qWaitFor([&] { return done; }, 20000)) qWarning("request did not finish");
        return out;
    }

private slots:
    void initTestCase() {
        // initTestCase runs once before the test function, so the global base URLs below name the
        // service's real port before any form or worker reads them.
        QVERIFY2(svc.start({"--speed-factor", "0.001"}), "the local service did not start");
        ApiBaseUrl = QStringLiteral("http://127.0.0.1:%1/api/").arg(svc.port);
        SiteBaseUrl = QStringLiteral("http://127.0.0.1:%1/site/").arg(svc.port);
    }

    void postPlugAndReadReportInRomanian() {
        TForm1 form;
        // Every confirmation is answered yes and every message box is dropped, so no dialog waits
        // for input during the run.
        form.ConfirmationHook = [](const QString&) { return true; };
        form.MessageBoxHook = [](const QString&) {};

        // Sign in as the demo user.
        TRESTResponse r = Call<TUserThread>(form, [](TUserThread* t) { t->Login(QStringLiteral("demo"), QStringLiteral("demo1234")); });
        QCOMPARE(r.StatusCode, 200);
        // The token is written straight into form.CurrentUser, from where Call hands it to every
        // later worker; the plug creation below depends on it.
        QVERIFY(r.GetSimpleValue(QStringLiteral("api_token"), form.CurrentUser.api_token));

        // Write a plug.
        Models::Plug p;
        p.name = QStringLiteral("Bicicletă de oraș, ca nouă");
        p.description = QStringLiteral("Roți de 28 țoli, frâne noi.");
        p.price = QStringLiteral("750");
        p.currency = QStringLiteral("RON");
        p.category = QStringLiteral("CAT_3");
        p.category_id = 3;
        p.subcategory = QStringLiteral("SUB_1");
        p.subcategory_id = 1;
        p.type = QStringLiteral("sell");
        p.contact = QStringLiteral("0722 000 111");
        p.country_id = QStringLiteral("1");
        p.city_id = QStringLiteral("1");
        p.subcity_id = QStringLiteral("1");
        p.price_type = QStringLiteral("0");
        // p is captured by reference and stays alive because Call waits for the request to finish.
        r = Call<TPlugThread>(form, [&p](TPlugThread* t) { t->CreatePlug(p); });
        QCOMPARE(r.StatusCode, 201);
        QString id;
        QVERIFY(r.GetSimpleValue(QStringLiteral("id"), id));

        // Post it to all sites, as the save's hand-over does.
        form.Posting->InstantPost->PostAfterSave(id.toInt(), QStringLiteral("Raport E2E"));
        auto* bar = form.Ctl<QLabel>(QStringLiteral("Label40"));
        // After PostAfterSave, the status label must begin with the catalogue text for the "adadd"
        // key followed by " 1 ". The macro rechecks it for up to 20 s. The report name given to
        // PostAfterSave is what the list below filters on and what Label7 must show at the end.
        QTRY_VERIFY_WITH_TIMEOUT(bar->text().startsWith(form.MessageText(QStringLiteral("adadd")) + QStringLiteral(" 1 ")), 20000);

        // Watch the report fill in until it has ended.
        int reportId = 0;
        // The lambda is called again on each try, so every poll re-requests page 1 of the reports
        // named "Raport E2E", and reportId keeps the latest first row. A report counts as ended
        // once total is positive, successes plus errors equal it and enddate is set. For example,
        // total 12 with totalsub 10 and errorsub 2 passes once an end date appears.
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
            const TRESTResponse list = Call<TReportThread>(form, [](TReportThread* t) { t->ListReports(1, QStringLiteral("Raport E2E")); });
            int total = 0;
            if (!FillListFromResponse(list, form.ReportsDS, &total) || form.ReportsDS->RecordCount() == 0) return false;
            reportId = form.ReportsDS->Text(0, QStringLiteral("id")).toInt();
            const int all = form.ReportsDS->Text(0, QStringLiteral("total")).toInt();
            const int ok = form.ReportsDS->Text(0, QStringLiteral("totalsub")).toInt();
            const int bad = form.ReportsDS->Text(0, QStringLiteral("errorsub")).toInt();
            return all > 0 && ok + bad == all && !form.ReportsDS->Text(0, QStringLiteral("enddate")).isEmpty();
        }()), 60000);

        // Read its log in Romanian: every token became a sentence.
        form.Translater->LoadCatalogue(QStringLiteral("RO"));
        // The Romanian catalogue is loaded just before View renders the log, so the checks see
        // translated sentences; any untranslated token matching the pattern below fails the test.
        form.Posting->Reports->View(reportId);
        auto* memo = form.Ctl<QPlainTextEdit>(QStringLiteral("Memo4"));
        QTRY_VERIFY_WITH_TIMEOUT(!memo->toPlainText().isEmpty(), 20000);
        const QString log = memo->toPlainText();
        QVERIFY2(log.contains(QStringLiteral("Raport pornit:")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("Raport încheiat.")), qPrintable(log));
        static const QRegularExpression token(QStringLiteral("\\b(RAPORT_INIT|MSG_RAPORT_\\w+|JOB_ADDED\\w*|T_MSG_\\w+)"));
        QVERIFY2(!log.contains(token), qPrintable(log));
        QCOMPARE(form.Ctl<QLabel>(QStringLiteral("Label7"))->text(), QStringLiteral("Raport E2E"));
    }
};

QTEST_MAIN(TestPostingE2E)
#include "tst_posting_e2e.moc"
