#pragma once
#include <QString>

// Program-wide values set before the main window exists.
extern QString ApiBaseUrl;   // the service's API base URL, ends in "/"
extern QString SiteBaseUrl;  // the service's web site base URL, ends in "/"
extern const double AppVersion;

// Installation settings from res/service.ini (read-only; see InstallSettings).
void LoadInstallSettings();
