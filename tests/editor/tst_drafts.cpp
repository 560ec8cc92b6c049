// Drafts against the local service: a program killed while an ad is being
// written gives every field and photo back at the next start, and a save that
// cannot reach the service stays as an unsent draft until a retry sends it.
#include <QtTest>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <memory>

#include "account/AccountPages.h"
#include "app/Globals.h"
#include "app/Unit1.h"
#include "config/Paths.h"
#include "editor/DraftKeeper.h"
#include "editor/DraftStore.h"
#include "editor/EditDesc.h"
#include "editor/EditorPage.h"
#include "editor/VertScrollBox1.h"
#include "editor/VertScrollBox2.h"
#include "service/ServiceProcess.h"
#include "support/RealInput.h"
#include "support/WindowSetup.h"

namespace {

// The non-ASCII letters check that text survives typing, the draft store and the restore
// unchanged.
const QString kTitle = QStringLiteral("Apartament 3 camere, Florești");
const QString kDesc = QStringLiteral("Luminos, etaj 2, lângă parc.");
// One colour per photo, matched to the restored files by index through Near.
const QList<QColor> kColors = {QColor(200, 30, 30), QColor(30, 160, 40), QColor(40, 60, 210)};

using WindowSetup::CopyTree;

// A window signed in to the service with token, working in folder (its own
// res/, tmp/ and settings, so its data folder is folder/userdata).
struct Window {
    // Asked holds every confirmation text in order; Answer is returned to each one.
    std::unique_ptr<TForm1> Form;
    QStringList Asked;
    bool Answer = true;

