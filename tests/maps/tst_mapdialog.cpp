/*
 * Exercises the map dialog of the main form against a local recording server that receives the
 * requests meant for the map, places and geocoding services. initTestCase writes and loads one
 * settings file pointing those addresses at the server; each test builds its own form through
 * newForm, whose hooks record message boxes and answer yes to confirmations. Tests queue or route
 * scripted answers, drive the dialog through its slots or through real input events, and check the
 * preview picture, the description text and the exact requests sent. The helpers build solid PNG
 * pictures and JSON pages of nearby places for those answers.
 */
#include <QtTest>

#include <QBuffer>
#include <QDoubleSpinBox>
#include <QImage>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTemporaryDir>

#include "app/Globals.h"
#include "app/Unit1.h"
#include "maps/GMapsThread.h"
#include "maps/MapDialog.h"
#include "support/RealInput.h"
#include "support/RecordingServer.h"

namespace {
// The picture is one colour, so a single pixel of the preview tells which answer was shown.
QByteArray png(QRgb colour) {
    QImage img(660, 330, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}
ScriptedAnswer pngAnswer(QRgb colour, int delayMs = 0) {
    ScriptedAnswer a(200, "image/png", png(colour));
    // The server holds this answer back by delayMs, letting an earlier request finish last.
    a.delayMs = delayMs;
    return a;
}
// One page of places going north from (44, 26), 10 m apart from `first` on.
QByteArray placesPage(int first, int count, const QByteArray& token) {
    QByteArray items;
    for (int i = 0; i < count; ++i) {
        // Example: placesPage(20, 20, "P3") gives P21 at 44.00189 up to P40 at 44.0036, about 210
        // m to 400 m out.
        const double lat = 44.0 + (first + i + 1) * 0.00009;
        items += (i ? "," : "") + QStringLiteral(R"({"name":"P%1","types":["cafe"],"geometry":{"location":{"lat":%2,"lng":26.0}}})")
                                     .arg(first + i + 1)
                                     .arg(lat, 0, 'f', 6)
                                     .toUtf8();
    }
    QByteArray body = "{\"results\":[" + items + "]";
    // The token field is only written when one is given, so the page without it ends the chain.
    if (!token.isEmpty()) body += ",\"next_page_token\":\"" + token + "\"";
    return body + "}";
}
} // namespace

class TestMapDialog : public QObject {
    Q_OBJECT
    RecordingServer srv;
    QTemporaryDir dir;
    QStringList modal;

