/*
 * Checks the maps worker's requests on the wire and the helpers in Maps that turn answers into
 * description lines. init points the worker's static settings at a recording server under
 * maps/api/ paths. runMaps starts one worker and waits for its handler, then the recorded
 * request's path, field names and values are compared in order. The other tests call the helpers
 * directly with fixed inputs: distance between coordinates, distance wording per locale, line
 * templates, type lists, and reading geocode and nearby-search answers, including where a page
 * stops at the radius.
 */
#include <QtTest>

#include <QJsonDocument>
#include <QUrl>

#include "maps/GMapsThread.h"
#include "maps/MapsCore.h"
#include "support/RecordingServer.h"

namespace {
// Runs one maps request against the server and waits for its handler.
template <class Op>
bool runMaps(RecordingServer& srv, Op op) {
    // The handler only flags completion through the captured done.
    bool done = false;
    auto* t = new TGMapsThread([&done](TWorkerThread*) { done = true; }, nullptr);
    op(t);
    QDeadlineTimer deadline(10000);
    while (!done && !deadline.hasExpired()) QTest::qWait(10);
    // False when the handler did not run within 10 s or no request was recorded.
    return done && srv.count() > 0;
}
// One form decoding ("+" is a blank), as a server reads a query value.
QByteArray decoded(QByteArray v) { return QByteArray::fromPercentEncoding(v.replace('+', ' ')); }
} // namespace

class TestMapsCore : public QObject {
    Q_OBJECT
    RecordingServer srv;

private slots:
    void init() {
        srv.reset();
        // Settings are static, so each test resets them; the icons address is only written into
        // marker values, never requested.
        TGMapsThread::Settings.MapsBaseUrl = srv.baseUrl(QStringLiteral("maps/api/"));
        TGMapsThread::Settings.PlacesBaseUrl = srv.baseUrl(QStringLiteral("places/maps/api/"));
        TGMapsThread::Settings.IconsUrl = QStringLiteral("http://icons.test/mapfiles/ms/icons/");
        TGMapsThread::Settings.ApiKey = QStringLiteral("KEY_123");
    }

    void staticMapWire_data() {
        QTest::addColumn<QString>("centre");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("marker");
        QTest::addColumn<QByteArray>("markers");
        QTest::newRow("blank, comma, period") << "Str. Mare 5, Cluj" << "STANDARD" << true
                                              << QByteArray("color:blue|label:S|Str.%20Mare%205%2C%20Cluj");
        QTest::newRow("diacritics as UTF-8") << QString::fromUtf8("Brașov, Țară") << "STANDARD" << true
                                             << QByteArray("color:blue|label:S|Bra%C8%99ov%2C%20%C8%9Aar%C4%83");
        // "%41" passes through as it is, while the lone "%" becomes %25.
        QTest::newRow("existing escape kept") << "Piata %41 100%" << "STANDARD" << true
                                              << QByteArray("color:blue|label:S|Piata%20%41%20100%25");
        // With an icon the marker names IconsUrl + icon + ".png", and its '|' separators arrive as
        // %7C, unlike the STANDARD rows.
        QTest::newRow("icon") << "Iasi 1" << "bus" << true
                              << QByteArray("icon:http://icons.test/mapfiles/ms/icons/bus.png%7Cshadow:true%7CIasi%201");
        // Without a marker the markers field is still sent, empty.
        QTest::newRow("no marker") << "Iasi" << "bus" << false << QByteArray();
    }
    void staticMapWire() {
        QFETCH(QString, centre);
        QFETCH(QString, icon);
        QFETCH(bool, marker);
        QFETCH(QByteArray, markers);
        QVERIFY(runMaps(srv, [&](TGMapsThread* t) { t->StaticMap(centre, QStringLiteral("15"), icon, marker); }));
        const RecordedRequest& r = srv.last();
        QCOMPARE(r.method, QByteArray("GET"));
        QCOMPARE(r.path, QByteArray("/maps/api/staticmap"));
        // Names are compared in order, which is why values below are read by index.
        QCOMPARE(r.queryNames(), (QList<QByteArray>{"center", "zoom", "size", "scale", "maptype", "markers"}));
        const auto f = r.queryFields();
        QCOMPARE(decoded(f.at(0).second), centre.toUtf8());
        QCOMPARE(f.at(1).second, QByteArray("15"));
        QCOMPARE(f.at(2).second, QByteArray("660x330"));
        QCOMPARE(f.at(3).second, QByteArray("2"));
        QCOMPARE(f.at(4).second, QByteArray("roadmap"));
        // The channel encodes the marker value once more; one decoding gives it back.
        QCOMPARE(decoded(f.at(5).second), markers);
        QCOMPARE(r.header("token"), QByteArray());
    }

    void geocodeWire() {
        QVERIFY(runMaps(srv, [](TGMapsThread* t) { t->Geocode(QString::fromUtf8("Strada Lungă 3, Romania")); }));
        const RecordedRequest& r = srv.last();
        QCOMPARE(r.path, QByteArray("/maps/api/geocode/json"));
        QCOMPARE(r.queryNames(), (QList<QByteArray>{"address", "sensor"}));
        QCOMPARE(decoded(r.queryFields().at(0).second), QString::fromUtf8("Strada Lungă 3, Romania").toUtf8());
        QCOMPARE(r.queryFields().at(1).second, QByteArray("false"));
    }