    // Order matters here. The working folder and setup come first, then the URLs, then the form.
    // The scale is fixed at 1.0 so real clicks land where the widgets are. The form is shown
    // before the token is set and the account request is sent. Sign-in finishes later; SignedIn
    // waits for it.
    Window(const QString& folder, const QString& api, const QString& token) {
        QDir::setCurrent(folder);
        WindowSetup::Use(folder);
        ApiBaseUrl = api + QStringLiteral("api/");
        SiteBaseUrl = api + QStringLiteral("site/");
        Form = std::make_unique<TForm1>();
        Form->FinishIntro();
        Form->MakeAutoScalling(1.0);
        Form->ConfirmationHook = [this](const QString& t) { Asked << t; return Answer; };
        Form->MessageBoxHook = [](const QString&) {};
        RealInput::Show(Form.get());
        Form->CurrentUser.api_token = token;
        Form->Account->RequestAccount(token);
    }
    ~Window() {
        Form.reset();
        WindowSetup::Release();
    }
    // Signed in means LoggedIn is true and the user id has arrived, waited for up to 20 s.
    bool SignedIn() { return QTest::qWaitFor([this] { return Form->LoggedIn && !Form->CurrentUser.id.isEmpty(); }, 20000); }
    TEditorPage* Ed() const { return Form->Editor; }
    bool Click(const char* name) { return RealInput::Click(Form.get(), QLatin1String(name)); }
    // Opens a combo box by a click and clicks the entry of that row in its list.
    bool Pick(const char* name, int row) {
        auto* combo = Form->Ctl<QComboBox>(QLatin1String(name));
        const bool c = Click(name);
        // The combo box is looked up before the click. Pick fails if the click fails or the list
        // does not appear within 3 s.
        if (!c || !QTest::qWaitFor([combo] { return combo->view()->isVisible(); }, 3000)) return false;
        QTest::qWait(300);   // the list has opened
        QAbstractItemView* list = combo->view();
        // Clicks the centre of the row's rectangle inside the list's viewport, as a person would.
        return RealInput::ClickAt(list->viewport(), list->visualRect(combo->model()->index(row, 0)).center());
    }
    QString Bar() const { return Form->Ctl<QLabel>("Label40")->text(); }
};

// The child: signs in, writes an ad through the window as a person does and
// says READY once the draft holds all of it; then it waits to be killed.
int Child(const QStringList& args) {
    // Argument layout: [0] program, [1] "--child", [2] folder, [3] service base URL, [4] token,
    // [5...] photo paths. It matches the start call in killedWhileWritingGivesEverythingBack.
    const QString folder = args.value(2), api = args.value(3), token = args.value(4);
    const QStringList photos = args.mid(5);
    Window w(folder, api, token);
    // Prints why it gave up to stderr, which the parent forwards, and gives exit code 2.
    auto fail = [](const char* what) {
        std::fprintf(stderr, "child: %s\n", what);
        return 2;
    };
    if (!w.SignedIn()) return fail("no sign-in");
    // The menu image and then its MMenu1 entry open the editor.
    if (!w.Click("Image74") || !w.Click("MMenu1")) return fail("no editor");
    TEditorPage* ed = w.Ed();
    TForm1* f = w.Form.get();
    if (!QTest::qWaitFor([&] { return f->CurrentPage == QLatin1String("addp"); }, 3000)) return fail("no editor page");
    RealInput::TypeInto(f, "CEdit5", kTitle);
    RealInput::TypeInto(f, "Memo2", kDesc);
    QTest::qWait(600);
    w.Click("SpeedButton30");   // the grown description editor goes back to its place
    QTest::qWait(800);
    RealInput::TypeInto(f, "CEdit6", "325");
    w.Pick("ComboBox1", 1);    // EUR
    w.Pick("ComboBox14", 2);   // the third price kind
    w.Pick("ComboBox2", 0);    // the first category (real estate, with optional fields)
    // Picking the category loads its form, which shows SpeedButton24; up to 15 s.
    if (!QTest::qWaitFor([&] { return ed->SpeedButton24->isVisible(); }, 15000)) return fail("no form");
    QTest::qWait(700);   // the form button's nudge is over
    w.Click("SpeedButton24");
    if (!QTest::qWaitFor([&] { return ed->PanelAdditionals->isVisible(); }, 5000)) return fail("no optionals panel");
    // The optional answers are typed into the inputs for "rooms" and "surface", which the restored
    // window checks later.
    RealInput::Click(ed->VertScrollBox1->InputOf("rooms"));
    RealInput::Type(f, "3");
    RealInput::Click(ed->VertScrollBox1->InputOf("surface"));
    RealInput::Type(f, "72");
    w.Click("ButtonAdditionalsOk");
    // Typing part of a place name brings suggestions into ListBox1; the first one is clicked.
    RealInput::TypeInto(f, "Edit1", "Flore");
    if (!QTest::qWaitFor([&] { return ed->ListBox1->isVisible() && ed->ListBox1->count() > 0; }, 15000))
        return fail("no places");
    RealInput::ClickAt(ed->ListBox1->viewport(), ed->ListBox1->visualItemRect(ed->ListBox1->item(0)).center());
    RealInput::TypeInto(f, "CEdit7", "407280");
    RealInput::TypeInto(f, "CEdit8", "0744 111 222");
    RealInput::TypeInto(f, "CEdit9", "https://example.ro/ap3");
    RealInput::TypeInto(f, "CEdit10", "Agenția Nord");
    RealInput::TypeInto(f, "CEdit24", "Raport seara");
    if (!RealInput::DropFiles(f, photos)) return fail("drop refused");
    // READY is only printed once no photo is pending, a current draft exists, it is up to date,
    // and the stored row lists as many photos as were dropped. Everything must be on disk before
    // the kill.
    const bool written = QTest::qWaitFor([&] {
        if (ed->PendingPhotos() > 0 || !ed->Drafts->CurrentDraft() || !ed->Drafts->UpToDate()) return false;
        return ed->Drafts->Store()->Get(ed->Drafts->CurrentDraft()).photos.size() == photos.size();
    }, 30000);
    if (!written) return fail("draft not written");
    // Flushed at once because stdout is a pipe to the parent, which waits for this word.
    std::printf("READY\n");
    std::fflush(stdout);
    // The event loop runs until the parent kills the process; no clean-up ever runs.
    return qApp->exec();
}

// Each channel may differ by under 40 to allow for JPEG loss. For example, (185, 45, 20) is near
// (200, 30, 30).
bool Near(QRgb a, QColor b) {
    return qAbs(qRed(a) - b.red()) < 40 && qAbs(qGreen(a) - b.green()) < 40 && qAbs(qBlue(a) - b.blue()) < 40;
}

} // namespace

