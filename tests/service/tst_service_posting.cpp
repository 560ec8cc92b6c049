// Posting jobs end to end: the four submit modes, a job that runs to its
// end and writes its log, and stopping and deleting while it runs.
#include "ServiceProcess.h"

#include <QTest>

class TstServicePosting : public QObject {
    Q_OBJECT
    ServiceProcess svc;
    QByteArray demo;
    // Ids from the first page of each list, read once at the start; later slots index into them,
    // so initTestCase requires at least three plugs, three feeders and one list.
    QList<qint64> plugs, feeders, lists;

    // Looks up a report by id on the first page of the report list only. When the id is not there
    // it returns an empty object, whose fields then read as empty strings and zeros.
    QJsonObject reportRow(const QByteArray& token, qint64 id) {
        for (const auto& v : svc.api("GET", "reports?page=1&search=", token).json()["data"].toArray())
            if (v.toObject()["id"].toInteger() == id) return v.toObject();
        return {};
    }
    // Polls the report row every 50 ms until its end date is filled in, and returns false after ms
    // milliseconds, 20 s by default. A report missing from the first page never counts as ended.
    bool waitEnded(const QByteArray& token, qint64 id, int ms = 20000) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (!reportRow(token, id)["enddate"].toString().isEmpty()) return true;
            QTest::qWait(50);
        }
        return false;
    }
    // Collects the id of each row in the response's data array, in the order the service gives
    // them.
    static QList<qint64> ids(const Resp& r) {
        QList<qint64> out;
        for (const auto& v : r.json()["data"].toArray()) out << v.toObject()["id"].toInteger();
        return out;
    }

