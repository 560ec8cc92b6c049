// Control panel: the posting daemon's speed and restart, the
// mail-verification settings and the transfer of plugs to another account.
#include "Posting.h"
#include "Seed.h"
#include "Service.h"

#include <QJsonDocument>
#include <QSqlQuery>

namespace svc {

namespace {

// These keys are copied as text, each capped at 250 characters.
const QStringList kMailText = {"verifymail", "verifymailpass", "verifytype", "verifyevery",
                               "mail_offset", "activated_moveto", "server"};
// These keys are parsed by flagValue and stored as the integers 0 or 1.
const QStringList kMailFlags = {"auto_offset", "mail_unknown_st", "mail_imposible_st", "oldmail_delete"};

// GET overlays the saved object on these values, so a key that was never saved shows its default.
// port stays null until the first save.
QJsonObject mailDefaults() {
    return QJsonObject{{"verifymail", ""}, {"verifymailpass", ""}, {"verifytype", "imap"}, {"verifyevery", "7200"},
                       {"auto_offset", 0}, {"mail_offset", "0"}, {"mail_unknown_st", 0}, {"mail_imposible_st", 0},
                       {"oldmail_delete", 0}, {"oldmail_days", 30}, {"activated_moveto", ""}, {"server", ""},
                       {"port", QJsonValue::Null}};
}

// Matching is done after trimming and lowering case. "1" and "TRUE" give 1, while an empty value,
// "0" and "false" give 0. Anything else, such as "yes", is rejected.
bool flagValue(const QString& v, int* out) {
    const QString t = v.trimmed().toLower();
    if (t == QLatin1String("1") || t == QLatin1String("true")) { *out = 1; return true; }
    if (t.isEmpty() || t == QLatin1String("0") || t == QLatin1String("false")) { *out = 0; return true; }
    return false;
}

// The column must hold exactly "1". An unknown user yields an empty string, so the answer is
// false.
bool daemonAllowed(Db& db, qint64 uid) {
    return db.scalar(QStringLiteral("SELECT pdaemon FROM users WHERE id=?"), {uid}).toString() == QLatin1String("1");
}

}  // namespace

void Service::addControlRoutes() {
    http.route("GET", QStringLiteral("/api/daemon"), Auth::Token, [this](Request& r) {
        if (!daemonAllowed(db, r.userId)) return Reply::error(403, QStringLiteral("posting process not available"));
        const int sleep = db.scalar(QStringLiteral("SELECT sleep FROM users WHERE id=?"), {r.userId}).toInt();
        // The status is "running" while at least one of the user's postings is still in state 0.
        const int waiting = db.scalar(QStringLiteral("SELECT COUNT(*) FROM postings WHERE user_id=? AND state=0"), {r.userId}).toInt();
        return Reply::json(QJsonObject{{"sleep", QString::number(sleep)}, {"status", waiting > 0 ? "running" : "idle"}});
    });

    http.route("PUT", QStringLiteral("/api/daemon"), Auth::Token, [this](Request& r) {
        if (!daemonAllowed(db, r.userId)) return Reply::error(403, QStringLiteral("posting process not available"));
        bool ok = false;
        const int speed = r.field("speed").trimmed().toInt(&ok);
        // The value is seconds between postings. For example, "0" and "abc" are rejected with 422.
        if (!ok || speed < 1 || speed > 3600) return Reply::error(422, QStringLiteral("speed: seconds between postings, 1 to 3600"));
        db.exec(QStringLiteral("UPDATE users SET sleep=? WHERE id=?"), {speed, r.userId});
        // The runner is notified only after the new sleep value has been stored.
        runner->speedChanged(r.userId);
        return Reply::json(QJsonObject{{"success", 1}, {"sleep", QString::number(speed)}});
    });

    http.route("PUT", QStringLiteral("/api/daemon/restart"), Auth::Token, [this](Request& r) {
        if (!daemonAllowed(db, r.userId)) return Reply::error(403, QStringLiteral("posting process not available"));
        runner->restart(r.userId);
        return Reply::json(QJsonObject{{"success", 1}});
    });

    http.route("GET", QStringLiteral("/api/mail-verify"), Auth::Token, [this](Request& r) {
        if (!daemonAllowed(db, r.userId)) return Reply::error(403, QStringLiteral("mail verification not available"));
        QJsonObject o = mailDefaults();
        // An empty column parses as a null document, whose object() is empty, so the reply is then
        // the defaults alone.
        const QJsonObject saved = QJsonDocument::fromJson(
            db.scalar(QStringLiteral("SELECT mailverify FROM users WHERE id=?"), {r.userId}).toByteArray()).object();
        for (auto it = saved.begin(); it != saved.end(); ++it) o.insert(it.key(), it.value());
        return Reply::json(o);
    });

    http.route("PUT", QStringLiteral("/api/mail-verify"), Auth::Token, [this](Request& r) {
        if (!daemonAllowed(db, r.userId)) return Reply::error(403, QStringLiteral("mail verification not available"));
        // The stored object is rebuilt from this request alone. It is not merged with what was
        // saved before.
        QJsonObject o;
        for (const QString& k : kMailText) {
            const QString v = r.field(k);
            if (v.size() > 250) return Reply::error(422, QStringLiteral("%1 is too long").arg(k));
            o.insert(k, v);
        }
        // An empty verifymail is accepted. A non-empty one must look like an e-mail address.
        if (!o["verifymail"].toString().isEmpty() && !looksLikeMail(o["verifymail"].toString()))
            return Reply::error(422, QStringLiteral("verifymail is not an e-mail address"));
        // An empty type becomes imap, and only imap and pop pass.
        const QString type = o["verifytype"].toString().isEmpty() ? QStringLiteral("imap") : o["verifytype"].toString();
        if (type != QLatin1String("imap") && type != QLatin1String("pop"))
            return Reply::error(422, QStringLiteral("verifytype must be imap or pop"));
        o["verifytype"] = type;
        // An empty value becomes 7200, and only the four listed values pass.
        const QString every = o["verifyevery"].toString().isEmpty() ? QStringLiteral("7200") : o["verifyevery"].toString();
        if (!QStringList{"7200", "21600", "43200", "86400"}.contains(every))
            return Reply::error(422, QStringLiteral("verifyevery must be 7200, 21600, 43200 or 86400"));
        o["verifyevery"] = every;
        bool ok = true;
        // toInt reports failure for an empty string, so the check below only judges a non-empty
        // value. For example, "-5" passes and "12a" fails. An empty value is then stored as "0".
        o["mail_offset"].toString().toInt(&ok);
        if (!o["mail_offset"].toString().isEmpty() && !ok) return Reply::error(422, QStringLiteral("mail_offset must be a number"));
        if (o["mail_offset"].toString().isEmpty()) o["mail_offset"] = "0";
        if (o["server"].toString().contains(QLatin1Char(' '))) return Reply::error(422, QStringLiteral("server holds a blank"));
        for (const QString& k : kMailFlags) {
            int f = 0;
            if (!flagValue(r.field(k), &f)) return Reply::error(422, QStringLiteral("%1 must be 0 or 1").arg(k));
            o.insert(k, f);
        }
        const int days = r.field("oldmail_days").trimmed().isEmpty() ? 30 : r.field("oldmail_days").trimmed().toInt(&ok);
        // The day count must lie between 0 and 3650.
        if (!ok || days < 0 || days > 3650) return Reply::error(422, QStringLiteral("oldmail_days must be 0 to 3650"));
        o.insert("oldmail_days", days);
        const int port = r.field("port").trimmed().isEmpty() ? 0 : r.field("port").trimmed().toInt(&ok);
        // The port is stored as a number and must lie between 0 and 65535.
        if (!ok || port < 0 || port > 65535) return Reply::error(422, QStringLiteral("port must be 0 to 65535"));
        o.insert("port", port);
        // The object is stored as compact JSON text, and the normalised object is sent back as the
        // reply.
        db.exec(QStringLiteral("UPDATE users SET mailverify=? WHERE id=?"),
                {QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)), r.userId});
        return Reply::json(o);
    });
}

