// Offline stand-ins for the map services: static map picture, marker
// icons, geocoding and nearby places over the seeded locations.
#include "Seed.h"
#include "Service.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QtMath>

namespace svc {

namespace {

// Encodes the image as PNG into memory.
QByteArray png(const QImage& img) {
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return out;
}

// Uses the first four bytes of the MD5 digest. The same text always gives the same seed on a given
// machine, so maps, pins and places repeat for the same input. The byte order follows the
// machine's endianness.
quint32 seedOf(const QString& s) {
    const QByteArray h = QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Md5);
    return *reinterpret_cast<const quint32*>(h.constData());
}

// Draws a teardrop pin whose point is at tip and whose height is h. Its width is 0.62·h, and the
// label sits in the round head. Example: h=46 gives a width of about 28.5 and a 15-pixel font.
void drawPin(QPainter& p, QPointF tip, qreal h, const QColor& color, const QString& label) {
    const qreal w = h * 0.62;
    QPainterPath path;
    path.moveTo(tip);
    path.cubicTo(tip + QPointF(-w * 0.2, -h * 0.35), tip + QPointF(-w * 0.5, -h * 0.5), tip + QPointF(-w * 0.5, -h * 0.72));
    path.arcTo(QRectF(tip.x() - w / 2, tip.y() - h, w, w), 180, -180);
    path.cubicTo(tip + QPointF(w * 0.5, -h * 0.5), tip + QPointF(w * 0.2, -h * 0.35), tip);
    p.setPen(QPen(color.darker(160), qMax<qreal>(1.0, h / 30)));
    p.setBrush(color);
    p.drawPath(path);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(int(w * 0.55));
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(tip.x() - w / 2, tip.y() - h, w, w), Qt::AlignCenter, label);
}

// The image is scale times the requested size, and the painter is scaled, so all drawing below
// uses the logical w×h. The generator is seeded from center and zoom, so one request always gives
// one picture.
QImage staticMap(const QString& center, int zoom, int w, int h, int scale, const QString& markers) {
    QImage img(w * scale, h * scale, QImage::Format_RGB32);
    img.fill(QColor(0xF2, 0xEF, 0xE9));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    QRandomGenerator rng(seedOf(center) ^ quint32(zoom));
    // Parks and water, then a street grid that grows denser with the zoom.
    for (int i = 0; i < 5; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xC8, 0xE6, 0xC9));
        p.drawRoundedRect(QRectF(rng.bounded(w), rng.bounded(h), 40 + rng.bounded(120), 30 + rng.bounded(80)), 12, 12);
    }
    QPainterPath river;
    river.moveTo(0, h * (0.2 + rng.bounded(60) / 100.0));
    river.cubicTo(w * 0.3, rng.bounded(h), w * 0.7, rng.bounded(h), w, h * (0.2 + rng.bounded(60) / 100.0));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xAA, 0xDA, 0xFF), 14));
    p.drawPath(river);
    // The street spacing shrinks as zoom grows. Zoom 14 gives 140−98=42, zoom 0 is clamped from
    // 140 to 120, and zoom 21 is clamped from −7 to 18.
    const int step = qBound(18, 140 - zoom * 7, 120);
    // Lines start at a random negative offset and advance by step plus up to step/2, so the grid
    // is uneven but keeps covering the width.
    for (int x = -int(rng.bounded(step)); x < w; x += step + int(rng.bounded(step / 2 + 1))) {
        p.setPen(QPen(Qt::white, x % 3 == 0 ? 6 : 3));
        p.drawLine(QPointF(x, 0), QPointF(x + rng.bounded(40) - 20, h));
    }
    for (int y = -int(rng.bounded(step)); y < h; y += step + int(rng.bounded(step / 2 + 1))) {
        p.setPen(QPen(Qt::white, y % 3 == 0 ? 6 : 3));
        p.drawLine(QPointF(0, y), QPointF(w, y + rng.bounded(40) - 20));
    }
    p.setPen(QPen(QColor(0xFF, 0xD5, 0x4F), 7));
    p.drawLine(QPointF(0, h * 0.8), QPointF(w, h * 0.35));
    // The centre text, as a caption.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(15);
    f.setBold(true);
    p.setFont(f);
    const QRectF box(10, 10, w - 20, 28);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 225));
    p.drawRoundedRect(box, 6, 6);
    p.setPen(QColor(0x33, 0x33, 0x33));
    // The centre text is cut with an ellipsis so it fits inside the caption box.
    p.drawText(box, Qt::AlignCenter, p.fontMetrics().elidedText(center, Qt::ElideRight, int(box.width() - 10)));
    f.setPixelSize(10);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRectF(0, h - 16, w - 6, 14), Qt::AlignRight, QStringLiteral("zoom %1 · ZANTIRO offline map").arg(zoom));
    // An "icon:" marker takes its name from the last path segment before "|", with the extension
    // dropped. For example, ".../cafe.png|..." gives label "C" and a hue from seedOf("cafe"), the
    // same hue the icon route uses.
    if (!markers.isEmpty()) {
        QString label = QStringLiteral("S");
        QColor color(0x1E, 0x63, 0xD6);
        const int icon = markers.indexOf(QLatin1String("icon:"));
        if (icon >= 0) {
            const QString url = markers.mid(icon + 5).section(QLatin1Char('|'), 0, 0);
            const QString name = url.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0);
            label = name.left(1).toUpper();
            color = QColor::fromHsv(int(seedOf(name) % 360), 190, 210);
        } else {
            // Without an icon, the label is the single character after "label:", and the pin is
            // red only when "color:red" appears. Otherwise it is blue with label "S".
            const int at = markers.indexOf(QLatin1String("label:"));
            if (at >= 0) label = markers.mid(at + 6, 1);
            if (markers.contains(QLatin1String("color:red"))) color = QColor(0xD3, 0x2F, 0x2F);
        }
        drawPin(p, QPointF(w / 2.0, h / 2.0), 46, color, label);
    }
    p.end();
    return img;
}

