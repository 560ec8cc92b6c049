/*
 * Unit-tests the account helpers of AccountCore with no network or window. It covers parsing and
 * comparing version text, choosing an entry mode from an account's type and initialized flag,
 * reading an account JSON reply into a user record plus optional defaults, and building the
 * payment and help addresses. Each data-driven test pairs a _data function, which lists named
 * rows, with a test function that fetches the row's columns and checks the helper's result.
 * Replies are made by a small local helper, so ReadAccount sees only a status, a content type and
 * a body.
 */
#include <QtTest>

#include "account/AccountCore.h"
#include "api/TRESTC.h"

using namespace AccountCore;

namespace {
// Wraps a body in a 200 JSON response, so the ReadAccount rows differ only in their bytes and
// every other TRESTResponse field keeps its default.
TRESTResponse json(const QByteArray& body) {
    TRESTResponse r;
    r.StatusCode = 200;
    r.ContentType = QStringLiteral("application/json");
    r.RawBytes = body;
    return r;
}
} // namespace

class TestAccountCore : public QObject {
    Q_OBJECT
private slots:
    // ParseVersion accepts plain decimals, including trailing zeros and surrounding whitespace
    // such as " 0.7\n". It refuses comma decimals, words, empty text, exponent form, "inf" and
    // JSON. "same" is only checked for accepted rows.
    void version_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("same");  // compared with 0.7
        QTest::newRow("0.7") << "0.7" << true << true;
        QTest::newRow("0.70 equal") << "0.70" << true << true;
        QTest::newRow("blanks") << " 0.7\n" << true << true;
        QTest::newRow("0.8 different") << "0.8" << true << false;
        QTest::newRow("older") << "0.6" << true << false;
        QTest::newRow("integer") << "1" << true << false;
        QTest::newRow("comma") << "0,7" << false << false;
        QTest::newRow("text") << "new" << false << false;
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("exponent") << "7e-1" << false << false;
        QTest::newRow("inf") << "inf" << false << false;
        QTest::newRow("json") << "{\"v\":0.7}" << false << false;
    }
    void version() {
        QFETCH(QString, body);
        QFETCH(bool, ok);
        QFETCH(bool, same);
        // Starts at -1 so a refused text can be shown to leave the output untouched.
        double v = -1;
        QCOMPARE(ParseVersion(body, v), ok);
        // On success the parsed value is compared with 0.7. On failure v must still be -1, so a
        // failed parse never writes its output.
        if (ok) QCOMPARE(SameVersion(v, 0.7), same);
        else QCOMPARE(v, -1.0);
    }

    // The tolerance lies between 1e-13 and 1e-11. It is the same near zero as near 0.7, where a
    // 1e-9 difference already counts as different. A purely relative test would call 0 and 1e-13
    // different.
    void sameVersionTolerance() {
        QVERIFY(SameVersion(0.7, 0.7 + 1e-14));
        QVERIFY(!SameVersion(0.7, 0.7 + 1e-9));
        QVERIFY(SameVersion(0, 1e-13));
        QVERIFY(!SameVersion(0, 1e-11));
    }

    // Expected modes: 0 for a set-up account and 1 when initialized is "0". Type "NOU" gives 2
    // whatever initialized holds. An empty initialized counts as set up, not as "0".
    void enterMode_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("initialized");
        QTest::addColumn<int>("mode");
        QTest::newRow("normal") << "PRO" << "1" << 0;
        QTest::newRow("not set up") << "PRO" << "0" << 1;
        QTest::newRow("new wins over not set up") << "NOU" << "0" << 2;
        QTest::newRow("new") << "NOU" << "1" << 2;
        QTest::newRow("empty initialized") << "" << "" << 0;
    }
    void enterMode() {
        QFETCH(QString, type);
        QFETCH(QString, initialized);
        QFETCH(int, mode);
        Models::user_info u;
        u.type = type;
        u.initialized = initialized;
        QCOMPARE(EnterMode(u), mode);
    }

    // Each row gives the user, credits and dfcountry expected in the record afterwards, and the
    // country expected in the defaults, where -1 means none. Refused replies expect the pre-filled
    // "old" values, so a refusal leaves the record as it was. An accepted reply that lacks a field
    // also keeps that field's old value.
    void readAccount_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("credits");
        QTest::addColumn<QString>("dfcountry");
        QTest::addColumn<int>("country");  // -1: none
        const QByteArray full = "{\"id\":7,\"user\":\"ion\",\"type\":\"PRO\",\"credits\":12.50,\"email\":\"i@x.ro\","
                                "\"pdaemon\":\"1\",\"initialized\":\"1\",\"dfcountry\":\"2\",\"dfuser\":\"du\","
                                "\"dfpass\":\"dp\",\"dfphone\":\"07\",\"dfwww\":\"w.ro\"}";
        QTest::newRow("full") << full << true << "ion" << "12.50" << "2" << 2;
        // A numeric dfcountry is taken both as the text "3" in the record and as the number 3 in
        // the defaults.
        QTest::newRow("numeric country") << QByteArray("{\"id\":7,\"user\":\"ion\",\"dfcountry\":3}") << true << "ion" << "old" << "3" << 3;
        // Without "dfcountry" the country is not taken from "dfuser" or "dfpass".
        QTest::newRow("no country") << QByteArray("{\"id\":7,\"user\":\"ion\",\"dfuser\":\"5\",\"dfpass\":\"6\"}") << true << "ion" << "old" << "1" << -1;
        // A country that is not a number keeps the old dfcountry and sets no country default, yet
        // the reply is still accepted.
        QTest::newRow("country not a number") << QByteArray("{\"id\":7,\"user\":\"ion\",\"dfcountry\":\"RO\"}") << true << "ion" << "old" << "1" << -1;
        QTest::newRow("no user") << QByteArray("{\"id\":7,\"credits\":\"9\"}") << false << "old" << "old" << "1" << -1;
        QTest::newRow("no id") << QByteArray("{\"user\":\"ion\"}") << false << "old" << "old" << "1" << -1;
        QTest::newRow("not json") << QByteArray("<html>") << false << "old" << "old" << "1" << -1;
        // A top-level array is refused even though its element has id and user. The reply has to
        // be an object.
        QTest::newRow("array") << QByteArray("[{\"id\":1,\"user\":\"u\"}]") << false << "old" << "old" << "1" << -1;
    }
    void readAccount() {
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(QString, user);
        QFETCH(QString, credits);
        QFETCH(QString, dfcountry);
        QFETCH(int, country);
        // Pre-filled so the checks can tell which fields ReadAccount overwrote. api_token never
        // comes in the reply and has to survive every row.
        Models::user_info u;
        u.api_token = QStringLiteral("TOK");
        u.user = u.credits = QStringLiteral("old");
        u.dfcountry = QStringLiteral("1");
        AccountDefaults d;
        QCOMPARE(ReadAccount(json(body), u, d), ok);
        QCOMPARE(u.user, user);
        QCOMPARE(u.credits, credits);
        QCOMPARE(u.dfcountry, dfcountry);
        QCOMPARE(u.api_token, QStringLiteral("TOK"));
        QCOMPARE(d.country.has_value(), country >= 0);
        if (country >= 0) QCOMPARE(*d.country, country);
        // Only the full row also checks that the numeric id 7 becomes the text "7" and that the
        // four df* strings reach the defaults.
        if (QTest::currentDataTag() == QByteArray("full")) {
            QCOMPARE(u.id, QStringLiteral("7"));
            QCOMPARE(u.email, QStringLiteral("i@x.ro"));
            QCOMPARE(*d.dfuser, QStringLiteral("du"));
            QCOMPARE(*d.dfpass, QStringLiteral("dp"));
            QCOMPARE(*d.dfphone, QStringLiteral("07"));
            QCOMPARE(*d.dfwww, QStringLiteral("w.ro"));
        }
    }

    void addresses() {
        const QString site = QStringLiteral("https://s.example/");
        // Values are percent-encoded and appended as a query to the site base, which ends in a
        // slash, so '+' becomes %2B and '@' becomes %40.
        QCOMPARE(CardPaymentUrl(site, "7", "a+b@x.ro", 12), QStringLiteral("https://s.example/?p=credit_card&uid=7&email=a%2Bb%40x.ro&quantity=12"));
        QCOMPARE(PayPalUrl(site, "i@x.ro", 89), QStringLiteral("https://s.example/api/TPAGE_paypalpayment.php?uemail=i%40x.ro&quantity=89"));
        QCOMPARE(SmsUrl(site, "7"), QStringLiteral("https://s.example/api/TPAGE_smspayment.php?uid=7"));
        QCOMPARE(HelpUrl(site), QStringLiteral("https://s.example/faq/index.php?action=artikel&cat=3&id=3"));
        QCOMPARE(FaqUrl(site), QStringLiteral("https://s.example/index.php?p=faq"));
        QCOMPARE(ContactUrl(site), QStringLiteral("https://s.example/index.php?p=contact"));
        QCOMPARE(DownloadUrl(site), QStringLiteral("https://s.example/descarca-aplicatia/"));
        // Amount drops the fraction: 88.6 gives 88, and a whole 6 stays 6.
        QCOMPARE(Amount(88.6), 88);
        QCOMPARE(Amount(6), 6);
    }
};

QTEST_MAIN(TestAccountCore)
#include "tst_accountcore.moc"