private slots:
    void initTestCase() {
        QVERIFY(svc.start({"--speed-factor", "0.002"}));  // 10 s between postings -> 20 ms
        demo = svc.login("demo", "demo1234");
        QVERIFY(!demo.isEmpty());
        plugs = ids(svc.api("GET", "plugs?page=1", demo));
        feeders = ids(svc.api("GET", "feeders?page=1", demo));
        lists = ids(svc.api("GET", "feeder-lists?page=1", demo));
        QVERIFY(plugs.size() >= 3 && feeders.size() >= 3 && !lists.isEmpty());
    }

    // Each row gives the target query and the counts the service must report. One plug across all
    // feeders expects as many postings as there are feeders, and all plugs on all feeders expects
    // the product: for example, 3 plugs and 4 feeders give 12.
    void submitModes_data() {
        QTest::addColumn<QByteArray>("targets");
        QTest::addColumn<int>("plugsCount");
        QTest::addColumn<int>("total");
        const QByteArray p = QByteArray::number(plugs[0]);
        QTest::newRow("one plug, all sites") << "plug_ids=" + p + "&all_feeders=1" << 1 << int(feeders.size());
        QTest::newRow("one plug, one feeder") << "plug_ids=" + p + "&feeder_ids=" + QByteArray::number(feeders[0]) << 1 << 1;
        // The member count comes from the first row of the same list page that lists[0] was taken
        // from, so it belongs to that list.
        const int members = svc.api("GET", "feeder-lists?page=1", demo).json()["data"].toArray()[0].toObject()["feeders"].toInt();
        QTest::newRow("one plug, feeder list") << "plug_ids=" + p + "&feeders_list_id=" + QByteArray::number(lists[0]) << 1 << members;
        QTest::newRow("all plugs, all sites") << QByteArray("all_plugs=1&all_feeders=1") << int(plugs.size())
                                              << int(plugs.size() * feeders.size());
    }
    void submitModes() {
        QFETCH(QByteArray, targets);
        QFETCH(int, plugsCount);
        QFETCH(int, total);
        // The encoded name Mod%20test must come back decoded as "Mod test"; the empty otf fields
        // send no mail address or name.
        const Resp r = svc.api("POST", "submitter", demo, targets + "&report_name=Mod%20test&otf_mail=&otf_name=");
        QCOMPARE(r.status, 201);
        // plugs_count arrives as a string, so it is compared as text.
        QCOMPARE(r.str("plugs_count"), QString::number(plugsCount));
        const QJsonObject rep = r.json()["report"].toObject();
        QCOMPARE(rep["total"].toInt(), total);
        // The new report must also appear in the report list with the same name and total as the
        // submit reply.
        const QJsonObject row = reportRow(demo, rep["id"].toInteger());
        QCOMPARE(row["name"].toString(), QStringLiteral("Mod test"));
        QCOMPARE(row["total"].toInt(), total);
        svc.api("PUT", "reports/stop", demo);  // keep the queue short for the next rows
    }

    void jobRunsToTheEnd() {
        Resp r = svc.api("POST", "submitter", demo,
                         "plug_ids=" + QByteArray::number(plugs[0]) + "&all_feeders=1&report_name=" +
                             QUrl::toPercentEncoding("Raport complet ș") + "&otf_mail=a%40b.ro&otf_name=Ana");
        QCOMPARE(r.status, 201);
        const qint64 id = r.json()["report"].toObject()["id"].toInteger();
        QVERIFY(waitEnded(demo, id));
        const QJsonObject row = reportRow(demo, id);
        const QString log = QString::fromUtf8(svc.api("GET", "report/" + QByteArray::number(id) + "/content", demo).body);
        QCOMPARE(row["total"].toInt(), int(feeders.size()));
        // Each posting ends either submitted or failed, so the two counters add up to the total.
        QCOMPARE(row["totalsub"].toInt() + row["errorsub"].toInt(), row["total"].toInt());
        QCOMPARE(log.count(QStringLiteral("T_MSG_OK_POST")), row["totalsub"].toInt());
        // Each match of these error markers counts one failed posting.
        static const QRegularExpression err(QStringLiteral(R"(T_MSG_(?:[IUVC]|C1|C2)_ERROR|T_MSG_NOC|T_MSG_B\b|T_MSG_0\b)"));
        QCOMPARE(int(log.count(err)), row["errorsub"].toInt());
        QVERIFY(row["totalsub"].toInt() > 0);
        QVERIFY(row["errorsub"].toInt() > 0);  // the demo's feeder with a wrong password fails
        // One JOB_ADDED2# or JOB_ADDED2B# line is written per posting.
        static const QRegularExpression posting(QStringLiteral("JOB_ADDED2B?#"));
        QCOMPARE(int(log.count(posting)), row["total"].toInt());
        QVERIFY(log.contains(QStringLiteral("JOB_ADDED4cc#a@b.ro")));
        // The init line carrying the decoded name must come before the first posting line.
        const qsizetype init = log.indexOf(QStringLiteral("RAPORT_INIT Raport complet ș"));
        QVERIFY(init >= 0);
        QVERIFY(log.indexOf(QStringLiteral("JOB_ADDED2#")) > init);
        // A report that ran to its end closes its log with MSG_RAPORT_END, unlike a stopped one.
        QVERIFY(log.trimmed().endsWith(QStringLiteral("MSG_RAPORT_END")));
        QVERIFY(!row["startdate"].toString().isEmpty());
        // An ended report is not stopped again but may be deleted.
        QCOMPARE(svc.api("PUT", "report/" + QByteArray::number(id) + "/stop", demo).status, 409);
        r = svc.api("DELETE", "report/" + QByteArray::number(id), demo);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.str("success"), QStringLiteral("1"));
        QCOMPARE(r.str("report_id"), QString::number(id));
        // Once the report is deleted, its log is gone too.
        QCOMPARE(svc.api("GET", "report/" + QByteArray::number(id) + "/content", demo).status, 404);
    }

    void stopAndDeleteWhileRunning() {
        QCOMPARE(svc.api("PUT", "daemon", demo, "speed=300").status, 200);  // 0.6 s per posting
        // All plugs on all feeders at 0.6 s each keeps the job running through every following
        // step until it is stopped.
        Resp r = svc.api("POST", "submitter", demo, "all_plugs=1&all_feeders=1&report_name=Lung&otf_mail=&otf_name=");
        QCOMPARE(r.status, 201);
        const QByteArray id = QByteArray::number(r.json()["report"].toObject()["id"].toInteger());
        // While the job runs, deleting it, or a plug or feeder it uses, is refused with 409;
        // plugs[0] and feeders[0] are part of an all-plugs, all-feeders job.
        QCOMPARE(svc.api("DELETE", "report/" + id, demo).status, 409);
        QCOMPARE(svc.api("DELETE", "plug/" + QByteArray::number(plugs[0]), demo).status, 409);
        QCOMPARE(svc.api("DELETE", "feeder/" + QByteArray::number(feeders[0]), demo).status, 409);
        // The counters come back as strings and are parsed before comparing.
        const QJsonObject stats = svc.api("GET", "stat/submitter", demo).json();
        QVERIFY(stats["submitter"].toString().toInt() > 0);
        QVERIFY(stats["plug"].toString().toInt() > 0);
        QVERIFY(stats["report"].toString().toInt() >= 1);
        r = svc.api("DELETE", "reports", demo);  // the running one stays
        QCOMPARE(r.status, 200);
        QCOMPARE(svc.api("GET", "report/" + id + "/content", demo).status, 200);

        // Stopping returns the end date it set; a second stop then finds the report ended and gets
        // 409.
        r = svc.api("PUT", "report/" + id + "/stop", demo);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.str("success"), QStringLiteral("1"));
        QCOMPARE(r.str("report_id"), QString::fromLatin1(id));
        QVERIFY(!r.str("enddate").isEmpty());
        QCOMPARE(svc.api("PUT", "report/" + id + "/stop", demo).status, 409);
        // A stopped report's log ends with MSG_RAPORT_END1 rather than the plain end marker.
        QVERIFY(svc.api("GET", "report/" + id + "/content", demo).body.trimmed().endsWith("MSG_RAPORT_END1"));
        // With the only job stopped, nothing is left running and nothing is left to stop.
        QCOMPARE(svc.api("GET", "stat/submitter", demo).str("submitter"), QStringLiteral("0"));
        QCOMPARE(svc.api("PUT", "reports/stop", demo).str("StoppedReports"), QStringLiteral("0"));
        QCOMPARE(svc.api("DELETE", "report/" + id, demo).status, 200);
        // Once stopped, the report can be deleted, and deleting all reports then leaves the list
        // empty.
        r = svc.api("DELETE", "reports", demo);
        QCOMPARE(r.status, 200);
        QCOMPARE(svc.api("GET", "reports?page=1", demo).json()["total"].toInt(), 0);
        // Restores 10 s between postings, which the start factor of 0.002 turns into 20 ms.
        QCOMPARE(svc.api("PUT", "daemon", demo, "speed=10").status, 200);
    }

    void queuedJobSurvivesRestart() {
        // At 0.4 s per posting over all feeders, the job is still queued or running when the
        // service is stopped.
        QCOMPARE(svc.api("PUT", "daemon", demo, "speed=200").status, 200);  // 0.4 s per posting
        Resp r = svc.api("POST", "submitter", demo,
                         "plug_ids=" + QByteArray::number(plugs[1]) + "&all_feeders=1&report_name=R&otf_mail=&otf_name=");
        QCOMPARE(r.status, 201);
        const qint64 id = r.json()["report"].toObject()["id"].toInteger();
        // The service restarts with the same flags and must take up the report again and finish it
        // within 30 s.
        svc.stop();
        QVERIFY(svc.start({"--speed-factor", "0.002"}));
        QVERIFY(waitEnded(demo, id, 30000));
        const QJsonObject row = reportRow(demo, id);
        // The resumed job still accounts for every posting.
        QCOMPARE(row["totalsub"].toInt() + row["errorsub"].toInt(), row["total"].toInt());
    }
};

// QTEST_MAIN builds the application object and runs the private slots in declaration order, all
// against the one service and token.
QTEST_MAIN(TstServicePosting)
#include "tst_service_posting.moc"
