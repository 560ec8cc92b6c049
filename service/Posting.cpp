/*
 * Runs posting jobs. submit turns a plug list and a feeder list into one report row plus one
 * pending posting (state 0) for each pair, and a runner object works through them on its own
 * thread. On each 25 ms tick it finds the users with pending postings. For each user whose due
 * time has passed, postOne settles the oldest pending posting, logs the outcome into the report
 * text and marks the posting 1 for success or 2 for error; when none remain the report is
 * finished. Due times live in nextDue_, a per-user map that restart and speedChanged change only
 * through queued calls run on the runner's thread. stop marks a report's pending postings 3,
 * runToEnd settles a report at once, start must follow construction, and stopThread returns the
 * object to the application thread.
 */
#include "Posting.h"

#include "Service.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSet>
#include <QSqlQuery>

namespace svc {

QString logLine(const QString& token, const QString& text) {
    // Every log line starts with the local time to the second, followed by a space.
    const QString ts = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    // "#" tokens carry their text directly after them; plain tokens are followed by a blank.
    if (token.endsWith(QLatin1Char('#'))) return ts + QLatin1Char(' ') + token + text + QLatin1Char('\n');
    // A plain token with empty text ends the line right after the token, as MSG_RAPORT_END does.
    return ts + QLatin1Char(' ') + token + (text.isEmpty() ? QString() : QLatin1Char(' ') + text) + QLatin1Char('\n');
}

PostingRunner::PostingRunner(Service& s) : s_(s) {
    // clock_ is the monotonic base for every due time kept in nextDue_.
    clock_.start();
    // The timer is a child of this object, so moveToThread later carries it along to the runner
    // thread.
    timer_ = new QTimer(this);
    timer_->setInterval(25);
    connect(timer_, &QTimer::timeout, this, &PostingRunner::tick);
}

void PostingRunner::start() {
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("posting"));
    moveToThread(thread_);
    thread_->start();
    // A QTimer has to be started in its own thread. The start is therefore queued, to run once the
    // new thread's event loop is going.
    QMetaObject::invokeMethod(timer_, qOverload<>(&QTimer::start), Qt::QueuedConnection);
}

void PostingRunner::stopThread() {
    if (!thread_) return;
    // The timer belongs to the daemon's thread: stopped there, then the object comes home.
    QMetaObject::invokeMethod(this, [this] {
        timer_->stop();
        moveToThread(QCoreApplication::instance()->thread());
    }, Qt::BlockingQueuedConnection);
    // The thread is quit and deleted only once the object is back in the application thread.
    thread_->quit();
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
}

qint64 PostingRunner::stepMs(qint64 userId) {
    const int sleep = s_.db.scalar(QStringLiteral("SELECT sleep FROM users WHERE id=?"), {userId}, 10).toInt();
    // sleep is in seconds, scaled by speedFactor, with 5 ms as the floor. A sleep of 10 with
    // factor 0.5 gives 5000 ms; factor 0 gives 5 ms.
    return qMax<qint64>(5, qint64(sleep * 1000.0 * s_.cfg.speedFactor));
}

QList<qint64> PostingRunner::userPlugs(qint64 userId) {
    QList<qint64> ids;
    // Returns the user's plug ids, lowest first.
    QSqlQuery q = s_.db.exec(QStringLiteral("SELECT id FROM plugs WHERE user_id=? ORDER BY id"), {userId});
    while (q.next()) ids << q.value(0).toLongLong();
    return ids;
}

QList<qint64> PostingRunner::userFeeders(qint64 userId) {
    QList<qint64> ids;
    QSqlQuery q = s_.db.exec(QStringLiteral("SELECT id FROM feeders WHERE user_id=? ORDER BY id"), {userId});
    while (q.next()) ids << q.value(0).toLongLong();
    return ids;
}

