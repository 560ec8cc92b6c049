// The posting process ("daemon"): works each user's jobs off one posting
// at a time at the user's speed and writes the report log as job-message
// tokens, with the counters kept current. It runs on a thread of its own;
// submit, stop and the id queries only touch the store and may be called
// from any thread, restart and speedChanged are passed to its thread.
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>

namespace svc {

class Service;

struct SubmitResult {
    qint64 reportId = 0;
    int plugs = 0;
    int total = 0;
};

class PostingRunner : public QObject {
public:
    explicit PostingRunner(Service& s);
    // Starts the daemon on its own thread; stopThread() ends it.
    void start();
    void stopThread();

    // Creates a report and one waiting posting per plug and feeder.
    SubmitResult submit(qint64 userId, const QList<qint64>& plugs, const QList<qint64>& feeders,
                        const QString& reportName, const QString& otfMail, const QString& otfName,
                        const QString& extraLog = {});
    // Posts everything still waiting for the report at once (seeding, tests).
    void runToEnd(qint64 reportId);
    // Ends a waiting or running report; false when it has already ended.
    bool stop(qint64 reportId, QString* enddate);
    // Forgets the user's pause so the next posting follows one step later.
    void restart(qint64 userId);
    void speedChanged(qint64 userId);

    QList<qint64> userPlugs(qint64 userId);
    QList<qint64> userFeeders(qint64 userId);

    // Daemon step in milliseconds for the user's speed.
    qint64 stepMs(qint64 userId);

private:
    void tick();
    bool postOne(qint64 userId, qint64 reportId = 0);
    void finish(qint64 reportId);

    Service& s_;
    QThread* thread_ = nullptr;
    QTimer* timer_ = nullptr;
    QElapsedTimer clock_;
    QHash<qint64, qint64> nextDue_;
};

// Log line helpers shared with the seeding.
QString logLine(const QString& token, const QString& text = {});

}  // namespace svc
