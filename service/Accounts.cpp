// Accounts: registration, sign-in with API tokens, password reset, the
// account's default data and the program-version query.
#include "Seed.h"
#include "Service.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSqlQuery>

namespace svc {

// Callers pass 16 and 32, both multiples of four, so fillRange writes every byte of the buffer.
static QByteArray randomBytes(int n) {
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(b.data()), n / 4);
    return b;
}

// Differences are OR-ed over the whole length instead of stopping at the first mismatch, so the
// loop's running time does not depend on where two equal-length values differ.
static bool sameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char d = 0;
    for (qsizetype i = 0; i < a.size(); ++i) d |= static_cast<unsigned char>(a[i] ^ b[i]);
    return d == 0;
}

// Uses PBKDF2 with HMAC-SHA256 and a 32-byte key. The salt and iteration count come from the
// caller, so each stored hash can be checked again with its own parameters.
QByteArray Service::hashPassword(const QString& password, const QByteArray& salt, int iterations) const {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations, 32);
}

// The iteration count is stored in the row beside the hash, so a later change to
// cfg.pbkdf2Iterations still lets older accounts sign in. Returns 0 when the insert fails, and
// only then sets why.
qint64 Service::createUser(const QString& user, const QString& email, const QString& password, QString* why) {
    const QByteArray salt = randomBytes(16);
    const int iter = cfg.pbkdf2Iterations;
    const qint64 id = db.insert(
        QStringLiteral("INSERT INTO users(user,email,pw_hash,pw_salt,pw_iter,created) VALUES(?,?,?,?,?,?)"),
        {user, email, hashPassword(password, salt, iter), salt, iter, nowText()});
    if (id <= 0 && why) *why = QStringLiteral("the account could not be stored");
    return id;
}

// An unknown id yields false. The hash is recomputed with the row's own salt and iteration count
// and compared in full.
bool Service::checkPassword(qint64 userId, const QString& password) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT pw_hash,pw_salt,pw_iter FROM users WHERE id=?"), {userId});
    if (!q.next()) return false;
    return sameBytes(hashPassword(password, q.value(1).toByteArray(), q.value(2).toInt()), q.value(0).toByteArray());
}

// Only this hex SHA-256 of a token is stored, so the plain token exists only in the reply that
// issueToken produces.
static QString tokenHash(const QByteArray& token) {
    return QString::fromLatin1(QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex());
}

// 32 random bytes become 64 hex characters, and that text is the token the client sends back.
QString Service::issueToken(qint64 userId) {
    const QByteArray token = randomBytes(32).toHex();
    db.exec(QStringLiteral("INSERT INTO tokens(token_hash,user_id,created) VALUES(?,?,?)"),
            {tokenHash(token), userId, nowText()});
    return QString::fromLatin1(token);
}

// Anything longer than 200 bytes is rejected before hashing. An unknown token yields 0.
qint64 Service::userForToken(const QByteArray& token) {
    if (token.size() > 200) return 0;
    return db.scalar(QStringLiteral("SELECT user_id FROM tokens WHERE token_hash=?"), {tokenHash(token)}, 0)
        .toLongLong();
}

// An unknown id yields an empty object. Every column except id is sent as a string.
QJsonObject Service::accountJson(qint64 userId) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT id,user,type,credits,email,pdaemon,initialized,dfcountry,dfuser,"
                                         "dfpass,dfphone,dfwww FROM users WHERE id=?"),
                          {userId});
    if (!q.next()) return {};
    return QJsonObject{{"id", q.value(0).toLongLong()},   {"user", q.value(1).toString()},
                       {"type", q.value(2).toString()},    {"credits", q.value(3).toString()},
                       {"email", q.value(4).toString()},   {"pdaemon", q.value(5).toString()},
                       {"initialized", q.value(6).toString()}, {"dfcountry", q.value(7).toString()},
                       {"dfuser", q.value(8).toString()},  {"dfpass", q.value(9).toString()},
                       {"dfphone", q.value(10).toString()}, {"dfwww", q.value(11).toString()}};
}

// Length is counted in UTF-16 units. Any character in the Other_Control category fails the check,
// so "a\tb" is rejected.
static bool plainText(const QString& s, int maxLen) {
    if (s.size() > maxLen) return false;
    for (QChar c : s)
        if (c.category() == QChar::Other_Control) return false;
    return true;
}