struct Found { QString address; double lat = 0, lng = 0; };

// Parts are folded and tried in address order. For each part, matching subcities come first. Among
// them, one whose city name also appears among the parts wins, otherwise the first row wins.
// Example: in "A, B", where A is a subcity of two cities and one of them is named B, that one is
// returned.
bool geocode(Db& db, const QString& address, Found* out) {
    QStringList parts;
    for (const QString& s : address.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!s.trimmed().isEmpty()) parts << foldName(s.trimmed());
    if (parts.isEmpty()) return false;
    // The first part that names a locality wins; a following part naming its city breaks ties.
    for (const QString& part : parts) {
        QSqlQuery q = db.exec(QStringLiteral("SELECT s.name,c.name,k.name,s.lat,s.lng,c.name FROM subcities s JOIN cities c ON "
                                             "c.id=s.city_id JOIN countries k ON k.id=c.country_id WHERE s.folded=?"),
                              {part});
        Found best;
        bool any = false;
        while (q.next()) {
            Found f{q.value(0).toString() + QStringLiteral(", ") + q.value(1).toString() + QStringLiteral(", ") + q.value(2).toString(),
                    q.value(3).toDouble(), q.value(4).toDouble()};
            const bool cityNamed = parts.contains(foldName(q.value(5).toString()));
            if (!any || cityNamed) best = f;
            any = true;
            if (cityNamed) break;
        }
        if (any) { *out = best; return true; }
        // Cities are folded and compared row by row in code, because the cities table keeps no
        // folded name to query on.
        QSqlQuery c = db.exec(QStringLiteral("SELECT c.name,k.name,c.lat,c.lng,c.name FROM cities c JOIN countries k ON "
                                             "k.id=c.country_id"));
        while (c.next())
            if (foldName(c.value(0).toString()) == part) {
                *out = {c.value(0).toString() + QStringLiteral(", ") + c.value(1).toString(), c.value(2).toDouble(),
                        c.value(3).toDouble()};
                return true;
            }
    }
    return false;
}

