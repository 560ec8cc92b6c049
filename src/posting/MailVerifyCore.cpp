/*
 * Turns the mail-verification part of an answer into a Models::MailVerify and maps mail addresses
 * to IMAP hosts from one small provider table. ReadMailVerify reads text members through text()
 * and flags and numbers through integer(). integer() writes its out value only on success, so
 * members that are absent or unreadable keep the values of a default-constructed MailVerify.
 */
#include "posting/MailVerifyCore.h"

#include <QJsonValue>
#include <QStringList>

namespace Posting {

namespace {
struct Provider { const char* domain; const char* host; };
const Provider kProviders[] = {
    {"gmail.com", "imap.gmail.com"},
    {"yahoo.com", "imap.mail.yahoo.com"},
    {"outlook.com", "outlook.office365.com"},
};

// Null reads "null", and numbers are written with up to 15 significant digits, so 993 reads "993".
// Absent members, arrays and objects read as empty.
QString text(const QJsonObject& o, const char* name) {
    const QJsonValue v = o.value(QLatin1String(name));
    if (v.isNull()) return QStringLiteral("null");
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 15);
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

// Present and not null: the member's value as an integer (numbers, numeric
// texts and booleans are accepted).
bool integer(const QJsonObject& o, const char* name, int& out) {
    const QJsonValue v = o.value(QLatin1String(name));
    if (v.isUndefined() || v.isNull()) return false;
    if (v.isDouble()) { out = v.toInt(); return true; }
    if (v.isBool()) { out = v.toBool() ? 1 : 0; return true; }
    if (v.isString()) {
        bool ok = false;
        // The text is trimmed, so " 30 " reads 30. A text such as "abc" returns false and leaves
        // out untouched.
        const int n = v.toString().trimmed().toInt(&ok);
        if (ok) out = n;
        return ok;
    }
    return false;
}
} // namespace

Models::MailVerify ReadMailVerify(const QJsonObject& o) {
    Models::MailVerify m;
    m.verifymail = text(o, "verifymail");
    m.verifymailpass = text(o, "verifymailpass");
    m.verifytype = text(o, "verifytype");
    m.verifyevery = text(o, "verifyevery");
    m.mail_offset = text(o, "mail_offset");
    m.activated_moveto = text(o, "activated_moveto");
    m.server = text(o, "server");
    int n = 0;
    // Any non-zero value turns a flag on; 0, "0" and false turn it off.
    if (integer(o, "auto_offset", n)) m.auto_offset = n != 0;
    if (integer(o, "mail_unknown_st", n)) m.mail_unknown_st = n != 0;
    if (integer(o, "mail_imposible_st", n)) m.mail_imposible_st = n != 0;
    if (integer(o, "oldmail_delete", n)) m.oldmail_delete = n != 0;
    if (integer(o, "oldmail_days", n)) m.oldmail_days = n;
    if (integer(o, "port", n)) m.port = n;
    return m;
}

QString GuessMailServer(const QString& address) {
    for (const Provider& p : kProviders)
        if (address.contains(QLatin1String(p.domain), Qt::CaseSensitive)) return QLatin1String(p.host);
    return QString();
}

QStringList KnownMailServers() {
    QStringList out;
    for (const Provider& p : kProviders) out << QLatin1String(p.host);
    return out;
}

} // namespace Posting