void Service::addAccountRoutes() {
    http.route("POST", QStringLiteral("/api/apitoken"), Auth::None, [this](Request& r) {
        const QString user = r.field("user").trimmed(), pass = r.field("password");
        if (user.isEmpty() || pass.isEmpty()) return Reply::error(422, QStringLiteral("user and password are required"));
        // The name matches either column, and both columns are COLLATE NOCASE, so the lookup
        // ignores case.
        const qint64 id = db.scalar(QStringLiteral("SELECT id FROM users WHERE user=? OR email=?"), {user, user}, 0)
                              .toLongLong();
        // An unknown name and a wrong password get the same 401 reply.
        if (id <= 0 || !checkPassword(id, pass)) return Reply::error(401, QStringLiteral("wrong user or password"));
        return Reply::json(QJsonObject{{"api_token", issueToken(id)}, {"id", id}});
    }, Lane::Heavy);

    http.route("POST", QStringLiteral("/api/account"), Auth::None, [this](Request& r) {
        const QString user = r.field("user").trimmed(), email = r.field("email").trimmed();
        const QString pass = r.field("password");
        if (user.size() < 3 || !plainText(user, 50)) return Reply::error(422, QStringLiteral("user name: 3 to 50 characters"));
        if (!looksLikeMail(email)) return Reply::error(422, QStringLiteral("e-mail address is not valid"));
        if (pass.size() < 6 || pass.size() > 200) return Reply::error(422, QStringLiteral("password: 6 to 200 characters"));
        if (r.has("password_confirmation") && r.field("password_confirmation") != pass)
            return Reply::error(422, QStringLiteral("the passwords differ"));
        // The UNIQUE columns still reject a duplicate that arrives between this check and the
        // insert. createUser then returns 0, and the reply is 409 with its reason.
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM users WHERE user=? OR email=?"), {user, email}).toInt() > 0)
            return Reply::error(409, QStringLiteral("user name or e-mail already registered"));
        QString why;
        const qint64 id = createUser(user, email, pass, &why);
        if (id <= 0) return Reply::error(409, why);
        return Reply::json(QJsonObject{{"id", id}, {"user", user}}, 201);
    }, Lane::Heavy);

    http.route("POST", QStringLiteral("/api/password/email"), Auth::None, [this](Request& r) {
        const QString email = r.field("email").trimmed();
        if (!looksLikeMail(email)) return Reply::error(422, QStringLiteral("e-mail address is not valid"));
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM users WHERE email=?"), {email}).toInt() == 0)
            return Reply::error(404, QStringLiteral("no account with that e-mail address"));
        // No mail leaves this machine; the reset link would be sent here.
        qInfo("password reset requested for %s", qPrintable(email));
        return Reply::json(QJsonObject{{"success", 1}, {"message", QStringLiteral("reset link sent")}});
    });

    http.route("GET", QStringLiteral("/api/account"), Auth::Token, [this](Request& r) {
        // The object is read before the update, so the first request still reports "NOU" and later
        // ones report "STANDARD".
        const QJsonObject o = accountJson(r.userId);
        // "NOU" greets a new account once; afterwards it is a standard account.
        if (o.value("type").toString() == QLatin1String("NOU"))
            db.exec(QStringLiteral("UPDATE users SET type='STANDARD' WHERE id=?"), {r.userId});
        return Reply::json(o);
    });

    http.route("PUT", QStringLiteral("/api/account/info"), Auth::Token, [this](Request& r) {
        // The request's "email" and "name" fields are stored in the dfuser and dfpass columns.
        const QString dfuser = r.field("email").trimmed(), dfpass = r.field("name");
        const QString phone = r.field("phone").trimmed(), www = r.field("website").trimmed();
        bool ok = false;
        const int country = r.field("country").trimmed().toInt(&ok);
        if (!ok || !countryExists(db, country)) return Reply::error(422, QStringLiteral("unknown country"));
        if (!plainText(dfuser, 250) || !plainText(dfpass, 250) || !plainText(phone, 50) || !plainText(www, 250))
            return Reply::error(422, QStringLiteral("a field is too long or holds control characters"));
        // Both updates commit together. If any step is left uncommitted, the Tx destructor rolls
        // it back.
        Tx tx(db);
        db.exec(QStringLiteral("UPDATE users SET dfuser=?,dfpass=?,dfcountry=?,dfphone=?,dfwww=? WHERE id=?"),
                {dfuser, dfpass, QString::number(country), phone, www, r.userId});
        if (r.field("updateall") == QLatin1String("true")) {
            db.exec(QStringLiteral("UPDATE users SET initialized='1' WHERE id=?"), {r.userId});
            // Only feeders whose fuser is still empty receive the new defaults, so credentials set
            // on a feeder are kept.
            db.exec(QStringLiteral("UPDATE feeders SET fuser=?,fpass=? WHERE user_id=? AND fuser=''"),
                    {dfuser, dfpass, r.userId});
        }
        if (!tx.commit()) return Reply::error(500, QStringLiteral("could not save"));
        // The reply is re-read from the table, so it shows the values as stored.
        return Reply::json(accountJson(r.userId));
    });

    // Public: the version the download page offers.
    http.route("GET", QStringLiteral("/api/version/window"), Auth::None,
               [](Request&) { return Reply::text(QStringLiteral("0.7")); });
}

}  // namespace svc