    // The caller owns the returned form; each test wraps it in a unique_ptr.
    TForm1* newForm() {
        auto* f = new TForm1;
        f->MessageBoxHook = [this](const QString& t) { modal << t; };
        f->ConfirmationHook = [](const QString&) { return true; };
        return f;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        const QString ini = dir.filePath(QStringLiteral("service.ini"));
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[service]\nmaps_base_url=%1\nplaces_base_url=%2\nmaps_icons_url=http://icons.test/\n"
                               "maps_api_key=K39\n")
                    .arg(srv.baseUrl(QStringLiteral("maps/")), srv.baseUrl(QStringLiteral("places/")))
                    .toUtf8());
        f.close();
        LoadInstallSettings(ini);
    }
    void init() {
        srv.reset();
        // No form is built here; each test makes its own so it can change the setup first.
        modal.clear();
    }

    // Of two previews under way, only the later one is shown.
    void lastPreviewCounts() {
        std::unique_ptr<TForm1> form(newForm());
        TMapDialog* m = form->Maps;
        // Queued answers go out in request order: red, held 700 ms, then blue at once.
        srv.enqueue(pngAnswer(qRgb(255, 0, 0), 700));
        srv.enqueue(pngAnswer(qRgb(0, 0, 255)));
        m->Edit2->setText(QStringLiteral("First"));
        m->Button16Click();
        QVERIFY(srv.waitForRequests(1));
        m->Edit2->setText(QStringLiteral("Second"));
        m->Button16Click();
        QVERIFY(srv.waitForRequests(2));
        // A non-null Preview only shows some answer was taken; the pause below lets the delayed
        // one arrive too.
        QTRY_VERIFY(!m->Preview.isNull());
        QTest::qWait(1000);  // the slow, older answer has arrived by now
        // Blue means the answer to the older request was dropped.
        QCOMPARE(m->Preview.pixel(10, 10), qRgb(0, 0, 255));
        QVERIFY(!m->AniIndicator1->isVisible());
        QCOMPARE(srv.at(0).path, QByteArray("/maps/staticmap"));
    }

    void emptyCentreAsks() {
        std::unique_ptr<TForm1> form(newForm());
        // An empty centre is reported by one message and nothing is sent.
        form->Maps->Edit2->clear();
        form->Maps->Button16Click();
        QCOMPARE(modal.size(), 1);
        QTest::qWait(100);
        QCOMPARE(srv.count(), 0);
    }

    // Enter in the address previews, Escape closes the dialog.
    void addressKeys() {
        std::unique_ptr<TForm1> form(newForm());
        TMapDialog* m = form->Maps;
        // answer() ties a fixed reply to a path, so every preview request gets green however many
        // are sent.
        srv.answer(QStringLiteral("maps/staticmap"), pngAnswer(qRgb(0, 255, 0)));
        form->CurrentUser.dfcountry = QStringLiteral("1");
        if (auto* edit1 = form->Ctl<QLineEdit>(QStringLiteral("Edit1"))) edit1->setText(QStringLiteral("Iasi"));
        m->SpeedButton23Click();
        QVERIFY(m->PanelGMaps->isVisibleTo(form.get()));
        QTRY_VERIFY(!m->Preview.isNull());
        // Forgets the opening preview's requests, so the wait below counts only the one Return
        // sends.
        srv.clearRecorded();
        QVERIFY(RealInput::TypeInto(form.get(), QStringLiteral("Edit2"), QStringLiteral("Cluj, Romania")));
        RealInput::Key(form.get(), Qt::Key_Return);
        QVERIFY(srv.waitForRequests(1));
        RealInput::Key(form.get(), Qt::Key_Escape);
        // Escape closes the panel and clears both Preview and Image93's pixmap.
        QVERIFY(!m->PanelGMaps->isVisibleTo(form.get()));
        QVERIFY(m->Preview.isNull());
        QVERIFY(m->Image93->pixmap().isNull());
    }

    // Apply adds the picture and three pages of places (60, all inside the
    // radius) to the description: one heading and 60 lines.
    void applyWithPlaces() {
        std::unique_ptr<TForm1> form(newForm());
        auto* memo = form->Ctl<QPlainTextEdit>(QStringLiteral("Memo2"));
        if (!memo) QSKIP("the editor page has no description memo yet");
        TMapDialog* m = form->Maps;
        srv.answer(QStringLiteral("maps/staticmap"), pngAnswer(qRgb(0, 128, 0)));
        form->CurrentUser.dfcountry = QStringLiteral("1");
        if (auto* edit1 = form->Ctl<QLineEdit>(QStringLiteral("Edit1"))) edit1->setText(QStringLiteral("Str. Lunga 3"));
        m->SpeedButton23Click();
        QTRY_VERIFY(!m->Preview.isNull());
        // The address is the Edit1 text plus ", Romania", or just ", Romania" when the form has no
        // Edit1.
        QCOMPARE(m->Edit2->text(), form->Ctl<QLineEdit>(QStringLiteral("Edit1")) ? QStringLiteral("Str. Lunga 3, Romania")
                                                                                  : QStringLiteral(", Romania"));
        memo->clear();
        m->Switch2->setChecked(true);
        m->SpinBox7->setValue(10.0);
        srv.clearRecorded();
        // Four answers in order: the geocode result at (44, 26), then pages of 20 whose tokens P2
        // and P3 lead on; the last has no token.
        srv.enqueue(ScriptedAnswer::json(200, R"({"results":[{"geometry":{"location":{"lat":44,"lng":26}}}]})"));
        srv.enqueue(ScriptedAnswer::json(200, placesPage(0, 20, "P2")));
        srv.enqueue(ScriptedAnswer::json(200, placesPage(20, 20, "P3")));
        srv.enqueue(ScriptedAnswer::json(200, placesPage(40, 20, "")));
        m->Button17Click();
        // The search spans four requests, so SearchRunning() is polled for up to 10 s.
        QTRY_VERIFY_WITH_TIMEOUT(!m->SearchRunning(), 10000);
        // 61 blocks: one heading and a line for each of the 60 places, the farthest about 600 m
        // out.
        QCOMPARE(memo->document()->blockCount(), 61);
        QVERIFY(memo->toPlainText().contains(QLatin1String("P60")));
        const auto pages = srv.requestsTo(QStringLiteral("places/place/nearbysearch/json"));
        QCOMPARE(pages.size(), 3);
        // The first page has five fields and no pagetoken; later pages end with the token from the
        // page before.
        QCOMPARE(pages.at(0).queryNames().size(), 5);
        QCOMPARE(pages.at(1).queryFields().last(), (QPair<QByteArray, QByteArray>("pagetoken", "P2")));
        QCOMPARE(pages.at(2).queryFields().last(), (QPair<QByteArray, QByteArray>("pagetoken", "P3")));
        QCOMPARE(pages.at(0).queryFields().at(0).second, QByteArray("K39"));
        // The location is sent percent-encoded and decodes to the geocoded coordinates.
        QCOMPARE(QByteArray::fromPercentEncoding(pages.at(0).queryFields().at(1).second), QByteArray("44,26"));
        if (auto* busy = form->Ctl<QWidget>(QStringLiteral("Panel3"))) QVERIFY(!busy->isVisible());
        if (auto* label = form->Ctl<QLabel>(QStringLiteral("Label40"))) QVERIFY(label->text().contains(QLatin1String("60")));
    }

    // A failed geocoding ends the search with the alert and no busy overlay.
    void geocodeFailure() {
        std::unique_ptr<TForm1> form(newForm());
        TMapDialog* m = form->Maps;
        srv.answer(QStringLiteral("maps/staticmap"), pngAnswer(qRgb(0, 128, 0)));
        // Geocoding answers 500, while the static map still gets a picture so the preview loads
        // first.
        srv.answer(QStringLiteral("maps/geocode/json"), ScriptedAnswer::json(500, "{}"));
        m->Edit2->setText(QStringLiteral("X"));
        m->Button16Click();
        QTRY_VERIFY(!m->Preview.isNull());
        m->Switch3->setChecked(false);
        m->Switch2->setChecked(true);
        m->Button17Click();
        QTRY_VERIFY_WITH_TIMEOUT(!m->SearchRunning(), 10000);
        // Once geocoding fails, no nearby page is requested.
        QCOMPARE(srv.requestsTo(QStringLiteral("places/place/nearbysearch/json")).size(), 0);
        if (auto* busy = form->Ctl<QWidget>(QStringLiteral("Panel3"))) QVERIFY(!busy->isVisible());
    }

    // The options callout narrows the type list; reopening the dialog restores it.
    void placeTypes() {
        std::unique_ptr<TForm1> form(newForm());
        TMapDialog* m = form->Maps;
        m->SpeedButton23Click();
        QVERIFY(RealInput::Click(form.get(), QStringLiteral("SpeedButton29")));
        QVERIFY(!m->CalloutPanel1->isHidden());
        const auto boxes = m->GridLayout1->findChildren<QCheckBox*>();
        // One check box per place type, 24 in all.
        QCOMPARE(boxes.size(), 24);
        // Only boxes whose state differs from the wanted one are clicked, leaving just cafe and
        // zoo ticked whatever the start.
        for (QCheckBox* b : boxes)
            if (b->isChecked() != (b->text() == QLatin1String("cafe") || b->text() == QLatin1String("zoo")))
                QVERIFY(RealInput::Click(b));
        // A click on the shade beside the callout closes it.
        QVERIFY(RealInput::ClickAt(m->CalloutShade, QPoint(40, m->CalloutShade->height() - 40)));
        QVERIFY(m->CalloutPanel1->isHidden());
        // Each ticked type is followed by '|', hence the trailing separator.
        QCOMPARE(m->PlaceTypeList(), QStringLiteral("cafe|zoo|"));
        m->SpeedButton23Click();
        // Reopening restores the full list, with 23 separators.
        QCOMPARE(m->PlaceTypeList().count(QLatin1Char('|')), 23);
    }
};

QTEST_MAIN(TestMapDialog)
#include "tst_mapdialog.moc"