// This list filters the requested types and is also the default when none are given.
const QStringList kAllTypes = {"airport", "amusement_park", "aquarium", "art_gallery", "beauty_salon", "bus_station",
                               "cafe", "embassy", "hospital", "local_government_office", "movie_theater", "museum",
                               "night_club", "post_office", "restaurant", "school", "shopping_mall", "gym", "spa",
                               "stadium", "subway_station", "train_station", "university", "zoo"};

// Each name in a type's list becomes one place. An unknown type yields a single generic name.
QStringList namesFor(const QString& type) {
    static const QHash<QString, QStringList> n = {
        {"airport", {"Aeroportul Internațional"}},
        {"amusement_park", {"Parcul de distracții Fantasia"}},
        {"aquarium", {"Acvariul Orașului"}},
        {"art_gallery", {"Galeria de Artă Contemporană", "Galeria Arcade"}},
        {"beauty_salon", {"Salon Elegance", "Studio Bella", "Salon Ana"}},
        {"bus_station", {"Centru", "Piața Mihai Viteazu", "Gară", "Spital", "Primărie", "Parc", "Piața Unirii", "Cartier Nou"}},
        {"cafe", {"Cafeneaua Veche", "Espresso Corner", "Ceainăria Verde", "Café Central", "Cofetăria Dulce", "Coffee Point"}},
        {"embassy", {"Consulatul Onorific"}},
        {"hospital", {"Spitalul Județean de Urgență", "Clinica Medicală Sănătatea"}},
        {"local_government_office", {"Primăria", "Consiliul Județean"}},
        {"movie_theater", {"Cinema City", "Cinematograful Arta"}},
        {"museum", {"Muzeul de Istorie", "Muzeul de Artă", "Muzeul Satului"}},
        {"night_club", {"Club Midnight", "Studio 54"}},
        {"post_office", {"Oficiul Poștal nr. 1", "Oficiul Poștal nr. 4", "Oficiul Poștal nr. 7"}},
        {"restaurant", {"Restaurant Central", "Bistro La Colț", "Trattoria Bella", "Casa Veche", "Pizzeria Roma", "Restaurant Grădina", "Terasa Nouă"}},
        {"school", {"Școala Gimnazială nr. 1", "Liceul Teoretic", "Grădinița Piticot", "Colegiul Național"}},
        {"shopping_mall", {"Mall Centrum", "Galeriile Comerciale"}},
        {"gym", {"Fitness One", "Sala de Sport Olimpia"}},
        {"spa", {"Spa Relax"}},
        {"stadium", {"Stadionul Municipal"}},
        {"subway_station", {"Stația de metrou Piața Unirii"}},
        {"train_station", {"Gara Centrală", "Halta Est"}},
        {"university", {"Universitatea Tehnică", "Universitatea de Vest"}},
        {"zoo", {"Grădina Zoologică"}},
    };
    return n.value(type, {QStringLiteral("Punct de interes")});
}

struct PlacesPage { QJsonArray results; QString next; };

