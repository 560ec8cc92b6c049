/*
 * Walks every area of the program, meaning every page and dialog panel, at scales 1.0 and 1.3, or
 * only at ZT_WALK_SCALE when that is set. Every visible, enabled control there that acts on a
 * click is clicked through the window and must change what State observes. Walk builds a fresh
 * window in a temporary working folder, with settings that route every service to a
 * RecordingServer with scripted answers. It replaces dialogs and desktop calls with counting hooks
 * and can sign in. Areas says how to reach each area and which control holds its controls.
 * Inventory picks the controls, and everyControlReacts clicks them one by one and collects those
 * that show no change.
 */
#include <QtTest>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QBuffer>
#include <QComboBox>
#include <QDesktopServices>
#include <QDirIterator>
#include <QGraphicsView>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <memory>

#include "account/AccountPages.h"
#include "app/Globals.h"
#include "app/Unit1.h"
#include "config/Config.h"
#include "editor/EditorPage.h"
#include "editor/Templates.h"
#include "export/ExportDialog.h"
#include "lists/AdImportDialog.h"
#include "lists/ListGrid.h"
#include "lists/ListPages.h"
#include "support/RealInput.h"
#include "support/WindowSetup.h"
#include "support/RecordingServer.h"

// Every page and every dialog panel, opened the way a person opens them; every
// visible control on it that acts on a click is clicked through the window and
// must visibly react: another page or panel, a dialog asked for, a request to
// the service, a control shown, hidden, ticked or changed.
namespace {

// The answer to GET account, so the signed-in user has a known id and account details.
const QByteArray kAccount =
    "{\"id\":7,\"user\":\"ion\",\"type\":\"PRO\",\"credits\":\"15\",\"email\":\"i@x.ro\",\"pdaemon\":\"1\","
    "\"initialized\":\"1\",\"dfcountry\":\"1\",\"dfuser\":\"du\",\"dfpass\":\"dp\",\"dfphone\":\"07\",\"dfwww\":\"w.ro\"}";
// Two rows that every list can show.
const QByteArray kRows =
    "{\"total\":2,\"data\":[{\"id\":11,\"name\":\"Bike\",\"type\":\"olx\",\"fuser\":\"u\",\"fpass\":\"p\",\"atherror\":0,"
    "\"public\":\"1\",\"status\":\"1\",\"startdate\":\"2026-12-01\",\"enddate\":\"\",\"price\":\"10\","
    "\"totalsub\":3,\"errorsub\":1},"
    "{\"id\":12,\"name\":\"Desk\",\"type\":\"olx\",\"fuser\":\"u\",\"fpass\":\"p\",\"atherror\":0,"
    "\"public\":\"1\",\"status\":\"1\",\"startdate\":\"2026-12-01\",\"enddate\":\"\",\"price\":\"20\","
    "\"totalsub\":0,\"errorsub\":0}]}";
// The constructor replaces "11" with each row id, so plug/11 and plug/12 each answer with their
// own id.
const QByteArray kPlug =
    "{\"id\":11,\"name\":\"Bike\",\"description\":\"Still rides well.\",\"category\":\"CAT_2\",\"subcategory\":\"SUB_1\","
    "\"price\":\"10\",\"currency\":\"RON\",\"location\":\"Cluj\",\"img_count\":\"1\"}";

// Encodes a 160x120 plain image in the given format, for the server's image answers.
QByteArray Picture(const char* format) {
    QImage img(160, 120, QImage::Format_RGB32);
    img.fill(Qt::darkYellow);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

// Catches the links the program hands to the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // The OpenUrlHooks in Walk add to this counter too, so a link counts whichever route it takes
    // to the desktop.
    int Count = 0;
public slots:
    void open(const QUrl&) { ++Count; }
};

using WindowSetup::CopyTree;

// A window at a scale, in its own working folder, against a recording server.
struct Walk {
    QTemporaryDir Dir;
    QString OldCwd = QDir::currentPath();
    RecordingServer Srv;
    std::unique_ptr<TForm1> Form;
    UrlCatcher Urls;
    // These counters are part of State. A click whose only effect is a confirmation, a message, a
    // file choice, a folder choice or an opened file therefore still counts as a reaction.
    int Asked = 0, Told = 0, Chosen = 0, Folders = 0, Opened = 0;
    QString Photo;

