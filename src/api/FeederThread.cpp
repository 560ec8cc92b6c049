/*
 * Builds the feeder requests. Each method calls Prepare, adds fields, then calls Start.
 * URL-segment parameters fill the matching {name} placeholder in the path. ReadFeeder is static
 * and copies an answer's values back into a Models::Feeder.
 */
#include "api/FeederThread.h"

using PK = TRESTRequestParameterKind;

void TFeederThread::ListFeeders(int page, const QString& search) {
    Prepare(QStringLiteral("feeders"), TRESTRequestMethod::rmGET);
    Rest->AddParam(QStringLiteral("page"), QString::number(page));
    Rest->AddEncodedParam(QStringLiteral("search"), search);
    Start();
}

void TFeederThread::GetFeeder(int id) {
    Prepare(QStringLiteral("feeder/{id}"), TRESTRequestMethod::rmGET);
    // pkURLSEGMENT puts the id into {id}; for 12 the path becomes "feeder/12".
    Rest->AddParam(QStringLiteral("id"), QString::number(id), PK::pkURLSEGMENT);
    Start();
}

void TFeederThread::AddFeeder(const Models::Feeder& feeder) {
    Prepare(QStringLiteral("feeder"), TRESTRequestMethod::rmPOST);
    Rest->AddParam(QStringLiteral("type"), feeder.type);
    Rest->AddEncodedParam(QStringLiteral("name"), feeder.name);
    Rest->AddEncodedParam(QStringLiteral("fuser"), feeder.fuser);
    Rest->AddEncodedParam(QStringLiteral("fpass"), feeder.fpass);
    Start();
}

void TFeederThread::UpdateFeeder(const Models::Feeder& feeder) {
    Prepare(QStringLiteral("feeder/{id}"), TRESTRequestMethod::rmPUT);
    // The id comes from the record itself, so feeder.id must be set before an update.
    Rest->AddParam(QStringLiteral("id"), QString::number(feeder.id), PK::pkURLSEGMENT);
    Rest->AddParam(QStringLiteral("type"), feeder.type);
    Rest->AddEncodedParam(QStringLiteral("name"), feeder.name);
    Rest->AddEncodedParam(QStringLiteral("fuser"), feeder.fuser);
    Rest->AddEncodedParam(QStringLiteral("fpass"), feeder.fpass);
    Start();
}

void TFeederThread::DeleteFeeder(int id) {
    // Stored before the request goes out, so the completion handler can tell which feeder was
    // deleted.
    FeederId = id;
    Prepare(QStringLiteral("feeder/{id}"), TRESTRequestMethod::rmDELETE);
    Rest->AddParam(QStringLiteral("id"), QString::number(id), PK::pkURLSEGMENT);
    Start();
}

void TFeederThread::DeleteAllFeeders() {
    Prepare(QStringLiteral("feeders"), TRESTRequestMethod::rmDELETE);
    Start();
}

void TFeederThread::AutoAddFeeders(int countryId) {
    Prepare(QStringLiteral("feeders/autoadd/{CountryId}"), TRESTRequestMethod::rmPOST);
    // The country id fills {CountryId} in the path; the request has no body fields.
    Rest->AddParam(QStringLiteral("CountryId"), QString::number(countryId), PK::pkURLSEGMENT);
    Start();
}

void TFeederThread::ReadFeeder(const TRESTResponse& response, Models::Feeder& feeder) {
    QString v;
    if (response.GetSimpleValue(QStringLiteral("id"), v)) {
        bool ok = false;
        // The id is trimmed before parsing: " 42 " becomes 42. Text that does not parse, such as
        // "abc", leaves feeder.id unchanged.
        const int id = v.trimmed().toInt(&ok);
        if (ok) feeder.id = id;
    }
    // The other members are copied as given, with no trimming, and only when present.
    if (response.GetSimpleValue(QStringLiteral("name"), v)) feeder.name = v;
    if (response.GetSimpleValue(QStringLiteral("type"), v)) feeder.type = v;
    if (response.GetSimpleValue(QStringLiteral("fuser"), v)) feeder.fuser = v;
    if (response.GetSimpleValue(QStringLiteral("fpass"), v)) feeder.fpass = v;
}