// Each type's generator is seeded from lat and lng rounded to four decimals plus the type, so a
// follow-up page request recreates the same places.
PlacesPage nearby(double lat, double lng, const QStringList& types, int offset) {
    struct P { double d; QJsonObject o; };
    QList<P> all;
    for (const QString& type : types) {
        const QStringList names = namesFor(type);
        QRandomGenerator rng(seedOf(QStringLiteral("%1,%2,%3").arg(lat, 0, 'f', 4).arg(lng, 0, 'f', 4).arg(type)));
        for (int i = 0; i < names.size(); ++i) {
            // bounded(5000) yields 0 to 4999, so places lie 0.04 to 5.039 km away.
            const double d = 0.04 + rng.bounded(5000) / 1000.0;  // km
            const double b = rng.bounded(360.0) * M_PI / 180.0;
            // One degree of latitude is taken as 111.32 km, and a degree of longitude shrinks by
            // cos(lat). Example: 1 km due north (bearing 0) adds about 0.00898 to the latitude.
            const double plat = lat + d / 111.32 * qCos(b);
            const double plng = lng + d / (111.32 * qCos(qDegreesToRadians(lat))) * qSin(b);
            QJsonObject o{{"name", names[i]},
                          {"types", QJsonArray{type, "point_of_interest", "establishment"}},
                          {"geometry", QJsonObject{{"location", QJsonObject{{"lat", plat}, {"lng", plng}}}}},
                          {"vicinity", QStringLiteral("%1 m").arg(qRound(d * 1000))},
                          {"place_id", QString::fromLatin1(QCryptographicHash::hash(
                                           (type + names[i]).toUtf8() + QByteArray::number(lat), QCryptographicHash::Md5).toHex())}};
            all.append({d, o});
        }
    }
    // Sorting by distance keeps the same order on every page.
    std::sort(all.begin(), all.end(), [](const P& a, const P& b) { return a.d < b.d; });
    // Three pages of 20 at most, like the real service.
    PlacesPage page;
    // At most 60 results, 20 per page. Example: with 75 places, offset 20 gives end 40 and a next
    // token, and offset 40 gives end 60 and no token.
    const int end = qMin<int>(qMin<int>(all.size(), 60), offset + 20);
    for (int i = offset; i < end; ++i) page.results.append(all[i].o);
    // The token is base64url text of lat|lng|types|end, which the nearbysearch route splits back
    // into four fields.
    if (end < qMin<int>(all.size(), 60))
        page.next = QString::fromLatin1(QStringLiteral("%1|%2|%3|%4").arg(lat, 0, 'f', 7).arg(lng, 0, 'f', 7)
                                            .arg(types.join(QLatin1Char(','))).arg(end).toUtf8().toBase64(QByteArray::Base64UrlEncoding));
    return page;
}

}  // namespace