    // Files, settings and scripted answers are all in place before the form is made. Every hook is
    // set before the window is shown, so no real dialog or desktop call happens during a walk.
    Walk(double scale, bool signIn) {
        CopyTree(QString::fromLocal8Bit(qgetenv("ZT_BIN_DIR")) + QStringLiteral("/res"), Dir.filePath(QStringLiteral("res")));
        // Changes the whole process's working folder, so relative paths such as tmp resolve inside
        // Dir. The destructor restores OldCwd.
        QDir::setCurrent(Dir.path());
        QDir().mkpath(QStringLiteral("tmp"));
        QFile conf(Dir.filePath(QStringLiteral("main_conf.ini")));
        if (conf.open(QIODevice::WriteOnly))
            conf.write("[mainconfig]\nlanguage=EN\nauto_login=0\nauto_scalling=0\nscalling=10\ncheck_update=0\n");
        conf.close();
        SetConfigPath(conf.fileName());
        // The outside services (maps, places, translation, spelling) are the recording server too.
        QFile service(Dir.filePath(QStringLiteral("res/service.ini")));
        if (service.open(QIODevice::WriteOnly)) {
            QByteArray text = "[service]\n";
            // Every outside service points at the same server, so any request they make raises
            // Srv.count() in State.
            for (const char* key : {"api_base_url", "maps_base_url", "places_base_url", "maps_icons_url",
                                    "translate_base_url", "spellcheck_base_url"})
                text += QByteArray(key) + '=' + Srv.baseUrl().toUtf8() + '\n';
            // The site/ prefix matches the site/art_images answers scripted below.
            text += "site_base_url=" + Srv.baseUrl(QStringLiteral("site/")).toUtf8() + '\n';
            service.write(text + "maps_api_key=K\nspellcheck_customer_id=C\n");
        }
        service.close();
        LoadInstallSettings(service.fileName());
        Srv.setDefault(ScriptedAnswer::json(200, kRows));
        Srv.answer(QStringLiteral("POST apitoken"), ScriptedAnswer::json(200, "{\"api_token\":\"T1\"}"));
        Srv.answer(QStringLiteral("GET account"), ScriptedAnswer::json(200, kAccount));
        // The lists may open either row first, so both ids get a plug, a picture and a feeder
        // answer.
        for (const char* id : {"11", "12"}) {   // whichever row comes first
            const QByteArray n(id);
            Srv.answer(QStringLiteral("GET plug/") + QLatin1String(id), ScriptedAnswer::json(200, QByteArray(kPlug).replace("11", n)));
            Srv.answer(QStringLiteral("GET site/art_images-%1_1.jpg").arg(QLatin1String(id)),
                       ScriptedAnswer(200, "image/jpeg", Picture("JPEG")));
            Srv.answer(QStringLiteral("GET feeder/") + QLatin1String(id),
                       ScriptedAnswer::json(200, "{\"id\":" + n + ",\"name\":\"site" + n +
                                                     ".ro\",\"type\":\"olx\",\"fuser\":\"u\",\"fpass\":\"p\"}"));
        }
        Srv.answer(QStringLiteral("GET staticmap"), ScriptedAnswer(200, "image/png", Picture("PNG")));
        // Handlers for these schemes catch any QDesktopServices::openUrl call that does not go
        // through a form hook, and count it in Urls.
        for (const char* scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &Urls, "open");
        Photo = Dir.filePath(QStringLiteral("photo.png"));
        QImage img(120, 90, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        img.save(Photo);

        Form = std::make_unique<TForm1>();
        // Every confirmation is answered no and counted. A click that would delete or close
        // something stays harmless but still registers.
        Form->ConfirmationHook = [this](const QString&) { ++Asked; return false; };
        Form->MessageBoxHook = [this](const QString&) { ++Told; };
        Form->OpenUrlHook = [this](const QUrl&) { ++Urls.Count; };
        Form->Account->OpenUrlHook = [this](const QUrl&) { ++Urls.Count; };
        // The editor's file dialog always returns the prepared photo, so adding a photo needs no
        // user input.
        Form->Editor->OpenDialogHook = [this] { ++Chosen; return QStringList{Photo}; };
        // The import dialog may not exist. When it does, its file choice returns an empty path.
        if (auto* import = Form->findChild<TAdImportDialog*>()) import->ChooseFileHook = [this] { ++Chosen; return QString(); };
        // Choosing a folder returns an empty path, and printer setup only counts.
        Form->Exporter->ChooseFolderHook = [this](const QString&, const QString&) { ++Folders; return QString(); };
        Form->Exporter->PrinterSetupHook = [this] { ++Folders; };
        TExportDialog::OpenFileHook = [this](const QString&) { ++Opened; };
        TExportDialog::ShowInFileManagerHook = [this](const QString&) { ++Opened; };
        Form->MakeAutoScalling(scale);
        Form->FinishIntro();
        QVERIFY(RealInput::Show(Form.get()));
        if (signIn) SignIn();
    }
    // The form goes first, while the counters its hooks write to still exist. The static export
    // hooks capture this Walk, so they are cleared before it is gone and the next Walk does not
    // call into a dead one.
    ~Walk() {
        Form.reset();
        TExportDialog::OpenFileHook = nullptr;
        TExportDialog::ShowInFileManagerHook = nullptr;
        for (const char* scheme : {"http", "https", "mailto", "file"}) QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
        SetConfigPath(QString());
        LoadInstallSettings(QString());
        QDir::setCurrent(OldCwd);
    }
    // Types a name and password into the login fields and clicks Button1. It waits up to 10 s for
    // LoggedIn, which the scripted POST apitoken and GET account answers allow.
    void SignIn() {
        QVERIFY(RealInput::TypeInto(Form.get(), QStringLiteral("Edit9"), QStringLiteral("ion")));
        QVERIFY(RealInput::TypeInto(Form.get(), QStringLiteral("Edit10"), QStringLiteral("pw")));
        QVERIFY(RealInput::Click(Form.get(), QStringLiteral("Button1")));
        QTRY_VERIFY_WITH_TIMEOUT(Form->LoggedIn, 10000);
        Settle();
    }
    // A visible Panel3 counts as busy.
    bool Busy() const { return !Form->Ctl(QStringLiteral("Panel3"))->isHidden(); }
    // Lets requests finish and animations end.
    void Settle() {
        // Waits for busy to end, then reads State every 30 ms and stops as soon as two readings
        // agree. After 80 rounds, about 2.4 s, it returns anyway, so an endless animation cannot
        // hang the walk.
        QTRY_VERIFY_WITH_TIMEOUT(!Busy(), 10000);
        QString before = State();
        for (int i = 0; i < 80; ++i) {
            QTest::qWait(30);
            const QString now = State();
            if (now == before) return;
            before = now;
        }
    }
    // Settles only after a successful click. Openers chain these calls with && so the first
    // failure stops the chain.
    bool Click(const QString& name) {
        const bool ok = RealInput::Click(Form.get(), name);
        if (ok) Settle();
        return ok;
    }

    // What a person can see of the window, and what it asked of the desktop and the service.
    QString State() const {
        // The page, the dialog tag, and Host's visibility and window state come first, so a page
        // or dialog change or a minimise changes State.
        QStringList s;
        s << Form->CurrentPage << QString::number(Form->DialogTag())
          << QString::number(int(Form->Host->isVisible())) << QString::number(int(Form->Host->windowState()));
        QWidgetList all = Form->findChildren<QWidget*>();
        // An active pop-up is not a child of the form, so it and its children are added
        // explicitly.
        if (QWidget* popup = QApplication::activePopupWidget()) all << popup << popup->findChildren<QWidget*>();
        for (QWidget* w : all) {
            if (!w->isVisible()) continue;
            // Position is included, so a control that moves or appears counts even when nothing
            // else changes.
            s << w->objectName() + QLatin1Char('@') + QString::number(w->x()) + QLatin1Char(',') + QString::number(w->y());
            // Checked state and bold font are recorded, so a toggle or a button that marks itself
            // bold counts as a reaction.
            if (auto* b = qobject_cast<QAbstractButton*>(w)) s << QString::number(int(b->isChecked())) + QString::number(int(b->font().bold()));
            if (auto* g = qobject_cast<QGroupBox*>(w); g && g->isCheckable()) s << QString::number(int(g->isChecked()));
            if (auto* c = qobject_cast<QComboBox*>(w)) s << QString::number(c->currentIndex());
            if (auto* l = qobject_cast<QLabel*>(w)) s << l->text();
            if (auto* e = qobject_cast<QLineEdit*>(w)) s << e->text();
        }
        // Request and hook counters come last, so a click that only calls the service or a hook
        // still changes State.
        s << QString::number(Srv.count()) << QString::number(Asked) << QString::number(Told) << QString::number(Urls.Count)
          << QString::number(Chosen) << QString::number(Folders) << QString::number(Opened);
        return s.join(QLatin1Char('|'));
    }
};

// Controls that act on a click: buttons, check boxes, drop-downs, checkable
// groups, and labels, pictures and panels with a click action or a hand pointer.
bool ActsOnClick(QWidget* w) {
    // Buttons and drop-downs always count. A group box counts only when it can be ticked.
    if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w)) return true;
    if (auto* g = qobject_cast<QGroupBox*>(w)) return g->isCheckable();
    // The program's own label, image, panel and rectangle types count only when they have a click
    // action set.
    if (auto* l = qobject_cast<TLabel*>(w); l && l->HasClickAction()) return true;
    if (auto* i = qobject_cast<TImage*>(w); i && i->HasClickAction()) return true;
    if (auto* p = qobject_cast<TPanel*>(w); p && p->HasClickAction()) return true;
    if (auto* r = qobject_cast<TRectangle*>(w); r && r->HasClickAction()) return true;
    // Any other widget counts when a hand cursor is set on it directly. WA_SetCursor excludes a
    // cursor inherited from a parent.
    return w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor;
}

