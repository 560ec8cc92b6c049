#include <QtTest>

#include <QAbstractItemModel>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "app/Globals.h"
#include "account/AccountPages.h"
#include "app/Unit1.h"
#include "config/Config.h"
#include "editor/EditDesc.h"
#include "editor/EditorPage.h"
#include "editor/PlugView.h"
#include "editor/VertScrollBox1.h"
#include "editor/VertScrollBox2.h"
#include "lists/ClientDataSet1.h"
#include "lists/FeederEditor.h"
#include "lists/GridLink.h"
#include "lists/ListGrid.h"
#include "lists/ListPages.h"
#include "lists/ListTables.h"
#include "maps/MapDialog.h"
#include <QProgressBar>
#include "posting/PostingPages.h"
#include "support/RealInput.h"
#include "support/WindowSetup.h"
#include "support/RecordingServer.h"

// Answers arrive late and out of order; each race ends in the state that
// belongs to what the user did last. The server holds answers back and
// releases them in a chosen order, so every race is played the same way.
namespace {

QByteArray Jpeg(QColor color, QSize size = QSize(60, 40)) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(color);
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG", 90);
    return b;
}

QByteArray PlugDocument(int id, int photos, const char* category = "CAT_4") {
    return QStringLiteral(R"({"id":%1,"name":"Plug %1","description":"A plug to test with.","price":"80",
        "contact":"0740123456","www":"","wwwname":"","type":"sell","currency":"RON","postcode":"400001",
        "optionals":"","img_count":%2,"price_type":0,"category":"%3","subcategory":"SUB_1",
        "country":{"name":"Romania","id":1},"city":{"name":"Cluj","id":77},"subcity":{"name":"Floresti","id":812}})")
        .arg(id)
        .arg(photos)
        .arg(QLatin1String(category))
        .toUtf8();
}

QByteArray Rows(const QList<QPair<int, QString>>& rows) {
    QByteArray out = "{\"total\":" + QByteArray::number(rows.size()) + ",\"data\":[";
    for (int i = 0; i < rows.size(); ++i)
        out += (i ? "," : "") + QStringLiteral(R"({"id":%1,"name":"%2"})").arg(rows[i].first).arg(rows[i].second).toUtf8();
    return out + "]}";
}

bool Near(QRgb a, QColor b) {
    return qAbs(qRed(a) - b.red()) < 40 && qAbs(qGreen(a) - b.green()) < 40 && qAbs(qBlue(a) - b.blue()) < 40;
}

using WindowSetup::CopyTree;

// The whole window on screen, signed in, in its own working folder.
struct RaceWindow {
    QTemporaryDir Dir;
    QString OldCwd = QDir::currentPath();
    RecordingServer Srv;
    std::unique_ptr<TForm1> Form;
    QStringList Modal;

