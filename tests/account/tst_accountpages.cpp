/*
 * Drives the real main window TForm1 through its account pages against a local RecordingServer
 * that answers from a script and records every request. The pages covered are sign-in, sign-out,
 * registration, password reset, account data, automatic setup, automatic sign-in, payment links
 * and the side menu. Each test first builds an Env, which writes a configuration file into a
 * temporary folder and points the configuration path and the API base at it and at the server.
 * Only then is the window created, because the window reads its configuration when it is built.
 * The tests then call FinishIntro and act through simulated real clicks and keystrokes. They wait
 * for the busy overlay to go away, then check the message bar, the current page, the window's
 * state and each recorded request's method, path, token header and form body.
 */
#include <QtTest>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>

#include "account/AccountPages.h"
#include "api/CpanelThread.h"
#include "api/TRESTC.h"
#include "app/Globals.h"
#include "app/Unit1.h"
#include "config/Config.h"
#include "support/RealInput.h"
#include "support/RecordingServer.h"

namespace {
// Reply used by signIn: a set-up PRO account with country 2 and the four df* defaults. Tests later
// look for these values in the account page's fields.
const QByteArray kAccount =
    "{\"id\":7,\"user\":\"ion\",\"type\":\"PRO\",\"credits\":\"15\",\"email\":\"i@x.ro\",\"pdaemon\":\"1\","
    "\"initialized\":\"1\",\"dfcountry\":\"2\",\"dfuser\":\"du\",\"dfpass\":\"dp\",\"dfphone\":\"07\",\"dfwww\":\"w.ro\"}";

// A window signed out, talking to a recording server, with its configuration
// in a temporary folder.
struct Env {
    QTemporaryDir dir;
    RecordingServer srv;
    // The window reads its configuration file when it is created: write the
    // settings there (auto_login, save_password, save_user, check_update, apitoken, user).
    explicit Env(const QMap<QString, QString>& settings = {}) {
        // By default the window starts signed out, with nothing saved and no update check. The
        // caller's settings replace single keys in the loop below.
        QMap<QString, QString> v = {{"language", "EN"},     {"auto_login", "0"}, {"save_password", "0"},
                                    {"save_user", "0"},     {"ssl", "1"},        {"check_update", "0"},
                                    {"user", ""},           {"apitoken", ""},    {"auto_scalling", "1"},
                                    {"scalling", "10"}};
        for (auto it = settings.cbegin(); it != settings.cend(); ++it) v[it.key()] = it.value();
        // Written as plain INI text with one [mainconfig] section, the group the tests later read
        // back through QSettings.
        const QString conf = dir.filePath(QStringLiteral("main_conf.ini"));
        QFile file(conf);
        if (file.open(QIODevice::WriteOnly)) {
            QByteArray text = "[mainconfig]\n";
            for (auto it = v.cbegin(); it != v.cend(); ++it) text += it.key().toUtf8() + '=' + it.value().toUtf8() + '\n';
            file.write(text);
        }
        file.close();
        // ApiBaseUrl, SiteBaseUrl and the timeout are globals, so every Env sets them again and no
        // test inherits another test's server.
        SetConfigPath(conf);
        ApiBaseUrl = srv.baseUrl();
        SiteBaseUrl = QStringLiteral("https://site.example/");
        TRESTC::TimeoutSeconds = 30;
    }
    // The body runs before the members are destroyed, so the path is cleared before the temporary
    // folder is removed.
    ~Env() { SetConfigPath(QString()); }
};

// Looks a control up by object name and aborts the whole run if it is missing, so a renamed
// control fails at once and never yields a null pointer.
template <class T = QWidget>
T* ctl(TForm1& f, const char* name) {
    T* w = f.Ctl<T>(QLatin1String(name));
    if (!w) qFatal("control %s missing", name);
    return w;
}

// The text of the message bar, empty while it is hidden.
QString bar(TForm1& f) {
    // Rectangle6 is the message bar and Label40 holds its text.
    return ctl(f, "Rectangle6")->isHidden() ? QString() : ctl<QLabel>(f, "Label40")->text();
}
// The bar's Tag holds where a click on the bar leads, either a page name such as "resetpass" or an
// address. It is empty when the bar has no link.
QString barLink(TForm1& f) { return ctl(f, "Rectangle6")->property("Tag").toString(); }
// Panel3 is the busy overlay, visible while a request is being handled.
bool busy(TForm1& f) { return !ctl(f, "Panel3")->isHidden(); }

// The requests with this method and path, in order (other parts may send their
// own requests after a sign-in).
QList<RecordedRequest> sent(const RecordingServer& srv, const QByteArray& method, const QString& path) {
    // Keeps only the requests to this path with the given method, in the order they were recorded.
    QList<RecordedRequest> out;
    for (const RecordedRequest& r : srv.requestsTo(path))
        if (r.method == method) out << r;
    return out;
}

// Scripts the token and account answers, types the name and password into Edit9 and Edit10, clicks
// Button1, then waits up to ten seconds for LoggedIn and afterwards for the overlay to go.
void signIn(TForm1& f, RecordingServer& srv, const QByteArray& account = kAccount) {
    srv.answer(QStringLiteral("POST apitoken"), ScriptedAnswer::json(200, "{\"api_token\":\"T1\"}"));
    srv.answer(QStringLiteral("GET account"), ScriptedAnswer::json(200, account));
    QVERIFY(RealInput::TypeInto(&f, QStringLiteral("Edit9"), QStringLiteral("ion")));
    QVERIFY(RealInput::TypeInto(&f, QStringLiteral("Edit10"), QStringLiteral("pw")));
    QVERIFY(RealInput::Click(&f, QStringLiteral("Button1")));
    QTRY_VERIFY_WITH_TIMEOUT(f.LoggedIn, 10000);
    QTRY_VERIFY(!busy(f));
}
} // namespace