// Every reply is plain text with a leading space, including errors.
Reply Service::transferPlugs(Request& r) {
    const auto say = [](int status, const QString& text) { return Reply::text(QStringLiteral(" ") + text, status); };
    bool ok = false;
    const int count = r.field("Count").trimmed().toInt(&ok);
    if (!ok || count < 1) return say(422, QStringLiteral("Count must be a positive number"));
    int newAccount = 0, autoConf = 0;
    if (!flagValue(r.field("NewAccount"), &newAccount) || !flagValue(r.field("AutoConf"), &autoConf))
        return say(422, QStringLiteral("NewAccount and AutoConf are flags (0 or 1)"));
    qint64 target = 0;
    QString targetName;
    // The transaction starts before a new account is created, so an early return rolls back both
    // the account and any copied defaults.
    Tx tx(db);
    if (newAccount) {
        targetName = r.field("User").trimmed();
        const QString pass = r.field("Pass");
        if (targetName.size() < 3 || targetName.size() > 50) return say(422, QStringLiteral("new user name: 3 to 50 characters"));
        if (pass.size() < 6 || pass.size() > 200) return say(422, QStringLiteral("new password: 6 to 200 characters"));
        // A name that is not itself an e-mail address gets a synthetic address under a fixed local
        // domain, which fills the NOT NULL UNIQUE email column.
        const QString email = looksLikeMail(targetName) ? targetName : targetName + QStringLiteral("@zantiro.local");
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM users WHERE user=? OR email=?"), {targetName, email}).toInt() > 0)
            return say(409, QStringLiteral("account %1 already exists").arg(targetName));
        QString why;
        target = createUser(targetName, email, pass, &why);
        if (target <= 0) return say(500, why);
        if (autoConf) {
            // A row-value UPDATE copies the sender's default fields onto the new account and marks
            // it initialised.
            db.exec(QStringLiteral("UPDATE users SET (dfuser,dfpass,dfcountry,dfphone,dfwww,initialized)=(SELECT dfuser,dfpass,"
                                   "dfcountry,dfphone,dfwww,'1' FROM users WHERE id=?) WHERE id=?"),
                    {r.userId, target});
        }
    } else {
        targetName = r.field("ToUser").trimmed();
        target = db.scalar(QStringLiteral("SELECT id FROM users WHERE user=? OR email=?"), {targetName, targetName}, 0).toLongLong();
        if (target <= 0) return say(404, QStringLiteral("account %1 not found").arg(targetName));
        // A transfer to the sender's own account is refused.
        if (target == r.userId) return say(422, QStringLiteral("the target account is your own"));
    }
    // Moves the sender's newest Count plugs, by id descending. If fewer exist, all of them move.
    // Example: Count=5 with 3 plugs moves 3, and the reply says "3 plug(s)".
    QSqlQuery q = db.exec(QStringLiteral("UPDATE plugs SET user_id=? WHERE id IN (SELECT id FROM plugs WHERE user_id=? "
                                         "ORDER BY id DESC LIMIT ?)"),
                          {target, r.userId, count});
    const int moved = q.numRowsAffected();
    if (!tx.commit()) return say(500, QStringLiteral("transfer failed"));
    // Feeders are added after the commit, outside the transaction. The outcome of autoAddFeeders
    // does not change the reply.
    if (newAccount && autoConf) {
        const int country = db.scalar(QStringLiteral("SELECT dfcountry FROM users WHERE id=?"), {target}).toInt();
        QString why;
        autoAddFeeders(target, country, &why);
    }
    return say(200, QStringLiteral("OK: %1 plug(s) transferred to %2").arg(moved).arg(targetName));
}

}  // namespace svc