class TestDrafts : public QObject {
    Q_OBJECT
    ServiceProcess Svc;
    QString Api;

    // Gives a test folder its own res/ copy and tmp/, as the editor needs, and returns its path.
    QString Folder(QTemporaryDir& dir) {
        CopyTree(QString::fromLocal8Bit(qgetenv("ZT_BIN_DIR")) + "/res", dir.filePath("res"));
        QDir(dir.path()).mkpath("tmp");
        return dir.path();
    }
    QStringList Photos(const QString& folder) {
        QStringList out;
        for (int i = 0; i < kColors.size(); ++i) {
            // Widths 640, 720 and 800 differ, so a restored file's width shows which photo it is
            // and that the order was kept.
            QImage img(640 + 80 * i, 480, QImage::Format_RGB32);
            img.fill(kColors[i]);
            out << folder + QStringLiteral("/photo%1.jpg").arg(i + 1);
            img.save(out.last(), "JPG", 90);
        }
        return out;
    }

private slots:
    void initTestCase() {
        // One service process serves all tests; each test makes its own users.
        QVERIFY2(Svc.start(), "the local service did not start");
        Api = QStringLiteral("http://127.0.0.1:%1/").arg(Svc.port);
    }

    // What an interrupted write leaves (a half-written copy, a copy no row
    // names yet, the folder of a draft that is gone) is cleaned; what a row
    // names stays, and a removed draft takes its photos along.
    void storeKeepsOnlyWhatARowNames() {
        QTemporaryDir dir;
        const QStringList photos = Photos(dir.path());
        TDraftStore store(dir.filePath("drafts.sqlite"));
        QVERIFY(store.IsOpen());
        // "id:7" is the owner key and 0 the initial plug id; a positive id means the row was
        // created.
        const qint64 id = store.Create("id:7", 0, QJsonObject{{"title", "x"}});
        QVERIFY(id > 0);
        // The returned names are relative to the draft's photo folder, as the path built for the
        // half-written copy shows. Two copies of different photos get different names.
        const QString kept = TDraftPhotoCopier::CopyOne(photos[0], store.PhotoFolder(id));
        const QString unnamed = TDraftPhotoCopier::CopyOne(photos[1], store.PhotoFolder(id));
        QVERIFY(!kept.isEmpty() && !unnamed.isEmpty() && kept != unnamed);
        // Only kept is named by the row, so unnamed is an orphan.
        QVERIFY(store.Update(id, 12, QJsonObject{{"title", "y"}}, {kept}));
        // A leftover of an interrupted copy: the kept file's name with a suffix added.
        QFile half(store.PhotoFolder(id) + "/" + kept + ".aB3dEf");
        QVERIFY(half.open(QIODevice::WriteOnly));
        half.write("partial");
        half.close();
        // A photo folder for an id that has no row, as if the draft were gone.
        QDir().mkpath(store.PhotoFolder(id + 100));
        QFile(store.PhotoFolder(id + 100) + "/x.jpg").open(QIODevice::WriteOnly);

        store.CleanOrphans();
        // After cleaning, only the named copy is left in the draft's folder, and the row's plug
        // id, fields and photos are as last updated.
        QCOMPARE(QDir(store.PhotoFolder(id)).entryList(QDir::Files), QStringList{kept});
        QVERIFY(!QDir(store.PhotoFolder(id + 100)).exists());
        const TDraft d = store.Get(id);
        QCOMPARE(d.plugId, 12);
        QCOMPARE(d.fields.value("title").toString(), QString("y"));
        QCOMPARE(d.photos, QStringList{kept});
        QCOMPARE(store.List("id:7").size(), 1);
        QVERIFY(store.List("id:8").isEmpty());   // drafts belong to their user

        // A damaged row is read back within limits: no name that leaves the
        // draft's folder, a bounded photo list, oversized fields left out.
        QStringList many{QStringLiteral("../../escape.jpg")};
        // 500 more names, from "a000.jpg" up, plus one that climbs out of the folder.
        for (int i = 0; i < 500; ++i) many << QString::number(0xA000 + i, 16) + QStringLiteral(".jpg");
        // The title alone is 3 MiB.
        QVERIFY(store.Update(id, 12, QJsonObject{{"title", QString(3 * 1024 * 1024, QLatin1Char('t'))}}, many));
        const TDraft damaged = store.Get(id);
        // The oversized fields are dropped as a whole, so none come back.
        QVERIFY(damaged.fields.isEmpty());
        // The photo list comes back capped at 100 names, and the escaping name is left out.
        QVERIFY(!damaged.photos.isEmpty() && damaged.photos.size() <= 100);
        QVERIFY(!damaged.photos.contains(QStringLiteral("../../escape.jpg")));

        // Removing the draft deletes its row and its photo folder.
        QVERIFY(store.Remove(id));
        QVERIFY(!QDir(store.PhotoFolder(id)).exists());
        QVERIFY(store.List("id:7").isEmpty());
    }

