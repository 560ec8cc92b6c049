#include <QtTest>

#include "api/RequestScope.h"
#include "api/UserThread.h"
#include "support/RecordingServer.h"

// Answers are handled only while the state they were asked for lasts.
class TestRequestScope : public QObject {
    Q_OBJECT
private slots:
    void ticketLife() {
        TRequestScope page, kind;
        const TRequestTicket first = kind.Renew() & page.Ticket();
        QVERIFY(first.Current());
        const TRequestTicket second = kind.Renew() & page.Ticket();
        QVERIFY(!first.Current());   // superseded by a newer one of its kind
        QVERIFY(second.Current());
        page.End();
        QVERIFY(!second.Current());  // the state it belonged to ended
        QVERIFY(TRequestTicket().Current());
        TRequestTicket orphan;
        {
            TRequestScope gone;
            orphan = gone.Ticket();
            QVERIFY(orphan.Current());
        }
        QVERIFY(!orphan.Current());  // its scope no longer exists
    }

    // Two requests of one kind, answered in both orders: only the newer one's
    // handler runs; the older one goes to its drop handler.
    void supersededAnswerDropped_data() {
        QTest::addColumn<QList<int>>("order");
        QTest::newRow("older answers first") << QList<int>{0, 1};
        QTest::newRow("newer answers first") << QList<int>{1, 0};
    }
    void supersededAnswerDropped() {
        QFETCH(QList<int>, order);
        RecordingServer srv;
        srv.hold("GET account");
        TRequestScope scope;
        QStringList handled, dropped;
        int started = 0;
        for (const QString& name : {QStringLiteral("old"), QStringLiteral("new")}) {
            auto* t = new TUserThread(srv.baseUrl(), [&handled, name](TWorkerThread*) { handled << name; }, nullptr, "T");
            t->BelongsTo(scope.Renew());
            t->OnDropped = [&dropped, name](TWorkerThread*) { dropped << name; };
            t->GetAccount();
            QVERIFY(srv.waitForHeld(++started));
        }
        srv.releaseInOrder(order);
        QTRY_COMPARE(handled.size() + dropped.size(), 2);
        QCOMPARE(handled, QStringList{"new"});
        QCOMPARE(dropped, QStringList{"old"});
    }

    // Scripted latency per route delays every answer on it.
    void routeLatency() {
        RecordingServer srv;
        srv.setLatency("GET acc*", 300);
        QElapsedTimer clock;
        clock.start();
        bool done = false;
        auto* t = new TUserThread(srv.baseUrl(), [&](TWorkerThread*) { done = true; }, nullptr, "T");
        t->GetAccount();
        QTRY_VERIFY(done);
        QVERIFY(clock.elapsed() >= 300);
    }
};

QTEST_MAIN(TestRequestScope)
#include "tst_requestscope.moc"