    RaceWindow() {
        CopyTree(QString::fromLocal8Bit(qgetenv("ZT_BIN_DIR")) + "/res", Dir.filePath("res"));
        QDir::setCurrent(Dir.path());
        QDir().mkpath("tmp");
        const QString ini = Dir.filePath("service.ini");
        QFile f(ini);
        if (f.open(QIODevice::WriteOnly))
            f.write(QStringLiteral("[service]\nmaps_base_url=%1\nplaces_base_url=%2\nmaps_icons_url=http://icons.test/\n")
                        .arg(Srv.baseUrl("maps/"), Srv.baseUrl("places/"))
                        .toUtf8());
        f.close();
        LoadInstallSettings(ini);
        const QString conf = Dir.filePath("main_conf.ini");
        QFile c(conf);
        if (c.open(QIODevice::WriteOnly))
            c.write("[mainconfig]\nlanguage=EN\nauto_login=0\nauto_scalling=0\nscalling=10\ncheck_update=0\n"
                    "save_password=0\nsave_user=0\n");
        c.close();
        SetConfigPath(conf);
        ApiBaseUrl = Srv.baseUrl("api/");
        SiteBaseUrl = Srv.baseUrl("site/");
        TForm1::WorkAreaSource = [] { return QRect(0, 0, 1920, 1080); };
        Form = std::make_unique<TForm1>();
        Form->FinishIntro();
        Form->MakeAutoScalling(1.0);
        Form->ConfirmationHook = [](const QString&) { return true; };
        Form->MessageBoxHook = [this](const QString& t) { Modal << t; };
        Form->CurrentUser.api_token = "TOK";
        Form->CurrentUser.dfcountry = "1";
        Form->Account->EnterUserArea(0);   // signed in: the side menu opens
        Form->ShowPage("addp");
        RealInput::Show(Form.get());
    }
    ~RaceWindow() {
        Form.reset();
        TForm1::WorkAreaSource = nullptr;
        SetConfigPath(QString());
        QDir::setCurrent(OldCwd);
    }
    TEditorPage* Ed() const { return Form->Editor; }
    QString Text(const char* key) const { return Form->MessageText(QLatin1String(key)); }
    QString Bar() const { return Form->Ctl<QLabel>("Label40")->text(); }
    bool Click(const char* name) { return RealInput::Click(Form.get(), QLatin1String(name)); }
    // An entry of the side menu, opened by its button.
    bool Menu(const char* entry) { return Click("Image74") && Click(entry); }
    // Lets answers that should change nothing arrive and be handled.
    void Settle(int ms = 300) { QTest::qWait(ms); }
    // Clicks row r of the list grid once it shows the list of the page key.
    bool ClickRow(const char* key, int r) {
        TGrid* g = Form->Lists->Grid1;
        TLinkGridToDataSource* link = Form->Lists->LinkFor(QLatin1String(key));
        if (!QTest::qWaitFor([&] { return g->Link() == link && g->model() && g->model()->rowCount() > r; })) return false;
        // A cell of the row that is not the action column (that one opens the row's tools).
        const int action = g->Link() ? g->Link()->ActionColumn() : -1;
        for (int c = 0; c < g->model()->columnCount(); ++c)
            if (c != action && !g->isColumnHidden(c) && g->columnWidth(c) > 10)
                return RealInput::ClickAt(g->viewport(), g->visualRect(g->model()->index(r, c)).center());
        return false;
    }
    // Chooses item i of a combo box as a person does: open it, walk, press Enter.
    bool Choose(const char* combo, int i) {
        auto* c = Form->Ctl<QComboBox>(QLatin1String(combo));
        if (!c || !RealInput::Click(Form.get(), QLatin1String(combo))) return false;
        const int from = qMax(0, c->currentIndex());
        for (int k = from; k < i; ++k) RealInput::Key(Form.get(), Qt::Key_Down);
        for (int k = from; k > i; --k) RealInput::Key(Form.get(), Qt::Key_Up);
        RealInput::Key(Form.get(), Qt::Key_Return);
        return c->currentIndex() == i;
    }
    // The colour in the middle of photo slot n of the editor's strip.
    QRgb StripColour(int n) const {
        const QStringList files = Ed()->VertScrollBox21->GetFilesList();
        const QImage img(files.value(n - 1));
        return img.isNull() ? 0 : img.pixel(img.width() / 2, img.height() / 2);
    }
};

using Race = std::function<void(RaceWindow&)>;

} // namespace

Q_DECLARE_METATYPE(Race)

class TestRaces : public QObject {
    Q_OBJECT

    // Ad 58 opened while ad 57's photos still download: the strip holds 58's
    // photos only, and a save sends those to 58 and nothing to 57.
    static void TwoAdsStrip(RaceWindow& w) {
        w.Srv.answer("GET api/plug/57", ScriptedAnswer::json(200, PlugDocument(57, 3)));
        w.Srv.answer("GET api/plug/58", ScriptedAnswer::json(200, PlugDocument(58, 2)));
        for (int n = 1; n <= 3; ++n)
            w.Srv.answer(QString("GET site/art_images-57_%1.jpg").arg(n), ScriptedAnswer(200, "image/jpeg", Jpeg(Qt::red)));
        for (int n = 1; n <= 2; ++n)
            w.Srv.answer(QString("GET site/art_images-58_%1.jpg").arg(n), ScriptedAnswer(200, "image/jpeg", Jpeg(Qt::green)));
        w.Srv.hold("GET site/art_images-57_*");
        w.Ed()->LoadPlugForEdit(57);
        QVERIFY(w.Srv.waitForHeld(3));
        w.Ed()->LoadPlugForEdit(58);
        QTRY_COMPARE(w.Ed()->VertScrollBox21->GetFilesList().size(), 2);
        QTRY_VERIFY(!w.Ed()->FormLoading());
        w.Srv.releaseAll();
        w.Settle();
        QCOMPARE(w.Ed()->VertScrollBox21->ImageCount, 2);
        QCOMPARE(w.Ed()->VertScrollBox21->GetFilesList().size(), 2);
        QVERIFY(Near(w.StripColour(1), Qt::green) && Near(w.StripColour(2), Qt::green));

        w.Srv.answer("PUT api/plug/58", ScriptedAnswer::json(200, R"({"id":58})"));
        w.Srv.setDefault(ScriptedAnswer::json(201, "{}"));
        w.Srv.clearRecorded();
        QVERIFY(w.Click("Button4"));
        QTRY_VERIFY_WITH_TIMEOUT(!w.Ed()->SaveRunning() && w.Srv.count() >= 3, 5000);
        for (const RecordedRequest& r : w.Srv.requests()) QVERIFY2(!r.path.contains("/57"), r.target.constData());
        QCOMPARE(w.Srv.requestsTo("api/plug/58/imagebody/1").size(), 1);
        QCOMPARE(w.Srv.requestsTo("api/plug/58/imagebody/2").size(), 1);
        QCOMPARE(w.Srv.requestsTo("api/plug/58/imagebody/3").size(), 0);
    }