SubmitResult PostingRunner::submit(qint64 userId, const QList<qint64>& plugs, const QList<qint64>& feeders,
                                   const QString& reportName, const QString& otfMail, const QString& otfName,
                                   const QString& extraLog) {
    SubmitResult res;
    // When either list is empty, nothing is written and the result comes back untouched.
    if (plugs.isEmpty() || feeders.isEmpty()) return res;
    // There is one posting per pair, so 3 plugs and 4 feeders make a total of 12.
    const int total = int(plugs.size() * feeders.size());
    Tx tx(s_.db);
    const QString name = reportName.trimmed().isEmpty()
                             ? QStringLiteral("Raport %1").arg(QDateTime::currentDateTime().toString("dd.MM.yyyy HH:mm"))
                             : reportName.trimmed();
    // The report text starts with the job summary line, then extraLog as passed, then a line
    // naming otfMail when one is set.
    QString head = logLine(QStringLiteral("JOB_ADDED#"), QStringLiteral("%1 x %2 = %3").arg(plugs.size())
                                                             .arg(feeders.size()).arg(total)) + extraLog;
    if (!otfMail.isEmpty()) head += logLine(QStringLiteral("JOB_ADDED4cc#"), otfMail);
    // The report starts as 'waiting'; postOne switches it to 'running' at its first posting.
    const qint64 rid = s_.db.insert(
        QStringLiteral("INSERT INTO reports(user_id,name,state,startdate,total,content,otf_mail,otf_name) "
                       "VALUES(?,?,'waiting',?,?,?,?,?)"),
        {userId, name, nowText(), total, head, otfMail, otfName});
    if (rid <= 0) return res;
    // The plug-major nesting gives the postings ascending ids in plug-then-feeder order, which is
    // the order postOne settles them in.
    for (qint64 p : plugs)
        for (qint64 f : feeders)
            s_.db.exec(QStringLiteral("INSERT INTO postings(report_id,user_id,plug_id,feeder_id) VALUES(?,?,?,?)"),
                       {rid, userId, p, f});
    // The result fields are set only after the report and all its postings commit together.
    if (!tx.commit()) return res;
    res.reportId = rid;
    res.plugs = int(plugs.size());
    res.total = total;
    return res;
}

void PostingRunner::restart(qint64 userId) {
    // Dropping the user's due time makes the next tick treat the user as new, so the user waits
    // the initial steps again.
    QMetaObject::invokeMethod(this, [this, userId] { nextDue_.remove(userId); }, Qt::QueuedConnection);
}

void PostingRunner::speedChanged(qint64 userId) {
    QMetaObject::invokeMethod(this, [this, userId] {
        // The due time only ever moves earlier. With 60 s left and a new 5 s step it becomes 5 s
        // from now, while a longer step keeps the old time. A user with no entry is left alone.
        const qint64 due = clock_.elapsed() + stepMs(userId);
        if (nextDue_.contains(userId) && nextDue_[userId] > due) nextDue_[userId] = due;
    }, Qt::QueuedConnection);
}

void PostingRunner::tick() {
    QSqlQuery q = s_.db.exec(QStringLiteral("SELECT DISTINCT user_id FROM postings WHERE state=0"));
    QSet<qint64> busy;
    while (q.next()) busy.insert(q.value(0).toLongLong());
    const qint64 now = clock_.elapsed();
    for (qint64 uid : busy) {
        auto it = nextDue_.find(uid);
        if (it == nextDue_.end()) {
            // A job first waits one daemon step, as the real queue does.
            nextDue_.insert(uid, now + qint64(stepMs(uid) * s_.cfg.initialWaitSteps));
            continue;
        }
        // Each due user gets at most one posting per tick, then is rescheduled a full step from
        // now.
        if (now < it.value()) continue;
        postOne(uid);
        nextDue_[uid] = now + stepMs(uid);
    }
    // Entries of users with no pending work are dropped, so a later job starts with the initial
    // wait again.
    for (auto it = nextDue_.begin(); it != nextDue_.end();) {
        if (!busy.contains(it.key())) it = nextDue_.erase(it);
        else ++it;
    }
}

static void appendLog(Db& db, qint64 rid, const QString& text) {
    // The text is appended inside SQL with ||, so the existing content is never read back into the
    // program.
    db.exec(QStringLiteral("UPDATE reports SET content=content||? WHERE id=?"), {text, rid});
}

