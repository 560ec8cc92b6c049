// Reports and the submitter: listing, reading, stopping and deleting
// reports; queueing posting jobs; the queue statistics.
#include "Posting.h"
#include "Service.h"

#include <QSet>
#include <QSqlQuery>

namespace svc {

// A comma-separated id list in first-seen order without repeats, in one
// pass over the text.
static QList<qint64> idList(const QString& text, bool* ok) {
    QList<qint64> ids;
    // seen answers the repeat check in constant time while ids keeps the order. For " 3, 5,3,,7"
    // the result is [3, 5, 7]. Empty parts are skipped, so an empty text gives an empty list with
    // *ok still true.
    QSet<qint64> seen;
    *ok = true;
    for (const QStringView part : QStringView(text).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool good = false;
        const qint64 v = part.trimmed().toLongLong(&good);
        // One bad part rejects the whole list: "3,x" or "3,-1" gives an empty list with *ok false,
        // so callers can tell a malformed list from an empty one.
        if (!good || v <= 0) {
            *ok = false;
            return {};
        }
        if (!seen.contains(v)) {
            seen.insert(v);
            ids << v;
        }
    }
    return ids;
}

// The first id of the list that the user does not own (0 when all are theirs).
static qint64 firstForeign(Db& db, const char* table, qint64 userId, const QList<qint64>& ids) {
    // Loads every id the user owns in the table once, then walks the requested ids in their given
    // order, so the error names the first foreign one. 0 can mean "all owned" because idList never
    // yields ids of 0 or below.
    QSet<qint64> own;
    QSqlQuery q = db.exec(QStringLiteral("SELECT id FROM %1 WHERE user_id=?").arg(QLatin1String(table)), {userId});
    while (q.next()) own.insert(q.value(0).toLongLong());
    for (qint64 id : ids)
        if (!own.contains(id)) return id;
    return 0;
}

// Every route here is token-authenticated and filters by r.userId, so another user's report reads
// as not found rather than forbidden.
void Service::addPostingRoutes() {
    http.route("GET", QStringLiteral("/api/reports"), Auth::Token, [this](Request& r) {
        const int page = pageArg(r);
        const QString like = likeArg(r.field("search").trimmed());
        // The count uses the same user and search filter as the page query, so total agrees with
        // the pages. Rows come newest first, and page p skips (p - 1) * kPageSize rows.
        const int total = db.scalar(QStringLiteral("SELECT COUNT(*) FROM reports WHERE user_id=? AND name LIKE ? ESCAPE '\\'"),
                                    {r.userId, like}).toInt();
        QSqlQuery q = db.exec(QStringLiteral("SELECT id,name,startdate,enddate,total,totalsub,errorsub,state FROM reports "
                                             "WHERE user_id=? AND name LIKE ? ESCAPE '\\' ORDER BY id DESC LIMIT ? OFFSET ?"),
                              {r.userId, like, kPageSize, (page - 1) * kPageSize});
        QJsonArray rows;
        while (q.next())
            rows.append(QJsonObject{{"id", q.value(0).toLongLong()}, {"name", q.value(1).toString()},
                                    {"startdate", q.value(2).toString()}, {"enddate", q.value(3).toString()},
                                    {"total", q.value(4).toInt()}, {"totalsub", q.value(5).toInt()},
                                    {"errorsub", q.value(6).toInt()}, {"state", q.value(7).toString()}});
        return Reply::json(listAnswer(total, rows, page));
    });

    http.route("GET", QStringLiteral("/api/report/([^/]+)/content"), Auth::Token, [this](Request& r) {
        QSqlQuery q = db.exec(QStringLiteral("SELECT content FROM reports WHERE id=? AND user_id=?"), {r.idArg(0), r.userId});
        if (!q.next()) return Reply::error(404, QStringLiteral("report not found"));
        return Reply::text(q.value(0).toString());
    });

    http.route("DELETE", QStringLiteral("/api/report/([^/]+)"), Auth::Token, [this](Request& r) {
        const qint64 id = r.idArg(0);
        QSqlQuery q = db.exec(QStringLiteral("SELECT state FROM reports WHERE id=? AND user_id=?"), {id, r.userId});
        if (!q.next()) return Reply::error(404, QStringLiteral("report not found"));
        const QString st = q.value(0).toString();
        // Reports still waiting or running are refused with 409, and the row is deleted only once
        // it has ended, so the daemon never loses a report it is working on.
        if (st == QLatin1String("waiting") || st == QLatin1String("running"))
            return Reply::error(409, QStringLiteral("the report is still running; stop it first"));
        db.exec(QStringLiteral("DELETE FROM reports WHERE id=? AND user_id=?"), {id, r.userId});
        return Reply::json(QJsonObject{{"success", 1}, {"report_id", id}});
    });

    http.route("PUT", QStringLiteral("/api/report/([^/]+)/stop"), Auth::Token, [this](Request& r) {
        const qint64 id = r.idArg(0);
        // stop() takes only the report id, so ownership is checked here first. A foreign or
        // missing id gives 404, while a false from stop means the report exists but has already
        // ended.
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM reports WHERE id=? AND user_id=?"), {id, r.userId}).toInt() == 0)
            return Reply::error(404, QStringLiteral("report not found"));
        QString end;
        if (!runner->stop(id, &end)) return Reply::error(409, QStringLiteral("the report has already ended"));
        return Reply::json(QJsonObject{{"success", 1}, {"report_id", id}, {"enddate", end}});
    });

    http.route("DELETE", QStringLiteral("/api/reports"), Auth::Token, [this](Request& r) {
        // Running reports stay: a job in progress is never deleted under the daemon.
        QSqlQuery q = db.exec(QStringLiteral("DELETE FROM reports WHERE user_id=? AND state NOT IN ('waiting','running')"),
                              {r.userId});
        // The number of deleted rows is returned as a string, like the other counters in these
        // answers.
        return Reply::json(QJsonObject{{"DeletedReports", QString::number(q.numRowsAffected())}});
    });

    http.route("PUT", QStringLiteral("/api/reports/stop"), Auth::Token, [this](Request& r) {
        QList<qint64> ids;
        // All ids are read before any stop. Only stops that return true are counted, so a report
        // that ends in between is not.
        QSqlQuery q = db.exec(QStringLiteral("SELECT id FROM reports WHERE user_id=? AND state IN ('waiting','running')"),
                              {r.userId});
        while (q.next()) ids << q.value(0).toLongLong();
        int n = 0;
        for (qint64 id : ids) n += runner->stop(id, nullptr) ? 1 : 0;
        return Reply::json(QJsonObject{{"StoppedReports", QString::number(n)}});
    });

    http.route("POST", QStringLiteral("/api/submitter"), Auth::Token, [this](Request& r) {
        const QString name = r.field("report_name"), mail = r.field("otf_mail").trimmed(), who = r.field("otf_name");
        // Name limits are checked before anything else. The notify mail is trimmed and may be
        // empty, in which case it is not validated.
        if (name.size() > 250 || who.size() > 250) return Reply::error(422, QStringLiteral("report or notify name too long"));
        if (!mail.isEmpty() && !looksLikeMail(mail)) return Reply::error(422, QStringLiteral("notify e-mail is not valid"));
        bool ok = true;
        QList<qint64> plugs, feeders;
        QString extraLog;
        // With all_plugs=1 the plugs come from the runner and need no ownership check. Otherwise
        // plug_ids must parse, be non-empty and belong to the user, and the first foreign id gives
        // 404.
        if (r.field("all_plugs") == QLatin1String("1")) {
            plugs = runner->userPlugs(r.userId);
        } else {
            plugs = idList(r.field("plug_ids"), &ok);
            if (!ok || plugs.isEmpty()) return Reply::error(422, QStringLiteral("plug_ids must name at least one plug"));
            if (const qint64 p = firstForeign(db, "plugs", r.userId, plugs))
                return Reply::error(404, QStringLiteral("plug %1 not found").arg(p));
        }
        // Targets are chosen in this order: all_feeders, then feeder_ids, then feeders_list_id,
        // and naming none is 422. An explicit feeder_ids may be empty here and is rejected further
        // down.
        if (r.field("all_feeders") == QLatin1String("1")) {
            feeders = runner->userFeeders(r.userId);
        } else if (r.has("feeder_ids")) {
            feeders = idList(r.field("feeder_ids"), &ok);
            if (!ok) return Reply::error(422, QStringLiteral("feeder_ids is not a list of ids"));
            if (const qint64 f = firstForeign(db, "feeders", r.userId, feeders))
                return Reply::error(404, QStringLiteral("feeder %1 not found").arg(f));
            // A single named feeder adds a JOB_ADDED3# log line carrying its name, and a feeder
            // list adds JOB_ADDED4# with the list name. Either one is handed to submit as
            // extraLog.
            if (feeders.size() == 1)
                extraLog = logLine(QStringLiteral("JOB_ADDED3#"),
                                   db.scalar(QStringLiteral("SELECT name FROM feeders WHERE id=?"), {feeders[0]}).toString());
        } else if (r.has("feeders_list_id")) {
            const qint64 lid = r.field("feeders_list_id").trimmed().toLongLong();
            if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM feeder_lists WHERE id=? AND user_id=?"), {lid, r.userId}).toInt() == 0)
                return Reply::error(404, QStringLiteral("feeder list not found"));
            // The join keeps only list items whose feeder belongs to the user, in feeder-id order.
            // A list holding only foreign feeders therefore ends at the empty check below.
            QSqlQuery q = db.exec(QStringLiteral("SELECT i.feeder_id FROM feeder_list_items i JOIN feeders f ON f.id=i.feeder_id "
                                                 "WHERE i.list_id=? AND f.user_id=? ORDER BY i.feeder_id"),
                                  {lid, r.userId});
            while (q.next()) feeders << q.value(0).toLongLong();
            extraLog = logLine(QStringLiteral("JOB_ADDED4#"),
                               db.scalar(QStringLiteral("SELECT name FROM feeder_lists WHERE id=?"), {lid}).toString());
        } else {
            return Reply::error(422, QStringLiteral("name the targets: all_feeders, feeder_ids or feeders_list_id"));
        }
        // Catches the all_plugs and all_feeders cases, where the user may own nothing, as well as
        // an empty feeder_ids or feeder list.
        if (plugs.isEmpty()) return Reply::error(422, QStringLiteral("there are no plugs to post"));
        if (feeders.isEmpty()) return Reply::error(422, QStringLiteral("there are no feeders to post to"));
        const SubmitResult res = runner->submit(r.userId, plugs, feeders, name, mail, who, extraLog);
        // submit signals a failed store with a report id of 0 or less.
        if (res.reportId <= 0) return Reply::error(500, QStringLiteral("the job could not be stored"));
        // The stored report name is read back from the database for the answer, which is sent with
        // status 201. The route is registered on Lane::Heavy.
        return Reply::json(QJsonObject{{"plugs_count", QString::number(res.plugs)},
                                       {"report", QJsonObject{{"id", res.reportId}, {"total", res.total},
                                                              {"name", db.scalar(QStringLiteral("SELECT name FROM reports WHERE id=?"),
                                                                                 {res.reportId}).toString()}}}},
                           201);
    }, Lane::Heavy);

    http.route("GET", QStringLiteral("/api/stat/submitter"), Auth::Token, [this](Request& r) {
        // Counts the user's postings in state 0 and the distinct plugs among them, next to the
        // reports still waiting or running.
        const int jobs = db.scalar(QStringLiteral("SELECT COUNT(*) FROM postings WHERE user_id=? AND state=0"), {r.userId}).toInt();
        const int plugs = db.scalar(QStringLiteral("SELECT COUNT(DISTINCT plug_id) FROM postings WHERE user_id=? AND state=0"),
                                    {r.userId}).toInt();
        const int reports = db.scalar(QStringLiteral("SELECT COUNT(*) FROM reports WHERE user_id=? AND state IN ('waiting','running')"),
                                      {r.userId}).toInt();
        return Reply::json(QJsonObject{{"submitter", QString::number(jobs)}, {"plug", QString::number(plugs)},
                                       {"report", QString::number(reports)}});
    });
}

}  // namespace svc