// A control inside another control (a line edit's clear button, a spin box's
// arrows) belongs to that control.
bool Inner(QWidget* w) {
    // Checks every ancestor, not just the direct parent, so deeply nested parts are excluded too.
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<QLineEdit*>(p) || qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QComboBox*>(p) ||
            qobject_cast<QAbstractItemView*>(p))
            return true;
    return false;
}

using Opener = std::function<bool(Walk&)>;

// One walkable area, and one test row per scale.
struct Area {
    const char* name;
    bool signIn;
    // Brings the fresh window to the area. It returns false when a step fails, which fails the
    // row.
    Opener open;
    // Controls are looked up among this control's children.
    const char* root;   // the page or panel whose controls are walked
    // A space-separated list that restricts the walk to these controls. When it is set, the root
    // itself is not walked.
    const char* only = "";   // when set, just these controls of it (space-separated)
};

// Image74 opens the side menu, and entry is then one of its MMenu items.
bool Menu(Walk& w, const char* entry) {
    return w.Click(QStringLiteral("Image74")) && w.Click(QLatin1String(entry));
}

// The row toolbar of a list, brought up by a click on the first row's action cell.
bool RowToolbar(Walk& w, const char* entry) {
    // Waits up to 5 s for rows, then clicks the centre of the first row's last column in viewport
    // coordinates. It succeeds only when Panel1TB becomes visible.
    if (!Menu(w, entry)) return false;
    TGrid* grid = w.Form->Lists->Grid1;
    if (!QTest::qWaitFor([grid] { return grid->GridModel()->rowCount() > 0; }, 5000)) return false;
    QWidget* vp = grid->viewport();
    const QRect cell = grid->visualRect(grid->GridModel()->index(0, grid->GridModel()->columnCount() - 1));
    if (!RealInput::ClickAt(vp, cell.center())) return false;
    w.Settle();
    return w.Form->Ctl(QStringLiteral("Panel1TB"))->isVisible();
}