bool PostingRunner::postOne(qint64 userId, qint64 reportId) {
    Db& db = s_.db;
    // The posting is chosen inside the write transaction: a stop or delete
    // from a request thread lands wholly before or after this step.
    Tx tx(db);
    // A reportId above 0 restricts the pick to that report. Otherwise the user's lowest report id
    // goes first, then the lowest posting id.
    QSqlQuery q = reportId > 0
                      ? db.exec(QStringLiteral("SELECT id,report_id,plug_id,feeder_id FROM postings WHERE state=0 AND "
                                               "report_id=? ORDER BY id LIMIT 1"),
                                {reportId})
                      : db.exec(QStringLiteral("SELECT id,report_id,plug_id,feeder_id FROM postings WHERE state=0 AND "
                                               "user_id=? ORDER BY report_id,id LIMIT 1"),
                                {userId});
    // Both early false returns skip tx.commit(); runToEnd stops as soon as it gets false.
    if (!q.next()) return false;
    const qint64 pid = q.value(0).toLongLong(), rid = q.value(1).toLongLong();
    const qint64 plug = q.value(2).toLongLong(), feeder = q.value(3).toLongLong();
    QSqlQuery rq = db.exec(QStringLiteral("SELECT state,name,user_id FROM reports WHERE id=?"), {rid});
    if (!rq.next()) return false;
    const qint64 owner = rq.value(2).toLongLong();
    // The first posting taken from a waiting report marks the report running and logs its name.
    if (rq.value(0).toString() == QLatin1String("waiting")) {
        db.exec(QStringLiteral("UPDATE reports SET state='running' WHERE id=?"), {rid});
        appendLog(db, rid, logLine(QStringLiteral("RAPORT_INIT"), rq.value(1).toString()));
    }
    // Plug and feeder are looked up under the report owner's id. An id that is gone, or that
    // belongs to someone else, is not found and is shown as "#id" instead.
    QSqlQuery pq = db.exec(QStringLiteral("SELECT p.name,p.description,p.price,(SELECT COUNT(*) FROM images i WHERE "
                                          "i.plug_id=p.id) FROM plugs p WHERE p.id=? AND p.user_id=?"),
                           {plug, owner});
    QSqlQuery fq = db.exec(QStringLiteral("SELECT f.name,f.atherror,w.max_images FROM feeders f LEFT JOIN websites w ON "
                                          "w.type=f.type WHERE f.id=? AND f.user_id=?"),
                           {feeder, owner});
    const bool havePlug = pq.next(), haveFeeder = fq.next();
    const QString site = haveFeeder ? fq.value(0).toString() : QStringLiteral("#%1").arg(feeder);
    const QString plugName = havePlug ? pq.value(0).toString() : QStringLiteral("#%1").arg(plug);
    // A plug already posted to that account is posted again, and says so.
    const bool again = db.scalar(QStringLiteral("SELECT COUNT(*) FROM postings WHERE plug_id=? AND feeder_id=? AND state=1"),
                                 {plug, feeder}).toInt() > 0;
    appendLog(db, rid, logLine(again ? QStringLiteral("JOB_ADDED2B#") : QStringLiteral("JOB_ADDED2#"),
                               site + QStringLiteral(" - ") + plugName));
    // No ad site is contacted: the outcome is a fixed function of the pair,
    // so a report always shows both kinds of lines and reruns agree.
    QString error;
    // A missing plug, a missing feeder, a feeder with atherror set and an empty description are
    // checked in that order, before the pair's ids are used.
    if (!havePlug) error = QStringLiteral("T_MSG_0");
    else if (!haveFeeder) error = QStringLiteral("T_MSG_NOC");
    else if (fq.value(1).toInt() != 0) error = QStringLiteral("T_MSG_U_ERROR");
    else if (pq.value(1).toString().trimmed().isEmpty()) error = QStringLiteral("T_MSG_V_ERROR");
    else {
        // Remainders 0, 3, 6 and 9 are errors and the rest succeed. Plug 2 with feeder 1 gives 27,
        // remainder 3: an image error if the plug has images. Plug 1 with feeder 1 gives 20,
        // remainder 8: success.
        switch ((plug * 7 + feeder * 13) % 12) {
        case 0: error = QStringLiteral("T_MSG_C_ERROR"); break;
        case 3: error = pq.value(3).toInt() > 0 ? QStringLiteral("T_MSG_I_ERROR") : QStringLiteral("T_MSG_C1_ERROR"); break;
        case 6: error = QStringLiteral("T_MSG_C2_ERROR"); break;
        case 9: error = QStringLiteral("T_MSG_B"); break;
        default: break;
        }
    }
    if (error.isEmpty()) {
        appendLog(db, rid, logLine(QStringLiteral("T_MSG_OK_POST"), site));
        db.exec(QStringLiteral("UPDATE reports SET totalsub=totalsub+1 WHERE id=?"), {rid});
    } else {
        appendLog(db, rid, logLine(error, site));
        db.exec(QStringLiteral("UPDATE reports SET errorsub=errorsub+1 WHERE id=?"), {rid});
    }
    // A settled posting leaves state 0, so the next pick moves on to the following one.
    db.exec(QStringLiteral("UPDATE postings SET state=? WHERE id=?"), {error.isEmpty() ? 1 : 2, pid});
    // When this was the report's last pending posting, the report is finished inside the same
    // transaction.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM postings WHERE report_id=? AND state=0"), {rid}).toInt() == 0)
        finish(rid);
    tx.commit();
    return true;
}

