/*
 * Builds the pieces the map and nearby-places features send and show, without any widgets.
 * MarkerValue and MarkerEncode produce the marker parameter of a static map. DistanceKm and
 * WordDistance turn a place's coordinates into a worded distance, and fillPlaceholders puts the
 * name and distance into a translated line. ReadNearbyPage runs that path for each result of a
 * nearby-search answer, while GeocodeLocation, CoordText and CoordValue move coordinates between
 * JSON numbers and "." decimal text. The two lists are function-local statics, built on the first
 * call and shared by every caller.
 */
#include "maps/MapsCore.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <cctype>
#include <cmath>

namespace Maps {

const QStringList& MarkerIcons() {
    static const QStringList icons = {
        QStringLiteral("STANDARD"), QStringLiteral("bus"), QStringLiteral("cabs"), QStringLiteral("camera"),
        QStringLiteral("campfire"), QStringLiteral("campground"), QStringLiteral("caution"),
        QStringLiteral("coffeehouse"), QStringLiteral("convienancestore"), QStringLiteral("cycling"),
        QStringLiteral("dollar"), QStringLiteral("electronics"), QStringLiteral("euro"), QStringLiteral("ferry"),
        QStringLiteral("flag"), QStringLiteral("helicopter"), QStringLiteral("homegardenbusiness"),
        QStringLiteral("info"), QStringLiteral("marina"), QStringLiteral("mechanic"),
        QStringLiteral("motorcycling"), QStringLiteral("parkinglot"), QStringLiteral("pharmacy-us"),
        QStringLiteral("phone"), QStringLiteral("plane"), QStringLiteral("POI"), QStringLiteral("police"),
        QStringLiteral("question"), QStringLiteral("realestate"), QStringLiteral("restaurant"),
        QStringLiteral("salon"), QStringLiteral("shopping"), QStringLiteral("snack_bar"), QStringLiteral("sunny")};
    return icons;
}

const QStringList& PlaceTypes() {
    static const QStringList types = {
        QStringLiteral("airport"), QStringLiteral("amusement_park"), QStringLiteral("aquarium"),
        QStringLiteral("art_gallery"), QStringLiteral("beauty_salon"), QStringLiteral("bus_station"),
        QStringLiteral("cafe"), QStringLiteral("embassy"), QStringLiteral("hospital"),
        QStringLiteral("local_government_office"), QStringLiteral("movie_theater"), QStringLiteral("museum"),
        QStringLiteral("night_club"), QStringLiteral("post_office"), QStringLiteral("restaurant"),
        QStringLiteral("school"), QStringLiteral("shopping_mall"), QStringLiteral("gym"), QStringLiteral("spa"),
        QStringLiteral("stadium"), QStringLiteral("subway_station"), QStringLiteral("train_station"),
        QStringLiteral("university"), QStringLiteral("zoo")};
    return types;
}

QString DefaultPlaceTypeList() { return PlaceTypes().join(QLatin1Char('|')); }

// Walks only as far as the shorter list, so a missing tick counts as unticked. For example, types
// {"cafe", "zoo"} with ticks {true, true} give "cafe|zoo|", and nothing ticked gives an empty
// string.
QString PlaceTypeListFromTicks(const QStringList& types, const QList<bool>& ticked) {
    QString out;
    for (int i = 0; i < types.size() && i < ticked.size(); ++i)
        if (ticked.at(i)) out += types.at(i) + QLatin1Char('|');
    return out;
}

QString MarkerEncode(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    QString out;
    // Every input byte yields at most three output characters, so this reserve covers the worst
    // case.
    out.reserve(utf8.size() * 3);
    for (int i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8.at(i));
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += QLatin1Char(char(c));
        } else if (c == '%' && i + 2 < utf8.size() && isHex(utf8.at(i + 1)) && isHex(utf8.at(i + 2))) {
            // Already an escape: keep it so a text that was encoded once is not encoded twice.
            out += QString::fromLatin1(utf8.mid(i, 3));
            // Skips the two hex digits just copied. The check on i + 2 makes sure both exist, so a
            // trailing "%4" is not kept: it becomes "%25" followed by "4".
            i += 2;
        } else {
            // Pads to two hex digits and upper-cases them, so a blank becomes "%20" and the UTF-8
            // byte 0xC3 becomes "%C3".
            out += QStringLiteral("%%1").arg(int(c), 2, 16, QLatin1Char('0')).toUpper();
        }
    }
    return out;
}

