// Reference data every installation starts with (countries, cities,
// localities, the site catalogue, category forms) and the demo account.
#pragma once

#include <QByteArray>
#include <QString>

namespace svc {

class Db;
class Service;

void seedReference(Db& db);
bool countryExists(Db& db, int countryId);
QString countryName(Db& db, int countryId);
// The optional-fields form of a category key "CAT_n"; empty for unknown keys.
QByteArray optionalsForm(const QString& categoryKey);
// Lower case without diacritics, for forgiving place-name search.
QString foldName(const QString& s);
// A generated ad photo (JPEG) with a caption.
QByteArray demoPhoto(const QString& caption, int hue, int w = 800, int h = 600);

extern const char* const kDemoUser;
extern const char* const kDemoPassword;
void seedDemo(Service& s);

}  // namespace svc
