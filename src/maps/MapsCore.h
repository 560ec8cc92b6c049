#pragma once
// Map and nearby-places logic without widgets: the marker value of a static
// map, the great-circle distance, the wording of a place line and the reading
// of the geocoding and nearby-search answers.
#include <QJsonDocument>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <functional>

namespace Maps {

// Marker pictures offered in ComboBox18, in item order ("STANDARD" is the
// plain blue marker; every other name is a picture in the icon folder).
const QStringList& MarkerIcons();
// Place types, in check-box order.
const QStringList& PlaceTypes();
// Every place type joined with "|" (no trailing "|"): the list sent until the
// user narrows it in the options callout.
QString DefaultPlaceTypeList();
// The list built from the ticked boxes: each ticked type followed by "|".
QString PlaceTypeListFromTicks(const QStringList& types, const QList<bool>& ticked);

// Percent-encoding of the centre text inside the marker value: letters, digits
// and "-._~" are copied, an existing "%XX" escape is kept as it is, every other
// UTF-8 byte (the blank included) becomes "%" and two upper-case hex digits.
QString MarkerEncode(const QString& text);

// The "markers" value of a static map: empty without a marker, the blue "S"
// marker for "STANDARD", otherwise an icon from iconsUrl (ends in "/").
QString MarkerValue(const QString& centre, const QString& icon, bool withMarker, const QString& iconsUrl);

// Great-circle distance in km (haversine on a 12742 km diameter).
double DistanceKm(double lat1, double lng1, double lat2, double lng2);

// How far a place is, worded as chosen in ComboBox19 (0 minutes on foot,
// 1 metres rounded to 10, 2 kilometres with two decimals; other: nothing).
struct DistanceWording {
    QString Key;    // message key of the line; empty for "no wording"
    QString Value;  // the distance as text
    QString PluralKey;  // counted message key for the value, when the wording counts (minutes)
    qint64 Count = -1;
};
DistanceWording WordDistance(int item, double km, const QLocale& locale = QLocale());

// Fills a translated line template with the place name and the value: "%1" and
// "%2" are used when present, otherwise the first two "%s"/"%d" in order.
QString FormatLine(const QString& pattern, const QString& name, const QString& value);
// The same with one number ("%1", "%d" or "%s").
QString FormatCount(const QString& pattern, int count);

// Decimal text of a coordinate as the answer gave it (shortest round trip, ".").
QString CoordText(double v);
// Decimal text with "." read as a number; 0 when it is not one.
double CoordValue(const QString& text, bool* ok = nullptr);

// Coordinates of the first geocoding result; false when the answer has none.
bool GeocodeLocation(const QJsonDocument& answer, QString& lat, QString& lng);

// One page of nearby places turned into description lines.
struct NearbyPage {
    QStringList Lines;       // the heading (first page only) and one line per place
    int Listed = 0;          // places listed from this page
    bool Complete = false;   // every result was inside the radius
    QString NextPageToken;   // only set when Complete and the answer has one
    bool Valid = false;      // the answer had a "results" array
};
using MessageLookup = std::function<QString(const QString&)>;
// A counted message in the plural form for the count (TTranslater::PluralText).
using PluralLookup = std::function<QString(const QString&, qint64)>;
NearbyPage ReadNearbyPage(const QJsonDocument& answer, double originLat, double originLng, int pageOffset,
                          double radiusKm, int wording, const MessageLookup& text,
                          const QLocale& locale = QLocale(), const PluralLookup& plural = {});

} // namespace Maps
