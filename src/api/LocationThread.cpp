/*
 * Searches a country's localities: the country id fills {id} in the path and the typed term goes
 * out pre-encoded.
 */
#include "api/LocationThread.h"

void TLocationThread::SearchLocations(const QString& countryId, const QString& term) {
    Prepare(QStringLiteral("plug/location/country/{id}/cities/subcities/search"), TRESTRequestMethod::rmGET);
    Rest->AddParam(QStringLiteral("id"), countryId, TRESTRequestParameterKind::pkURLSEGMENT);
    Rest->AddEncodedParam(QStringLiteral("subcityterm"), term);
    Start();
}
