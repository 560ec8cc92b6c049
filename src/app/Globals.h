#pragma once
#include <QString>

// Program-wide values set before the main window exists.
extern QString ApiBaseUrl;   // the service's API base URL, ends in "/"
extern QString SiteBaseUrl;  // the service's web site base URL, ends in "/"
extern const double AppVersion;

// Reads service.ini ([service] section, Paths::ServiceIniFile()) and sets
// ApiBaseUrl and SiteBaseUrl from it. The file is never written by the program.
void LoadInstallSettings(const QString& path = QString());

// One installation setting from service.ini ("maps_base_url", "maps_api_key", ...);
// empty when missing.
QString ServiceSetting(const QString& key);
