#pragma once
// The maps worker: one request to the static-map, geocoding or nearby-search
// service. Outside services get no service token.
#include "api/WorkerThread.h"

class TGMapsThread : public TWorkerThread {
    Q_OBJECT
public:
    // Where the map services live; the map dialog fills these from the
    // installation settings before it starts a request. Each URL ends in "/".
    struct TSettings {
        QString MapsBaseUrl;     // static map and geocoding ("staticmap", "geocode/json")
        QString PlacesBaseUrl;   // nearby search ("place/nearbysearch/json")
        QString IconsUrl;        // marker pictures: IconsUrl + name + ".png"
        QString ApiKey;          // sent with the nearby search only
        int PageTokenDelayMs = 0;  // wait before asking for a next page (its token may need time)
    };
    static TSettings Settings;

    TGMapsThread(Handler onTerminate, TForm1* form);

    // Kept for the nearby-search handler.
    double OriginLat = 0.0;
    double OriginLng = 0.0;
    QString Location;        // "lat,lng"
    int PageOffset = 0;      // places listed by earlier pages
    QString Types;           // the place-type list of the search

    void StaticMap(const QString& centre, const QString& zoom, const QString& icon, bool withMarker);
    void Geocode(const QString& address);
    void NearbySearch(const QString& lat, const QString& lng, int pageOffset, const QString& pageToken,
                      const QString& types, const QString& location);
};