bool AddPhoto(Walk& w) {
    // Image45 in the editor adds the photo from OpenDialogHook. Success waits up to 10 s until no
    // photo is pending.
    if (!Menu(w, "MMenu1") || !w.Click(QStringLiteral("Image45"))) return false;
    return QTest::qWaitFor([&w] { return w.Form->Editor->PendingPhotos() == 0; }, 10000);
}

// The signed-in user's templates hold one, so its menu row has something to act on.
bool OneTemplate(Walk& w) {
    // Writes one template straight to the signed-in user's store file before the editor is opened.
    TTemplateStore store(TTemplateStore::FileFor(w.Form->CurrentUser.id));
    TAdTemplate t;
    t.name = QStringLiteral("Cluj");
    t.contact = QStringLiteral("0740");
    return store.Put(t) && store.Save();
}

const QList<Area>& Areas() {
    // Row data holds an index into this list, so the list is built once and keeps its order.
    static const QList<Area> areas = {
        {"login", false, [](Walk&) { return true; }, "TabItem1"},
        {"register", false, [](Walk& w) { return w.Click(QStringLiteral("Label144")); }, "TabItem11"},
        {"resetpass", false, [](Walk& w) { return w.Form->ShowPage(QStringLiteral("resetpass")); }, "TabItem4"},
        {"top bar signed out", false, [](Walk& w) { return w.Form->ShowPage(QStringLiteral("resetpass")); }, "TopBar"},
        {"options", false, [](Walk& w) { return w.Click(QStringLiteral("Image62")); }, "Panel_Options"},
        {"home", true, [](Walk&) { return true; }, "TabItem5"},
        {"top bar", true, [](Walk& w) { return Menu(w, "MMenu9"); }, "TopBar"},
        {"window controls on the editor", true,
         [](Walk& w) { return Menu(w, "MMenu1") && RealInput::TypeInto(w.Form.get(), QStringLiteral("Edit1"), QStringLiteral("Cluj")); },
         "Form1", "Image62 SpeedButtonClearF Image21"},
        {"message bar", true,
         [](Walk& w) {
             // Shows the bar directly, with a target page of plist, which the kExpected entry for
             // Rectangle6 checks.
             w.Form->ShowMessageBar(QStringLiteral("alert"), QStringLiteral("x"), QStringLiteral("plist"));
             return true;
         },
         "Rectangle6"},
        {"side menu", true, [](Walk& w) { return w.Click(QStringLiteral("Image74")); }, "MultiView1"},
        {"plugs", true, [](Walk& w) { return Menu(w, "MMenu2"); }, "TabItem2"},
        {"plug row toolbar", true, [](Walk& w) { return RowToolbar(w, "MMenu2"); }, "Panel1TB"},
        {"feeders", true, [](Walk& w) { return Menu(w, "MMenu4"); }, "TabItem2"},
        {"feeder row toolbar", true, [](Walk& w) { return RowToolbar(w, "MMenu4"); }, "Panel1TB"},
        {"reports", true, [](Walk& w) { return Menu(w, "MMenu8"); }, "TabItem2"},
        {"report row toolbar", true, [](Walk& w) { return RowToolbar(w, "MMenu8"); }, "Panel1TB"},
        {"list menu", true, [](Walk& w) { return Menu(w, "MMenu2") && w.Click(QStringLiteral("ComboBox13")); }, "ListMenu"},
        {"export", true,
         [](Walk& w) { return Menu(w, "MMenu2") && w.Click(QStringLiteral("ComboBox13")) && w.Click(QStringLiteral("ListBoxItem44")); },
         "PanelExport"},
        {"import", true,
         [](Walk& w) { return Menu(w, "MMenu2") && w.Click(QStringLiteral("ComboBox13")) && w.Click(QStringLiteral("ListBoxItem49")); },
         "PanelImport"},
        {"plug view", true, [](Walk& w) { return RowToolbar(w, "MMenu2") && w.Click(QStringLiteral("Image6")); }, "Panel11"},
        {"editor", true, [](Walk& w) { return Menu(w, "MMenu1"); }, "TabItem6"},
        {"editor on a stored ad", true, [](Walk& w) { return RowToolbar(w, "MMenu2") && w.Click(QStringLiteral("Image8")); },
         "TabItem6", "SpeedButtonDuplicate"},
        {"template menu", true,
         [](Walk& w) { return OneTemplate(w) && Menu(w, "MMenu1") && w.Click(QStringLiteral("SpeedButtonTemplates")); },
         "TemplateMenu"},
        {"template name", true,
         [](Walk& w) {
             // Fills CEdit8 before asking to save a template, then opens the save step that shows
             // PanelTemplateName.
             return Menu(w, "MMenu1") && RealInput::TypeInto(w.Form.get(), QStringLiteral("CEdit8"), QStringLiteral("0740")) &&
                    w.Click(QStringLiteral("SpeedButtonTemplates")) && w.Click(QStringLiteral("TemplateSave"));
         },
         "PanelTemplateName"},
        {"photo editor", true, [](Walk& w) { return AddPhoto(w) && w.Click(QStringLiteral("StripImage1")); }, "PanelImageEditor"},
        {"map", true,
         [](Walk& w) { return Menu(w, "MMenu1") && w.Click(QStringLiteral("SpeedButton23")) && w.Click(QStringLiteral("Button16")); },
         "PanelGMaps"},
        {"new sites", true, [](Walk& w) { return Menu(w, "MMenu3"); }, "TabItem8"},
        {"site account editor", true, [](Walk& w) { return RowToolbar(w, "MMenu4") && w.Click(QStringLiteral("Image8")); }, "TabItem3"},
        {"instant post", true, [](Walk& w) { return Menu(w, "MMenu5"); }, "TabItem9"},
        {"jobs", true, [](Walk& w) { return Menu(w, "MMenu6"); }, "TabItem14"},
        {"control panel", true, [](Walk& w) { return Menu(w, "MMenu7"); }, "TabItem8"},
        {"logs", true, [](Walk& w) { return Menu(w, "MMenu9"); }, "TabItem7"},
        {"contact", true, [](Walk& w) { return w.Click(QStringLiteral("SpeedButton15")); }, "TabItem10"},
        {"suggest sites", true, [](Walk& w) { return w.Form->ShowPage(QStringLiteral("sendlinks")); }, "TabItem13"},
        {"auto setup", true, [](Walk& w) { return w.Form->ShowPage(QStringLiteral("autosetup")); }, "TabItem12"},
    };
    // The static is shared by everyControlReacts_data and everyControlReacts, so a row's index
    // finds the same area in both.
    return areas;
}