    // A photo removed before its download ended stays removed, and the photo
    // after it lands in its own slot.
    static void RemovedPendingPhoto(RaceWindow& w) {
        w.Srv.answer("GET api/plug/60", ScriptedAnswer::json(200, PlugDocument(60, 3)));
        const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue};
        for (int n = 1; n <= 3; ++n)
            w.Srv.answer(QString("GET site/art_images-60_%1.jpg").arg(n),
                         ScriptedAnswer(200, "image/jpeg", Jpeg(colours[n - 1])));
        w.Srv.hold("GET site/art_images-60_*");
        w.Ed()->LoadPlugForEdit(60);
        QVERIFY(w.Srv.waitForHeld(3));
        QVERIFY(w.Click("StripRemove2"));
        QTRY_COMPARE(w.Ed()->VertScrollBox21->ImageCount, 2);
        w.Srv.releaseInOrder({2, 1, 0});
        QTRY_COMPARE(w.Ed()->VertScrollBox21->GetFilesList().size(), 2);
        w.Settle();
        QCOMPARE(w.Ed()->VertScrollBox21->ImageCount, 2);
        QCOMPARE(w.Ed()->VertScrollBox21->PendingCount(), 0);
        QVERIFY(Near(w.StripColour(1), Qt::red));
        QVERIFY(Near(w.StripColour(2), Qt::blue));
        // no file of the removed photo in the photos' folder
        const QDir photos = QFileInfo(w.Ed()->VertScrollBox21->GetFilesList().first()).dir();
        QCOMPARE(photos.entryList({"*.jpg"}, QDir::Files).size(), 2);
    }

    // Category 2 chosen (its form is slow), then category 4: the form shown
    // and saved is category 4's.
    static void CategoryForm(RaceWindow& w) {
        w.Srv.answer("GET api/plug/optionals/form/CAT_2", ScriptedAnswer::json(200,
            R"({"form":[{"type":"edit","name":"rooms"}]})"));
        w.Srv.answer("GET api/plug/optionals/form/CAT_4", ScriptedAnswer::json(200,
            R"({"form":[{"type":"edit","name":"brand"}]})"));
        w.Srv.hold("GET api/plug/optionals/form/*");
        w.Ed()->CEdit5->setText("Mountain bike");
        w.Ed()->Memo2->setPlainText("A good bike, barely used.");
        w.Ed()->CEdit6->setText("100");
        w.Ed()->CEdit8->setText("0740123456");
        w.Ed()->Edit1->setText("Floresti,Cluj");
        w.Ed()->Edit1->setProperty("TagString", "1,77,812");
        QVERIFY(w.Choose("ComboBox2", 1));
        QVERIFY(w.Srv.waitForHeld(1));
        QVERIFY(w.Choose("ComboBox2", 3));
        QVERIFY(w.Srv.waitForHeld(2));
        // meanwhile a save is refused: the fields of the category are not known yet
        QVERIFY(w.Click("Button4"));
        QCOMPARE(w.Bar(), w.Text("addpformwait"));
        w.Srv.releaseInOrder({1, 0});
        w.Settle();
        QCOMPARE(w.Ed()->ComboBox2->currentData().toInt(), 4);
        QVERIFY(w.Form->Ctl("brand"));
        QVERIFY(!w.Form->Ctl("rooms"));
        QCOMPARE(w.Ed()->VertScrollBox1->RowCount, 1);
        QCOMPARE(w.Srv.requestsTo("api/plug").size(), 0);
        // saved as category 4 with category 4's field
        w.Form->Ctl<QLineEdit>("brand")->setText("Trek");
        w.Srv.answer("POST api/plug", ScriptedAnswer::json(201, R"({"id":90})"));
        w.Srv.setDefault(ScriptedAnswer::json(201, "{}"));
        QVERIFY(w.Click("Button4"));
        QTRY_VERIFY_WITH_TIMEOUT(!w.Ed()->SaveRunning(), 5000);
        QVERIFY(w.Srv.requestsTo("api/plug").value(0).body.contains("category=CAT_4"));
        QCOMPARE(w.Srv.requestsTo("api/plug/90/optionals").value(0).body, QByteArray("optionals='brand'%3D%3E'Trek'%2C"));
    }

    // Enlarge and restore a photo of the plug view three times while the
    // others still arrive: all eight photos load.
    static void PlugViewPhotos(RaceWindow& w) {
        w.Srv.answer("GET api/plug/70", ScriptedAnswer::json(200, PlugDocument(70, 8)));
        w.Srv.setDefault(ScriptedAnswer(200, "image/jpeg", Jpeg(Qt::darkCyan)));
        w.Srv.hold("GET site/art_images-70_*");
        w.Form->Posting->PlugView->ShowPlug("70");
        QVERIFY(w.Srv.waitForHeld(8));
        QList<int> firstFour, rest;
        for (int i = 0; i < 8; ++i) {
            const bool early = w.Srv.heldRequest(i).path.endsWith("_1.jpg") || w.Srv.heldRequest(i).path.endsWith("_2.jpg") ||
                               w.Srv.heldRequest(i).path.endsWith("_3.jpg") || w.Srv.heldRequest(i).path.endsWith("_4.jpg");
            (early ? firstFour : rest) << i;
        }
        w.Srv.releaseInOrder(firstFour);
        QTRY_VERIFY(w.Form->Ctl("ViewPhoto1") && w.Form->Ctl("ViewPhoto1")->property("Loaded").toBool());
        QTest::qWait(400);  // the panel has slid in
        for (int round = 0; round < 3; ++round) {
            QVERIFY(w.Click("ViewPhoto1"));
            QTRY_VERIFY(w.Form->Ctl("Rectangle7")->isVisible());
            QVERIFY(w.Click("ViewPhoto1"));
            QTRY_VERIFY(!w.Form->Ctl("Rectangle7")->isVisible());
        }
        w.Srv.releaseInOrder(rest);
        for (int n = 1; n <= 8; ++n)
            QTRY_VERIFY2(w.Form->Ctl(QString("ViewPhoto%1").arg(n))->property("Loaded").toBool(), qPrintable(QString::number(n)));
        QCOMPARE(w.Form->Ctl("ViewPhoto1")->geometry(), TPlugView::SlotRect(0));
    }

    // The plug list is left before its answer arrives: the feeder list now
    // shown keeps the grid; the plugs wait for their page.
    static void ListPageLeft(RaceWindow& w) {
        w.Srv.answer("GET api/plugs", ScriptedAnswer::json(200, Rows({{1, "Bike"}, {2, "Chair"}, {3, "Lamp"}})));
        w.Srv.answer("GET api/feeders", ScriptedAnswer::json(200, Rows({{7, "site.ro"}})));
        w.Srv.hold("GET api/plugs");
        QVERIFY(w.Menu("MMenu2"));
        QVERIFY(w.Srv.waitForHeld(1));
        QVERIFY(w.Menu("MMenu4"));
        QTRY_COMPARE(w.Form->FeedersDS->RecordCount(), 1);
        w.Srv.releaseAll();
        QTRY_COMPARE(w.Form->PlugsDS->RecordCount(), 3);
        w.Settle();
        QCOMPARE(w.Form->CurrentPage, QString("flist"));
        QCOMPARE(w.Form->Lists->Grid1->model()->rowCount(), 1);
        QVERIFY(!w.Form->Ctl("Panel3")->isVisible());  // nothing waits any more
    }

    // A map preview superseded by a newer one: the newer picture stays.
    static void MapPreviewSuperseded(RaceWindow& w) {
        auto png = [](QColor c) {
            QImage img(64, 48, QImage::Format_RGB32);
            img.fill(c);
            QByteArray b;
            QBuffer buf(&b);
            buf.open(QIODevice::WriteOnly);
            img.save(&buf, "PNG");
            return ScriptedAnswer(200, "image/png", b);
        };
        w.Srv.hold("GET maps/staticmap");
        w.Srv.enqueue(png(Qt::red));    // the first preview's answer
        w.Srv.enqueue(png(Qt::blue));   // the second's
        w.Ed()->Edit1->setText("Floresti,Cluj");
        QVERIFY(w.Click("SpeedButton23"));   // opens the dialog and asks for the first preview
        QVERIFY(w.Srv.waitForHeld(1));
        QVERIFY(RealInput::TypeInto(w.Form.get(), "Edit2", "Cluj-Napoca, Romania"));
        QVERIFY(w.Click("Button16"));
        QVERIFY(w.Srv.waitForHeld(2));
        w.Srv.releaseInOrder({1, 0});   // the newer answers first
        QTRY_VERIFY(!w.Form->Maps->Preview.isNull());
        w.Settle();
        QVERIFY(Near(w.Form->Maps->Preview.pixel(10, 10), Qt::blue));
        QVERIFY(!w.Form->Maps->AniIndicator1->isVisible());
    }

    // A feeder edited and left without saving; a new site that needs its own
    // account then opens with empty fields, and its save sends none of the old ones.
    static void FeederAbandonedEdit(RaceWindow& w) {
        w.Srv.answer("GET api/feeder/42", ScriptedAnswer::json(200,
            R"({"id":42,"type":"olx","name":"olx.ro","fuser":"ana","fpass":"secret42"})"));
        w.Form->Posting->FeederEditor->EditFeeder(42);
        QTRY_COMPARE(w.Form->CurrentPage, QString("edit_website"));
        QCOMPARE(w.Form->Ctl<QLineEdit>("CEdit3")->text(), QString("ana"));
        w.Form->ShowPage("addp");   // left without saving
        w.Form->Posting->FeederEditor->ChooseSite("publi24.ro", "publi24", "1");
        QCOMPARE(w.Form->CurrentPage, QString("addw"));
        QCOMPARE(w.Form->Ctl<QLineEdit>("CEdit1")->text(), QString("publi24.ro"));
        QVERIFY(w.Form->Ctl<QLineEdit>("CEdit3")->text().isEmpty());
        QVERIFY(w.Form->Ctl<QLineEdit>("CEdit4")->text().isEmpty());
        QCOMPARE(w.Form->Ctl("Label6")->property("Tag").toInt(), 0);

        // an edit asked for, then abandoned for another site before its answer
        w.Srv.hold("GET api/feeder/43");
        w.Srv.answer("GET api/feeder/43", ScriptedAnswer::json(200,
            R"({"id":43,"type":"lajumate","name":"lajumate.ro","fuser":"ion","fpass":"pw43"})"));
        w.Form->Posting->FeederEditor->EditFeeder(43);
        QVERIFY(w.Srv.waitForHeld(1));
        w.Form->Posting->FeederEditor->ChooseSite("okazii.ro", "okazii", "1");
        w.Srv.releaseAll();
        w.Settle();
        QCOMPARE(w.Form->CurrentPage, QString("addw"));
        QCOMPARE(w.Form->Ctl<QLineEdit>("CEdit1")->text(), QString("okazii.ro"));
        QVERIFY(w.Form->Ctl<QLineEdit>("CEdit3")->text().isEmpty());
        QVERIFY(!w.Form->Ctl("Panel3")->isVisible());
    }

    // Site mode with a plug and a feeder picked, then a reset and list mode:
    // nothing of the site mode is sent as the feeder list.
    static void InstantPostModeSwitch(RaceWindow& w) {
        w.Srv.answer("GET api/plugs", ScriptedAnswer::json(200, Rows({{5, "Bike"}})));
        w.Srv.answer("GET api/feeders", ScriptedAnswer::json(200, Rows({{7, "site.ro"}})));
        w.Srv.answer("GET api/feeder-lists", ScriptedAnswer::json(200, Rows({{3, "Best sites"}})));
        w.Srv.answer("POST api/submitter", ScriptedAnswer::json(201, R"({"count":1,"total":3})"));
        w.Form->ShowPage("instantpost");
        QVERIFY(w.Click("SpeedButton8"));          // site mode: picks a plug first
        QVERIFY(w.ClickRow("plist", 0));
        QTRY_COMPARE(w.Form->CurrentPage, QString("instantpost"));
        QVERIFY(w.Click("SpeedButton41"));         // and a feeder
        QVERIFY(w.ClickRow("flist", 0));
        QTRY_COMPARE(w.Form->CurrentPage, QString("instantpost"));
        QCOMPARE(w.Form->Ctl("Label31")->property("TagString").toString(), QString("7"));

        QVERIFY(w.Click("Button41"));              // reset
        QVERIFY(w.Click("SpeedButton13"));         // list mode: the list page opens to pick a list
        QTRY_COMPARE(w.Form->CurrentPage, QString("flistmanage"));
        QVERIFY(w.Form->Ctl("Label31")->property("TagString").toString().isEmpty());
        QVERIFY(w.Form->Ctl("Label30")->property("TagString").toString().isEmpty());
        w.Form->ShowPage("instantpost");           // back without picking: nothing to send
        w.Srv.clearRecorded();
        QVERIFY(w.Click("Button8"));
        w.Settle(200);
        QCOMPARE(w.Srv.requestsTo("api/submitter").size(), 0);
    }

    // A photo the service refuses (422) is a failure named by its number; the
    // page and its photos stay. More photos than the service takes are
    // refused before anything is sent.
    static void PhotoRefused(RaceWindow& w) {
        w.Srv.answer("GET api/plug/80", ScriptedAnswer::json(200, PlugDocument(80, 2)));
        for (int n = 1; n <= 2; ++n)
            w.Srv.answer(QString("GET site/art_images-80_%1.jpg").arg(n), ScriptedAnswer(200, "image/jpeg", Jpeg(Qt::gray)));
        w.Ed()->LoadPlugForEdit(80);
        QTRY_COMPARE(w.Ed()->VertScrollBox21->GetFilesList().size(), 2);
        QTRY_VERIFY(!w.Ed()->FormLoading());
        w.Srv.answer("PUT api/plug/80", ScriptedAnswer::json(200, R"({"id":80})"));
        w.Srv.answer("POST api/plug/80/imagebody/1", ScriptedAnswer::json(201, "{}"));
        w.Srv.answer("POST api/plug/80/imagebody/2", ScriptedAnswer::json(422, R"({"error":"image number"})"));
        QVERIFY(w.Click("Button4"));
        QVERIFY(!w.Ed()->CEdit5->isEnabled());   // nothing changes while the save runs
        QTRY_VERIFY_WITH_TIMEOUT(!w.Ed()->SaveRunning(), 5000);
        QVERIFY(w.Bar().startsWith(w.Text("addpimger")));
        QVERIFY(w.Bar().endsWith(w.Text("addpimgnr").replace("%s", "2")));
        QCOMPARE(w.Ed()->CEdit5->text(), QString("Plug 80"));
        QCOMPARE(w.Ed()->VertScrollBox21->GetFilesList().size(), 2);
        QVERIFY(w.Ed()->CEdit5->isEnabled());

        // 21 photos: refused with the limit named, nothing sent
        QStringList files;
        for (int i = 0; i < 19; ++i) {
            const QString path = w.Dir.filePath(QString("p%1.jpg").arg(i));
            QImage img(40, 30, QImage::Format_RGB32);
            img.fill(Qt::yellow);
            img.save(path, "JPG");
            files << path;
        }
        QVERIFY(RealInput::DropFiles(w.Form.get(), files));
        QTRY_COMPARE(w.Ed()->VertScrollBox21->GetFilesList().size(), 21);
        w.Srv.clearRecorded();
        QVERIFY(w.Click("Button4"));
        QCOMPARE(w.Bar(), FormatText(w.Text("addpmaximg"), {20, 21, 1}));
        w.Settle(200);
        QCOMPARE(w.Srv.count(), 0);
    }

private slots:
    void initTestCase() { qRegisterMetaType<Race>(); }
    void races_data() {
        QTest::addColumn<Race>("race");
        QTest::newRow("two ads in the strip") << Race(TwoAdsStrip);
        QTest::newRow("removed pending photo") << Race(RemovedPendingPhoto);
        QTest::newRow("category form") << Race(CategoryForm);
        QTest::newRow("plug view photos after enlarge and restore") << Race(PlugViewPhotos);
        QTest::newRow("list page left before its answer") << Race(ListPageLeft);
        QTest::newRow("map preview superseded") << Race(MapPreviewSuperseded);
        QTest::newRow("feeder editor after an abandoned edit") << Race(FeederAbandonedEdit);
        QTest::newRow("instant post after a mode switch") << Race(InstantPostModeSwitch);
        QTest::newRow("photo refused with 422") << Race(PhotoRefused);
    }
    void races() {
        QFETCH(Race, race);
        RaceWindow w;
        race(w);
    }
};

QTEST_MAIN(TestRaces)
#include "tst_races.moc"
