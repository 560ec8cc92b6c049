// Offline stand-ins of the outside services, and the editor's lookups:
// static map, marker icons, geocoding, nearby places with paging,
// translation, spell check, location search and category forms.
#include "ServiceProcess.h"

#include <QImage>
#include <QTest>

// Shares one service process across all slots, plus one user token that only locationSearch and
// optionalForms send; the other slots call the outside-service paths with no token.
class TstServiceExt : public QObject {
    Q_OBJECT
    ServiceProcess svc;
    // Set once in initTestCase from newUser and passed to svc.api by the lookups that need a
    // signed-in user.
    QByteArray token;

private slots:
    void initTestCase() {
        // A failure in initTestCase stops the whole test run, so the other slots never run against
        // a process that did not start.
        QVERIFY(svc.start({"--no-demo"}));
        token = svc.newUser("mapper");
        // The later api() calls send this token, so an empty one is caught here in setup rather
        // than in each lookup.
        QVERIFY(!token.isEmpty());
    }

    void staticMap() {
        // The centre is percent-encoded here and encoded again inside the markers value, so a
        // comma becomes "%2C" in center but "%252C" in markers.
        const QByteArray center = QUrl::toPercentEncoding(QStringLiteral("Florești,Cluj, Romania"));
        Resp r = svc.call("GET", "/ext/maps/staticmap?center=" + center + "&zoom=14&size=660x330&scale=2&maptype=roadmap"
                                 "&markers=color%3Ablue%7Clabel%3AS%7C" + QUrl::toPercentEncoding(center));
        QCOMPARE(r.status, 200);
        QVERIFY(r.type.startsWith("image/png"));
        const QImage img = QImage::fromData(r.body, "PNG");
        // scale=2 doubles the requested 660x330, giving 1320x660.
        QCOMPARE(img.size(), QSize(1320, 660));
        // The marker sits on the centre: its blue differs from the map around it.
        const QColor mid = img.pixelColor(660, 660 - 330 - 60);
        // Blue must exceed red by more than 60. On failure the colour's name is printed.
        QVERIFY2(mid.blue() > mid.red() + 60, qPrintable(mid.name()));
        // With scale=1 and an empty markers value, the image keeps exactly the requested 100x50.
        r = svc.call("GET", "/ext/maps/staticmap?center=X&zoom=3&size=100x50&scale=1&maptype=roadmap&markers=");
        QCOMPARE(QImage::fromData(r.body, "PNG").size(), QSize(100, 50));
        QCOMPARE(svc.call("GET", "/ext/maps/staticmap?center=&zoom=14").status, 400);
        // Other pages of the web site answer with a page that says they are offline.
        r = svc.call("GET", "/site/faq/index.php?action=artikel&cat=3&id=3");
        QCOMPARE(r.status, 200);
        QVERIFY(r.type.startsWith("text/html") && r.body.contains("/faq/index.php"));
        // Missing images are a real 404, unlike the offline page pages, which answer 200.
        QCOMPARE(svc.call("GET", "/site/art_images-999_1.jpg").status, 404);
        r = svc.call("GET", "/ext/icons/bus.png");
        QCOMPARE(r.status, 200);
        QVERIFY(!QImage::fromData(r.body, "PNG").isNull());
    }

