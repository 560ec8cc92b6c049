/*
 * Fills the worker's REST channel for one maps request and starts it. The constructor takes
 * Settings.MapsBaseUrl, under which StaticMap and Geocode add their paths and query fields.
 * NearbySearch instead switches the channel to the places base URL and sends the API key. It also
 * records the origin, the location, the page offset and the types, so that its handler can compute
 * distances and ask for a next page with the same search.
 */
#include "maps/GMapsThread.h"

#include "maps/MapsCore.h"

TGMapsThread::TSettings TGMapsThread::Settings;

TGMapsThread::TGMapsThread(Handler onTerminate, TForm1* form)
    : TWorkerThread(QStringLiteral("TGMapsThread"), Settings.MapsBaseUrl, std::move(onTerminate), form, QString()) {}

void TGMapsThread::StaticMap(const QString& centre, const QString& zoom, const QString& icon, bool withMarker) {
    Prepare(QStringLiteral("staticmap"), TRESTRequestMethod::rmGET);
    Rest->AddParam(QStringLiteral("center"), centre);
    Rest->AddParam(QStringLiteral("zoom"), zoom);
    Rest->AddParam(QStringLiteral("size"), QStringLiteral("660x330"));
    Rest->AddParam(QStringLiteral("scale"), QStringLiteral("2"));
    Rest->AddParam(QStringLiteral("maptype"), QStringLiteral("roadmap"));
    Rest->AddParam(QStringLiteral("markers"), Maps::MarkerValue(centre, icon, withMarker, Settings.IconsUrl));
    Start();
}

void TGMapsThread::Geocode(const QString& address) {
    Prepare(QStringLiteral("geocode/json"), TRESTRequestMethod::rmGET);
    Rest->AddParam(QStringLiteral("address"), address);
    Rest->AddParam(QStringLiteral("sensor"), QStringLiteral("false"));
    Start();
}

void TGMapsThread::NearbySearch(const QString& lat, const QString& lng, int pageOffset, const QString& pageToken,
                                const QString& types, const QString& location) {
    OriginLat = Maps::CoordValue(lat);
    OriginLng = Maps::CoordValue(lng);
    Location = location;
    PageOffset = pageOffset;
    Types = types;
    // The channel was built on the maps base URL, but the nearby search lives under the places
    // service, so the base is switched here before the request is prepared.
    Rest->BaseURL = Settings.PlacesBaseUrl;
    Prepare(QStringLiteral("place/nearbysearch/json"), TRESTRequestMethod::rmGET);
    Rest->AddParam(QStringLiteral("key"), Settings.ApiKey);
    Rest->AddParam(QStringLiteral("location"), location);
    Rest->AddParam(QStringLiteral("rankby"), QStringLiteral("distance"));
    Rest->AddParam(QStringLiteral("sensor"), QStringLiteral("false"));
    Rest->AddParam(QStringLiteral("types"), types);
    // Reset on every call so that only a next-page request (one carrying a token) waits
    // PageTokenDelayMs. A first page with an empty token goes out without that wait.
    Delay = 0;
    if (!pageToken.isEmpty()) {
        Rest->AddParam(QStringLiteral("pagetoken"), pageToken);
        Delay = Settings.PageTokenDelayMs;
    }
    Start();
}