// What a click on some controls must do, beyond reacting at all. A control
// listed with an empty page and panel only has to react.
struct Expect {
    const char* area;
    const char* control;
    // The page name must equal CurrentPage exactly.
    const char* page;    // the page shown afterwards ("" any)
    // Checked by name through RealInput::Find after the click has settled.
    const char* panel;   // a control visible afterwards ("" any)
};
// An entry is matched to a click by both area name and control name. The same control can expect
// different pages in different areas, as Image47 does.
const Expect kExpected[] = {
    {"login", "Label144", "register", ""},
    {"plug row toolbar", "Image6", "", "Panel11"},
    {"plug row toolbar", "Image8", "modp", ""},
    {"plug row toolbar", "Image9", "addp", ""},
    {"editor on a stored ad", "SpeedButtonDuplicate", "addp", ""},
    {"feeder row toolbar", "Image8", "edit_website", ""},
    {"side menu", "MMenu9", "mnglogs", ""},
    {"side menu", "MMenu2", "plist", ""},
    {"top bar signed out", "Image47", "login", ""},
    {"top bar", "Image47", "user_home", ""},
    {"home", "PanelHomeAds", "plist", ""},
    {"home", "PanelHomeJobs", "jobslist", ""},
    {"home", "PanelHomeReport1", "rlist", "Panel13"},
    {"message bar", "Rectangle6", "plist", ""},
    {"editor", "Image45", "", "StripImage1"},
    {"plug view", "ViewPhoto1", "", "Rectangle7"},
    {"site account editor", "Label6", "", ""},
};

} // namespace