    // The lat column is only read when found is true. Rows that expect no result carry 0.0 as
    // filler.
    void geocode_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("found");
        QTest::addColumn<double>("lat");
        QTest::newRow("locality with city") << QStringLiteral("Florești,Cluj, Romania") << true << 46.7471;
        QTest::newRow("without diacritics") << QStringLiteral("Floresti, Romania") << true << 46.7471;
        QTest::newRow("city") << QStringLiteral("Timișoara") << true << 45.7489;
        // A name that is not known, or only separators, still answers 200, with an empty results
        // array rather than an error status.
        QTest::newRow("unknown") << QStringLiteral("Atlantis, ") << false << 0.0;
        QTest::newRow("empty") << QStringLiteral(", ") << false << 0.0;
    }
    void geocode() {
        QFETCH(QString, address);
        QFETCH(bool, found);
        QFETCH(double, lat);
        const Resp r = svc.call("GET", "/ext/maps/geocode/json?address=" + QUrl::toPercentEncoding(address) + "&sensor=false");
        QCOMPARE(r.status, 200);
        const QJsonArray results = r.json()["results"].toArray();
        QCOMPARE(!results.isEmpty(), found);
        // QCOMPARE on doubles is fuzzy, so the stored latitude need only match to within
        // floating-point rounding.
        if (found) QCOMPARE(results[0].toObject()["geometry"].toObject()["location"].toObject()["lat"].toDouble(), lat);
    }

    void nearbyPages() {
        // The client's chain: every type, pages of 20 joined by next_page_token.
        QByteArray q = "key=K&location=46.7471,23.4906&rankby=distance&sensor=false&types=";
        QStringList names;
        // This local token shadows the member token and holds next_page_token between pages; it
        // has nothing to do with sign-in.
        QString token;
        int pages = 0;
        double last = 0;
        do {
            // The first request carries no pagetoken. Each later one appends the token returned by
            // the page before.
            const QByteArray url = token.isEmpty() ? "/ext/places/place/nearbysearch/json?" + q
                                                   : "/ext/places/place/nearbysearch/json?" + q + "&pagetoken=" + token.toLatin1();
            const Resp r = svc.call("GET", url);
            QCOMPARE(r.status, 200);
            const QJsonObject o = r.json();
            for (const auto& v : o["results"].toArray()) {
                const QJsonObject p = v.toObject();
                names << p["name"].toString();
                const QJsonObject loc = p["geometry"].toObject()["location"].toObject();
                // A planar distance in degrees, with the longitude difference scaled by 0.685,
                // about the cosine of the 46.75° latitude, so east-west and north-south steps
                // weigh roughly the same.
                const double d = std::hypot(loc["lat"].toDouble() - 46.7471, (loc["lng"].toDouble() - 23.4906) * 0.685);
                // The 1e-4 slack accepts ties. last carries over between pages, so ordering must
                // also hold across page boundaries.
                QVERIFY(d + 1e-4 >= last);  // ordered by distance
                last = d;
                QVERIFY(!p["types"].toArray().isEmpty());
            }
            token = o["next_page_token"].toString();
            ++pages;
        } while (!token.isEmpty() && pages < 10);
        QCOMPARE(pages, 3);
        // 3 pages of 20 results each gives 60 names.
        QCOMPARE(names.size(), 60);
        // The type list keeps its trailing '|' and is encoded. Its 9 results fit on one page, so
        // no next_page_token is expected.
        const Resp one = svc.call("GET", "/ext/places/place/nearbysearch/json?key=K&location=46.7471,23.4906&rankby=distance"
                                         "&sensor=false&types=" + QUrl::toPercentEncoding("zoo|bus_station|"));
        QCOMPARE(one.json()["results"].toArray().size(), 9);
        QVERIFY(!one.json().contains("next_page_token"));
        // Only the JSON status field is checked here, not the HTTP status.
        QCOMPARE(svc.call("GET", "/ext/places/place/nearbysearch/json?key=K&location=abc&types=zoo").json()["status"].toString(),
                 QStringLiteral("INVALID_REQUEST"));
    }

    void translation_data() {
        QTest::addColumn<QByteArray>("sl");
        QTest::addColumn<QByteArray>("tl");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ro to en") << QByteArray("ro") << QByteArray("en") << QStringLiteral("Salut lume") << QStringLiteral("Hello world");
        QTest::newRow("auto, two sentences") << QByteArray("auto") << QByteArray("de")
                                             << QStringLiteral("Vând mașină. Preț negociabil!")
                                             << QStringLiteral("Verkaufe Auto. Preis verhandelbar!");
        // translation() collapses ",," in the raw body, so the expected double comma can only
        // survive if the service does not send it as two literal commas inside the string.
        QTest::newRow("commas survive") << QByteArray("en") << QByteArray("fr") << QStringLiteral("house,, garden")
                                        << QStringLiteral("maison,, jardin");
        QTest::newRow("unknown words stay") << QByteArray("ro") << QByteArray("en") << QStringLiteral("Xyz 123")
                                            << QStringLiteral("Xyz 123");
    }
    void translation() {
        QFETCH(QByteArray, sl);
        QFETCH(QByteArray, tl);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const Resp r = svc.call("GET", "/ext/translate/translate_a/single?client=gtx&sl=" + sl + "&tl=" + tl +
                                           "&dt=t&ie=UTF-8&oe=UTF-8&multires=1&otf=0&pc=1&trs=1&ssel=0&tsel=0&kc=1&q=" +
                                           QUrl::toPercentEncoding(text));
        QCOMPARE(r.status, 200);
        // Read the answer the way the editor does.
        QString body = QString::fromUtf8(r.body);
        // ",,," must be replaced before ",,": doing ",," first would turn ",,," into ",,".
        // Example: "[1,,,2]" becomes "[1,2]". The empty array slots would otherwise make the body
        // invalid JSON.
        body.replace(QStringLiteral(",,,"), QStringLiteral(","));
        body.replace(QStringLiteral(",,"), QStringLiteral(","));
        const QJsonDocument doc = QJsonDocument::fromJson(body.toUtf8());
        QVERIFY(doc.isArray());
        QString out;
        // The first element of the outer array lists segments. The first element of each segment
        // is its translated text, and these are joined in order.
        for (const auto& seg : doc.array()[0].toArray()) out += seg.toArray()[0].toString();
        QCOMPARE(out, expected);
    }

    void spellCheck() {
        // "Apartamnet" is the one misspelled word. The sentence has four words in all.
        const QByteArray text = QUrl::toPercentEncoding(QStringLiteral("Apartamnet frumos și luminos"));
        // This first request uses cmd=spell, and its reply carries the session id that the
        // suggestion request must send back.
        Resp r = svc.call("POST", "/ext/spell/spellcheck/script/ssrv.cgi", {},
                          "slang=ro_RO&text=" + text + "&cmd=spell&trg_url=&trg_wnd=sp_ch_opener_window&txt_ctrl=myEditor"
                          "&svc_time=3354325990360&customerid=LOCAL-DEMO&schema_url=&schema=39&spp_langs=&hide=&ssrv_host="
                          "&cust_dic_ids=&settings=sproxy%3D0&relaxedDomain=");
        QCOMPARE(r.status, 200);
        // The reply is a payload wrapped in parentheses, like a function call. The suggestion
        // reply below is unwrapped the same way.
        QVERIFY(r.body.endsWith(")"));
        // Static, so the pattern is compiled once. It captures the lowercase hex session id.
        static const QRegularExpression sid(QStringLiteral(R"x("sessionid":"([0-9a-f]+)")x"));
        const auto m = sid.match(QString::fromUtf8(r.body));
        QVERIFY(m.hasMatch());
        QVERIFY(r.body.contains("\"word\":\"Apartamnet\""));
        QVERIFY(!r.body.contains("\"word\":\"luminos\""));
        r = svc.call("POST", "/ext/spell/spellcheck/script/ssrv.cgi", {},
                     "slang=ro_RO&intlang=ro_RO&text=" + text + "&cmd=spellsuggestall&customerid=LOCAL-DEMO&schema_url=&schema=39"
                     "&spp_langs=&sessionid=" + m.captured(1).toLatin1() + "&ssrv_host=&cust_dic_ids=&relaxedDomain=");
        QCOMPARE(r.status, 200);
        // Takes the text between the first '(' and the last ')'. For "cb({…})" the start is index
        // 3 and the length is the total length minus 4.
        const QByteArray inner = r.body.mid(r.body.indexOf('(') + 1, r.body.lastIndexOf(')') - r.body.indexOf('(') - 1);
        const QJsonArray words = QJsonDocument::fromJson(inner).object()["words"].toArray();
        QCOMPARE(words.size(), 1);
        QVERIFY(words[0].toObject()["suggestions"].toVariant().toStringList().contains(QStringLiteral("Apartament")));
        // These two calls go to /ext/spell/ssrv.cgi. An unknown language and an unknown cmd are
        // both refused with 422.
        QCOMPARE(svc.call("POST", "/ext/spell/ssrv.cgi", {}, "slang=xx-yy&text=a&cmd=spell").status, 422);
        QCOMPARE(svc.call("POST", "/ext/spell/ssrv.cgi", {}, "slang=en_US&text=a&cmd=format").status, 422);
    }

    void locationSearch_data() {
        QTest::addColumn<QByteArray>("country");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("city");
        QTest::newRow("prefix") << QByteArray("1") << QStringLiteral("Flor") << QStringLiteral("Florești") << QStringLiteral("Cluj-Napoca");
        QTest::newRow("no diacritics typed") << QByteArray("1") << QStringLiteral("timis") << QStringLiteral("Timișoara") << QStringLiteral("Timișoara");
        QTest::newRow("diacritics typed") << QByteArray("1") << QStringLiteral("Săce") << QStringLiteral("Săcele") << QStringLiteral("Brașov");
        QTest::newRow("other country") << QByteArray("2") << QStringLiteral("Kreuz") << QStringLiteral("Kreuzberg") << QStringLiteral("Berlin");
        // SQL wildcard characters must match only themselves, so "%_%" finds nothing instead of
        // every place.
        QTest::newRow("wildcards are text") << QByteArray("1") << QStringLiteral("%_%") << QString() << QString();
        QTest::newRow("nothing") << QByteArray("1") << QStringLiteral("Qqqq") << QString() << QString();
    }
    void locationSearch() {
        QFETCH(QByteArray, country);
        QFETCH(QString, term);
        QFETCH(QString, first);
        QFETCH(QString, city);
        const Resp r = svc.api("GET", "plug/location/country/" + country + "/cities/subcities/search?subcityterm=" +
                                          QUrl::toPercentEncoding(term), token);
        QCOMPARE(r.status, 200);
        const QJsonArray locs = r.json()["locations"].toArray();
        // An empty expected name means the row expects no locations. Otherwise the first result is
        // checked field by field.
        QCOMPARE(locs.isEmpty(), first.isEmpty());
        if (first.isEmpty()) return;
        const QJsonObject o = locs[0].toObject();
        QCOMPARE(o["name"].toString(), first);
        QCOMPARE(o["city_name"].toString(), city);
        QCOMPARE(o["country_id"].toString(), QString::fromLatin1(country));
        // The ids come back as strings. Each must parse to a positive integer, and toInt gives 0
        // for text that is not a number.
        QVERIFY(o["id"].toString().toInt() > 0 && o["id_city"].toString().toInt() > 0);
    }

    void optionalForms() {
        int withRows = 0, empty = 0;
        bool sawEdit = false, sawSelect = false;
        // Category ids CAT_1 to CAT_17 are requested in turn. Each must answer 200, whether its
        // form is empty or not.
        for (int c = 1; c <= 17; ++c) {
            const Resp r = svc.api("GET", "plug/optionals/form/CAT_" + QByteArray::number(c), token);
            QCOMPARE(r.status, 200);
            const QJsonArray form = r.json()["form"].toArray();
            if (form.isEmpty()) {
                // An empty form must be exactly this compact body, byte for byte, not merely parse
                // to an empty array.
                QCOMPARE(r.body, QByteArray(R"({"form":[]})"));
                ++empty;
                continue;
            }
            ++withRows;
            QStringList names;
            for (const auto& v : form) {
                const QJsonObject row = v.toObject();
                const QString type = row["type"].toString(), name = row["name"].toString();
                QVERIFY(type == QLatin1String("edit") || type == QLatin1String("select"));
                // Each field name must look like an identifier: a letter or '_' first, then
                // letters, digits or '_'.
                QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$")).match(name).hasMatch());
                // names is rebuilt for each category, so duplicates are only refused within one
                // form.
                QVERIFY(!names.contains(name));
                names << name;
                sawEdit |= type == QLatin1String("edit");
                if (type == QLatin1String("select")) {
                    sawSelect = true;
                    QVERIFY(!row["values"].toArray().isEmpty());
                }
            }
        }
        // At least one form with rows, one empty form, one edit field and one select field must be
        // seen across the 17 categories.
        QVERIFY(withRows > 0 && empty > 0 && sawEdit && sawSelect);
    }
};

QTEST_MAIN(TstServiceExt)
#include "tst_service_ext.moc"
