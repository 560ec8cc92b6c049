// Feeders (the user's accounts on ad sites), feeder lists and the site
// catalogue with the user's suggestions of new sites.
#include "Seed.h"
#include "Service.h"

#include <QSqlQuery>
#include <QUrl>

namespace svc {

namespace {

// Accepts a value only if it has at most maxLen UTF-16 units and no control character. Newline,
// carriage return and tab all count as control, so "a\nb" fails and a value stays on one line.
bool cleanLine(const QString& s, int maxLen) {
    if (s.size() > maxLen) return false;
    for (QChar c : s)
        if (c.category() == QChar::Other_Control) return false;
    return true;
}

// The query must already be on a row whose columns follow kFeederCols, because values are read by
// position 0 to 6.
QJsonObject feederJson(QSqlQuery& q) {
    return QJsonObject{{"id", q.value(0).toLongLong()}, {"type", q.value(1).toString()}, {"name", q.value(2).toString()},
                       {"fuser", q.value(3).toString()}, {"fpass", q.value(4).toString()},
                       {"atherror", q.value(5).toInt()}, {"catrest", q.value(6).toString()}};
}

// The order here is the order feederJson reads by index, so a column added or moved must change
// both together.
const QString kFeederCols = QStringLiteral("id,type,name,fuser,fpass,atherror,catrest");

// Counts postings in state 0 that point at the feeder. Both delete routes treat that state as a
// running job that still needs the feeder.
bool feederInUse(Db& db, qint64 id) {
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM postings WHERE feeder_id=? AND state=0"), {id}).toInt() > 0;
}

}  // namespace

// Returns the number of feeders created, or -1. Only the empty-credentials case fills *why; an
// unknown user returns -1 and leaves it untouched.
int Service::autoAddFeeders(qint64 userId, int countryId, QString* why) {
    QSqlQuery u = db.exec(QStringLiteral("SELECT dfuser,dfpass FROM users WHERE id=?"), {userId});
    if (!u.next()) return -1;
    const QString fuser = u.value(0).toString(), fpass = u.value(1).toString();
    if (fuser.isEmpty() || fpass.isEmpty()) {
        if (why) *why = QStringLiteral("set the default site account first");
        return -1;
    }
    // Sites without their own sign-up ("auth" empty) take the default account.
    QSqlQuery q = db.exec(QStringLiteral("SELECT type,domain FROM websites WHERE country_id=? AND auth='' AND type NOT IN "
                                         "(SELECT type FROM feeders WHERE user_id=?) ORDER BY pagerank DESC, domain"),
                          {countryId, userId});
    // The query already leaves out site types the user holds, so each remaining site gets one
    // feeder, named after its domain and using the default login.
    int added = 0;
    // The inserts are made inside one transaction and are committed together at tx.commit().
    Tx tx(db);
    while (q.next()) {
        db.insert(QStringLiteral("INSERT INTO feeders(user_id,type,name,fuser,fpass) VALUES(?,?,?,?,?)"),
                  {userId, q.value(0).toString(), q.value(1).toString(), fuser, fpass});
        ++added;
    }
    tx.commit();
    return added;
}

void Service::addFeederRoutes() {
    // Counts with the same filter as the page query, so total matches the rows being paged. Page n
    // skips (n - 1) * kPageSize rows, newest id first.
    http.route("GET", QStringLiteral("/api/feeders"), Auth::Token, [this](Request& r) {
        const int page = pageArg(r);
        const QString like = likeArg(r.field("search").trimmed());
        // One LIKE pattern is bound three times, once each for name, type and fuser. ESCAPE '\\'
        // makes a backslash in it mark a literal % or _.
        const QString where = QStringLiteral(" FROM feeders WHERE user_id=? AND (name LIKE ? ESCAPE '\\' OR type LIKE ? ESCAPE '\\' "
                                             "OR fuser LIKE ? ESCAPE '\\')");
        const int total = db.scalar(QStringLiteral("SELECT COUNT(*)") + where, {r.userId, like, like, like}).toInt();
        QSqlQuery q = db.exec(QStringLiteral("SELECT ") + kFeederCols + where + QStringLiteral(" ORDER BY id DESC LIMIT ? OFFSET ?"),
                              {r.userId, like, like, like, kPageSize, (page - 1) * kPageSize});
        QJsonArray rows;
        while (q.next()) rows.append(feederJson(q));
        return Reply::json(listAnswer(total, rows, page));
    });

    // Matching on user_id as well gives another user's feeder the same 404 as a missing one.
    http.route("GET", QStringLiteral("/api/feeder/([^/]+)"), Auth::Token, [this](Request& r) {
        QSqlQuery q = db.exec(QStringLiteral("SELECT ") + kFeederCols + QStringLiteral(" FROM feeders WHERE id=? AND user_id=?"),
                              {r.idArg(0), r.userId});
        if (!q.next()) return Reply::error(404, QStringLiteral("feeder not found"));
        return Reply::json(feederJson(q));
    });

    // Fills the four outputs and returns an error text, or an empty string when the input is good.
    // The type must exist in websites, which is checked before the lengths. An empty name takes
    // that site's domain. fpass is not trimmed, so spaces in a password are kept.
    const auto readFeeder = [this](const Request& r, QString* type, QString* name, QString* fuser, QString* fpass) -> QString {
        *type = r.field("type").trimmed();
        *name = r.field("name").trimmed();
        *fuser = r.field("fuser").trimmed();
        *fpass = r.field("fpass");
        QSqlQuery w = db.exec(QStringLiteral("SELECT domain FROM websites WHERE type=?"), {*type});
        if (!w.next()) return QStringLiteral("unknown site type");
        if (name->isEmpty()) *name = w.value(0).toString();
        if (!cleanLine(*name, 250) || !cleanLine(*fuser, 250) || !cleanLine(*fpass, 250))
            return QStringLiteral("name, fuser and fpass: at most 250 characters, one line");
        return {};
    };

    http.route("POST", QStringLiteral("/api/feeder"), Auth::Token, [this, readFeeder](Request& r) {
        QString type, name, fuser, fpass;
        const QString bad = readFeeder(r, &type, &name, &fuser, &fpass);
        if (!bad.isEmpty()) return Reply::error(422, bad);
        // Only the same login at the same site type conflicts. A second, different login for one
        // site is allowed.
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM feeders WHERE user_id=? AND type=? AND fuser=?"),
                      {r.userId, type, fuser}).toInt() > 0)
            return Reply::error(409, QStringLiteral("this account for that site exists already"));
        const qint64 id = db.insert(QStringLiteral("INSERT INTO feeders(user_id,type,name,fuser,fpass) VALUES(?,?,?,?,?)"),
                                    {r.userId, type, name, fuser, fpass});
        // db.insert yielding zero or less is taken as a failed insert.
        if (id <= 0) return Reply::error(500, QStringLiteral("the feeder could not be stored"));
        // The reply echoes the stored fields only, without atherror or catrest.
        return Reply::json(QJsonObject{{"id", id}, {"type", type}, {"name", name}, {"fuser", fuser}, {"fpass", fpass}}, 201);
    });

    http.route("PUT", QStringLiteral("/api/feeder/([^/]+)"), Auth::Token, [this, readFeeder](Request& r) {
        const qint64 id = r.idArg(0);
        // Ownership is checked before the body is validated, so a foreign or unknown id gets 404
        // even when the fields are bad.
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM feeders WHERE id=? AND user_id=?"), {id, r.userId}).toInt() == 0)
            return Reply::error(404, QStringLiteral("feeder not found"));
        QString type, name, fuser, fpass;
        const QString bad = readFeeder(r, &type, &name, &fuser, &fpass);
        if (!bad.isEmpty()) return Reply::error(422, bad);
        // New credentials clear an earlier sign-in failure.
        db.exec(QStringLiteral("UPDATE feeders SET type=?,name=?,fuser=?,fpass=?,atherror=0 WHERE id=? AND user_id=?"),
                {type, name, fuser, fpass, id, r.userId});
        // Reads the row back so the reply carries every column in feederJson form, including the
        // reset atherror.
        QSqlQuery q = db.exec(QStringLiteral("SELECT ") + kFeederCols + QStringLiteral(" FROM feeders WHERE id=?"), {id});
        q.next();
        return Reply::json(feederJson(q));
    });

    http.route("DELETE", QStringLiteral("/api/feeder/([^/]+)"), Auth::Token, [this](Request& r) {
        const qint64 id = r.idArg(0);
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM feeders WHERE id=? AND user_id=?"), {id, r.userId}).toInt() == 0)
            return Reply::error(404, QStringLiteral("feeder not found"));
        // A feeder still referenced by a state-0 posting is kept; the client gets 409 and nothing
        // is deleted.
        if (feederInUse(db, id)) return Reply::error(409, QStringLiteral("the feeder is in use by a running job"));
        db.exec(QStringLiteral("DELETE FROM feeders WHERE id=? AND user_id=?"), {id, r.userId});
        return Reply::noContent();
    });

    http.route("DELETE", QStringLiteral("/api/feeders"), Auth::Token, [this](Request& r) {
        // Bulk delete skips feeders that state-0 postings use, so it can remove fewer than the
        // user owns. The count is returned as a string.
        QSqlQuery q = db.exec(QStringLiteral("DELETE FROM feeders WHERE user_id=? AND id NOT IN (SELECT feeder_id FROM postings "
                                             "WHERE state=0)"),
                              {r.userId});
        return Reply::json(QJsonObject{{"DeletedFeeders", QString::number(q.numRowsAffected())}});
    });

    http.route("POST", QStringLiteral("/api/feeders/autoadd/([^/]+)"), Auth::Token, [this](Request& r) {
        const qint64 country = r.idArg(0);
        // The country is checked first, so a bad id gives 404 before any user data is read.
        if (!countryExists(db, int(country))) return Reply::error(404, QStringLiteral("unknown country"));
        QString why;
        const int n = autoAddFeeders(r.userId, int(country), &why);
        if (n < 0) return Reply::error(422, why);
        return Reply::json(QJsonObject{{"added", n}}, 201);
    });

    http.route("GET", QStringLiteral("/api/feeder-lists"), Auth::Token, [this](Request& r) {
        const int page = pageArg(r);
        const QString like = likeArg(r.field("search").trimmed());
        const int total = db.scalar(QStringLiteral("SELECT COUNT(*) FROM feeder_lists WHERE user_id=? AND name LIKE ? ESCAPE '\\'"),
                                    {r.userId, like}).toInt();
        // The subquery adds each list's item count as the fifth column. rank and public are passed
        // on as strings.
        QSqlQuery q = db.exec(QStringLiteral("SELECT id,name,rank,public,(SELECT COUNT(*) FROM feeder_list_items i WHERE "
                                             "i.list_id=feeder_lists.id) FROM feeder_lists WHERE user_id=? AND name LIKE ? "
                                             "ESCAPE '\\' ORDER BY id LIMIT ? OFFSET ?"),
                              {r.userId, like, kPageSize, (page - 1) * kPageSize});
        QJsonArray rows;
        while (q.next())
            rows.append(QJsonObject{{"id", q.value(0).toLongLong()}, {"name", q.value(1).toString()},
                                    {"rank", q.value(2).toString()}, {"public", q.value(3).toString()},
                                    {"feeders", q.value(4).toInt()}});
        return Reply::json(listAnswer(total, rows, page));
    });

    http.route("GET", QStringLiteral("/api/websites/([^/]+)"), Auth::Token, [this](Request& r) {
        const qint64 country = r.idArg(0);
        if (!countryExists(db, int(country))) return Reply::error(404, QStringLiteral("unknown country"));
        // Only "true" or "1" turn the filter on; any other value or no value lists every site of
        // the country.
        const bool newOnly = r.field("newonly") == QLatin1String("true") || r.field("newonly") == QLatin1String("1");
        // The bound flag switches the exclusion: with 0, "?=0" is true and every site is listed;
        // with 1, the site types the user already has a feeder for are dropped.
        QSqlQuery q = db.exec(QStringLiteral("SELECT type,domain,auth,pagerank,alexarank,max_life,max_images FROM websites WHERE "
                                             "country_id=? AND (?=0 OR type NOT IN (SELECT type FROM feeders WHERE user_id=?)) "
                                             "ORDER BY pagerank DESC, domain"),
                              {country, newOnly ? 1 : 0, r.userId});
        QJsonArray rows;
        while (q.next())
            rows.append(QJsonObject{{"type", q.value(0).toString()}, {"domain", q.value(1).toString()},
                                    {"auth", q.value(2).toString()}, {"pagerank", q.value(3).toInt()},
                                    {"alexarank", q.value(4).toString()}, {"max_life", q.value(5).toInt()},
                                    {"max_images", q.value(6).toInt()}});
        // This list is not paged, so total is simply the number of rows returned.
        return Reply::json(QJsonObject{{"total", int(rows.size())}, {"data", rows}});
    });

    http.route("POST", QStringLiteral("/api/websites"), Auth::Token, [this](Request& r) {
        const QString text = r.field("data");
        // Caps the pasted text at 100000 characters before any parsing.
        if (text.size() > 100000) return Reply::error(413, QStringLiteral("too many links at once"));
        int taken = 0;
        Tx tx(db);
        // Lines are split on '\n'. trimmed() then removes a trailing '\r', so Windows line ends
        // work too.
        for (const QString& raw : text.split(QLatin1Char('\n'))) {
            const QString line = raw.trimmed().toLower();
            // Lowercasing before parsing makes scheme and host compare without regard to case.
            const QUrl url(line, QUrl::StrictMode);
            const QString host = url.host();
            // A site needs a real host name with a dot; "http://" alone is no suggestion.
            if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) ||
                !host.contains(QLatin1Char('.')) || host.startsWith(QLatin1Char('.')) || host.endsWith(QLatin1Char('.')))
                continue;
            const QString bare = host.startsWith(QLatin1String("www.")) ? host.mid(4) : host;
            if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM websites WHERE domain=?"), {bare}).toInt() > 0) continue;
            // A row the table's constraints reject is ignored, so it affects 0 rows and is not
            // counted in taken.
            QSqlQuery q = db.exec(QStringLiteral("INSERT OR IGNORE INTO suggested_sites(user_id,url,created) VALUES(?,?,?)"),
                                  {r.userId, bare, nowText()});
            taken += q.numRowsAffected() > 0 ? 1 : 0;
        }
        tx.commit();
        // When every line was invalid, already in the catalogue or already suggested, the call
        // answers 409 instead of 201.
        if (taken == 0) return Reply::error(409, QStringLiteral("no new site in the list"));
        return Reply::json(QJsonObject{{"total", taken}}, 201);
    });
}

}  // namespace svc
