/*
 * Keeps the program-wide base URLs and version, plus a table of the [service] keys read from an
 * INI file. LoadInstallSettings fills the table and then replaces each URL default only when its
 * key is non-empty; ServiceSetting reads the table afterwards, empty for any key not read.
 */
#include "app/Globals.h"

#include <QCoreApplication>
#include <QHash>
#include <QSettings>

#include "config/Paths.h"

QString ApiBaseUrl = QStringLiteral("http://127.0.0.1:8642/api/");
QString SiteBaseUrl = QStringLiteral("http://127.0.0.1:8642/site/");
const double AppVersion = 0.7;

namespace {
QHash<QString, QString>& settings() {
    // Function-local static, so the table exists from its first use on.
    static QHash<QString, QString> s;
    return s;
}
} // namespace

void LoadInstallSettings(const QString& path) {
    const QString file = path.isEmpty() ? Paths::ServiceIniFile() : path;
    QSettings ini(file, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("service"));
    for (const QString& k : ini.childKeys()) settings().insert(k, ini.value(k).toString());
    ini.endGroup();
    if (!ServiceSetting(QStringLiteral("api_base_url")).isEmpty()) ApiBaseUrl = ServiceSetting(QStringLiteral("api_base_url"));
    if (!ServiceSetting(QStringLiteral("site_base_url")).isEmpty()) SiteBaseUrl = ServiceSetting(QStringLiteral("site_base_url"));
}

QString ServiceSetting(const QString& key) { return settings().value(key); }
