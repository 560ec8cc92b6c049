/*
 * Pure account rules with no shared state. ReadAccount copies a REST answer into a user record
 * plus a bundle of optional defaults, committing only when the required fields are present.
 * EnterMode maps the record to the page to enter, ParseVersion and SameVersion read and compare
 * the service's version text, and the URL builders append fixed paths and percent-encoded values
 * to a site base.
 */
#include "account/AccountCore.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>
#include <cmath>

#include "api/TRESTC.h"

namespace AccountCore {

bool ReadAccount(const TRESTResponse& r, Models::user_info& user, AccountDefaults& d) {
    if (!r.JSONValue().isObject()) return false;
    // Works on a copy so an early false return leaves the caller's record exactly as it was; the
    // copy is committed only at the end.
    Models::user_info u = user;
    if (!r.GetSimpleValue(QStringLiteral("id"), u.id)) return false;
    if (!r.GetSimpleValue(QStringLiteral("user"), u.user)) return false;
    // These fields are optional, so their results are ignored and a missing one does not fail the
    // read.
    r.GetSimpleValue(QStringLiteral("type"), u.type);
    r.GetSimpleValue(QStringLiteral("credits"), u.credits);
    r.GetSimpleValue(QStringLiteral("email"), u.email);
    r.GetSimpleValue(QStringLiteral("pdaemon"), u.pdaemon);
    r.GetSimpleValue(QStringLiteral("initialized"), u.initialized);

    // Reset so values from an earlier call cannot leak in; each optional is set only when its key
    // is present.
    d = AccountDefaults();
    QString country;
    if (r.GetSimpleValue(QStringLiteral("dfcountry"), country)) {
        bool ok = false;
        // Trimmed first, so " 3 " gives 3 and is stored back as "3". Inputs like "3a" or "" fail,
        // and neither d.country nor u.dfcountry changes.
        const int id = country.trimmed().toInt(&ok);
        if (ok) {
            d.country = id;
            u.dfcountry = QString::number(id);
        }
    }
    QString v;
    if (r.GetSimpleValue(QStringLiteral("dfuser"), v)) d.dfuser = v;
    if (r.GetSimpleValue(QStringLiteral("dfpass"), v)) d.dfpass = v;
    if (r.GetSimpleValue(QStringLiteral("dfphone"), v)) d.dfphone = v;
    if (r.GetSimpleValue(QStringLiteral("dfwww"), v)) d.dfwww = v;
    user = u;
    return true;
}

int EnterMode(const Models::user_info& user) {
    // Checked first, so a "NOU" account that is also uninitialized yields 2, not 1.
    if (user.type == QLatin1String("NOU")) return 2;
    if (user.initialized == QLatin1String("0")) return 1;
    return 0;
}

bool ParseVersion(const QString& body, double& version) {
    // Accepts "2", "+2.", ".5" and " 1.25 ". Rejects "1e3", "1,5", "." and "".
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+))\\s*$"));
    const auto m = re.match(body);
    if (!m.hasMatch()) return false;
    bool ok = false;
    const double v = m.captured(1).toDouble(&ok);  // QString::toDouble always reads "." as the separator
    // isfinite also rejects a result that overflows to infinity.
    if (!ok || !std::isfinite(v)) return false;
    version = v;
    return true;
}

bool SameVersion(double a, double b) {
    // Example: 0.7 against 0.7000000000001 differs by 1e-13, within the floor of 1e-12, so they
    // are the same. For values near 1e6 the tolerance grows to about 1e-6.
    const double tol = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
    return std::fabs(a - b) <= tol;
}

// Truncates toward zero: 12.9 gives 12 and -0.5 gives 0.
int Amount(double sliderValue) { return int(std::trunc(sliderValue)); }

namespace {
QString enc(const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); }
} // namespace

// The query starts directly after site, which must already end in "/". The amount needs no
// encoding because it is only digits.
QString CardPaymentUrl(const QString& site, const QString& uid, const QString& email, int amount) {
    return site + QStringLiteral("?p=credit_card&uid=") + enc(uid) + QStringLiteral("&email=") + enc(email) +
           QStringLiteral("&quantity=") + QString::number(amount);
}
QString PayPalUrl(const QString& site, const QString& email, int amount) {
    return site + QStringLiteral("api/TPAGE_paypalpayment.php?uemail=") + enc(email) + QStringLiteral("&quantity=") +
           QString::number(amount);
}
QString SmsUrl(const QString& site, const QString& uid) {
    return site + QStringLiteral("api/TPAGE_smspayment.php?uid=") + enc(uid);
}
QString HelpUrl(const QString& site) { return site + QStringLiteral("faq/index.php?action=artikel&cat=3&id=3"); }
QString FaqUrl(const QString& site) { return site + QStringLiteral("index.php?p=faq"); }
QString ContactUrl(const QString& site) { return site + QStringLiteral("index.php?p=contact"); }
QString DownloadUrl(const QString& site) { return site + QStringLiteral("descarca-aplicatia/"); }

} // namespace AccountCore