    void nearbyWire_data() {
        QTest::addColumn<QString>("token");
        QTest::newRow("first page") << QString();
        QTest::newRow("next page") << QStringLiteral("TOK/2");
    }
    void nearbyWire() {
        QFETCH(QString, token);
        TGMapsThread* seen = nullptr;
        int offset = -1;
        double lat = 0, lng = 0;
        auto* t = new TGMapsThread(
            [&](TWorkerThread* w) {
                // The handler reads offset and origin back from the finished worker; the
                // static_cast relies on it being a TGMapsThread.
                auto* g = static_cast<TGMapsThread*>(w);
                seen = g;
                offset = g->PageOffset;
                lat = g->OriginLat;
                lng = g->OriginLng;
            },
            nullptr);
        t->NearbySearch(QStringLiteral("44.4268"), QStringLiteral("26.1025"), 20, token, QStringLiteral("cafe|zoo"),
                        QStringLiteral("44.4268,26.1025"));
        // Read right after the call: both rows, with or without a token, go out with no delay.
        QCOMPARE(t->Delay, 0);
        QTRY_VERIFY(seen);
        QCOMPARE(offset, 20);
        QCOMPARE(lat, 44.4268);
        QCOMPARE(lng, 26.1025);
        const RecordedRequest& r = srv.last();
        QCOMPARE(r.path, QByteArray("/places/maps/api/place/nearbysearch/json"));
        QList<QByteArray> names{"key", "location", "rankby", "sensor", "types"};
        // pagetoken is appended last, and only when a token is given.
        if (!token.isEmpty()) names << "pagetoken";
        QCOMPARE(r.queryNames(), names);
        const auto f = r.queryFields();
        QCOMPARE(f.at(0).second, QByteArray("KEY_123"));
        QCOMPARE(decoded(f.at(1).second), QByteArray("44.4268,26.1025"));
        QCOMPARE(f.at(2).second, QByteArray("distance"));
        QCOMPARE(f.at(3).second, QByteArray("false"));
        QCOMPARE(decoded(f.at(4).second), QByteArray("cafe|zoo"));
        // The slash in "TOK/2" must survive one decoding.
        if (!token.isEmpty()) QCOMPARE(decoded(f.at(5).second), token.toUtf8());
    }

    void distance() {
        // One degree along the equator: 111.195 km fits a sphere of radius 6371 km (6371 × π /
        // 180).
        QVERIFY(qAbs(Maps::DistanceKm(0, 0, 0, 1) - 111.195) < 0.001);
        QCOMPARE(Maps::DistanceKm(45.5, 25.5, 45.5, 25.5), 0.0);
        // Bucharest to Cluj is about 324 km as the crow flies.
        QVERIFY(qAbs(Maps::DistanceKm(44.4268, 26.1025, 46.7712, 23.6236) - 324.0) < 2.0);
    }

