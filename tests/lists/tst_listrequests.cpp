/*
 * Drives each request worker against a local RecordingServer and checks the exact bytes that
 * arrive: method, path, raw query, form body and the token header. A static table of cases pairs a
 * starter lambda with the expected wire fields. The starter builds a worker through Make and
 * issues one call. wireFormat_data turns each case's index into a test row, and wireFormat waits
 * for one recorded request and for the completion handler before comparing. Other slots check that
 * search text is percent-encoded exactly once, that workers keep the id they were sent with for
 * their handler, that a worker with no handler sends nothing, and how the static readers parse
 * JSON members.
 */
#include <QtTest>

#include <functional>

#include "api/CpanelThread.h"
#include "api/FeederListThread.h"
#include "api/FeederThread.h"
#include "api/PlugThread.h"
#include "api/ReportThread.h"
#include "api/SubmitterThread.h"
#include "api/WebsiteThread.h"
#include "support/RecordingServer.h"

// The plug worker reads the web site's base URL; this test links no window.
QString SiteBaseUrl;

// Wire formats of the feeder, feeder-list, website, report, submitter and
// control-panel requests, as a real local server receives them.
namespace {
using Op = std::function<TWorkerThread*(const QString& base, TWorkerThread::Handler done)>;

// Builds a worker of type T from the server base URL, the completion handler and the fixed token
// TOKEN1, which wireFormat expects back in a header named token. The third constructor argument is
// null in every call made through here.
template <class T>
T* Make(const QString& base, TWorkerThread::Handler done) {
    return new T(base, std::move(done), nullptr, QStringLiteral("TOKEN1"));
}

// One expected request. An empty query or body means the server must receive an empty one, because
// the fields are compared byte for byte with what was recorded.
struct Case {
    const char* name;
    Op start;
    QByteArray method;
    QByteArray path;
    QByteArray query;
    QByteArray body;
};

// The list is a function-local static, so it is built once on first use. wireFormat_data and
// wireFormat therefore index the same entries, and a test row only has to carry an integer index.
const QList<Case>& Cases() {
    static const QList<Case> cases = {
        {"ListFeeders page 2, search pre-encoded once",
         [](auto b, auto d) { auto* t = Make<TFeederThread>(b, d); t->ListFeeders(2, "a b&ș"); return t; },
         "GET", "/feeders", "page=2&search=a+b%26%C8%99", ""},
        {"ListFeederLists search pre-encoded",
         [](auto b, auto d) { auto* t = Make<TFeederListThread>(b, d); t->ListFeederLists(3, "x y"); return t; },
         "GET", "/feeder-lists", "page=3&search=x+y", ""},
        {"ListReports",
         [](auto b, auto d) { auto* t = Make<TReportThread>(b, d); t->ListReports(4, "xyz"); return t; },
         "GET", "/reports", "page=4&search=xyz", ""},
        {"ListFeeders empty search",
         [](auto b, auto d) { auto* t = Make<TFeederThread>(b, d); t->ListFeeders(1, ""); return t; },
         "GET", "/feeders", "page=1&search=", ""},
        {"GetFeeder", [](auto b, auto d) { auto* t = Make<TFeederThread>(b, d); t->GetFeeder(17); return t; },
         "GET", "/feeder/17", "", ""},
        {"AddFeeder",
         [](auto b, auto d) {
             auto* t = Make<TFeederThread>(b, d);
             // The leading 0 never reaches the wire. The other four members appear in the body in
             // the order type, name, fuser and fpass, and "p&ss word" becomes p%26ss+word.
             t->AddFeeder({0, "olx_ro", "olx.ro", "me@x.ro", "p&ss word"});
             return t;
         },
         "POST", "/feeder", "", "type=olx_ro&name=olx.ro&fuser=me@x.ro&fpass=p%26ss+word"},
        {"UpdateFeeder 42: id only in the path",
         [](auto b, auto d) {
             auto* t = Make<TFeederThread>(b, d);
             // Id 42 goes only into the PUT path /feeder/42; the body carries the same four fields
             // as AddFeeder, with no id field.
             t->UpdateFeeder({42, "t1", "n m", "u", "p"});
             return t;
         },
         "PUT", "/feeder/42", "", "type=t1&name=n+m&fuser=u&fpass=p"},
        {"DeleteFeeder", [](auto b, auto d) { auto* t = Make<TFeederThread>(b, d); t->DeleteFeeder(17); return t; },
         "DELETE", "/feeder/17", "", ""},
        {"DeleteAllFeeders", [](auto b, auto d) { auto* t = Make<TFeederThread>(b, d); t->DeleteAllFeeders(); return t; },
         "DELETE", "/feeders", "", ""},
        {"AutoAddFeeders", [](auto b, auto d) { auto* t = Make<TFeederThread>(b, d); t->AutoAddFeeders(40); return t; },
         "POST", "/feeders/autoadd/40", "", ""},
        {"ListWebsites", [](auto b, auto d) { auto* t = Make<TWebsiteThread>(b, d); t->ListWebsites("40"); return t; },
         "GET", "/websites/40", "", ""},
        {"ListNewWebsites adds newonly",
         [](auto b, auto d) { auto* t = Make<TWebsiteThread>(b, d); t->ListNewWebsites("40"); return t; },
         "GET", "/websites/40", "newonly=true", ""},
        {"SendLinks", [](auto b, auto d) { auto* t = Make<TWebsiteThread>(b, d); t->SendLinks("http://a.ro\n"); return t; },
         "POST", "/websites", "", "data=http%3A%2F%2Fa.ro%0A"},
        {"GetReportContent",
         [](auto b, auto d) { auto* t = Make<TReportThread>(b, d); t->GetReportContent("12"); return t; },
         "GET", "/report/12/content", "", ""},
        {"DeleteReport", [](auto b, auto d) { auto* t = Make<TReportThread>(b, d); t->DeleteReport(12); return t; },
         "DELETE", "/report/12", "", ""},
        {"DeleteAllReports", [](auto b, auto d) { auto* t = Make<TReportThread>(b, d); t->DeleteAllReports(); return t; },
         "DELETE", "/reports", "", ""},
        {"StopReport", [](auto b, auto d) { auto* t = Make<TReportThread>(b, d); t->StopReport(12); return t; },
         "PUT", "/report/12/stop", "", ""},
        {"StopAllReports", [](auto b, auto d) { auto* t = Make<TReportThread>(b, d); t->StopAllReports(); return t; },
         "PUT", "/reports/stop", "", ""},
        {"GetSubmitterStats",
         [](auto b, auto d) { auto* t = Make<TSubmitterThread>(b, d); t->GetSubmitterStats(); return t; },
         "GET", "/stat/submitter", "", ""},
        {"SubmitToAllSites with empty texts",
         [](auto b, auto d) { auto* t = Make<TSubmitterThread>(b, d); t->SubmitToAllSites("310", "", "", ""); return t; },
         "POST", "/submitter", "", "plug_ids=310&all_feeders=1&report_name=&otf_mail=&otf_name="},
        {"SubmitToFeeders",
         [](auto b, auto d) {
             auto* t = Make<TSubmitterThread>(b, d);
             // The five arguments land as plug_ids=5, feeder_ids=9, report_name, otf_mail and
             // otf_name; "Raport ș" is sent as Raport+%C8%99.
             t->SubmitToFeeders("5", "9", "Raport ș", "a@b.ro", "Ana Pop");
             return t;
         },
         "POST", "/submitter", "", "plug_ids=5&feeder_ids=9&report_name=Raport+%C8%99&otf_mail=a@b.ro&otf_name=Ana+Pop"},
        {"SubmitToFeederList",
         [](auto b, auto d) { auto* t = Make<TSubmitterThread>(b, d); t->SubmitToFeederList("5", "3", "r", "", ""); return t; },
         "POST", "/submitter", "", "plug_ids=5&feeders_list_id=3&report_name=r&otf_mail=&otf_name="},
        {"SubmitAllPlugs sends no plug id",
         [](auto b, auto d) { auto* t = Make<TSubmitterThread>(b, d); t->SubmitAllPlugs("r", "", ""); return t; },
         "POST", "/submitter", "", "all_plugs=1&all_feeders=1&report_name=r&otf_mail=&otf_name="},
        {"TransferPlugs is a GET with six query fields",
         [](auto b, auto d) {
             auto* t = Make<TCpanelThread>(b, d);
             // Unlike the other control-panel writes, these values go into the query of a GET. The
             // booleans true and false are sent as 1 and 0, the count 5 as text, and "p&w" as
             // p%26w.
             t->TransferPlugs("ion", 5, true, "u@x.ro", "p&w", false);
             return t;
         },
         "GET", "/plugs", "ToUser=ion&Count=5&NewAccount=1&User=u@x.ro&Pass=p%26w&AutoConf=0", ""},
        {"GetMailVerify", [](auto b, auto d) { auto* t = Make<TCpanelThread>(b, d); t->GetMailVerify(); return t; },
         "GET", "/mail-verify", "", ""},
        {"UpdateMailVerify in record order, port 0",
         [](auto b, auto d) {
             auto* t = Make<TCpanelThread>(b, d);
             // mail_unknown_st and mail_imposible_st are not set here, yet the expected body
             // carries both as 0 between mail_offset and oldmail_delete. Port 0 is still sent as
             // port=0, the bools are sent as 1, and the slash in Done/Old is escaped as %2F.
             Models::MailVerify m;
             m.verifymail = "box@x.ro";
             m.verifymailpass = "s e";
             m.verifytype = "imap";
             m.verifyevery = "7200";
             m.auto_offset = true;
             m.mail_offset = "0";
             m.oldmail_delete = true;
             m.oldmail_days = 30;
             m.activated_moveto = "Done/Old";
             m.server = "imap.x.ro";
             m.port = 0;
             t->UpdateMailVerify(m);
             return t;
         },
         "PUT", "/mail-verify", "",
         "verifymail=box@x.ro&verifymailpass=s+e&verifytype=imap&verifyevery=7200&auto_offset=1&mail_offset=0"
         "&mail_unknown_st=0&mail_imposible_st=0&oldmail_delete=1&oldmail_days=30&activated_moveto=Done%2FOld"
         "&server=imap.x.ro&port=0"},
        {"GetDaemon", [](auto b, auto d) { auto* t = Make<TCpanelThread>(b, d); t->GetDaemon(); return t; },
         "GET", "/daemon", "", ""},
        {"SetDaemonSpeed", [](auto b, auto d) { auto* t = Make<TCpanelThread>(b, d); t->SetDaemonSpeed("30"); return t; },
         "PUT", "/daemon", "", "speed=30"},
        {"RestartDaemon", [](auto b, auto d) { auto* t = Make<TCpanelThread>(b, d); t->RestartDaemon(); return t; },
         "PUT", "/daemon/restart", "", ""},
    };
    return cases;
}
} // namespace