void Service::addExternalRoutes() {
    // The web site's other pages (payments, FAQ, download) have no offline
    // counterpart; the browser gets a page that says so instead of an error.
    http.route("GET", QStringLiteral("/site(?:/.*)?"), Auth::None, [](Request& r) {
        // mid(5) strips "/site". The remainder is HTML-escaped before it is placed in the page.
        const QString page = r.path.mid(5).toHtmlEscaped();
        const QString html = QStringLiteral(
            "<!doctype html><html><head><meta charset=\"utf-8\"><title>ZANTIRO</title></head>"
            "<body style=\"font-family:sans-serif;max-width:40em;margin:3em auto\"><h1>ZANTIRO</h1>"
            "<p>This is the local ZANTIRO service. The page <code>%1</code> of the online site "
            "(payments, help, downloads) is not available offline.</p>"
            "<p>Serviciul local ZANTIRO: această pagină a site-ului nu este disponibilă offline.</p></body></html>")
                                 .arg(page.isEmpty() ? QStringLiteral("/") : page);
        return Reply::bytes(html.toUtf8(), "text/html; charset=utf-8");
    });

    http.route("GET", QStringLiteral("/ext/maps/(?:.*/)?staticmap"), Auth::None, [](Request& r) {
        const QString center = r.field("center").trimmed();
        if (center.isEmpty()) return Reply::error(400, QStringLiteral("center is required"));
        bool ok = false;
        // A missing or non-numeric zoom becomes 14, and every zoom is clamped to 0–21.
        int zoom = r.field("zoom").toInt(&ok);
        if (!ok) zoom = 14;
        zoom = qBound(0, zoom, 21);
        int w = 660, h = 330;
        // size must be "WxH". Each side is clamped to 16–1280, so a non-numeric side (toInt gives
        // 0) becomes 16. Anything else keeps 660×330.
        const QStringList size = r.field("size").split(QLatin1Char('x'));
        if (size.size() == 2) {
            w = qBound(16, size[0].toInt(), 640 * 2);
            h = qBound(16, size[1].toInt(), 640 * 2);
        }
        // Only the exact value "2" doubles the pixel size.
        const int scale = r.field("scale") == QLatin1String("2") ? 2 : 1;
        return Reply::bytes(png(staticMap(center, zoom, w, h, scale, r.field("markers"))), "image/png");
    });

    http.route("GET", QStringLiteral("/ext/icons/(?:.*/)?([A-Za-z0-9_-]+)\\.png"), Auth::None, [](Request& r) {
        QImage img(32, 37, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        const QString name = r.args.value(0);
        // Uses the same hue formula as staticMap's icon markers, so an icon matches the pin drawn
        // for the same name.
        drawPin(p, QPointF(16, 36), 35, QColor::fromHsv(int(seedOf(name) % 360), 190, 210), name.left(1).toUpper());
        p.end();
        return Reply::bytes(png(img), "image/png");
    });

    http.route("GET", QStringLiteral("/ext/maps/(?:.*/)?geocode/json"), Auth::None, [this](Request& r) {
        Found f;
        if (!geocode(db, r.field("address"), &f))
            return Reply::json(QJsonObject{{"results", QJsonArray()}, {"status", "ZERO_RESULTS"}});
        const QJsonObject loc{{"lat", f.lat}, {"lng", f.lng}};
        return Reply::json(QJsonObject{
            {"results", QJsonArray{QJsonObject{{"formatted_address", f.address},
                                               {"geometry", QJsonObject{{"location", loc}, {"location_type", "APPROXIMATE"}}},
                                               {"types", QJsonArray{"locality", "political"}}}}},
            {"status", "OK"}});
    });

    http.route("GET", QStringLiteral("/ext/places/(?:.*/)?place/nearbysearch/json"), Auth::None, [](Request& r) {
        // Any non-empty key is accepted.
        if (r.field("key").isEmpty())
            return Reply::json(QJsonObject{{"results", QJsonArray()}, {"status", "REQUEST_DENIED"},
                                           {"error_message", "The request is missing an API key."}});
        double lat = 0, lng = 0;
        QStringList types;
        int offset = 0;
        // With a page token, location and types in the request are ignored. The token must split
        // into exactly four fields, and a negative offset is raised to 0.
        if (!r.field("pagetoken").isEmpty()) {
            const QStringList t = QString::fromUtf8(QByteArray::fromBase64(r.field("pagetoken").toLatin1(),
                                                                           QByteArray::Base64UrlEncoding)).split(QLatin1Char('|'));
            if (t.size() != 4) return Reply::json(QJsonObject{{"results", QJsonArray()}, {"status", "INVALID_REQUEST"}});
            lat = t[0].toDouble();
            lng = t[1].toDouble();
            types = t[2].split(QLatin1Char(','), Qt::SkipEmptyParts);
            offset = qMax(0, t[3].toInt());
        } else {
            const QStringList ll = r.field("location").split(QLatin1Char(','));
            bool ok1 = false, ok2 = false;
            if (ll.size() == 2) {
                lat = ll[0].trimmed().toDouble(&ok1);
                lng = ll[1].trimmed().toDouble(&ok2);
            }
            // Both coordinates must parse and lie within ±90 and ±180.
            if (!ok1 || !ok2 || qAbs(lat) > 90 || qAbs(lng) > 180)
                return Reply::json(QJsonObject{{"results", QJsonArray()}, {"status", "INVALID_REQUEST"}});
            // Unknown types are dropped. An empty types field means all types, while a field
            // holding only unknown types leaves the list empty and yields ZERO_RESULTS.
            for (const QString& t : r.field("types").split(QLatin1Char('|'), Qt::SkipEmptyParts))
                if (kAllTypes.contains(t)) types << t;
            if (r.field("types").trimmed().isEmpty()) types = kAllTypes;
        }
        const PlacesPage page = nearby(lat, lng, types, offset);
        QJsonObject o{{"results", page.results}, {"status", page.results.isEmpty() ? "ZERO_RESULTS" : "OK"}};
        if (!page.next.isEmpty()) o.insert("next_page_token", page.next);
        return Reply::json(o);
    });
}

}  // namespace svc