    void killedWhileWritingGivesEverythingBack() {
        QTemporaryDir dir;
        const QString folder = Folder(dir);
        const QByteArray token = Svc.newUser("drafter");
        QVERIFY(!token.isEmpty());
        const QStringList photos = Photos(folder);

        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The child is this same test program run with "--child"; main sends it to Child.
        child.start(QCoreApplication::applicationFilePath(),
                    QStringList{"--child", folder, Api, QString::fromLatin1(token)} + photos);
        QVERIFY(child.waitForStarted());
        QByteArray said;
        // Reads the child's output for up to 120 s, stopping early if it exits. On failure,
        // everything it said is shown.
        QVERIFY2(QTest::qWaitFor([&] {
            said += child.readAllStandardOutput();
            return said.contains("READY") || child.state() == QProcess::NotRunning;
        }, 120000) && said.contains("READY"), said.constData());
        child.kill();   // SIGKILL: no close, no clean-up
        QVERIFY(child.waitForFinished(10000));
        // CrashExit confirms the child was killed, not that it ended on its own.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        // Window changes the working folder, so it is restored after the block.
        const QString cwd = QDir::currentPath();
        {
            // The same folder means the same data folder, so the new window finds the draft the
            // child left.
            Window w(folder, Api, QString::fromLatin1(token));
            QVERIFY(w.SignedIn());
            // The only question is the restore offer; Answer is true by default, so it is
            // accepted.
            QTRY_COMPARE_WITH_TIMEOUT(w.Asked.size(), 1, 10000);   // the offer, accepted
            QVERIFY(w.Asked.first().contains(kTitle));
            TEditorPage* ed = w.Ed();
            // Restoring is done only when no photo is still being restored and the photo box has
            // nothing pending.
            QTRY_VERIFY_WITH_TIMEOUT(ed->Drafts->RestoringPhotos() == 0 && ed->VertScrollBox21->PendingCount() == 0, 10000);
            // The optional field rows must exist before their answers can be read.
            QTRY_COMPARE_WITH_TIMEOUT(ed->VertScrollBox1->RowCount > 0, true, 15000);
            QCOMPARE(w.Form->CurrentPage, QString("addp"));
            QVERIFY(ed->HasUnsavedWork());
            QCOMPARE(ed->CEdit5->text(), kTitle);
            QCOMPARE(ed->Memo2->toPlainText(), kDesc);
            QCOMPARE(ed->CEdit6->text(), QString("325"));
            QCOMPARE(ed->ComboBox1->currentText(), QString("EUR"));
            QCOMPARE(ed->ComboBox14->currentIndex(), 2);
            QCOMPARE(ed->ComboBox2->currentData().toInt(), 1);
            QVERIFY(ed->ComboBox3->currentIndex() >= 0);
            QVERIFY(ed->Edit1->text().startsWith("Flore", Qt::CaseInsensitive));
            // The place keeps three comma-separated parts in its TagString property.
            QCOMPARE(ed->Edit1->property("TagString").toString().split(',').size(), 3);
            QCOMPARE(ed->CEdit7->text(), QString("407280"));
            QCOMPARE(ed->CEdit8->text(), QString("0744 111 222"));
            QCOMPARE(ed->CEdit9->text(), QString("https://example.ro/ap3"));
            QCOMPARE(ed->CEdit10->text(), QString("Agenția Nord"));
            QCOMPARE(ed->CEdit24->text(), QString("Raport seara"));
            const auto answers = ed->VertScrollBox1->Answers();
            QVERIFY(answers.contains(qMakePair(QString("rooms"), QString("3"))));
            QVERIFY(answers.contains(qMakePair(QString("surface"), QString("72"))));
            const QStringList files = ed->VertScrollBox21->GetFilesList();
            QCOMPARE(files.size(), photos.size());
            // Photos are checked by index: the width and centre colour of file i match photo i.
            for (int i = 0; i < files.size(); ++i) {
                const QImage img(files[i]);
                QCOMPARE(img.width(), 640 + 80 * i);
                QVERIFY(Near(img.pixel(img.width() / 2, img.height() / 2), kColors[i]));
            }
        }
        QDir::setCurrent(cwd);
    }

