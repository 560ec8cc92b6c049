/*
 * Each test gets a fresh RecordingServer and TForm1. ApiBaseUrl points at the server, the user
 * carries a token, and hooks stand in for the confirmation and message-box prompts. A test scripts
 * the server's answer for a method and path, then acts through simulated clicks or page methods.
 * It then checks the recorded request: its method, token header, form field order and
 * percent-encoding. It also checks the status label, the widgets or the list data sets. Requests
 * complete asynchronously, so checks poll through WaitFor or the QTRY_ macros.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include "api/TRESTC.h"
#include "app/Globals.h"
#include "app/Unit1.h"
#include "lists/ClientDataSet1.h"
#include "lists/FeederEditor.h"
#include "lists/ListTables.h"
#include "posting/ControlPanel.h"
#include "posting/InstantPostPage.h"
#include "posting/PostingPages.h"
#include "posting/ReportView.h"
#include "support/RealInput.h"
#include "support/RecordingServer.h"

// The posting, report, control-panel and feeder pages against a recording server.
class TestPosting : public QObject {
    Q_OBJECT

    RecordingServer* srv = nullptr;
    // Both are created in init and deleted in cleanup, so no server script, recorded request or
    // form state carries over between tests.
    TForm1* form = nullptr;

    // The label every action writes its outcome to, which the tests compare against catalogue
    // text.
    QString Bar() const { return form->Ctl<QLabel>("Label40")->text(); }
    // Expected messages come from the form's own catalogue, so the tests do not depend on the
    // wording.
    QString Text(const char* key) const { return form->MessageText(QLatin1String(key)); }
    // The first request to a path, after waiting for it.
    RecordedRequest WaitFor(const QByteArray& relPath) {
        // Polls up to 100 times at 50 ms, about five seconds. If nothing arrived, it returns a
        // default-constructed RecordedRequest, so the caller's comparisons fail rather than hang.
        // The path must match exactly, so "feeder" does not match "feeder/42".
        for (int i = 0; i < 100; ++i) {
            for (const RecordedRequest& r : srv->requests())
                if (r.relPath() == relPath) return r;
            QTest::qWait(50);
        }
        return {};
    }
    // Loads rows straight into ReportsDS through the same parser the list page uses, so report
    // tests start with rows and send no list request. The envelope's total is fixed at 2 whatever
    // the array holds.
    void FillReports(const QByteArray& data) {
        TRESTResponse r;
        r.StatusCode = 200;
        r.ContentType = "application/json";
        r.RawBytes = R"({"total":2,"data":)" + data + "}";
        int total = 0;
        QVERIFY(FillListFromResponse(r, form->ReportsDS, &total));
    }

private slots:
    void init() {
        srv = new RecordingServer;
        // List pages opened while picking get an empty list.
        srv->setDefault(ScriptedAnswer::json(200, R"({"total":0,"data":[]})"));
        // Set before the form is built so every request of the new form reaches this server. A
        // test that changes it is undone by the next init.
        ApiBaseUrl = srv->baseUrl();
        form = new TForm1;
        form->CurrentUser.api_token = QStringLiteral("TOK");
        // Every confirmation answers yes and message boxes are swallowed, so no modal dialog waits
        // for input. Tests that need another answer replace these.
        form->ConfirmationHook = [](const QString&) { return true; };
        form->MessageBoxHook = [](const QString&) {};
    }
    void cleanup() {
        delete form;
        delete srv;
    }

    void submitPlugToAllSites() {
        auto* page = form->Posting->InstantPost;
        // plugs_count arrives as the string "3", yet the plural text is chosen for the number 3.
        // The report total 12 is the second value filled in.
        srv->answer("POST submitter", ScriptedAnswer::json(201, R"({"plugs_count":"3","report":{"id":9,"total":12}})"));
        form->ShowPage(QStringLiteral("instantpost"));
        QVERIFY(RealInput::Click(form, QStringLiteral("SpeedButton8")));   // site mode; opens the plug list to pick
        page->PlugPicked(310, QStringLiteral("Bicicletă"));
        form->Ctl<QLineEdit>("CEdit19")->clear();
        QVERIFY(RealInput::Click(form, QStringLiteral("Button8")));
        const RecordedRequest r = WaitFor("submitter");
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.header("token"), QByteArray("TOK"));
        // The whole body is compared, so field order and the empty trailing fields matter. The
        // plug id comes from the pick, all_feeders=1 from site mode, and report_name is empty
        // because the edit was cleared.
        QCOMPARE(r.body, QByteArray("plug_ids=310&all_feeders=1&report_name=&otf_mail=&otf_name="));
        QTRY_COMPARE(Bar(), FormatText(form->PluralText(QStringLiteral("SubmitPlugQueued"), 3), {QStringLiteral("3"), QStringLiteral("12")}));
        // The form starts over with the three mode buttons.
        QVERIFY(!form->Ctl<QWidget>("Panel8")->isHidden());
        QCOMPARE(page->CurrentMode(), TInstantPostPage::NoMode);
        QVERIFY(form->Ctl<QWidget>("Button8")->isEnabled());
    }

    void submitAllPlugsSendsNoPlug() {
        auto* page = form->Posting->InstantPost;
        srv->answer("POST submitter", ScriptedAnswer::json(201, R"({"plugs_count":"7"})"));
        form->ShowPage(QStringLiteral("instantpost"));
        // In this mode no plug is picked, so the body opens with all_plugs instead of plug_ids.
        QVERIFY(RealInput::Click(form, QStringLiteral("SpeedButton12")));
        QVERIFY(RealInput::TypeInto(form, QStringLiteral("CEdit19"), QStringLiteral("Toamnă & iarnă")));
        QVERIFY(RealInput::Click(form, QStringLiteral("Button8")));
        const RecordedRequest r = WaitFor("submitter");
        QCOMPARE(r.formNames(), (QList<QByteArray>{"all_plugs", "all_feeders", "report_name", "otf_mail", "otf_name"}));
        // The report name is sent as UTF-8 percent-encoding with '+' for spaces, and '&' becomes
        // %26 so it cannot split the form.
        QCOMPARE(r.formFields().at(2).second, QByteArray("Toamn%C4%83+%26+iarn%C4%83"));
        // No "report" in the answer: the total reads 0.
        QTRY_COMPARE(Bar(), FormatText(form->PluralText(QStringLiteral("SubmitPlugQueued"), 7), {QStringLiteral("7"), QStringLiteral("0")}));
    }

    void submitRejectedShowsFormAlert() {
        auto* page = form->Posting->InstantPost;
        // A 422 answer must end in the form-level alert, not the queued message.
        srv->answer("POST submitter", ScriptedAnswer::json(422, "{}"));
        form->ShowPage(QStringLiteral("instantpost"));
        QVERIFY(RealInput::Click(form, QStringLiteral("SpeedButton13")));   // list mode; opens the feeder lists to pick
        page->FeederListPicked(4, QStringLiteral("Auto"));
        page->PlugPicked(77, QStringLiteral("Audi"));
        QVERIFY(RealInput::Click(form, QStringLiteral("Button8")));
        const RecordedRequest r = WaitFor("submitter");
        // Only the first two names are fixed here: the picked plug, then the picked feeder list id
        // 4.
        QCOMPARE(r.formNames().mid(0, 2), (QList<QByteArray>{"plug_ids", "feeders_list_id"}));
        QCOMPARE(r.formFields().at(1).second, QByteArray("4"));
        QTRY_COMPARE(Bar(), Text("FORMFATALL"));
    }

    void stopAnsweredWithoutSuccessKeepsEndDate() {
        FillReports(R"([{"id":5,"name":"R5","startdate":"2026-12-01","enddate":"","total":3,"totalsub":1,"errorsub":0}])");
        // A 200 status with success 0 counts as a failure: the bar shows the generic error and the
        // row's enddate stays empty, even though the answer carries one.
        srv->answer("PUT report/5/stop", ScriptedAnswer::json(200, R"({"success":0,"report_id":5,"enddate":"2026-12-02"})"));
        form->Posting->Reports->Stop(5);
        QTRY_COMPARE(Bar(), Text("actnewer6"));
        QCOMPARE(form->ReportsDS->Lookup("id", 5, "enddate").toString(), QString());
    }

    void stopUpdatesTheRowAskedFor() {
        FillReports(R"([{"id":5,"name":"R5","startdate":"a","enddate":"","total":3,"totalsub":1,"errorsub":0},
                        {"id":6,"name":"R6","startdate":"b","enddate":"","total":3,"totalsub":1,"errorsub":0}])");
        // An answer naming another report must not change that report's row.
        srv->answer("PUT report/5/stop", ScriptedAnswer::json(200, R"({"success":1,"report_id":6,"enddate":"2026-12-02"})"));
        // Which row changes is decided by the id passed to Stop (5), never by report_id in the
        // answer.
        form->Posting->Reports->Stop(5);
        QTRY_COMPARE(form->ReportsDS->Lookup("id", 5, "enddate").toString(), QString("2026-12-02"));
        QCOMPARE(form->ReportsDS->Lookup("id", 6, "enddate").toString(), QString());
    }

    void deleteOfRunningReportKeepsRow() {
        FillReports(R"([{"id":8,"name":"R8","startdate":"a","enddate":"","total":3,"totalsub":1,"errorsub":0}])");
        // A 409 on deleting an unfinished report shows the "stop it first" message and leaves the
        // row in place.
        srv->answer("DELETE report/8", ScriptedAnswer::json(409, "{}"));
        form->Posting->Reports->Delete(8);
        QTRY_COMPARE(Bar(), Text("raportdelnostop"));
        QCOMPARE(form->ReportsDS->RecordCount(), 1);
    }

    void viewDecodesTheLog() {
        FillReports(R"([{"id":3,"name":"Raport de toamnă","startdate":"a","enddate":"","total":3,"totalsub":1,"errorsub":0}])");
        // The log comes as plain text. Each line is decoded through the catalogue, and the number
        // after '#' is kept.
        srv->answer("GET report/3/content", ScriptedAnswer::text(200, "RAPORT_INIT\nJOB_ADDED2B#17"));
        form->Posting->Reports->View(3);
        QTRY_VERIFY(form->Ctl<QWidget>("Panel13")->isVisible() || !form->Ctl<QWidget>("Panel13")->isHidden());
        // The title comes from the report's row in ReportsDS, not from the log answer.
        QCOMPARE(form->Ctl<QLabel>("Label7")->text(), QString("Raport de toamnă"));
        QCOMPARE(form->Ctl<QPlainTextEdit>("Memo4")->toPlainText(),
                 Text("RAPORT_INIT") + "\n" + Text("JOB_ADDED2B") + "17");
    }

    void mailVerificationReadsNulls() {
        // Null server and port must not break the load. The port box shows "0", and the string
        // "21600" selects the second entry of the interval box.
        srv->answer("GET mail-verify", ScriptedAnswer::json(200, R"({"verifymail":"ana@yahoo.com","verifymailpass":"p",
            "verifytype":"pop","verifyevery":"21600","server":null,"port":null,"oldmail_delete":1,"oldmail_days":12})"));
        form->Posting->ControlPanel->ShowTab(2);
        QTRY_VERIFY(form->ListLoaded.value("emailverify"));
        QCOMPARE(form->Ctl<QComboBox>("ComboBox5")->currentIndex(), 1);
        QCOMPARE(form->Ctl<QComboBox>("ComboBox6")->currentText(), QString("pop"));
        QCOMPARE(form->Ctl<QComboBox>("ComboEdit3")->currentText(), QString("0"));
        QVERIFY(form->Ctl<QCheckBox>("CheckBox6")->isChecked());
        QCOMPARE(form->Ctl<QLineEdit>("CEdit18")->text(), QString("12"));
        // Reading the address guessed a server; the answer's null server then empties it.
        QCOMPARE(form->Ctl<QComboBox>("ComboEdit2")->currentText(), QString());
        // A second visit of the tab does not fetch again.
        const int before = srv->requests().size();
        form->Posting->ControlPanel->ShowTab(3);
        form->Posting->ControlPanel->ShowTab(2);
        QTest::qWait(100);
        QCOMPARE(srv->requests().size(), before + 1);  // only the daemon tab's request
    }

    void mailVerificationSaveWireFormat() {
        // Typing the address fills server and port from its domain before anything is sent.
        form->Ctl<QLineEdit>("CEdit15")->setText("ion@gmail.com");
        QCOMPARE(form->Ctl<QComboBox>("ComboEdit2")->currentText(), QString("imap.gmail.com"));
        QCOMPARE(form->Ctl<QComboBox>("ComboEdit3")->currentText(), QString("993"));
        form->Ctl<QLineEdit>("CEdit16")->setText("p&ss");
        form->Posting->ControlPanel->Button6Click();
        const RecordedRequest r = WaitFor("mail-verify");
        QCOMPARE(r.method, QByteArray("PUT"));
        // All thirteen fields are sent in this fixed order. The password is percent-encoded, and
        // the guessed port comes last.
        QCOMPARE(r.formNames(), (QList<QByteArray>{"verifymail", "verifymailpass", "verifytype", "verifyevery", "auto_offset",
                                                  "mail_offset", "mail_unknown_st", "mail_imposible_st", "oldmail_delete",
                                                  "oldmail_days", "activated_moveto", "server", "port"}));
        QCOMPARE(r.formFields().at(1).second, QByteArray("p%26ss"));
        QCOMPARE(r.formFields().last().second, QByteArray("993"));
        QTRY_COMPARE(Bar(), Text("infosv"));
    }

    void transferCancelSendsNothingOkSendsQuery() {
        form->Ctl<QLineEdit>("Edit12")->setText("maria");
        // With the confirmation refused, no request may be made within 100 ms.
        form->ConfirmationHook = [](const QString&) { return false; };
        form->Posting->ControlPanel->Button34Click();
        QTest::qWait(100);
        QVERIFY(srv->requests().isEmpty());
        QString shown;
        form->ConfirmationHook = [](const QString&) { return true; };
        form->MessageBoxHook = [&shown](const QString& t) { shown = t; };
        srv->answer("GET plugs", ScriptedAnswer::text(200, "moved 300"));
        form->Posting->ControlPanel->Button34Click();
        const RecordedRequest r = WaitFor("plugs");
        // The transfer is a GET whose six query parameters are checked in order.
        QCOMPARE(r.queryNames(), (QList<QByteArray>{"ToUser", "Count", "NewAccount", "User", "Pass", "AutoConf"}));
        // The box shows the status code followed directly by the answer body.
        QTRY_COMPARE(shown, QString("200moved 300"));
    }

    void transferWithoutAnswerIsAFailure() {
        // Nothing listens on this port, so the request fails without an answer. The bar shows the
        // same generic error as a refused stop, and no message box appears.
        ApiBaseUrl = QStringLiteral("http://127.0.0.1:%1/").arg(RecordingServer::closedPort());
        form->Ctl<QLineEdit>("Edit12")->setText("maria");
        bool boxShown = false;
        form->MessageBoxHook = [&boxShown](const QString&) { boxShown = true; };
        form->Posting->ControlPanel->Button34Click();
        QTRY_COMPARE(Bar(), Text("actnewer6"));
        QVERIFY(!boxShown);
    }

    void feederSaveByPageKey() {
        TRESTResponse list;
        list.StatusCode = 200;
        list.ContentType = "application/json";
        list.RawBytes = R"({"total":1,"data":[{"id":42,"name":"old","type":"olx","fuser":"u","fpass":"p","atherror":0,"catrest":""}]})";
        int total = 0;
        QVERIFY(FillListFromResponse(list, form->FeedersDS, &total));
        // Marks the feeder list as loaded, which is where the editor is entered from in this test.
        form->ListLoaded["flist"] = true;  // the user came from the feeder list
        srv->answer("GET feeder/42", ScriptedAnswer::json(200, R"({"id":42,"name":"old","type":"olx","fuser":"u","fpass":"p"})"));
        srv->answer("PUT feeder/42", ScriptedAnswer::json(200, R"({"id":42,"name":"nou","type":"olx","fuser":"u2","fpass":"p2"})"));
        // Editing fetches the feeder first and only then switches to the edit page.
        form->Posting->FeederEditor->EditFeeder(42);
        QTRY_COMPARE(form->CurrentPage, QString("edit_website"));
        form->Ctl<QLineEdit>("CEdit1")->setText("nou");
        form->Ctl<QLineEdit>("CEdit3")->setText("u2");
        form->Ctl<QLineEdit>("CEdit4")->setText("p2x");
        form->Posting->FeederEditor->Button2Click();
        const RecordedRequest r = WaitFor("feeder/42");
        // The saved values are written back into FeedersDS row 42 once the PUT is answered.
        QTRY_COMPARE(form->FeedersDS->Lookup("id", 42, "name").toString(), QString("nou"));
        QCOMPARE(form->FeedersDS->Lookup("id", 42, "fuser").toString(), QString("u2"));

        // On "addw" the same button creates.
        form->ShowPage("addw");
        form->Ctl<QLineEdit>("CEdit1")->setText("olx.ro");
        form->Ctl<QLineEdit>("CEdit3")->setText("ana");
        form->Ctl<QLineEdit>("CEdit4")->setText("secret");
        form->Posting->FeederEditor->Button2Click();
        // The POST goes to "feeder" itself, and the exact-path match in WaitFor skips the earlier
        // "feeder/42" requests.
        QVERIFY(WaitFor("feeder").method == "POST");
    }

    void linksText() {
        QCOMPARE(TFeederEditor::LinksText({"WWW.Site.RO", "", "https://A.b"}),
                 QString("http://www.site.ro\nhttp://\nhttps://a.b\n"));
    }
};

// A full QApplication is needed because the form builds real widgets.
QTEST_MAIN(TestPosting)
#include "tst_posting.moc"
