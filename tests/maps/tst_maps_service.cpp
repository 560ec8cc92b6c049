// The maps and description-tool workers with their answer readers against the
// local service's stand-ins for the outside services.
#include <QtTest>

#include <QImage>

#include "maps/DescToolsCore.h"
#include "maps/DescToolsThread.h"
#include "maps/GMapsThread.h"
#include "maps/MapsCore.h"
#include "service/ServiceProcess.h"

namespace {
// Runs one worker to its handler and returns a copy of its answer.
template <class Thread, class Op>
TRESTResponse run(Op op, Thread** keep = nullptr) {
    // out and done live on this stack frame; the handler writes them by reference.
    TRESTResponse out;
    bool done = false;
    auto* t = new Thread(
        [&](TWorkerThread* w) {
            out = w->GetResponse();
            done = true;
        },
        nullptr);
    op(t);
    // qWait keeps the event loop turning so the handler can run; after 20 s a default response is
    // returned and the status checks fail.
    QDeadlineTimer deadline(20000);
    while (!done && !deadline.hasExpired()) QTest::qWait(10);
    return out;
}
} // namespace

class TestMapsService : public QObject {
    Q_OBJECT
    ServiceProcess svc;

private slots:
    void initTestCase() {
        // Every worker address is built from the port of the started local service.
        QVERIFY(svc.start());
        const QString base = QStringLiteral("http://127.0.0.1:%1/ext/").arg(svc.port);
        // These settings are static, so every worker made later in this case uses them.
        TGMapsThread::Settings.MapsBaseUrl = base + QStringLiteral("maps/");
        TGMapsThread::Settings.PlacesBaseUrl = base + QStringLiteral("places/");
        TGMapsThread::Settings.IconsUrl = base + QStringLiteral("icons/");
        TGMapsThread::Settings.ApiKey = QStringLiteral("LOCAL-DEMO-KEY");
        TDescToolsThread::Settings.TranslateBaseUrl = base + QStringLiteral("translate/");
        TDescToolsThread::Settings.SpellBaseUrl = base + QStringLiteral("spell/");
        TDescToolsThread::Settings.SpellCustomerId = QStringLiteral("LOCAL-DEMO");
    }

    void staticMapIsAPicture() {
        const TRESTResponse r = run<TGMapsThread>([](TGMapsThread* t) {
            t->StaticMap(QString::fromUtf8("Florești, Romania"), QStringLiteral("15"), QStringLiteral("bus"), true);
        });
        QCOMPARE(r.StatusCode, 200);
        // The body only has to decode as some image.
        QVERIFY(!QImage::fromData(r.RawBytes).isNull());
    }

    // Geocoding, then the nearby pages joined by their tokens, as the dialog chains them.
    void placesChain() {
        const TRESTResponse g = run<TGMapsThread>([](TGMapsThread* t) { t->Geocode(QStringLiteral("Floresti, Romania")); });
        QCOMPARE(g.StatusCode, 200);
        QString lat, lng;
        QVERIFY(Maps::GeocodeLocation(g.JSONValue(), lat, lng));
        // Each key comes back followed by " %s %s", so the heading is the key with its
        // placeholders left in.
        auto text = [](const QString& k) { return k + QStringLiteral(" %s %s"); };
        int offset = 0, pages = 0;
        QString token;
        QStringList lines;
        for (;;) {
            const TRESTResponse r = run<TGMapsThread>([&](TGMapsThread* t) {
                t->NearbySearch(lat, lng, offset, token, Maps::DefaultPlaceTypeList(), lat + QLatin1Char(',') + lng);
            });
            QCOMPARE(r.StatusCode, 200);
            const Maps::NearbyPage page = Maps::ReadNearbyPage(r.JSONValue(), Maps::CoordValue(lat),
                                                               Maps::CoordValue(lng), offset, 50.0, 1, text);
            QVERIFY(page.Valid);
            lines << page.Lines;
            offset += page.Listed;
            ++pages;
            // Stops after a page cut short by the radius, a page without a token, or the sixth
            // request.
            if (!page.Complete || page.NextPageToken.isEmpty() || pages > 5) break;
            token = page.NextPageToken;
        }
        QVERIFY(offset > 0);
        QCOMPARE(lines.first(), QStringLiteral("mapernerbylist %s %s"));
        // One heading line plus one line per listed place.
        QCOMPARE(lines.size(), offset + 1);
    }

    void translation() {
        const TRESTResponse r = run<TDescToolsThread>([](TDescToolsThread* t) {
            t->TranslateText(QStringLiteral("auto"), QStringLiteral("en"), QStringLiteral("plugdesc"),
                             QString::fromUtf8("Apartament cu două camere. Casa are grădină."));
        });
        QCOMPARE(r.StatusCode, 200);
        // ParseTranslation gives no value for an answer it cannot read.
        const auto text = DescTools::ParseTranslation(r.Content());
        QVERIFY(text.has_value());
        QVERIFY(!text->isEmpty());
    }

    void spellCheck() {
        const QString text = QStringLiteral("Casa frumoasaa are o gradinna mare.");
        const TRESTResponse a = run<TDescToolsThread>([&](TDescToolsThread* t) { t->SpellCheck(text); });
        // A 422 status skips the test; any other status must be 200.
        if (a.StatusCode == 422) QSKIP("no Romanian dictionary for the spell-check stand-in on this machine");
        QCOMPARE(a.StatusCode, 200);
        const QString session = DescTools::ParseSessionId(a.Content());
        QVERIFY(!session.isEmpty());
        // The suggestion request needs the session id from the first answer and the same text.
        const TRESTResponse b = run<TDescToolsThread>([&](TDescToolsThread* t) { t->SpellSuggest(session, text); });
        QCOMPARE(b.StatusCode, 200);
        const auto words = DescTools::ParseSuggestions(b.Content());
        QVERIFY(!words.isEmpty());
        bool found = false;
        for (const auto& w : words) found = found || w.Word == QLatin1String("frumoasaa");
        QVERIFY(found);
    }
};

QTEST_GUILESS_MAIN(TestMapsService)
#include "tst_maps_service.moc"