void PostingRunner::finish(qint64 rid) {
    Db& db = s_.db;
    // Runs inside the transaction of postOne. The success and error counts are appended as log
    // lines, then the report is marked done with its end time.
    QSqlQuery q = db.exec(QStringLiteral("SELECT totalsub,errorsub FROM reports WHERE id=?"), {rid});
    if (!q.next()) return;
    const QString end = nowText();
    appendLog(db, rid, logLine(QStringLiteral("MSG_RAPORT_PNR"), q.value(0).toString()) +
                           logLine(QStringLiteral("MSG_RAPORT_ENR"), q.value(1).toString()) +
                           logLine(QStringLiteral("MSG_RAPORT_END")));
    db.exec(QStringLiteral("UPDATE reports SET state='done',enddate=? WHERE id=?"), {end, rid});
}

void PostingRunner::runToEnd(qint64 reportId) {
    // Settles every pending posting of the report at once in the calling thread, with no step
    // delay.
    if (reportId <= 0) return;
    while (postOne(0, reportId)) {
    }
}

bool PostingRunner::stop(qint64 reportId, QString* enddate) {
    Db& db = s_.db;
    // Only a waiting or running report can be stopped. Its state is read before the transaction
    // opens.
    const QString state = db.scalar(QStringLiteral("SELECT state FROM reports WHERE id=?"), {reportId}).toString();
    if (state != QLatin1String("waiting") && state != QLatin1String("running")) return false;
    Tx tx(db);
    const QString end = nowText();
    // Pending postings become 3, so neither tick nor postOne picks them up again; postings already
    // settled keep their outcome.
    db.exec(QStringLiteral("UPDATE postings SET state=3 WHERE report_id=? AND state=0"), {reportId});
    db.exec(QStringLiteral("UPDATE reports SET state='stopped',enddate=? WHERE id=?"), {end, reportId});
    QSqlQuery q = db.exec(QStringLiteral("SELECT totalsub,errorsub FROM reports WHERE id=?"), {reportId});
    q.next();
    // The closing lines match those of finish but end with MSG_RAPORT_END1.
    appendLog(db, reportId, logLine(QStringLiteral("MSG_RAPORT_PNR"), q.value(0).toString()) +
                                logLine(QStringLiteral("MSG_RAPORT_ENR"), q.value(1).toString()) +
                                logLine(QStringLiteral("MSG_RAPORT_END1")));
    if (!tx.commit()) return false;
    // enddate is filled only after a successful commit.
    if (enddate) *enddate = end;
    return true;
}

}  // namespace svc