QString MarkerValue(const QString& centre, const QString& icon, bool withMarker, const QString& iconsUrl) {
    if (!withMarker) return QString();
    // An empty icon name is treated like "STANDARD": both give the blue marker labelled S,
    // followed by the encoded centre.
    if (icon.isEmpty() || icon == QLatin1String("STANDARD"))
        return QStringLiteral("color:blue|label:S|") + MarkerEncode(centre);
    return QStringLiteral("icon:") + iconsUrl + icon + QStringLiteral(".png%7Cshadow:true%7C") + MarkerEncode(centre);
}

double DistanceKm(double lat1, double lng1, double lat2, double lng2) {
    // Converts degrees to radians for the haversine formula. Because 12742 km is the earth's
    // diameter, no factor of two is needed. Example: two points one degree of latitude apart give
    // s1 ≈ 0.0087265 and about 111.19 km.
    const double k = M_PI / 180.0;
    const double la1 = lat1 * k, la2 = lat2 * k, lo1 = lng1 * k, lo2 = lng2 * k;
    const double s1 = std::sin((la2 - la1) / 2.0);
    const double s2 = std::sin((lo2 - lo1) / 2.0);
    return 12742.0 * std::asin(std::sqrt(s1 * s1 + std::cos(la1) * std::cos(la2) * s2 * s2));
}

DistanceWording WordDistance(int item, double km, const QLocale& locale) {
    switch (item) {
    case 0: {
        // Truncates and never rounds up. 0.5 km gives 5.55, so 5 minutes. Anything under 0.09 km
        // gives 0 and takes the branch below.
        const qint64 m = qint64(km / 0.09);  // 0.09 km a minute on foot
        // Under one minute still reads as one. It uses its own message key, but keeps the counted
        // key and a count of a single minute.
        if (m == 0) return {QStringLiteral("mapernerbylist1b"), QStringLiteral("1"), QStringLiteral("mapernerbylist1"), 1};
        return {QStringLiteral("mapernerbylist1"), QString::number(m), QStringLiteral("mapernerbylist1"), m};
    }
    case 1: {
        // Rounds to the nearest 10 m by adding 5 before the integer division: 0.347 km gives 347,
        // then 352 / 10 * 10 = 350. This case and the next leave Count at -1, so ReadNearbyPage
        // looks up Key without the plural lookup.
        const qint64 m = qint64(km * 1000.0);
        return {QStringLiteral("mapernerbylist2"), QString::number(((m + 5) / 10) * 10)};
    }
    // Uses the given locale's decimal separator, unlike CoordText.
    case 2: return {QStringLiteral("mapernerbylist3"), locale.toString(km, 'f', 2)};
    default: return {};
    }
}

namespace {
// Replaces the first Delphi-style "%s"/"%d" (or "%1"/"%2") placeholders in order.
QString fillPlaceholders(const QString& pattern, const QStringList& args) {
    // A template counts as numbered if it contains any of "%1" to "%n" for n arguments. In that
    // case every numbered slot is replaced, and "%s"-style slots are left as they are.
    bool numbered = false;
    for (int i = 1; i <= args.size(); ++i)
        if (pattern.contains(QLatin1Char('%') + QString::number(i))) numbered = true;
    if (numbered) {
        QString out = pattern;
        // Replaces the higher numbers first, so with ten or more arguments "%1" cannot eat the
        // start of "%10".
        for (int i = args.size(); i >= 1; --i) out.replace(QLatin1Char('%') + QString::number(i), args.at(i - 1));
        return out;
    }
    // In the sequential form, each "%s", "%d", "%f", "%g", "%n" or "%u" takes the next argument:
    // "%s is %d" with {"Cafe", "5"} gives "Cafe is 5". Slots beyond the arguments stay in the
    // text, and extra arguments are dropped.
    static const QRegularExpression slot(QStringLiteral("%[sdfgnu]"));
    QString out;
    int from = 0, used = 0;
    auto it = slot.globalMatch(pattern);
    while (it.hasNext() && used < args.size()) {
        const auto m = it.next();
        out += pattern.mid(from, m.capturedStart() - from) + args.at(used++);
        from = m.capturedEnd();
    }
    out += pattern.mid(from);
    return out;
}
} // namespace