    void wording_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<double>("km");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // Item 0 words 0.05 km under its own key with 1, and 0.5 km as 5 with the fraction
        // dropped; item 1 rounds metres to tens (123.4 → 120, 125.7 → 130); item 2 gives km with
        // two decimals; -1 gives nothing.
        QTest::newRow("50 m on foot") << 0 << 0.05 << "en_US" << "mapernerbylist1b" << "1";
        QTest::newRow("minutes truncated") << 0 << 0.5 << "en_US" << "mapernerbylist1" << "5";
        QTest::newRow("metres round down") << 1 << 0.1234 << "en_US" << "mapernerbylist2" << "120";
        QTest::newRow("metres round up") << 1 << 0.1257 << "en_US" << "mapernerbylist2" << "130";
        QTest::newRow("km grouped") << 2 << 1234.567 << "en_US" << "mapernerbylist3" << "1,234.57";
        // Same distance as the row above; the locale changes only the grouping and decimal
        // separators.
        QTest::newRow("km local separators") << 2 << 1234.567 << "de_DE" << "mapernerbylist3" << "1.234,57";
        QTest::newRow("no wording") << -1 << 1.0 << "en_US" << "" << "";
    }
    void wording() {
        QFETCH(int, item);
        QFETCH(double, km);
        QFETCH(QString, locale);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const auto w = Maps::WordDistance(item, km, QLocale(locale));
        QCOMPARE(w.Key, key);
        QCOMPARE(w.Value, value);
    }

    void lineTemplates() {
        // Both placeholder styles are filled in order: %1 and %2, and %s and %d.
        QCOMPARE(Maps::FormatLine(QStringLiteral("%1 - %2 m"), QStringLiteral("Muzeu"), QStringLiteral("120")),
                 QStringLiteral("Muzeu - 120 m"));
        QCOMPARE(Maps::FormatLine(QStringLiteral("%s la %d minute"), QStringLiteral("Gara"), QStringLiteral("4")),
                 QStringLiteral("Gara la 4 minute"));
        QCOMPARE(Maps::FormatCount(QStringLiteral("%1 places added"), 60), QStringLiteral("60 places added"));
    }

    void typeLists() {
        QCOMPARE(Maps::MarkerIcons().size(), 34);
        QCOMPARE(Maps::PlaceTypes().size(), 24);
        QVERIFY(Maps::DefaultPlaceTypeList().startsWith(QLatin1String("airport|amusement_park|")));
        QVERIFY(Maps::DefaultPlaceTypeList().endsWith(QLatin1String("|zoo")));
        // Each ticked name is followed by '|'; nothing ticked gives an empty string, not a lone
        // separator.
        QCOMPARE(Maps::PlaceTypeListFromTicks({"a", "b", "c"}, {true, false, true}), QStringLiteral("a|c|"));
        QCOMPARE(Maps::PlaceTypeListFromTicks({"a", "b"}, {false, false}), QString());
    }

    void geocodeAnswer() {
        // lat and lng start as junk, so the check shows they are overwritten on success.
        QString lat = QStringLiteral("x"), lng = QStringLiteral("y");
        QVERIFY(Maps::GeocodeLocation(QJsonDocument::fromJson(
                                          R"({"results":[{"geometry":{"location":{"lat":44.4268,"lng":26.1025}}}]})"),
                                      lat, lng));
        QCOMPARE(lat, QStringLiteral("44.4268"));
        QCOMPARE(lng, QStringLiteral("26.1025"));
        // An empty results array and a result without a location both fail.
        QVERIFY(!Maps::GeocodeLocation(QJsonDocument::fromJson(R"({"results":[]})"), lat, lng));
        QVERIFY(!Maps::GeocodeLocation(QJsonDocument::fromJson(R"({"results":[{"geometry":{}}]})"), lat, lng));
    }

    // A page is listed up to the first place at or beyond the radius; a page
    // walked to its end passes on its next-page token.
    void nearbyPage() {
        // Maps each key to fixed text: a bus prefix, a heading, and "%1 %2 m" for any other key.
        auto text = [](const QString& k) { return k == QLatin1String("mapernerbybus") ? QStringLiteral("Bus: ")
                                                : k == QLatin1String("mapernerbylist") ? QStringLiteral("Nearby:")
                                                                                       : QStringLiteral("%1 %2 m"); };
        const double lat0 = 44.0, lng0 = 26.0;
        auto place = [](const char* name, double lat, const char* type) {
            return QStringLiteral(R"({"name":"%1","types":["%3"],"geometry":{"location":{"lat":%2,"lng":26.0}}})")
                .arg(QLatin1String(name), QString::number(lat, 'f', 6), QLatin1String(type));
        };
        // 0.002 deg of latitude is about 222 m; 0.006 about 667 m; 0.009 about 1001 m.
        const QString body = QStringLiteral(R"({"results":[%1,%2,%3],"next_page_token":"N2"})")
                                 .arg(place("Cafe", 44.002, "cafe"), place("Gara", 44.006, "bus_station"),
                                      place("Far", 44.009, "zoo"));
        // Radius 1 km at offset 0: Cafe (~222 m) and Gara (~667 m) are listed rounded to tens of
        // metres, Gara with the bus prefix as a bus_station; Far (~1001 m) stops the page, so it
        // is incomplete and keeps its token back.
        auto page = Maps::ReadNearbyPage(QJsonDocument::fromJson(body.toUtf8()), lat0, lng0, 0, 1.0, 1, text);
        QVERIFY(page.Valid);
        QCOMPARE(page.Lines, (QStringList{"Nearby:", "Cafe 220 m", "Bus: Gara 670 m"}));
        QCOMPARE(page.Listed, 2);
        QVERIFY(!page.Complete);
        QVERIFY(page.NextPageToken.isEmpty());

        // A place exactly at the radius ends the list too.
        const double atRadius = Maps::DistanceKm(lat0, lng0, 44.002, 26.0);
        // At offset 20 there is no heading, and Cafe at exactly the radius stops the page before
        // any line.
        page = Maps::ReadNearbyPage(QJsonDocument::fromJson(body.toUtf8()), lat0, lng0, 20, atRadius, 1, text);
        QCOMPARE(page.Lines, QStringList());
        QCOMPARE(page.Listed, 0);

        // Everything inside: a later page has no heading and hands on the token.
        page = Maps::ReadNearbyPage(QJsonDocument::fromJson(body.toUtf8()), lat0, lng0, 20, 5.0, 1, text);
        QCOMPARE(page.Lines.size(), 3);
        QVERIFY(page.Complete);
        QCOMPARE(page.NextPageToken, QStringLiteral("N2"));

        // An answer without results is not Valid.
        QVERIFY(!Maps::ReadNearbyPage(QJsonDocument::fromJson("{}"), lat0, lng0, 0, 1, 1, text).Valid);
    }
};

QTEST_GUILESS_MAIN(TestMapsCore)
#include "tst_mapscore.moc"
