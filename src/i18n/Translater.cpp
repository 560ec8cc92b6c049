#include "i18n/Translater.h"

TTranslater::TTranslater(const QString& language) { LoadCatalogue(language); }
void TTranslater::LoadCatalogue(const QString&) {}
QString TTranslater::MessageText(const QString& key) { return Messages[key]; }
