/*
 * Runs without a GUI and checks two posting-core helpers: ReadMailVerify, which fills a
 * Models::MailVerify from a JSON object, and GuessMailServer, which maps an e-mail address to an
 * IMAP host. The cases pin down how JSON nulls, numeric strings and absent members are read. They
 * also show that an address whose domain is in upper case gets no host.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "posting/MailVerifyCore.h"

using namespace Posting;

class TestPostingCore : public QObject {
    Q_OBJECT
private slots:
    void readMailVerifyWithNulls() {
        const auto o = QJsonDocument::fromJson(R"({"verifymail":"a@b.ro","verifymailpass":null,"verifytype":"imap",
            "verifyevery":21600,"auto_offset":"1","mail_offset":"0","mail_unknown_st":0,"mail_imposible_st":null,
            "oldmail_delete":1,"oldmail_days":"45","activated_moveto":"Done","server":null,"port":null})").object();
        const Models::MailVerify m = ReadMailVerify(o);
        QCOMPARE(m.verifymail, QString("a@b.ro"));
        // A null string member comes back as the text "null", while a null port leaves the default
        // 0.
        QCOMPARE(m.verifymailpass, QString("null"));
        QCOMPARE(m.verifyevery, QString("21600"));
        QCOMPARE(m.server, QString("null"));
        QCOMPARE(m.port, 0);  // null keeps the default
        // Flags read both "1" and 1 as true, and 0 or null as false; the string "45" becomes the
        // number 45.
        QVERIFY(m.auto_offset);
        QVERIFY(!m.mail_unknown_st);
        QVERIFY(!m.mail_imposible_st);
        QVERIFY(m.oldmail_delete);
        QCOMPARE(m.oldmail_days, 45);
    }

    void readMailVerifyMissingMembers() {
        const Models::MailVerify m = ReadMailVerify(QJsonObject{{"port", 993}});
        QCOMPARE(m.port, 993);
        QCOMPARE(m.oldmail_days, 0);
        QVERIFY(!m.oldmail_delete);
        QVERIFY(m.verifymail.isEmpty());
    }

    void guessServer_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("host");
        QTest::newRow("first provider") << "ion@gmail.com" << "imap.gmail.com";
        QTest::newRow("second provider") << "ana.pop@yahoo.com" << "imap.mail.yahoo.com";
        QTest::newRow("third provider") << "x@outlook.com" << "outlook.office365.com";
        QTest::newRow("unknown") << "x@firma.ro" << "";
        QTest::newRow("case-sensitive") << "x@GMAIL.COM" << "";
    }
    void guessServer() {
        QFETCH(QString, address);
        QFETCH(QString, host);
        QCOMPARE(GuessMailServer(address), host);
    }
};

QTEST_GUILESS_MAIN(TestPostingCore)
#include "tst_postingcore.moc"