    // A draft belongs to its user: signing out takes the ad off the page,
    // another user is never offered it, and its user is at the next sign-in.
    void signingOutKeepsTheAdForItsUser() {
        QTemporaryDir dir;
        const QString folder = Folder(dir);
        const QString first = QString::fromLatin1(Svc.newUser("owner1")), second = QString::fromLatin1(Svc.newUser("owner2"));
        const QString cwd = QDir::currentPath();
        {
            Window w(folder, Api, first);
            QVERIFY(w.SignedIn());
            TEditorPage* ed = w.Ed();
            // Opens the editor through the menu, as in the child.
            QVERIFY(w.Click("Image74") && w.Click("MMenu1"));
            QVERIFY(RealInput::TypeInto(w.Form.get(), "CEdit5", "Canapea extensibilă"));
            // The draft must be stored and current before signing out.
            QTRY_VERIFY_WITH_TIMEOUT(ed->Drafts->CurrentDraft() && ed->Drafts->UpToDate(), 5000);
            QVERIFY(w.Click("Image74") && w.Click("Button32"));   // sign out
            QTRY_VERIFY(ed->CEdit5->text().isEmpty());

            // Signs in again in the same window with another token; the window is not rebuilt.
            auto signIn = [&](const QString& token) {
                w.Form->CurrentUser.api_token = token;
                w.Form->Account->RequestAccount(token);
                return w.SignedIn();
            };
            QVERIFY(signIn(second));
            // Gives an offer time to appear before checking that none did.
            QTest::qWait(300);
            QVERIFY(w.Asked.isEmpty());
            QVERIFY(w.Click("Image74") && w.Click("Button32"));
            QTRY_VERIFY(!w.Form->LoggedIn);
            w.Answer = false;   // not now, and not thrown away either
            QVERIFY(signIn(first));
            // Declining gives two questions; the first is the offer that names the draft.
            QTRY_COMPARE(w.Asked.size(), 2);
            QVERIFY(w.Asked[0].contains("Canapea extensibilă"));
            // Both answers were false, yet the draft stays in the store and the page stays empty.
            QCOMPARE(ed->Drafts->DraftCount(), 1);   // kept for later
            QVERIFY(ed->CEdit5->text().isEmpty());
        }
        QDir::setCurrent(cwd);
    }

