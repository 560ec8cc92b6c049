/*
 * Checks that DecodeJobMessages swaps upper-case message keys in a job log for catalogue text,
 * taking the longest key that matches at each point, and checks how EstimateTime and
 * FormatEstimate turn a queue into a time. The catalogue passed in wraps each key in angle
 * brackets, so each expected output shows exactly which key was matched and where its text ends.
 */
#include <QtTest>

#include "posting/JobMessages.h"

using namespace Posting;

// Catalogue stand-in: each key's text is "<key>", but "T_MSG_B" is missing
// (a missing key reads as empty text).
static QString Text(const QString& key) {
    return key == QLatin1String("T_MSG_B") ? QString() : QLatin1Char('<') + key + QLatin1Char('>');
}

class TestJobMessages : public QObject {
    Q_OBJECT
private slots:
    void decode_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // The '#' between a key and its number is dropped, and the number stays right after the
        // key's text.
        QTest::newRow("hash form keeps the number") << "JOB_ADDED2B#17 x" << "<JOB_ADDED2B>17 x";
        QTest::newRow("END1 before END") << "MSG_RAPORT_END1" << "<MSG_RAPORT_END1>";
        QTest::newRow("END alone") << "MSG_RAPORT_END." << "<MSG_RAPORT_END>.";
        // When one key is a prefix of another ("JOB_ADDED", "JOB_ADDED4", "JOB_ADDED4cc"), the
        // longest key wins at each position.
        QTest::newRow("4cc before 4") << "JOB_ADDED4cc#3 JOB_ADDED4 JOB_ADDED" << "<JOB_ADDED4cc>3 <JOB_ADDED4> <JOB_ADDED>";
        QTest::newRow("lower case untouched") << "job_added2 t_msg_ok_post" << "job_added2 t_msg_ok_post";
        QTest::newRow("missing key is empty") << "[T_MSG_B]" << "[]";
        QTest::newRow("C1 not taken for C") << "T_MSG_C1_ERROR T_MSG_C_ERROR" << "<T_MSG_C1_ERROR> <T_MSG_C_ERROR>";
        QTest::newRow("every occurrence, multi-line") << "RAPORT_INIT\nT_MSG_OK_POST\nT_MSG_OK_POST"
                                                      << "<RAPORT_INIT>\n<T_MSG_OK_POST>\n<T_MSG_OK_POST>";
    }
    void decode() {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(DecodeJobMessages(in, Text), out);
    }

    // The seconds are jobs times speed, so 60 jobs at 60 gives 3600 s. Each bound is inclusive: 60
    // s stays seconds and 61 s becomes 1 minute by whole division. 3600 stays minutes, and 86400
    // stays hours as 24.
    void estimate_data() {
        QTest::addColumn<qint64>("jobs");
        QTest::addColumn<qint64>("speed");
        QTest::addColumn<QString>("key");
        QTest::addColumn<qint64>("n");
        QTest::newRow("59 s") << qint64(59) << qint64(1) << "seconds" << qint64(59);
        QTest::newRow("60 s") << qint64(60) << qint64(1) << "seconds" << qint64(60);
        QTest::newRow("61 s") << qint64(61) << qint64(1) << "minutes" << qint64(1);
        QTest::newRow("3600 s") << qint64(60) << qint64(60) << "minutes" << qint64(60);
        QTest::newRow("3601 s") << qint64(3601) << qint64(1) << "hours" << qint64(1);
        QTest::newRow("86400 s") << qint64(86400) << qint64(1) << "hours" << qint64(24);
        QTest::newRow("86401 s") << qint64(86401) << qint64(1) << "days" << qint64(1);
        QTest::newRow("empty queue") << qint64(0) << qint64(10) << "seconds" << qint64(0);
    }
    void estimate() {
        QFETCH(qint64, jobs);
        QFETCH(qint64, speed);
        QFETCH(QString, key);
        QFETCH(qint64, n);
        const Estimate e = EstimateTime(jobs, speed);
        QCOMPARE(e.key, key);
        QCOMPARE(e.n, n);
    }

    // The number fills either a %d or a %s placeholder.
    void format() {
        QCOMPARE(FormatEstimate("%d minutes", 5), QString("5 minutes"));
        QCOMPARE(FormatEstimate("%s ore", 2), QString("2 ore"));
    }
};

QTEST_GUILESS_MAIN(TestJobMessages)
#include "tst_jobmessages.moc"