QString FormatLine(const QString& pattern, const QString& name, const QString& value) {
    // The name is the first argument and the value the second, matching "%1"/"%2" or the first two
    // sequential slots.
    return fillPlaceholders(pattern, {name, value});
}

QString FormatCount(const QString& pattern, int count) { return fillPlaceholders(pattern, {QString::number(count)}); }

// Gives the shortest text that reads back to the same double, always with ".", because
// QString::number ignores the locale.
QString CoordText(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }

double CoordValue(const QString& text, bool* ok) {
    bool good = false;
    // The C locale reads "." whatever the user's locale, and blanks around the text are trimmed
    // first.
    const double v = QLocale::c().toDouble(text.trimmed(), &good);
    if (ok) *ok = good;
    return good ? v : 0.0;
}

bool GeocodeLocation(const QJsonDocument& answer, QString& lat, QString& lng) {
    const QJsonArray results = answer.object().value(QStringLiteral("results")).toArray();
    // lat and lng are written only on success; on false the caller's strings keep their values.
    if (results.isEmpty()) return false;
    const QJsonObject loc =
        results.at(0).toObject().value(QStringLiteral("geometry")).toObject().value(QStringLiteral("location")).toObject();
    const QJsonValue la = loc.value(QStringLiteral("lat")), ln = loc.value(QStringLiteral("lng"));
    // A missing or non-numeric coordinate also fails, rather than giving 0.
    if (!la.isDouble() || !ln.isDouble()) return false;
    lat = CoordText(la.toDouble());
    lng = CoordText(ln.toDouble());
    return true;
}

NearbyPage ReadNearbyPage(const QJsonDocument& answer, double originLat, double originLng, int pageOffset,
                          double radiusKm, int wording, const MessageLookup& text, const QLocale& locale,
                          const PluralLookup& plural) {
    NearbyPage page;
    const QJsonObject root = answer.object();
    const QJsonValue resultsValue = root.value(QStringLiteral("results"));
    // Valid only tells whether "results" is an array. Without one the loop sees no places, so the
    // page is empty and Complete, and still has the heading on the first page.
    page.Valid = resultsValue.isArray();
    const QJsonArray results = resultsValue.toArray();
    // Only the first page (offset 0) carries the heading, so pages added later continue the same
    // list.
    if (pageOffset == 0) page.Lines << text(QStringLiteral("mapernerbylist"));

    bool walkedAll = true;
    for (const QJsonValue& v : results) {
        const QJsonObject place = v.toObject();
        QString name = place.value(QStringLiteral("name")).toString();
        const QJsonObject loc =
            place.value(QStringLiteral("geometry")).toObject().value(QStringLiteral("location")).toObject();
        const double lat = loc.value(QStringLiteral("lat")).toDouble();
        const double lng = loc.value(QStringLiteral("lng")).toDouble();
        const QJsonArray types = place.value(QStringLiteral("types")).toArray();
        // Only the first type is checked, so a place that lists bus_station later gets no prefix.
        if (!types.isEmpty() && types.at(0).toString() == QLatin1String("bus_station"))
            name = text(QStringLiteral("mapernerbybus")) + name;
        const double d = DistanceKm(originLat, originLng, lat, lng);
        // Answers come nearest first, so the first place outside the radius ends the list.
        if (!(radiusKm > d)) {
            walkedAll = false;
            break;
        }
        const DistanceWording w = WordDistance(wording, d, locale);
        // Only the minutes wording sets Count, so only it uses the plural lookup when one is
        // given. An empty Key gives an empty line, which is still counted in Listed.
        const QString pattern = w.Key.isEmpty()                       ? QString()
                                : (plural && w.Count >= 0) ? plural(w.PluralKey, w.Count)
                                                           : text(w.Key);
        page.Lines << (w.Key.isEmpty() ? QString() : FormatLine(pattern, name, w.Value));
        ++page.Listed;
    }
    page.Complete = walkedAll;
    // The token is taken only when no place fell outside the radius, so the caller has nothing
    // further to fetch once the radius has been passed.
    if (walkedAll) page.NextPageToken = root.value(QStringLiteral("next_page_token")).toString();
    return page;
}

} // namespace Maps
