#include "app/Globals.h"

QString ApiBaseUrl = QStringLiteral("http://127.0.0.1:8642/api/");
QString SiteBaseUrl = QStringLiteral("http://127.0.0.1:8642/site/");
const double AppVersion = 0.7;

void LoadInstallSettings() {}