class TestAccountPages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("tst_accountpages")); }

    // Sign-in with a password: the token-less sign-in, the account read with the
    // new token, the version check, the side menu and the configuration write.
    void signInWithPassword() {
        // save_user and save_password make sign-in write the name and token into the
        // configuration. check_update adds the version request, answered here with the matching
        // 0.7.
        Env env({{"save_user", "1"}, {"save_password", "1"}, {"check_update", "1"}});
        env.srv.answer(QStringLiteral("version/window"), ScriptedAnswer::text(200, "0.7"));
        TForm1 f;
        // Leaves the intro for the login page. At this point a stored token may start an automatic
        // sign-in, as automaticSignIn shows.
        f.FinishIntro();
        signIn(f, env.srv);
        // The version request comes last in the chain, so waiting for it means the token and
        // account requests have both been recorded.
        QTRY_COMPARE(sent(env.srv, "GET", "version/window").size(), 1);
        // The token request is sent with an empty token header and a form-encoded name and
        // password. Only the following account read carries the new token T1.
        QCOMPARE(env.srv.at(0).target, QByteArray("/apitoken"));
        QCOMPARE(env.srv.at(0).header("token"), QByteArray(""));
        QCOMPARE(env.srv.at(0).body, QByteArray("user=ion&password=pw"));
        QCOMPARE(env.srv.at(1).method + ' ' + env.srv.at(1).target, QByteArray("GET /account"));
        QCOMPARE(env.srv.at(1).header("token"), QByteArray("T1"));
        QCOMPARE(sent(env.srv, "GET", "version/window").first().header("token"), QByteArray("T1"));
        QTRY_VERIFY(!busy(f));
        QCOMPARE(f.CurrentUser.api_token, QStringLiteral("T1"));
        QCOMPARE(f.CurrentUser.dfcountry, QStringLiteral("2"));
        QCOMPARE(f.CurrentPage, QStringLiteral("user_home"));
        QCOMPARE(ctl<QLabel>(f, "Label3")->text(), QStringLiteral("ion"));
        QCOMPARE(ctl<QLabel>(f, "Label176")->text(), QStringLiteral("PRO"));
        QCOMPARE(ctl<QLabel>(f, "Label178")->text(), QStringLiteral("15"));
        QCOMPARE(ctl<QLineEdit>(f, "CEdit11")->text(), QStringLiteral("du"));
        QCOMPARE(ctl<QLineEdit>(f, "CEdit12")->text(), QStringLiteral("dp"));
        // ComboBox4 items carry the country number as data and the "country<N>" message as text.
        QCOMPARE(ctl<QComboBox>(f, "ComboBox4")->currentData().toInt(), 2);
        QCOMPARE(ctl<QComboBox>(f, "ComboBox4")->currentText(), f.MessageText(QStringLiteral("country2")));
        // Panel4, Panel20 and Image74, the side menu opener, are visible once signed in. Button1
        // (sign-in) and Button14 (register) are disabled.
        QVERIFY(!ctl(f, "Panel4")->isHidden());
        QVERIFY(!ctl(f, "Panel20")->isHidden());
        QVERIFY(!ctl(f, "Image74")->isHidden());
        QVERIFY(!ctl(f, "Button1")->isEnabled());
        QVERIFY(!ctl(f, "Button14")->isEnabled());
        QCOMPARE(bar(f), QString());  // same version: no message
        // Reads back the file that the window wrote at sign-in.
        QSettings ini(ConfigPath(), QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("mainconfig/user")).toString(), QStringLiteral("ion"));
        QCOMPARE(ini.value(QStringLiteral("mainconfig/apitoken")).toString(), QStringLiteral("T1"));
    }

    // A settings file that cannot be written at sign-in is told, once: not
    // again at the next sign-in of the same run.
    void failedSettingsWriteToldOnce() {
        Env env({{"save_user", "1"}, {"save_password", "1"}});
        TForm1 f;
        f.FinishIntro();
        // Even for root a file cannot be written below a plain file.
        QFile blocker(env.dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Redirected only after the window was built, so the sign-in's save is the first write
        // into the unwritable path.
        SetConfigPath(env.dir.filePath(QStringLiteral("blocker/main_conf.ini")));
        signIn(f, env.srv);
        QCOMPARE(bar(f), f.MessageText(QStringLiteral("confignotsaved")).arg(ConfigPath()));
        // The bar is hidden first, so an empty bar after the second sign-in proves no new message
        // came. Button32 in the side menu signs out.
        f.HideGlobalMsg();
        f.Account->OpenSideMenu();
        ctl<QPushButton>(f, "Button32")->click();
        QVERIFY(!f.LoggedIn);
        signIn(f, env.srv);
        QCOMPARE(bar(f), QString());
    }

    void loginBranches_data() {
        QTest::addColumn<int>("status");  // -1: no answer (closed port)
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("link");
        // 401 and 422 mean refused credentials, even when the 422 carries a token. They show
        // "actauther1" with a link to the reset page. Every other outcome without a usable token
        // (success without a token, a server error, no connection, an empty token) shows
        // "actnewer6" with no link.
        QTest::newRow("401") << 401 << QByteArray("{}") << "actauther1" << "resetpass";
        QTest::newRow("422") << 422 << QByteArray("{\"api_token\":\"X\"}") << "actauther1" << "resetpass";
        QTest::newRow("200 without token") << 200 << QByteArray("{\"error\":\"x\"}") << "actnewer6" << "";
        QTest::newRow("500 without token") << 500 << QByteArray("{}") << "actnewer6" << "";
        QTest::newRow("no answer") << -1 << QByteArray() << "actnewer6" << "";
        QTest::newRow("empty token") << 200 << QByteArray("{\"api_token\":\"\"}") << "actnewer6" << "";
    }
    void loginBranches() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, key);
        QFETCH(QString, link);
        Env env;
        // A closed port gives a connection failure instead of any HTTP answer.
        if (status < 0) ApiBaseUrl = QStringLiteral("http://127.0.0.1:%1/").arg(RecordingServer::closedPort());
        else env.srv.setDefault(ScriptedAnswer::json(status, body));
        TForm1 f;
        f.FinishIntro();
        // No name or password is typed. Whatever answer comes back alone decides the outcome.
        QVERIFY(RealInput::Click(&f, QStringLiteral("Button1")));
        // The overlay is shown on the click itself, before any answer arrives.
        QVERIFY(busy(f));
        QTRY_VERIFY_WITH_TIMEOUT(!busy(f), 10000);
        QTRY_COMPARE(bar(f), f.MessageText(key));
        QVERIFY(!bar(f).isEmpty());
        QCOMPARE(barLink(f), link);
        QCOMPARE(f.CurrentPage, QStringLiteral("login"));
        QVERIFY(!f.LoggedIn);
        // Gives a wrongly started account request time to reach the server before the count is
        // checked.
        QTest::qWait(100);
        QVERIFY(env.srv.count() <= 1);  // no account request follows
        if (!link.isEmpty()) {
            QTRY_COMPARE(ctl(f, "Rectangle6")->y(), 727);   // slid in
            // Clicking the slid-in bar follows its link and switches to the reset page.
            QVERIFY(RealInput::Click(&f, QStringLiteral("Rectangle6")));
            QCOMPARE(f.CurrentPage, QStringLiteral("resetpass"));
        }
    }

    void accountBranches_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("key");  // empty: no message
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("loggedIn");
        // With a token given directly to RequestAccount, a 401 shows "actauthertoken", an
        // unreadable 200 reply shows "ERRORCONNECTAPI" and a 500 shows "actnewer6". All three stay
        // signed out on login. A readable account signs in and picks the page by entry mode:
        // user_home with no message, autosetup with "actacc", or user_home with "actcredit" for
        // NOU even when not set up.
        QTest::newRow("token refused") << 401 << QByteArray("{}") << "actauthertoken" << "login" << false;
        QTest::newRow("no user") << 200 << QByteArray("{\"id\":7}") << "ERRORCONNECTAPI" << "login" << false;
        QTest::newRow("not json") << 200 << QByteArray("oops") << "ERRORCONNECTAPI" << "login" << false;
        QTest::newRow("normal") << 200 << QByteArray("{\"id\":7,\"user\":\"u\",\"initialized\":\"1\"}") << "" << "user_home" << true;
        QTest::newRow("not set up") << 200 << QByteArray("{\"id\":7,\"user\":\"u\",\"initialized\":\"0\"}") << "actacc" << "autosetup" << true;
        QTest::newRow("new over not set up") << 200 << QByteArray("{\"id\":7,\"user\":\"u\",\"type\":\"NOU\",\"initialized\":\"0\"}")
                                             << "actcredit" << "user_home" << true;
        QTest::newRow("server error") << 500 << QByteArray("{\"id\":7,\"user\":\"u\"}") << "actnewer6" << "login" << false;
    }
    void accountBranches() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, key);
        QFETCH(QString, page);
        QFETCH(bool, loggedIn);
        Env env;
        env.srv.setDefault(ScriptedAnswer::json(status, body));
        TForm1 f;
        f.FinishIntro();
        // The overlay is raised as a sign-in would raise it, so its disappearance marks the end of
        // the handling.
        f.ShowBusy(QStringLiteral("Loading ..."));
        f.Account->RequestAccount(QStringLiteral("TOK"));
        QTRY_VERIFY_WITH_TIMEOUT(!busy(f), 10000);
        // value(0) yields an empty request when none was sent, so the check fails instead of
        // crashing.
        QCOMPARE(env.srv.requestsTo("account").value(0).header("token"), QByteArray("TOK"));
        QCOMPARE(bar(f), key.isEmpty() ? QString() : f.MessageText(key));
        QCOMPARE(f.CurrentPage, page);
        QCOMPARE(f.LoggedIn, loggedIn);
    }

    void versionCheck_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("key");
        // Any readable version that differs, newer or older, shows "NewApp". An unreadable body or
        // a server error shows "actnewer6". An equal version shows nothing.
        QTest::newRow("0.70 equal") << 200 << QByteArray("0.70") << "";
        QTest::newRow("0.8 different") << 200 << QByteArray("0.8") << "NewApp";
        QTest::newRow("older") << 200 << QByteArray("0.5") << "NewApp";
        QTest::newRow("not a number") << 200 << QByteArray("seven") << "actnewer6";
        QTest::newRow("server error") << 500 << QByteArray("0.7") << "actnewer6";
    }
    void versionCheck() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, key);
        Env env;
        env.srv.setDefault(ScriptedAnswer::text(status, body));
        TForm1 f;
        f.FinishIntro();
        f.ShowBusy(QStringLiteral("x"));
        // Runs the version request on its own TCpanelThread, whose completion callback hands the
        // finished thread to the account pages' OnVersionChecked.
        auto* t = new TCpanelThread(ApiBaseUrl, [&f](TWorkerThread* w) { f.Account->OnVersionChecked(w); }, &f, "T");
        t->GetVersion();
        QTRY_VERIFY_WITH_TIMEOUT(!busy(f), 10000);
        QCOMPARE(bar(f), key.isEmpty() ? QString() : f.MessageText(key));
        // The "NewApp" bar links to the download address built from the site base.
        if (key == QLatin1String("NewApp")) QCOMPARE(barLink(f), QStringLiteral("https://site.example/descarca-aplicatia/"));
    }

    // Signing out forgets the token and the typed password: a registration
    // afterwards carries no token, and a created account signs in with the new
    // name and password.
    void signOutThenRegister() {
        Env env;
        TForm1 f;
        f.FinishIntro();
        signIn(f, env.srv);
        f.Account->OpenSideMenu();
        QVERIFY(!ctl(f, "MultiView1")->isHidden());
        // Button32 in the open side menu signs out. This also closes the menu, hides the signed-in
        // panels and enables sign-in again.
        QVERIFY(RealInput::Click(&f, QStringLiteral("Button32")));
        QVERIFY(!f.LoggedIn);
        QCOMPARE(f.CurrentPage, QStringLiteral("login"));
        QVERIFY(ctl(f, "MultiView1")->isHidden());
        QVERIFY(ctl(f, "Panel4")->isHidden());
        QVERIFY(ctl(f, "Panel20")->isHidden());
        QVERIFY(ctl<QPushButton>(f, "Button1")->isEnabled());
        QVERIFY(f.CurrentUser.api_token.isEmpty());
        QVERIFY(ctl<QLineEdit>(f, "Edit10")->text().isEmpty());

        // Label144 on the login page leads to the registration page.
        QVERIFY(RealInput::Click(&f, QStringLiteral("Label144")));
        QCOMPARE(f.CurrentPage, QStringLiteral("register"));
        ctl<QLineEdit>(f, "CEdit25")->setText(QStringLiteral("maria"));
        // The '&' in the password checks form encoding; it has to arrive as %26.
        ctl<QLineEdit>(f, "CEdit26")->setText(QStringLiteral("secret&1"));
        ctl<QLineEdit>(f, "CEdit27")->setText(QStringLiteral("secret&1"));
        ctl<QLineEdit>(f, "CEdit28")->setText(QStringLiteral("m@x.ro"));
        // Clears the recording so index 0 is the registration. The token and account answers from
        // the earlier signIn are still needed for the sign-in that follows.
        env.srv.clearRecorded();
        env.srv.answer(QStringLiteral("POST account"), ScriptedAnswer::json(201, "{}"));
        QVERIFY(RealInput::Click(&f, QStringLiteral("Button14")));
        // A 201 registration is followed by a token request with the new name and password, and
        // this test waits for that request.
        QTRY_VERIFY_WITH_TIMEOUT(sent(env.srv, "POST", "apitoken").size() == 1, 10000);
        QCOMPARE(sent(env.srv, "POST", "account").size(), 1);
        const RecordedRequest reg = env.srv.at(0);
        QCOMPARE(reg.method + ' ' + reg.target, QByteArray("POST /account"));
        // An empty token header shows that signing out forgot the old token.
        QCOMPARE(reg.header("token"), QByteArray(""));
        QCOMPARE(reg.body, QByteArray("user=maria&email=m%40x.ro&password=secret%261&password_confirmation=secret%261"));
        QCOMPARE(env.srv.at(1).target, QByteArray("/apitoken"));
        QCOMPARE(env.srv.at(1).body, QByteArray("user=maria&password=secret%261"));
        // The registered name is copied into the login page's name field.
        QCOMPARE(ctl<QLineEdit>(f, "Edit9")->text(), QStringLiteral("maria"));
        QTRY_VERIFY(f.LoggedIn);
    }

    void registerChecks() {
        Env env;
        TForm1 f;
        f.FinishIntro();
        f.ShowPage(QStringLiteral("register"));
        ctl<QLineEdit>(f, "CEdit25")->setText(QStringLiteral("maria"));
        ctl<QLineEdit>(f, "CEdit26")->setText(QStringLiteral("secret1"));
        ctl<QLineEdit>(f, "CEdit27")->setText(QStringLiteral("secret2"));
        ctl<QLineEdit>(f, "CEdit28")->setText(QStringLiteral("m@x.ro"));
        // Unequal passwords are refused on the page with "PassordNotEqual", and no request is
        // sent.
        QVERIFY(RealInput::Click(&f, QStringLiteral("Button14")));
        QCOMPARE(bar(f), f.MessageText(QStringLiteral("PassordNotEqual")));
        ctl<QLineEdit>(f, "CEdit25")->setText(QStringLiteral("m"));  // too short for the definition
        QVERIFY(RealInput::Click(&f, QStringLiteral("Button14")));
        // A one-letter name shows a message that begins with "condnewacuser" and goes on with
        // further text.
        QVERIFY(bar(f).startsWith(f.MessageText(QStringLiteral("condnewacuser"))));
        // A conflict: the account exists.
        ctl<QLineEdit>(f, "CEdit25")->setText(QStringLiteral("maria"));
        ctl<QLineEdit>(f, "CEdit27")->setText(QStringLiteral("secret1"));
        env.srv.setDefault(ScriptedAnswer::json(409, "{}"));
        QVERIFY(RealInput::Click(&f, QStringLiteral("Button14")));
        // A count of 1 proves the two refused attempts sent nothing. The 409 reply then shows
        // "actnewer1" and the page stays on registration.
        QTRY_VERIFY_WITH_TIMEOUT(!busy(f) && env.srv.count() == 1, 10000);
        QCOMPARE(bar(f), f.MessageText(QStringLiteral("actnewer1")));
        QCOMPARE(f.CurrentPage, QStringLiteral("register"));
    }

    void resetPassword_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("fieldAfter");
        // Success shows "ResetPass" and clears the field. 404 and 422 show "ResetPassError", and
        // 503 shows "actnewer6". On every failure the typed email is kept.
        QTest::newRow("done") << 200 << "ResetPass" << "";
        QTest::newRow("unknown") << 404 << "ResetPassError" << "i@y.ro";
        QTest::newRow("rejected") << 422 << "ResetPassError" << "i@y.ro";
        QTest::newRow("server error") << 503 << "actnewer6" << "i@y.ro";
    }
    void resetPassword() {
        QFETCH(int, status);
        QFETCH(QString, key);
        QFETCH(QString, fieldAfter);
        Env env;
        env.srv.setDefault(ScriptedAnswer::json(status, "{}"));
        TForm1 f;
        f.FinishIntro();
        f.ShowPage(QStringLiteral("resetpass"));
        ctl<QLineEdit>(f, "EditDesc1")->setText(QStringLiteral("i@y.ro"));
        QVERIFY(RealInput::Click(&f, QStringLiteral("Button3")));
        QTRY_VERIFY_WITH_TIMEOUT(!busy(f) && env.srv.count() == 1, 10000);
        // The email is sent form-encoded, with '@' as %40.
        QCOMPARE(env.srv.last().body, QByteArray("email=i%40y.ro"));
        QCOMPARE(bar(f), f.MessageText(key));
        QCOMPARE(ctl<QLineEdit>(f, "EditDesc1")->text(), fieldAfter);
    }

    // The account page sends its data; "updateall" only with CheckBox2.
    void saveAccountData_data() {
        QTest::addColumn<bool>("all");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("key");
        // Status 0 stands for a dropped connection and ends in "actnewer6". A 422 shows
        // "T_MSG_V_ERROR".
        QTest::newRow("saved") << false << 200 << "actinfosv";
        QTest::newRow("saved to all") << true << 200 << "actinfosv";
        QTest::newRow("rejected") << false << 422 << "T_MSG_V_ERROR";
        QTest::newRow("no answer") << false << 0 << "actnewer6";
    }
    void saveAccountData() {
        QFETCH(bool, all);
        QFETCH(int, status);
        QFETCH(QString, key);
        Env env;
        TForm1 f;
        f.FinishIntro();
        signIn(f, env.srv);
        // The page sends CEdit11 as email, CEdit12 as name, CEdit13 as phone and CEdit14 as
        // website, plus the account's country 2. The values check form encoding: '&' becomes %26,
        // a space becomes '+' and '+' becomes %2B.
        ctl<QLineEdit>(f, "CEdit11")->setText(QStringLiteral("site&user"));
        ctl<QLineEdit>(f, "CEdit12")->setText(QStringLiteral("pa ss"));
        ctl<QLineEdit>(f, "CEdit13")->setText(QStringLiteral("+40 721"));
        ctl<QLineEdit>(f, "CEdit14")->setText(QStringLiteral("www.x.ro"));
        ctl<QCheckBox>(f, "CheckBox2")->setChecked(all);
        env.srv.clearRecorded();
        if (status == 0) env.srv.answer(QStringLiteral("PUT account/info"), ScriptedAnswer::dropped());
        else env.srv.answer(QStringLiteral("PUT account/info"),
                            ScriptedAnswer::json(status, "{\"id\":7,\"user\":\"ion\",\"dfcountry\":\"2\",\"dfuser\":\"fromservice\"}"));
        // The account's data lives on the control panel's first tab.
        QVERIFY(RealInput::Click(&f, QStringLiteral("Image74")));
        // MMenu7 in the side menu opens the control panel, whose Button5 saves the data.
        QVERIFY(RealInput::Click(&f, QStringLiteral("MMenu7")));
        QVERIFY(RealInput::Click(&f, QStringLiteral("Button5")));
        // (A dropped connection may be retried once by the HTTP library.)
        QTRY_VERIFY_WITH_TIMEOUT(!busy(f) && !env.srv.requestsTo("account/info").isEmpty(), 10000);
        QByteArray expected = "email=site%26user&name=pa+ss&country=2&phone=%2B40+721&website=www.x.ro";
        if (all) expected += "&updateall=true";
        const RecordedRequest put = env.srv.requestsTo("account/info").first();
        QCOMPARE(put.body, expected);
        QCOMPARE(put.header("token"), QByteArray("T1"));
        QCOMPARE(bar(f), f.MessageText(key));
        // After a 200 the fields are refilled from the reply, so CEdit11 shows the reply's dfuser.
        // On failure the typed text stays.
        QCOMPARE(ctl<QLineEdit>(f, "CEdit11")->text(), status == 200 ? QStringLiteral("fromservice") : QStringLiteral("site&user"));
    }

    void autoSetup() {
        Env env;
        TForm1 f;
        f.FinishIntro();
        // An account with initialized "0" lands on the automatic setup page.
        signIn(f, env.srv, "{\"id\":7,\"user\":\"ion\",\"initialized\":\"0\"}");
        QCOMPARE(f.CurrentPage, QStringLiteral("autosetup"));
        auto* chooser = ctl<QToolButton>(f, "SpeedButton9");
        QCOMPARE(chooser->property("Tag").toInt(), 1);
        // SpeedButton9 opens the country list ListBox2. The row is found by its UserRole country
        // number, not by position.
        QVERIFY(RealInput::Click(chooser));
        auto* list = ctl<QListWidget>(f, "ListBox2");
        QVERIFY(!list->isHidden());
        int row = -1;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole).toInt() == 3) row = i;
        QVERIFY(row >= 0);
        // Choosing the row hides the list and puts the country's message text on the chooser.
        f.Account->ListBox2ItemClick(row);
        QVERIFY(list->isHidden());
        QCOMPARE(chooser->text(), f.MessageText(QStringLiteral("country3")));
        ctl<QLineEdit>(f, "CEdit30")->setText(QStringLiteral("me@x.ro"));
        ctl<QLineEdit>(f, "CEdit31")->setText(QStringLiteral("pwd"));
        ctl<QLineEdit>(f, "CEdit32")->setText(QStringLiteral("0721"));
        ctl<QLineEdit>(f, "CEdit33")->setText(QStringLiteral(""));
        env.srv.clearRecorded();
        env.srv.answer(QStringLiteral("PUT account/info"),
                       ScriptedAnswer::json(200, "{\"id\":7,\"user\":\"ion\",\"initialized\":\"1\",\"dfcountry\":\"3\"}"));
        QVERIFY(RealInput::Click(&f, QStringLiteral("Button15")));
        QTRY_VERIFY2_WITH_TIMEOUT(env.srv.requestsTo("account/info").size() == 1,
                                  qPrintable(bar(f) + QLatin1Char('|') + f.CurrentPage + QLatin1Char('|') +
                                             QString::number(env.srv.count())), 10000);
        // Here '@' is sent as it is, the empty website is kept as an empty value and
        // updateall=true is always added.
        QCOMPARE(env.srv.requestsTo("account/info").first().body, QByteArray("email=me@x.ro&name=pwd&country=3&phone=0721&website=&updateall=true"));
        // The reply's initialized "1" moves the window to user_home, and its dfcountry updates
        // CurrentUser.
        QTRY_COMPARE(f.CurrentPage, QStringLiteral("user_home"));
        QCOMPARE(f.CurrentUser.dfcountry, QStringLiteral("3"));
    }

    // At the end of the intro a stored token signs in without a password, only
    // when automatic sign-in is on.
    void automaticSignIn_data() {
        QTest::addColumn<int>("autoLogin");
        QTest::newRow("on") << 1;
        QTest::newRow("off") << 0;
    }
    void automaticSignIn() {
        QFETCH(int, autoLogin);
        Env env({{"apitoken", "STORED"}, {"auto_login", QString::number(autoLogin)}});
        env.srv.answer(QStringLiteral("GET account"), ScriptedAnswer::json(200, kAccount));
        TForm1 f;
        // Building the window sends nothing. Only FinishIntro starts the sign-in with the stored
        // token.
        QCOMPARE(env.srv.count(), 0);
        f.FinishIntro();
        if (autoLogin) {
            QVERIFY(busy(f));
            QTRY_VERIFY_WITH_TIMEOUT(f.LoggedIn, 10000);
            QCOMPARE(sent(env.srv, "GET", "account").size(), 1);
            // Automatic sign-in skips the token request: the first request is the account read,
            // which carries the stored token.
            QCOMPARE(env.srv.at(0).target, QByteArray("/account"));
            QCOMPARE(env.srv.at(0).header("token"), QByteArray("STORED"));
            QCOMPARE(f.CurrentPage, QStringLiteral("user_home"));
            // A user who signed out is not signed back in at the next start.
            QVERIFY(RealInput::Click(&f, QStringLiteral("Image74")));   // the side menu
            QVERIFY(RealInput::Click(&f, QStringLiteral("Button32")));
            // Signing out clears the stored token in the file, so a new window reading it
            // afterwards sends nothing and stays on login.
            QVERIFY(QSettings(ConfigPath(), QSettings::IniFormat).value(QStringLiteral("mainconfig/apitoken")).toString().isEmpty());
            env.srv.clearRecorded();
            TForm1 again;
            again.FinishIntro();
            QTest::qWait(300);
            QCOMPARE(env.srv.count(), 0);
            QVERIFY(!again.LoggedIn);
            QCOMPARE(again.CurrentPage, QStringLiteral("login"));
        } else {
            QTest::qWait(300);
            QCOMPARE(env.srv.count(), 0);
            QVERIFY(!f.LoggedIn);
            QCOMPARE(f.CurrentPage, QStringLiteral("login"));
        }
    }

    void loginPageKeys() {
        Env env;
        env.srv.setDefault(ScriptedAnswer::json(401, "{}"));
        TForm1 f;
        f.FinishIntro();
        auto* e9 = ctl<QLineEdit>(f, "Edit9");
        auto* e10 = ctl<QLineEdit>(f, "Edit10");
        // Edit10 hides its text and follows Edit9 in the focus chain. Edit9's placeholder comes
        // from the "Label24" message.
        QCOMPARE(e10->echoMode(), QLineEdit::Password);
        QCOMPARE(e9->nextInFocusChain(), static_cast<QWidget*>(e10));
        QCOMPARE(e9->placeholderText(), f.MessageText(QStringLiteral("Label24")));
        QCOMPARE(f.DefaultButton(), ctl<QAbstractButton>(f, "Button1"));
        QVERIFY(RealInput::TypeInto(&f, QStringLiteral("Edit10"), QStringLiteral("pw")));
        // Button1 is the default button, so Return in the password field sends the token request.
        RealInput::Key(&f, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(env.srv.count(), 1, 10000);
        QCOMPARE(env.srv.at(0).target, QByteArray("/apitoken"));
    }

    void homeAndContactLinks() {
        Env env;
        TForm1 f;
        f.FinishIntro();
        signIn(f, env.srv);
        QList<QUrl> opened;
        // The hook collects the addresses instead of opening them, and they are compared in click
        // order below.
        f.Account->OpenUrlHook = [&](const QUrl& u) { opened << u; };
        ctl<QSlider>(f, "TrackBar1")->setValue(88);
        // The card amount label adds the "vat" text. The slider values 88 and 6 reappear as the
        // quantity in the card and PayPal addresses.
        QCOMPARE(ctl<QLabel>(f, "Label136")->text(), QStringLiteral("88 EURO + ") + f.MessageText(QStringLiteral("vat")));
        ctl<QSlider>(f, "TrackBar2")->setValue(6);
        QCOMPARE(ctl<QLabel>(f, "Label138")->text(), QStringLiteral("6 EURO"));
        QVERIFY(RealInput::Click(&f, QStringLiteral("Button10")));
        QVERIFY(RealInput::Click(&f, QStringLiteral("Button11")));
        QVERIFY(RealInput::Click(&f, QStringLiteral("Button9")));
        QVERIFY(RealInput::Click(&f, QStringLiteral("Button12")));
        QVERIFY(RealInput::Click(&f, QStringLiteral("SpeedButton15")));   // help: the contact page
        QVERIFY(RealInput::Click(&f, QStringLiteral("Image59")));
        QVERIFY(RealInput::Click(&f, QStringLiteral("Image61")));
        QStringList urls;
        // FullyEncoded keeps '@' as %40, matching the builders' output.
        for (const QUrl& u : opened) urls << u.toString(QUrl::FullyEncoded);
        QCOMPARE(urls, QStringList({
            "https://site.example/?p=credit_card&uid=7&email=i%40x.ro&quantity=88",
            "https://site.example/api/TPAGE_paypalpayment.php?uemail=i%40x.ro&quantity=6",
            "https://site.example/api/TPAGE_smspayment.php?uid=7",
            "https://site.example/faq/index.php?action=artikel&cat=3&id=3",
            "https://site.example/index.php?p=faq",
            "https://site.example/index.php?p=contact",
        }));
    }

    // With ZT_SHOTS set to a folder, saves pictures of the account pages there
    // (for looking at them; nothing is checked).
    void pictures() {
        const QString out = qEnvironmentVariable("ZT_SHOTS");
        // Skipped unless ZT_SHOTS names a folder.
        if (out.isEmpty()) QSKIP("ZT_SHOTS not set");
        Env env;
        TForm1 f;
        f.FinishIntro();
        f.resize(TForm1::DesignWidth, TForm1::DesignHeight);
        signIn(f, env.srv);
        auto shot = [&](const QString& name) {
            // Waits before each grab so the page just shown has been painted.
            QTest::qWait(400);
            f.grab().save(out + QLatin1Char('/') + name + QStringLiteral(".png"));
        };
        f.Account->OpenSideMenu();
        shot(QStringLiteral("menu"));
        f.Account->CloseSideMenu();
        for (const char* page : {"cpanel", "autosetup", "contactus", "resetpass"}) {
            f.ShowPage(QLatin1String(page));
            shot(QLatin1String(page));
        }
        // Signs out first, since the registration page is reached from the signed-out state.
        f.Account->Button32Click();
        f.ShowPage(QStringLiteral("register"));
        ctl<QLineEdit>(f, "CEdit26")->setFocus();
        shot(QStringLiteral("register"));
    }

    // Every side-menu entry exists by name and closes the menu.
    void sideMenuEntries() {
        Env env;
        TForm1 f;
        f.FinishIntro();
        signIn(f, env.srv);
        // Before each entry the menu is opened again through Image74, because every entry closes
        // it.
        for (int i = 1; i <= 9; ++i) {
            auto* item = f.Ctl<QAbstractButton>(QStringLiteral("MMenu%1").arg(i));
            QVERIFY2(item, qPrintable(QStringLiteral("MMenu%1").arg(i)));
            QCOMPARE(QByteArray(item->metaObject()->className()), QByteArray("TListBoxItem"));
            QVERIFY(RealInput::Click(&f, QStringLiteral("Image74")));   // the menu's opener
            QVERIFY(f.Account->SideMenuOpen());
            QVERIFY(RealInput::Click(item));
            QVERIFY(!f.Account->SideMenuOpen());
        }
    }
};

QTEST_MAIN(TestAccountPages)
#include "tst_accountpages.moc"
