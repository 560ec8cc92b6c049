// The import dialog against the recording server: what goes on the wire for
// an imported row, and Stop pressed while an ad is being created (that ad
// finishes, no further one is asked for, the rest are said not imported).
#include <QtTest>

#include <QDirIterator>
#include <QImage>
#include <QLabel>
#include <QTableWidget>
#include <memory>

#include "app/Globals.h"
#include "app/Unit1.h"
#include "lists/AdImportDialog.h"
#include "support/RealInput.h"
#include "support/RecordingServer.h"
#include "support/WindowSetup.h"

namespace {
// Body served for every GET account request. It is scripted before the sign-in in initTestCase,
// together with the token answer.
const QByteArray kAccount =
    "{\"id\":7,\"user\":\"ion\",\"type\":\"PRO\",\"credits\":\"15\",\"email\":\"i@x.ro\",\"pdaemon\":\"1\","
    "\"initialized\":\"1\",\"dfcountry\":\"1\",\"dfuser\":\"du\",\"dfpass\":\"dp\",\"dfphone\":\"07\",\"dfwww\":\"w.ro\"}";
// Two places in city 1 of country 1, with ids 2 and 9. In stopInTheMiddle, row 1 names its place
// "Florești", and the request must carry subcity 2. So the exact name is matched, not the longer
// "Floreștii Noi" that begins the same way.
const QByteArray kPlaces =
    "{\"locations\":[{\"id\":\"2\",\"name\":\"Florești\",\"id_city\":\"1\",\"city_name\":\"Cluj-Napoca\",\"country_id\":\"1\"},"
    "{\"id\":\"9\",\"name\":\"Floreștii Noi\",\"id_city\":\"1\",\"city_name\":\"Cluj-Napoca\",\"country_id\":\"1\"}]}";
}  // namespace

// Both tests share one window, one server and one sign-in for the whole run. Each test writes its
// own CSV, opens the import dialog through the menus and closes it again, so the next test can
// reopen it.
class TestImportDialog : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Captured when the object is built, before WorkIn moves the working directory;
    // cleanupTestCase restores it.
    QString oldCwd = QDir::currentPath();
    // The server and the form are created in initTestCase, the server first. The base URLs and
    // scripted answers are set before the form exists. cleanupTestCase destroys the form before
    // the server.
    std::unique_ptr<RecordingServer> srv;
    std::unique_ptr<TForm1> form;

    // Returns an empty string when the grid or the item is missing, so a wrong row count fails a
    // QCOMPARE instead of crashing. The tests read column 2, which holds each row's outcome.
    QString cell(int row, int column) {
        auto* t = form->Ctl<QTableWidget>(QStringLiteral("GridImportRows"));
        return t && t->item(row, column) ? t->item(row, column)->text() : QString();
    }
    QString counts() { return form->Ctl<QLabel>(QStringLiteral("LabelImportCounts"))->text(); }
    // Counts only POST requests to "plug" recorded since the last clearRecorded; image uploads and
    // other paths are not counted.
    int creates() {
        int n = 0;
        for (const RecordedRequest& r : srv->requestsTo(QStringLiteral("plug"))) n += r.method == "POST" ? 1 : 0;
        return n;
    }

    // Each step returns false on failure, so the caller's QVERIFY reports where opening stopped.
    // The busy overlay Panel3 must be hidden before ComboBox13 is clicked. The function succeeds
    // only once the shown dialog's tag matches the import dialog's.
    bool openImport() {
        if (!RealInput::Click(form.get(), QStringLiteral("Image74")) || !RealInput::Click(form.get(), QStringLiteral("MMenu2"))) return false;
        if (!QTest::qWaitFor([this] { return form->CurrentPage == QLatin1String("plist"); })) return false;
        if (!QTest::qWaitFor([this] { return form->Ctl(QStringLiteral("Panel3"))->isHidden(); })) return false;
        if (!RealInput::Click(form.get(), QStringLiteral("ComboBox13")) ||
            !RealInput::Click(form.get(), QStringLiteral("ListBoxItem49")))
            return false;
        return QTest::qWaitFor([this] { return form->DialogTag() == TAdImportDialog::DialogTag; });
    }