    void unsentSaveIsRetriedFromTheBar() {
        QTemporaryDir dir;
        const QString folder = Folder(dir);
        const QByteArray token = Svc.newUser("sender");
        // Only the first two photos are used.
        const QStringList photos = Photos(folder).mid(0, 2);
        const QString cwd = QDir::currentPath();
        {
            Window w(folder, Api, QString::fromLatin1(token));
            QVERIFY(w.SignedIn());
            QVERIFY(w.Asked.isEmpty());   // nothing kept: nothing asked
            TEditorPage* ed = w.Ed();
            w.Form->ShowPage("addp");
            // Fields are set directly, without typed input, since this test is about the save, not
            // the typing.
            ed->CEdit5->setText("Bicicletă de oraș");
            ed->Memo2->setPlainText("Roți de 28, frâne noi.");
            ed->CEdit6->setText("750");
            ed->CEdit8->setText("0722 000 111");
            ed->ComboBox2->setCurrentIndex(1);   // vehicles: optional fields
            QTRY_VERIFY_WITH_TIMEOUT(ed->VertScrollBox1->RowCount > 0, 15000);
            // The optional answer is given in the same text form the service later returns in
            // "optionals".
            ed->VertScrollBox1->PopulateDataPerl("'year'=>'2019',");
            ed->Edit1->setText("Florești,Cluj");
            // The place is set without the suggestion list, with three parts in TagString as a
            // picked place has.
            ed->Edit1->setProperty("TagString", "1,1,1");
            ed->AddImagesFromFiles(photos);
            QTRY_COMPARE_WITH_TIMEOUT(ed->PendingPhotos(), 0, 15000);

            // The port is kept so the service can be restarted on it and the window's base URLs
            // stay valid.
            const quint16 port = Svc.port;
            Svc.stop();
            // Button4 starts the save while the service is down.
            QVERIFY(w.Click("Button4"));
            TDraftStore* store = ed->Drafts->Store();
            const QString owner = ed->Drafts->Owner();
            // Waits up to 60 s for the save to give up.
            QTRY_VERIFY_WITH_TIMEOUT(!ed->SaveRunning(), 60000);
            const QList<TDraft> kept = store->List(owner);
            QCOMPARE(kept.size(), 1);
            // The failed save left one draft, marked unsent, with both photos.
            QVERIFY(kept.first().Unsent());
            QCOMPARE(kept.first().photos.size(), 2);
            QVERIFY(w.Bar().contains(w.Form->MessageText("draftnoanswer")));

            QVERIFY(Svc.start({"--port", QString::number(port)}));
            // The bar must have slid in to y=727 before its retry area can be clicked.
            QTRY_COMPARE(w.Form->Ctl<QWidget>("Rectangle6")->y(), 727);   // slid in
            QVERIFY(RealInput::Click(w.Form.get(), "Rectangle6"));   // the retry on the bar
            // Once the retry reaches the service, the draft row goes away, and with it the photo
            // folder.
            QTRY_VERIFY_WITH_TIMEOUT(store->List(owner).isEmpty(), 30000);
            QVERIFY(!QDir(store->PhotoFolder(kept.first().id)).exists());
        }
        QDir::setCurrent(cwd);
        // The service side holds exactly one ad for this user, with the title, two images and the
        // optional answer.
        const QJsonArray plugs = Svc.api("GET", "plugs", token).json().value("data").toArray();
        QCOMPARE(plugs.size(), 1);
        const Resp plug = Svc.api("GET", "plug/" + plugs.first().toObject().value("id").toVariant().toString().toLatin1(), token);
        QCOMPARE(plug.str("name"), QString("Bicicletă de oraș"));
        QCOMPARE(plug.json().value("img_count").toInt(), 2);
        QVERIFY(plug.str("optionals").contains("'year'=>'2019'"));
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The application object comes first so both paths share it. "--child" runs the ad-writing
    // child; anything else runs the tests.
    if (argc > 1 && QByteArray(argv[1]) == "--child") return Child(app.arguments());
    TestDrafts t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_drafts.moc"