class TestEveryControl : public QObject {
    Q_OBJECT

    // The names of the visible controls of an area that act on a click.
    static QStringList Inventory(Walk& w, const Area& a) {
        // A missing root gives an empty list, which fails the row with "nothing to click".
        QWidget* root = RealInput::Find(w.Form.get(), QLatin1String(a.root));
        if (!root) return {};
        QStringList names;
        const QStringList only = QString::fromLatin1(a.only).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (QWidget* c : root->findChildren<QWidget*>()) {
            if (!only.isEmpty() && !only.contains(c->objectName())) continue;
            // Hidden, disabled or inner controls, and those that ignore clicks, are skipped.
            if (!c->isVisible() || !c->isEnabled() || Inner(c) || !ActsOnClick(c)) continue;
            // An unnamed control cannot be found again by name, so it is only warned about.
            if (c->objectName().isEmpty()) {
                qWarning("unnamed clickable %s in %s", c->metaObject()->className(), a.root);
                continue;
            }
            // The same name can occur more than once under the root, but it is clicked only once.
            if (!names.contains(c->objectName())) names << c->objectName();
        }
        // The root itself is walked last, and only when the area is not restricted by only.
        if (only.isEmpty() && ActsOnClick(root)) names << root->objectName();
        return names;
    }

private slots:
    // One row per scale and area, named "<area> at <scale>", carrying the scale and the area's
    // index.
    void everyControlReacts_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("area");
        QList<double> scales{1.0, 1.3};
        // ZT_WALK_SCALE replaces both default scales with one value.
        if (qEnvironmentVariableIsSet("ZT_WALK_SCALE")) scales = {qEnvironmentVariable("ZT_WALK_SCALE").toDouble()};
        for (double scale : scales)
            for (int i = 0; i < Areas().size(); ++i)
                QTest::addRow("%s at %.1f", Areas().at(i).name, scale) << scale << i;
    }
    void everyControlReacts() {
        QFETCH(double, scale);
        QFETCH(int, area);
        const Area& a = Areas().at(area);
        std::unique_ptr<Walk> w;
        // Destroys the old Walk before building the next one. Each Walk sets the working folder,
        // the configuration and the static hooks, so two cannot live at once.
        const auto fresh = [&] {
            w.reset();
            w = std::make_unique<Walk>(scale, a.signIn);
            if (!a.open(*w)) return false;
            w->Settle();
            // Fails when the opener fails or when the area's root cannot be found after settling.
            return RealInput::Find(w->Form.get(), QLatin1String(a.root)) != nullptr;
        };
        QVERIFY2(fresh(), "the area does not open");
        // The inventory is taken once, from the first freshly opened area, and every later click
        // goes by these names.
        const QStringList names = Inventory(*w, a);
        QVERIFY2(!names.isEmpty(), "nothing to click");
        QStringList dead;
        for (const QString& name : names) {
            // A control that is gone because of an earlier click's state gets a fresh window
            // before its turn.
            if (!RealInput::Find(w->Form.get(), name)) QVERIFY2(fresh(), qPrintable(name));
            QWidget* c = RealInput::Find(w->Form.get(), name);
            // Still missing or disabled even in the current window, so it is skipped rather than
            // counted dead.
            if (!c || !c->isEnabled()) continue;   // gone with an earlier click's state
            if (auto* b = qobject_cast<QAbstractButton*>(c); b && b->isCheckable() && b->isChecked() && b->autoExclusive())
                continue;   // a chosen radio button: nothing to change
            // Hovers first and settles, so hover effects are already in the baseline and do not
            // pass for a reaction.
            RealInput::Hover(w->Form.get(), name);
            w->Settle();
            const QString before = w->State();
            QVERIFY2(RealInput::Click(w->Form.get(), name), qPrintable(name));
            // Read before settling, so a busy panel or quick change that is undone during Settle
            // still counts.
            const QString at = w->State();   // a busy sign that goes away again counts too
            w->Settle();
            const QString after = w->State();
            // Dead only when neither the immediate reading nor the settled one differs from
            // before.
            if (after == before && at == before) {
                dead << name;
                continue;
            }
            for (const Expect& e : kExpected) {
                if (QLatin1String(e.area) != QLatin1String(a.name) || name != QLatin1String(e.control)) continue;
                // An empty page or panel in kExpected means that part is not checked.
                if (*e.page) QCOMPARE(w->Form->CurrentPage, QLatin1String(e.page));
                if (*e.panel) QVERIFY2(RealInput::Find(w->Form.get(), QLatin1String(e.panel)), e.panel);
            }
            // Put things back for the next control: close a pop-up, undo a tick;
            // anything else starts again from a new window.
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            // Settles after any open pop-up has been closed.
            w->Settle();
            // A checkable button that changed State is clicked again to undo the tick.
            if (auto* b = qobject_cast<QAbstractButton*>(c); b && b->isCheckable() && w->State() != before) {
                RealInput::Click(w->Form.get(), name);
                w->Settle();
            }
            // Anything still not back to the baseline gets a whole new window, so the next control
            // starts from the same state.
            if (w->State() != before) QVERIFY2(fresh(), qPrintable(name));
        }
        // All dead controls are reported together with the full list that was checked, so one run
        // shows every gap in the area.
        QVERIFY2(dead.isEmpty(), qPrintable(QStringLiteral("no reaction: ") + dead.join(QStringLiteral(", ")) +
                                                    QStringLiteral(" (checked: ") + names.join(QStringLiteral(", ")) +
                                                    QLatin1Char(')')));
    }
};

QTEST_MAIN(TestEveryControl)
#include "tst_every_control.moc"