private slots:
    // Every request without a scripted answer gets an empty list. Every POST plug is answered 201
    // with id 70, which is why both ads in stopInTheMiddle report ad 70. The hooks answer every
    // confirmation with yes and swallow message boxes, so no modal window blocks the test.
    void initTestCase() {
        WindowSetup::WorkIn(dir.path());
        QVERIFY(WindowSetup::Use(dir.path()));
        srv = std::make_unique<RecordingServer>();
        // Both base URLs must point at the recording server before TForm1 is constructed below.
        ApiBaseUrl = srv->baseUrl();
        SiteBaseUrl = srv->baseUrl(QStringLiteral("site/"));
        srv->setDefault(ScriptedAnswer::json(200, "{\"total\":0,\"data\":[]}"));
        srv->answer(QStringLiteral("POST apitoken"), ScriptedAnswer::json(200, "{\"api_token\":\"T1\"}"));
        srv->answer(QStringLiteral("GET account"), ScriptedAnswer::json(200, kAccount));
        srv->answer(QStringLiteral("GET plug/location/country/1/cities/subcities/search"), ScriptedAnswer::json(200, kPlaces));
        srv->answer(QStringLiteral("POST plug"), ScriptedAnswer::json(201, "{\"id\":\"70\"}"));
        form = std::make_unique<TForm1>();
        form->ConfirmationHook = [](const QString&) { return true; };
        form->MessageBoxHook = [](const QString&) {};
        form->FinishIntro();
        QVERIFY(RealInput::Show(form.get()));
        QVERIFY(RealInput::TypeInto(form.get(), QStringLiteral("Edit9"), QStringLiteral("ion")));
        QVERIFY(RealInput::TypeInto(form.get(), QStringLiteral("Edit10"), QStringLiteral("pw")));
        QVERIFY(RealInput::Click(form.get(), QStringLiteral("Button1")));
        // Sign-in waits up to 10 s.
        QTRY_VERIFY_WITH_TIMEOUT(form->LoggedIn, 10000);
    }
    void cleanupTestCase() {
        form.reset();
        srv.reset();
        WindowSetup::Release();
        QDir::setCurrent(oldCwd);
    }

    // What the service refuses is said on the row: the ad itself, or its photo
    // (only a 201 counts as uploaded).
    void refusalsOnTheRows() {
        // A real image file for the "photos" column of the first row; the second row has no photo.
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(Qt::darkRed);
        QVERIFY(img.save(dir.filePath(QStringLiteral("p.png"))));
        const QString csv = dir.filePath(QStringLiteral("two.csv"));
        {
            QFile f(csv);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("title,description,category,subcategory,location,photos\n"
                    "Ad with photo,A description long enough.,2,2,\"1,1,2\",p.png\n"
                    "Ad refused,A description long enough.,2,2,\"1,1,2\",\n");
        }
        auto* dialog = form->findChild<TAdImportDialog*>();
        QVERIFY(dialog);
        dialog->ChooseFileHook = [csv] { return csv; };
        QVERIFY(openImport());
        QVERIFY(RealInput::Click(form.get(), QStringLiteral("ButtonImportChoose")));
        QTRY_VERIFY(form->Ctl(QStringLiteral("ButtonImportStart"))->isEnabled());
        // The three queued answers are expected to go out in this order: the first row's create
        // gets ad 71, that ad's photo upload gets 422, and the second row's create gets 422.
        srv->enqueue(ScriptedAnswer::json(201, "{\"id\":\"71\"}"));
        srv->enqueue(ScriptedAnswer::json(422, "{\"error\":\"too large\"}"));
        srv->enqueue(ScriptedAnswer::json(422, "{\"error\":\"name is required\"}"));
        // Cleared so the upload count below covers only this import.
        srv->clearRecorded();
        QVERIFY(RealInput::Click(form.get(), QStringLiteral("ButtonImportStart")));
        QTRY_VERIFY(counts().startsWith(QStringLiteral("Import finished")));
        // Row 0 counts as failed even though ad 71 exists, because its photo was refused. So 0 ads
        // are created and 2 rows failed.
        QCOMPARE(counts(), QStringLiteral("Import finished: 0 ads created, 2 rows failed, 0 rows not imported."));
        QCOMPARE(cell(0, 2), QStringLiteral("Ad 71 was created, but photos 1 were not uploaded."));
        QCOMPARE(cell(1, 2), QStringLiteral("The service did not accept this ad."));
        // The photo went as the editor sends it: a JPEG body for photo 1 of the new ad.
        const QList<RecordedRequest> up = srv->requestsTo(QStringLiteral("plug/71/imagebody/1"));
        QCOMPARE(up.size(), 1);
        QVERIFY(up.first().body.startsWith("\xFF\xD8"));
        // The dialog must be closed here, since stopInTheMiddle opens it again through openImport.
        RealInput::Key(form.get(), Qt::Key_Escape);
        QTRY_VERIFY(!form->DialogShown());
    }

    void stopInTheMiddle() {
        const QString csv = dir.filePath(QStringLiteral("five.csv"));
        {
            QFile f(csv);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Row i carries price "1", i, "0": row 1 sends 110 and row 5 sends 150. Row 1 names
            // its place; the others give it as country, city, subcity ids.
            f.write("title,description,price,currency,category,subcategory,location\n");
            for (int i = 1; i <= 5; ++i)
                f.write("Ad number " + QByteArray::number(i) + ",A description long enough.,1" + QByteArray::number(i) +
                        "0,EUR,Vehicles,Cars," + (i == 1 ? "Florești" : "\"1,1,2\"") + "\n");
        }
        auto* dialog = form->findChild<TAdImportDialog*>();
        QVERIFY(dialog);
        dialog->ChooseFileHook = [csv] { return csv; };
        QVERIFY(openImport());
        QVERIFY(RealInput::Click(form.get(), QStringLiteral("ButtonImportChoose")));
        QTRY_VERIFY(form->Ctl(QStringLiteral("ButtonImportStart"))->isEnabled());
        QCOMPARE(counts(), QStringLiteral("5 rows ready, 0 rows with problems (they are not imported)."));
        // Stop stays disabled until an import is running.
        QVERIFY(!form->Ctl(QStringLiteral("ButtonImportStop"))->isEnabled());

        srv->clearRecorded();
        // Holding POST plug keeps each create unanswered until release(n), so the test can act
        // while an ad is being created.
        srv->hold(QStringLiteral("POST plug"));
        QVERIFY(RealInput::Click(form.get(), QStringLiteral("ButtonImportStart")));
        QVERIFY(srv->waitForHeld(1));
        // What a row sends: the editor's fields, the place looked up by its name.
        const RecordedRequest& first = srv->heldRequest(0);
        const QList<QPair<QByteArray, QByteArray>> fields = first.formFields();
        auto field = [&fields](const char* name) {
            for (const auto& [k, v] : fields)
                if (k == name) return QString::fromUtf8(QByteArray::fromPercentEncoding(v));
            return QStringLiteral("<none>");
        };
        QCOMPARE(field("name").replace(QLatin1Char('+'), QLatin1Char(' ')), QStringLiteral("Ad number 1"));
        QCOMPARE(field("price"), QStringLiteral("110"));
        QCOMPARE(field("currency"), QStringLiteral("EUR"));
        // The CSV's "Vehicles" and "Cars" are expected on the wire as these codes.
        QCOMPARE(field("category"), QStringLiteral("CAT_2"));
        QCOMPARE(field("subcategory"), QStringLiteral("SUB_2"));
        // Concatenated: country 1, city 1 and subcity 2 (the id of "Florești" in kPlaces) give
        // "112".
        QCOMPARE(field("country") + field("city") + field("subcity"), QStringLiteral("112"));
        QCOMPARE(field("type"), QStringLiteral("sell"));
        QVERIFY(form->Ctl(QStringLiteral("ButtonImportStop"))->isEnabled());
        QVERIFY(!form->Ctl(QStringLiteral("ButtonImportChoose"))->isEnabled());
        // Releasing row 1 lets it finish. Waiting for a second held request proves row 2's create
        // is in flight before Stop is pressed.
        srv->release(0);
        QVERIFY(srv->waitForHeld(2));
        QTRY_COMPARE(cell(0, 2), QStringLiteral("Created: ad 70"));

        // Stop while the second ad is being created: it still finishes.
        QVERIFY(RealInput::Click(form.get(), QStringLiteral("ButtonImportStop")));
        // Stop disables itself at once, even though row 2's create is still unanswered.
        QVERIFY(!form->Ctl(QStringLiteral("ButtonImportStop"))->isEnabled());
        srv->release(1);
        QTRY_VERIFY(counts().startsWith(QStringLiteral("Import finished")));
        // The extra 300 ms gives any further create time to be sent; the count must still be 2.
        QTest::qWait(300);
        QCOMPARE(creates(), 2);
        QCOMPARE(counts(), QStringLiteral("Import finished: 2 ads created, 0 rows failed, 3 rows not imported."));
        // Row 2 also reports ad 70, because every POST plug gets the same scripted answer.
        QCOMPARE(cell(1, 2), QStringLiteral("Created: ad 70"));
        for (int r = 2; r < 5; ++r) QCOMPARE(cell(r, 2), QStringLiteral("Not imported: the import was stopped"));
        QVERIFY(form->Ctl(QStringLiteral("ButtonImportChoose"))->isEnabled());

        // Import again goes on with the rows not tried: nothing is created twice.
        QVERIFY(RealInput::Click(form.get(), QStringLiteral("ButtonImportStart")));
        // Held indices go on from 2 because the server keeps earlier held requests. Held request k
        // must be row k+1's create, with the space encoded as either "+" or "%20".
        for (int k = 2; k < 5; ++k) {
            QVERIFY(srv->waitForHeld(k + 1));
            QVERIFY(QString::fromUtf8(srv->heldRequest(k).body).contains(QStringLiteral("number+%1").arg(k + 1)) ||
                    QString::fromUtf8(srv->heldRequest(k).body).contains(QStringLiteral("number%20") + QString::number(k + 1)));
            srv->release(k);
        }
        QTRY_COMPARE(counts(), QStringLiteral("Import finished: 5 ads created, 0 rows failed, 0 rows not imported."));
        QCOMPARE(creates(), 5);
        // With every row created, Start stays disabled.
        QVERIFY(!form->Ctl(QStringLiteral("ButtonImportStart"))->isEnabled());
    }
};

QTEST_MAIN(TestImportDialog)
#include "tst_importdialog.moc"