class TestListRequests : public QObject {
    Q_OBJECT
private slots:
    // One row per case, named by its name and holding its index, so adding a Case to the list adds
    // a row with no other change.
    void wireFormat_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < Cases().size(); ++i) QTest::newRow(Cases()[i].name) << i;
    }
    void wireFormat() {
        QFETCH(int, index);
        const Case& c = Cases()[index];
        RecordingServer srv;
        bool done = false;
        // The worker returned by start is not kept. The handler writes a local flag through a
        // reference, so the slot must not return before QTRY_VERIFY has seen it set.
        c.start(srv.baseUrl(), [&done](TWorkerThread*) { done = true; });
        // Both waits are needed: one for the server to record the request, and one for the worker
        // to report completion. Only after both is srv.last() read.
        QVERIFY(srv.waitForRequests(1));
        QTRY_VERIFY(done);
        const RecordedRequest& r = srv.last();
        QCOMPARE(r.method, c.method);
        QCOMPARE(r.path, c.path);
        QCOMPARE(r.rawQuery, c.query);
        QCOMPARE(r.body, c.body);
        // Every case expects the TOKEN1 passed in by Make.
        QCOMPARE(r.header("token"), QByteArray("TOKEN1"));
    }

    // The search text arrives encoded exactly once: the feeder families encode it
    // themselves (pre-encoded), the report and plug lists leave it to the request layer.
    void searchEncodedOnce_data() {
        // Four families times four texts give 16 rows. The texts hold blanks, '%', '&', non-ASCII
        // letters, '/', '?', '=', '#', '+' and '@', so a second encoding pass would show up in the
        // decoded value.
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("search");
        for (const char* fam : {"feeders", "feeder-lists", "reports", "plugs"})
            for (const char* text : {"a b", "50% off & more", "ș/ț?=#", "x+y@z"})
                QTest::newRow(QByteArray(fam) + " " + text) << QString::fromLatin1(fam) << QString::fromUtf8(text);
    }
    void searchEncodedOnce() {
        QFETCH(QString, family);
        QFETCH(QString, search);
        RecordingServer srv;
        bool done = false;
        auto handler = [&done](TWorkerThread*) { done = true; };
        // Every family starts at page 1. Reports is the final else, so any family name not matched
        // above ends up calling ListReports.
        if (family == "feeders") Make<TFeederThread>(srv.baseUrl(), handler)->ListFeeders(1, search);
        else if (family == "feeder-lists") Make<TFeederListThread>(srv.baseUrl(), handler)->ListFeederLists(1, search);
        else if (family == "plugs") Make<TPlugThread>(srv.baseUrl(), handler)->ListPlugs(1, search);
        else Make<TReportThread>(srv.baseUrl(), handler)->ListReports(1, search);
        QVERIFY(srv.waitForRequests(1));
        QTRY_VERIFY(done);
        const auto fields = srv.last().queryFields();
        // Exactly two query fields are expected, with page first and search second.
        QCOMPARE(fields.size(), 2);
        QCOMPARE(fields[1].first, QByteArray("search"));
        QByteArray raw = fields[1].second;
        // For the two feeder families, the raw value must equal what TRESTC::EncodeValue gives for
        // the text. This comparison must come before the next line, because QByteArray::replace
        // changes raw in place.
        if (family == "feeders" || family == "feeder-lists") QCOMPARE(QString::fromLatin1(raw), TRESTC::EncodeValue(search));
        // For all four families, one form decoding ('+' to blank, then percent escapes read as
        // UTF-8) must give the text back. Text encoded twice would fail here: "a b" would arrive
        // as a%2Bb and decode to "a+b".
        QCOMPARE(QUrl::fromPercentEncoding(raw.replace('+', ' ')), search);
    }

    // The request objects keep the id they were sent with for their completion.
    void idsKeptForCompletion() {
        RecordingServer srv;
        // Both requests get status 204, so completion does not depend on any answer body.
        srv.setDefault(ScriptedAnswer(204, "", ""));
        int feederId = 0, reportId = 0;
        // The handler casts the finished worker back to its own type and reads FeederId, which
        // must hold the 17 given to DeleteFeeder.
        auto* f = Make<TFeederThread>(srv.baseUrl(), [&](TWorkerThread* w) { feederId = static_cast<TFeederThread*>(w)->FeederId; });
        f->DeleteFeeder(17);
        auto* r = Make<TReportThread>(srv.baseUrl(), [&](TWorkerThread* w) { reportId = static_cast<TReportThread*>(w)->ReportId; });
        // The report id goes in as the text "23" and must be read back from ReportId as the int
        // 23.
        r->GetReportContent("23");
        // QTRY_COMPARE polls while events run, until each handler has stored its value.
        QTRY_COMPARE(feederId, 17);
        QTRY_COMPARE(reportId, 23);
    }

    // The second feeder constructor starts nothing until a handler is set.
    void feederThreadWithoutHandler() {
        RecordingServer srv;
        // This constructor takes three arguments, with a null second one. With no handler,
        // GetFeeder(1) must not reach the server within 300 ms.
        auto* idle = new TFeederThread(srv.baseUrl(), nullptr, QStringLiteral("T"));
        idle->GetFeeder(1);
        QVERIFY(!srv.waitForRequests(1, 300));
        delete idle;
        bool done = false;
        auto* t = new TFeederThread(srv.baseUrl(), nullptr, QStringLiteral("T"));
        // Setting OnTerminate after construction is enough for GetFeeder(2) to be sent, as
        // /feeder/2, and to complete.
        t->OnTerminate = [&done](TWorkerThread*) { done = true; };
        t->GetFeeder(2);
        QTRY_VERIFY(done);
        QCOMPARE(srv.last().path, QByteArray("/feeder/2"));
    }

    void readers() {
        TRESTResponse r;
        r.StatusCode = 200;
        r.ContentType = QStringLiteral("application/json");
        r.RawBytes = R"({"id":"42","name":"olx.ro","type":"olx","fpass":"p"})";
        // fuser starts as "keep" so the test can show that a member absent from the JSON leaves
        // the field as it was. id is given as the text "42" and is read as the int 42.
        Models::Feeder f{0, "", "", "keep", ""};
        TFeederThread::ReadFeeder(r, f);
        QCOMPARE(f.id, 42);
        QCOMPARE(f.name, QStringLiteral("olx.ro"));
        QCOMPARE(f.fuser, QStringLiteral("keep"));       // absent: unchanged
        QCOMPARE(f.fpass, QStringLiteral("p"));

        r.RawBytes = R"({"success":"0","report_id":3})";
        // success given as the string "0" counts as failure, while the number 1 counts as success.
        QVERIFY(!TReportThread::Succeeded(r));
        r.RawBytes = R"({"success":1,"report_id":3})";
        QVERIFY(TReportThread::Succeeded(r));
        // DeletedReports is absent from this answer and reads as the text "0".
        QCOMPARE(TReportThread::CountValue(r, "DeletedReports"), QStringLiteral("0"));

        QString count, total;
        r.RawBytes = R"({"plugs_count":"3"})";
        // plugs_count is read as "3" whether it is sent as text or as a number. A missing
        // report.total gives "0"; the second answer carries total 12 inside a nested report
        // object, and that value is read.
        TSubmitterThread::ReadSubmitResult(r, count, total);
        QCOMPARE(count, QStringLiteral("3"));
        QCOMPARE(total, QStringLiteral("0"));
        r.RawBytes = R"({"plugs_count":3,"report":{"total":12}})";
        TSubmitterThread::ReadSubmitResult(r, count, total);
        QCOMPARE(total, QStringLiteral("12"));
    }
};

QTEST_MAIN(TestListRequests)
#include "tst_listrequests.moc"
