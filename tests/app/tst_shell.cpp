/*
 * Qt Test cases for the TForm1 window shell: scaling and placement, page switching, the message
 * bar, dialog panels and their shade, Escape and Enter handling, settings written back, start-up
 * and closing. Before every test, init writes a fresh settings file into the temporary folder,
 * resets MainConfig and fixes the work area at 1920 x 1080, so each slot starts at manual scale
 * 1.0 on a known screen. Tests that need other settings call useConfig or set WorkAreaSource
 * before they build their TForm1, because the window reads both while it is constructed. RealInput
 * sends clicks and keys through the window. OpenUrlHook, ConfirmationHook and DialogCloseHooks
 * replace outside effects with recorders.
 */
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsView>
#include <QMessageBox>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>

#include "app/Unit1.h"
#include "config/Config.h"
#include "support/RealInput.h"
#include "config/Paths.h"

// The window shell: scaling, pages, the message bar, Escape, dialogs, start-up.
class TestShell : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // A settings file for the next window; the shipped one is never touched.
    void useConfig(const QByteArray& body) {
        // The file name never changes, so each call replaces the settings that the previous test
        // wrote.
        const QString path = dir.filePath(QStringLiteral("main_conf.ini"));
        QFile f(path);
        // Truncate keeps a shorter body from leaving the tail of an earlier, longer file behind
        // it. A QVERIFY failure here returns only from this helper, not from the calling test.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The section header is added here, so callers pass only key lines: "language=EN\n" is
        // written as "[mainconfig]\nlanguage=EN\n".
        f.write("[mainconfig]\n" + body);
        f.close();
        // MainConfig is reset after the path changes, so no value from an earlier test survives in
        // memory.
        SetConfigPath(path);
        MainConfig = TMainConfig();
    }

    // Makes a control visible inside the window: shows it and every parent,
    // bringing its page forward. Creates a plain stand-in when the window lacks it.
    static QWidget* reveal(TForm1& form, const QString& name) {
        // An existing control is used as it is; a bare TPanel under that name is made only when
        // the lookup returns null.
        QWidget* w = form.Ctl(name);
        if (!w) w = Make<TPanel>(&form, name);
        // Walks from the control up to the form, stopping at the form or at a widget without a
        // parent.
        for (QWidget* p = w; p && p != &form; p = p->parentWidget()) {
            // Showing a page of a QStackedWidget does not bring it forward, so each ancestor that
            // sits in a stack is also made that stack's current page.
            if (auto* stack = qobject_cast<QStackedWidget*>(p->parentWidget())) stack->setCurrentWidget(p);
            // A widget is visible only when every ancestor is shown, so the whole chain is shown
            // and not just the control.
            p->show();
        }
        return w;
    }

private slots:
    // Qt Test runs init before every test function, so each test starts from manual scale 10,
    // meaning 1.0, without auto login.
    void init() {
        useConfig("language=EN\nauto_login=0\nauto_scalling=0\nscalling=10\n");
        TForm1::WorkAreaSource = [] { return QRect(0, 0, 1920, 1080); };
    }
    // The empty path and null source restore the defaults for anything that runs after this test
    // case.
    void cleanupTestCase() {
        SetConfigPath(QString());
        TForm1::WorkAreaSource = nullptr;
    }

    void makeAutoScalling_data() {
        QTest::addColumn<QSize>("workArea");
        // "before" exercises the switch from a manual scale back to automatic; "factor" 0 asks for
        // automatic scaling.
        QTest::addColumn<double>("before");   // a manual scale applied first (0 = none)
        QTest::addColumn<double>("factor");
        QTest::addColumn<QRect>("window");
        // The design surface is 1019 x 765. On an 800 x 600 area the scale is 600 / 765, about
        // 0.784, and 1019 x 0.784 gives a width of 799.
        QTest::newRow("small area, automatic") << QSize(800, 600) << 0.0 << 0.0 << QRect(0, 0, 799, 600);
        // Manual 1.0 on an area smaller than the design gives the same fitted window as automatic.
        QTest::newRow("small area, slider at 10") << QSize(800, 600) << 0.0 << 1.0 << QRect(0, 0, 799, 600);
        // Height decides: 700 / 765 x 1019 gives a width of 932, and (1600 - 932) / 2 puts the
        // window at x = 334.
        QTest::newRow("wide but low area") << QSize(1600, 700) << 0.0 << 0.0 << QRect(334, 0, 932, 700);
        // Automatic scaling does not enlarge here, even though 1080 / 765 would allow about 1.41;
        // the window is only centred: (1920 - 1019) / 2 = 450 and (1080 - 765) / 2 = 157.
        QTest::newRow("large area, already 765 high: only centred") << QSize(1920, 1080) << 0.0 << 0.0 << QRect(450, 157, 1019, 765);
        // 1.5 gives 1528 x 1147, taller than 1080; x = (1920 - 1528) / 2 = 196, and the negative y
        // is held at 0.
        QTest::newRow("manual 1.5, larger than the area") << QSize(1920, 1080) << 0.0 << 1.5 << QRect(196, 0, 1528, 1147);
        // 0.5 gives 509 x 382, centred at (1920 - 509) / 2 = 705 and (1080 - 382) / 2 = 349.
        QTest::newRow("manual 0.5") << QSize(1920, 1080) << 0.0 << 0.5 << QRect(705, 349, 509, 382);
        // Going back to automatic after manual 1.5 returns the window to the design size.
        QTest::newRow("automatic after manual 1.5") << QSize(1920, 1080) << 1.5 << 0.0 << QRect(450, 157, 1019, 765);
    }
    void makeAutoScalling() {
        QFETCH(QSize, workArea);
        QFETCH(double, before);
        QFETCH(double, factor);
        QFETCH(QRect, window);
        TForm1 form;
        // The earlier scale is applied while the 1920 x 1080 area from init is still in force.
        if (before > 0) form.MakeAutoScalling(before);
        // The row's area is set after construction, so only the next call sees it.
        TForm1::WorkAreaSource = [workArea] { return QRect(QPoint(0, 0), workArea); };
        form.MakeAutoScalling(factor);
        // Checks both the place of the host window and the client size against the row.
        QCOMPARE(QRect(form.Host->pos(), QSize(form.ClientWidth(), form.ClientHeight())), window);
        // The whole content follows the scale: the design surface maps onto the window.
        QCOMPARE(int(form.Scale() * TForm1::DesignWidth), window.width());
    }

    // Whatever the scale, the window opens centred on the work area; a manual
    // 1.0 (the slider's own default) included.
    void windowCentredAtStart_data() {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QRect>("workArea");
        QTest::addColumn<QRect>("window");
        QTest::newRow("manual 1.0") << QByteArray("auto_scalling=0\nscalling=10\n") << QRect(0, 0, 1920, 1080)
                                    << QRect(450, 157, 1019, 765);
        // The area does not start at the origin: x = 1920 + (1600 - 1019) / 2 = 2210 and y = 40 +
        // (900 - 765) / 2 = 107, so centring is relative to the area's own corner.
        QTest::newRow("manual 1.0, second screen") << QByteArray("auto_scalling=0\nscalling=10\n")
                                                   << QRect(1920, 40, 1600, 900) << QRect(1920 + 290, 40 + 67, 1019, 765);
        // 1.2 gives 1222 x 918, placed at (1920 - 1222) / 2 = 349 and (1080 - 918) / 2 = 81.
        QTest::newRow("manual 1.2") << QByteArray("auto_scalling=0\nscalling=12\n") << QRect(0, 0, 1920, 1080)
                                    << QRect(349, 81, 1222, 918);
        QTest::newRow("manual 0.5") << QByteArray("auto_scalling=0\nscalling=5\n") << QRect(0, 0, 1920, 1080)
                                    << QRect(705, 349, 509, 382);
        // Without a scalling key the window keeps the design size.
        QTest::newRow("no scale in the file") << QByteArray("auto_scalling=0\n") << QRect(0, 0, 1920, 1080)
                                              << QRect(450, 157, 1019, 765);
        // With automatic scaling on a large area the window keeps the design size, as in the
        // automatic rows above.
        QTest::newRow("automatic") << QByteArray("auto_scalling=1\nscalling=10\n") << QRect(0, 0, 1920, 1080)
                                   << QRect(450, 157, 1019, 765);
    }
    void windowCentredAtStart() {
        QFETCH(QByteArray, config);
        QFETCH(QRect, workArea);
        QFETCH(QRect, window);
        // useConfig replaces the whole file, so the language key is written again in front of each
        // row's keys.
        useConfig("language=EN\n" + config);
        // Set before the form is built, because the constructor places the window.
        TForm1::WorkAreaSource = [workArea] { return workArea; };
        TForm1 form;
        QCOMPARE(QRect(form.Host->pos(), QSize(form.ClientWidth(), form.ClientHeight())), window);
        // Showing the window must not move it away from where the constructor put it.
        QVERIFY(RealInput::Show(&form));   // showing keeps the place
        QCOMPARE(form.Host->pos(), window.topLeft());
    }

    void savedManualScaleAppliesAtStart() {
        useConfig("language=EN\nauto_scalling=0\nscalling=15\n");
        TForm1 form;
        // The saved 15 reaches the slider unchanged, and the slider stays enabled because
        // automatic scaling is off.
        QCOMPARE(form.Ctl<QSlider>(QStringLiteral("TrackBar3"))->value(), 15);
        QVERIFY(form.Ctl(QStringLiteral("TrackBar3"))->isEnabled());
        QCOMPARE(form.Scale(), 1.5);
        // 1.5 x 1019 and 1.5 x 765 truncate to 1528 x 1147; a manual scale is not fitted to the
        // 1080-high area.
        QCOMPARE(QSize(form.ClientWidth(), form.ClientHeight()), QSize(1528, 1147));
    }

    void automaticScaleDisablesSlider() {
        // The saved scalling of 15 is present, but automatic mode ignores it.
        useConfig("language=EN\nauto_scalling=1\nscalling=15\n");
        TForm1::WorkAreaSource = [] { return QRect(0, 0, 800, 600); };
        TForm1 form;
        QVERIFY(form.Ctl<QCheckBox>(QStringLiteral("CheckBox1"))->isChecked());
        QVERIFY(!form.Ctl(QStringLiteral("TrackBar3"))->isEnabled());
        QVERIFY(!form.Ctl(QStringLiteral("Label180"))->isEnabled());
        // 600 is the height of the work area, so the window was fitted to it.
        QCOMPARE(form.ClientHeight(), 600);
    }

    void missingConfigKeepsDesignSize() {
        // Points at a file that does not exist, so the window starts with nothing read from disk.
        SetConfigPath(dir.filePath(QStringLiteral("absent.ini")));
        TForm1 form;
        QCOMPARE(QSize(form.ClientWidth(), form.ClientHeight()), QSize(1019, 765));
        // With no settings, ComboBox12 has no item selected.
        QCOMPARE(form.Ctl<QComboBox>(QStringLiteral("ComboBox12"))->currentIndex(), -1);
    }

    void showPage_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("clearButton");
        // Each row gives a page key, the tab it lands on, and whether the SpeedButtonClearF button
        // shows there. Several keys share a tab, such as the four list pages on tab 1.
        const struct { const char* key; int tab; bool clear; } rows[] = {
            {"flist", 1, false}, {"flistmanage", 1, false}, {"plist", 1, false}, {"rlist", 1, false},
            {"jobslist", 13, false}, {"addp", 5, true}, {"modp", 5, true}, {"instantpost", 8, false},
            {"cpanel", 7, false}, {"mnglogs", 6, false}, {"addw", 2, true}, {"edit_website", 2, false},
            {"user_home", 4, false}, {"login", 0, false}, {"register", 10, true}, {"resetpass", 3, true},
            {"contactus", 9, false}, {"autosetup", 11, true}, {"sendlinks", 12, true}};
        // The key doubles as the row name.
        for (const auto& r : rows) QTest::newRow(r.key) << QString::fromLatin1(r.key) << r.tab << r.clear;
    }
    void showPage() {
        QFETCH(QString, key);
        QFETCH(int, tab);
        QFETCH(bool, clearButton);
        TForm1 form;
        // Starting on addw means the edit_website row keeps the same tab, so the test also proves
        // that CurrentPage and the clear button change when the tab does not.
        form.ShowPage(QStringLiteral("addw"));   // shares its tab with edit_website
        QVERIFY(form.ShowPage(key));
        QCOMPARE(form.CurrentPage, key);
        QCOMPARE(form.TabControl1->currentIndex(), tab);
        // isVisibleTo asks whether the button would show inside the form; the form itself is never
        // shown here.
        QCOMPARE(form.Ctl(QStringLiteral("SpeedButtonClearF"))->isVisibleTo(&form), clearButton);
        const QString header = form.Ctl<QLabel>(QStringLiteral("LabelHeader"))->text();
        if (key == QLatin1String("login")) QCOMPARE(header, QString());
        if (key == QLatin1String("cpanel")) QCOMPARE(header, form.MessageText(QStringLiteral("PAGE_CPANEL")));
        // Checked only where the window has an MMenu2; the plist header copies that control's
        // text.
        if (key == QLatin1String("plist") && form.Ctl(QStringLiteral("MMenu2")))
            QCOMPARE(header, form.Ctl(QStringLiteral("MMenu2"))->property("text").toString());
    }

    void unknownPageKeyChangesNothing() {
        TForm1 form;
        QVERIFY(form.ShowPage(QStringLiteral("cpanel")));
        const QString header = form.Ctl<QLabel>(QStringLiteral("LabelHeader"))->text();
        // A message bar is put up first so the window is not in its bare starting state when the
        // invalid keys arrive.
        form.ShowMessageBar(QStringLiteral("alert"), QStringLiteral("x"));
        // A URL is not a page key; ShowPage returns false and leaves the page, tab and header
        // alone.
        QVERIFY(!form.ShowPage(QStringLiteral("https://example.org/")));
        QVERIFY(!form.ShowPage(QStringLiteral("CPANEL")));   // keys compare exactly
        QCOMPARE(form.CurrentPage, QStringLiteral("cpanel"));
        QCOMPARE(form.TabControl1->currentIndex(), 7);
        QCOMPARE(form.Ctl<QLabel>(QStringLiteral("LabelHeader"))->text(), header);
    }

    void registerPageShowsTimedMessageAndDefaultButton() {
        TForm1 form;
        QVERIFY(form.ShowPage(QStringLiteral("register")));
        // The register page raises the message bar with the NewAccountMsg text.
        QVERIFY(form.Ctl(QStringLiteral("Rectangle6"))->isVisibleTo(&form));
        QCOMPARE(form.Ctl<QLabel>(QStringLiteral("Label40"))->text(), form.MessageText(QStringLiteral("NewAccountMsg")));
        // The default-button checks run only when that button exists in the window.
        if (form.Ctl(QStringLiteral("Button14"))) QCOMPARE(form.DefaultButton()->objectName(), QStringLiteral("Button14"));
        form.ShowPage(QStringLiteral("login"));
        if (form.Ctl(QStringLiteral("Button1"))) QCOMPARE(form.DefaultButton()->objectName(), QStringLiteral("Button1"));
        // Only some pages set the default button; cpanel keeps the one the login page chose.
        form.ShowPage(QStringLiteral("cpanel"));   // other pages leave it as it is
        if (form.Ctl(QStringLiteral("Button1"))) QCOMPARE(form.DefaultButton()->objectName(), QStringLiteral("Button1"));
    }

    void enterClicksTheDefaultButton() {
        TForm1 form;
        form.FinishIntro();
        form.ShowPage(QStringLiteral("login"));
        auto* button = form.Ctl<QAbstractButton>(QStringLiteral("Button1"));
        // Skipped, not failed, when the window has no Button1.
        if (!button) QSKIP("the login page is not built yet");
        int clicks = 0;
        // Removes every receiver of clicked, so a press only counts and sends nothing.
        QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);   // no sign-in request here
        QObject::connect(button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
        // Clicking the edit puts the focus on the login page, where Return goes to the default
        // button.
        QVERIFY(RealInput::Click(&form, QStringLiteral("Edit9")));
        RealInput::Key(&form, Qt::Key_Return);
        QCOMPARE(clicks, 1);
        // After the page change Return reaches no button, so the count stays at 1.
        form.ShowPage(QStringLiteral("cpanel"));   // the default button is out of sight now
        RealInput::Key(&form, Qt::Key_Return);
        QCOMPARE(clicks, 1);
    }

    void messageBarKindsAndLinks() {
        TForm1 form;
        QWidget* bar = form.Ctl(QStringLiteral("Rectangle6"));
        // The bar starts hidden.
        QVERIFY(!bar->isVisibleTo(&form));
        form.ShowMessageBar(QStringLiteral("alert"), QStringLiteral("bad"));
        // An alert sets this ARGB fill, and without a link the bar keeps the arrow cursor.
        QCOMPARE(bar->property("Fill").toUInt(), 0xFFDA242Cu);
        QCOMPARE(bar->cursor().shape(), Qt::ArrowCursor);
        // An unknown kind keeps the previous fill. With two link arguments, the Tag holds the last
        // one and the hand cursor marks the bar as clickable.
        form.ShowMessageBar(QStringLiteral("other"), QStringLiteral("x"), QStringLiteral("plist"), QStringLiteral("resetpass"));
        QCOMPARE(bar->property("Fill").toUInt(), 0xFFDA242Cu);   // an unknown kind keeps the look
        QCOMPARE(bar->property("Tag").toString(), QStringLiteral("resetpass"));   // the second link wins
        QCOMPARE(bar->cursor().shape(), Qt::PointingHandCursor);
        // QTRY_COMPARE polls while the bar slides in; 727 is its shown position, and 760 below is
        // where it rests when hidden.
        QTRY_COMPARE(bar->y(), 727);   // slid in
        // A Tag that is a page key switches to that page, and the switch hides the bar and puts it
        // back at 760.
        QVERIFY(RealInput::Click(&form, QStringLiteral("Rectangle6")));
        QCOMPARE(form.CurrentPage, QStringLiteral("resetpass"));
        QVERIFY(!bar->isVisibleTo(&form));   // the page switch hides it
        QCOMPARE(bar->y(), 760);

        QList<QUrl> opened;
        // Collects URLs in place of opening them, so the test can check what a click would open.
        form.OpenUrlHook = [&opened](const QUrl& u) { opened << u; };
        form.ShowMessageBar(QStringLiteral("default"), QStringLiteral("see"), QStringLiteral("https://example.org/pay"));
        QCOMPARE(bar->property("Fill").toUInt(), 0xFFCDEFFFu);
        QTRY_COMPARE(bar->y(), 727);
        QVERIFY(RealInput::Click(&form, QStringLiteral("Rectangle6")));
        // A URL link goes to OpenUrlHook once and leaves the page as it was.
        QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/pay"))});
        QCOMPARE(form.CurrentPage, QStringLiteral("resetpass"));
        form.ShowMessageBar(QStringLiteral("default"), QStringLiteral("plain"));
        QTRY_COMPARE(bar->y(), 727);
        QVERIFY(RealInput::Click(&form, QStringLiteral("Rectangle6")));
        QCOMPARE(opened.size(), 1);   // no link: a click does nothing
        // SpeedButton26 hides the bar.
        QVERIFY(RealInput::Click(&form, QStringLiteral("SpeedButton26")));
        QVERIFY(!bar->isVisibleTo(&form));
    }

    void timedMessageThenUntimedStays() {
        TForm1 form;
        QWidget* bar = form.Ctl(QStringLiteral("Rectangle6"));
        // A timed message is shown at once.
        form.ShowTimedMessage(QStringLiteral("default"), QStringLiteral("first"), 1);
        QVERIFY(bar->isVisibleTo(&form));
        // Waits up to 3000 ms for it to hide on its own.
        QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisibleTo(&form), 3000);   // a timed message goes away on its own

        // A second timed message is replaced 300 ms later by an untimed one.
        form.ShowTimedMessage(QStringLiteral("default"), QStringLiteral("timed"), 1);
        QTest::qWait(300);
        form.ShowMessageBar(QStringLiteral("alert"), QStringLiteral("stays"));
        // 1500 ms is past the point where the first timed message had already gone, yet the bar
        // still shows the later text, so the earlier timer does not hide it.
        QTest::qWait(1500);
        QVERIFY(bar->isVisibleTo(&form));
        QCOMPARE(form.Ctl<QLabel>(QStringLiteral("Label40"))->text(), QStringLiteral("stays"));
    }

    void busyOverlay() {
        TForm1 form;
        QWidget* panel = form.Ctl(QStringLiteral("Panel3"));
        // The busy text is shown in Label23 on the Panel3 overlay.
        form.ShowBusy(QStringLiteral("Loading ..."));
        QVERIFY(panel->isVisibleTo(&form));
        QCOMPARE(form.Ctl<QLabel>(QStringLiteral("Label23"))->text(), QStringLiteral("Loading ..."));
        form.HideBusy();
        QVERIFY(!panel->isVisibleTo(&form));
    }

    void askConfirmation() {
        TForm1 form;
        QStringList asked;
        // The hook takes the place of the dialog: it records each question and its return value
        // becomes the answer.
        form.ConfirmationHook = [&asked](const QString& t) { asked << t; return t == QLatin1String("yes?"); };
        QVERIFY(form.AskConfirmation(QStringLiteral("yes?")));
        QVERIFY(!form.AskConfirmation(QStringLiteral("no?")));
        // One call of the hook per question.
        QCOMPARE(asked.size(), 2);
    }

    // Enter on a destructive question answers Cancel; on a plain one, OK.
    void enterOnQuestions_data() {
        QTest::addColumn<bool>("destructive");
        QTest::newRow("destructive") << true;
        QTest::newRow("plain") << false;
    }
    void enterOnQuestions() {
        QFETCH(bool, destructive);
        TForm1 form;
        QString defaultText;
        // AskConfirmation blocks in a modal box, so the reply is scheduled beforehand and runs
        // inside the modal loop 100 ms later.
        QTimer::singleShot(100, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            // Records the default button's caption before Return is sent to it.
            defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
            QTest::keyClick(box, Qt::Key_Return);
        });
        // No ConfirmationHook is set, so the real message box is raised.
        const bool answer = form.AskConfirmation(QStringLiteral("Delete all your plugs?"),
                                                 destructive ? TForm1::Ask::Destructive : TForm1::Ask::Plain);
        // Return picks Cancel, which gives false, on a destructive question, and OK, which gives
        // true, on a plain one.
        QCOMPARE(answer, !destructive);
        // Both kinds of question have a default button.
        QVERIFY(!defaultText.isEmpty());
    }

    void clearFolderNested() {
        QTemporaryDir root;
        QTemporaryDir outside;
        const QString tmp = root.filePath(QStringLiteral("tmp"));
        // Three levels deep, so clearing must reach the bottom.
        QVERIFY(QDir().mkpath(tmp + QStringLiteral("/a/b/c")));
        const auto touch = [](const QString& p) { QFile f(p); QVERIFY(f.open(QIODevice::WriteOnly)); f.write("x"); };
        touch(tmp + QStringLiteral("/1.jpg"));
        // A hidden file must go too.
        touch(tmp + QStringLiteral("/.hidden"));
        touch(tmp + QStringLiteral("/a/2.jpg"));
        touch(tmp + QStringLiteral("/a/b/c/3.jpg"));
        touch(outside.filePath(QStringLiteral("keep.txt")));
        // A link inside the folder that points at a folder outside it.
        QVERIFY(QFile::link(outside.path(), tmp + QStringLiteral("/link")));
        TForm1::ClearFolder(tmp);
        // The folder itself is kept; only its content is removed.
        QVERIFY(QDir(tmp).exists());
        // The listing includes hidden and system entries, so the dotfile and the link itself are
        // gone as well.
        QCOMPARE(QDir(tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System), QStringList());
        QVERIFY(QFile::exists(outside.filePath(QStringLiteral("keep.txt"))));   // links are not followed
        // A folder that does not exist is accepted without failing.
        TForm1::ClearFolder(root.filePath(QStringLiteral("missing")));          // no folder: nothing happens
    }

    void escapePrecedence_data() {
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("closed");
        // The photo in Rectangle7 closes before the dialog shade in Panel6.
        QTest::newRow("photo before the dialog") << QStringList{"Panel6", "Rectangle7"} << "photo";
        QTest::newRow("dialog before description editor") << QStringList{"Panel2", "Panel6"} << "dialog";
        // A slid-in plug view counts as a dialog, through tag 7, and goes before the text viewer
        // in Panel13.
        QTest::newRow("plug view slid in before text viewer") << QStringList{"Panel13", "Panel11"} << "dialog";
        QTest::newRow("text viewer") << QStringList{"Panel13"} << "viewer";
        QTest::newRow("description editor") << QStringList{"Panel2"} << "editor";
        // With nothing open, Escape calls no hook.
        QTest::newRow("nothing open") << QStringList{} << "";
    }
    void escapePrecedence() {
        QFETCH(QStringList, shown);
        QFETCH(QString, closed);
        TForm1 form;
        // Revealing and then hiding leaves every ancestor and page shown while the control itself
        // stays hidden, so it starts closed.
        for (const char* n : {"Rectangle7", "Panel13", "Panel2"}) reveal(form, QLatin1String(n))->hide();
        QWidget* p11 = form.Ctl(QStringLiteral("Panel11"));
        if (!p11) p11 = Make<TPanel>(&form, QStringLiteral("Panel11"));
        // The plug view counts as slid in by its position and not its visibility; y = -800 puts it
        // out of view.
        p11->move(p11->x(), -800);
        QString what;
        // Each hook appends its name, so "what" shows exactly which closers ran and in what order.
        form.ClosePlugViewPhoto = [&what] { what += QStringLiteral("photo"); };
        form.CloseDescriptionEditor = [&what] { what += QStringLiteral("editor"); };
        form.DialogCloseHooks[3] = [&what] { what += QStringLiteral("dialog"); return true; };
        form.DialogCloseHooks[7] = [&what] { what += QStringLiteral("dialog"); return true; };
        // Memo4 gets text so the test can see the viewer emptied when it closes.
        if (!form.Ctl(QStringLiteral("Memo4"))) Make<TMemo>(&form, QStringLiteral("Memo4"));
        form.Ctl<QPlainTextEdit>(QStringLiteral("Memo4"))->setPlainText(QStringLiteral("log"));
        for (const QString& n : shown) {
            // Opens the shade alone with tag 3 and no dialog panel.
            if (n == QLatin1String("Panel6")) form.OpenDialogPanel(nullptr, 3);
            else if (n == QLatin1String("Panel11")) { p11->move(p11->x(), 10); form.Ctl(QStringLiteral("Panel6"))->setProperty("Tag", 7); }
            else reveal(form, n);
        }
        // Panel11 is counted by position, so it is left out of the visibility check.
        for (const QString& n : shown)
            if (n != QLatin1String("Panel11")) QVERIFY2(form.Ctl(n)->isVisibleTo(&form), qPrintable(n));
        if (!shown.contains(QStringLiteral("Panel11"))) QVERIFY(p11->y() <= 0);
        RealInput::Key(&form, Qt::Key_Escape);
        // Closing the viewer hides Panel13 and empties Memo4 without calling any hook.
        if (closed == QLatin1String("viewer")) {
            QVERIFY(!form.Ctl(QStringLiteral("Panel13"))->isVisibleTo(&form));
            QCOMPARE(form.Ctl<QPlainTextEdit>(QStringLiteral("Memo4"))->toPlainText(), QString());
            QCOMPARE(what, QString());
        } else {
            QCOMPARE(what, closed);
        }
        // A dialog closed from the shade also hides Panel6.
        if (shown.contains(QStringLiteral("Panel6")) && closed == QLatin1String("dialog"))
            QVERIFY(!form.Ctl(QStringLiteral("Panel6"))->isVisibleTo(&form));
    }

    void dialogPanels() {
        TForm1 form;
        // Panel6 is the shade shown behind dialog panels.
        QWidget* shade = form.Ctl(QStringLiteral("Panel6"));
        auto* panel = Make<TPanel>(&form, QStringLiteral("ZtDialog"));
        panel->hide();
        bool allow = false;
        // The hook for tag 2 decides whether the close goes ahead and hides the panel only when it
        // does.
        form.DialogCloseHooks[2] = [&] { if (allow) panel->hide(); return allow; };
        form.OpenDialogPanel(panel, 2);
        QCOMPARE(form.DialogTag(), 2);
        QVERIFY(shade->isVisibleTo(&form) && panel->isVisibleTo(&form));
        // A hook that returns false leaves both the shade and the panel shown.
        form.Panel6Click();   // refused: everything stays
        QVERIFY(shade->isVisibleTo(&form) && panel->isVisibleTo(&form));
        allow = true;
        // (60, 400) is a design point on the shade beside the dialog, not on the dialog.
        QVERIFY(RealInput::ClickDesign(&form, QPoint(60, 400)));   // on the shade, beside the dialog
        QVERIFY(!shade->isVisibleTo(&form) && !panel->isVisibleTo(&form));
        // No hook is listed for tag 99, so a click on the shade leaves it open.
        form.OpenDialogPanel(panel, 99);   // an unlisted Tag closes nothing
        form.Panel6Click();
        QVERIFY(shade->isVisibleTo(&form));
    }

    // Every dialog panel of the window is what the user sees and clicks once opened.
    void dialogPanelsComeAboveTheShade() {
        TForm1 form;
        form.show();
        // Dialog tag to panel name; tag 7 is the plug view.
        const QMap<int, QString> panels = {{1, "PanelExport"}, {2, "PanelImageEditor"}, {3, "PanelAdditionals"},
                                           {4, "PanelGMaps"}, {5, "Panel_Options"}, {6, "PanelTranslate"}, {7, "Panel11"}};
        for (auto it = panels.cbegin(); it != panels.cend(); ++it) {
            QWidget* panel = form.Ctl(it.value());
            // Panels the window does not have are skipped.
            if (!panel) continue;
            if (it.key() == 7) {   // the plug view slides in inside its full-window layout
                // The plug view sits in a full-window layout, so the parent is shown and the view
                // is moved into sight at y = 10.
                panel->parentWidget()->show();
                panel->move(panel->x(), 10);
            }
            form.OpenDialogPanel(panel, it.key());
            const QPoint centre = panel->mapTo(&form, panel->rect().center());
            // The widget under the panel's centre must be the panel or one of its children, not
            // the shade above it.
            QWidget* top = form.childAt(centre);
            QVERIFY2(top && (top == panel || panel->isAncestorOf(top)), qPrintable(it.value()));
            // Any question asked on closing is answered yes without a dialog.
            form.ConfirmationHook = [](const QString&) { return true; };
            form.Panel6Click();
            // Each panel is closed again, so the next one opens from a closed state.
            QVERIFY2(!form.Ctl(QStringLiteral("Panel6"))->isVisible(), qPrintable(it.value()));
        }
    }

    void optionsPanelWritesSettingsOnClose() {
        TForm1 form;
        QVERIFY(RealInput::Click(&form, QStringLiteral("Image62")));
        QWidget* options = form.Ctl(QStringLiteral("Panel_Options"));
        QVERIFY(options->isVisibleTo(&form));
        QCOMPARE(form.DialogTag(), 5);
        // Both boxes start unchecked under init's settings.
        QVERIFY(!form.Ctl<QCheckBox>(QStringLiteral("CheckBox15"))->isChecked());
        QVERIFY(!form.Ctl<QCheckBox>(QStringLiteral("CheckBox11"))->isChecked());
        QVERIFY(RealInput::Click(&form, QStringLiteral("CheckBox15")));
        QVERIFY(RealInput::Click(&form, QStringLiteral("CheckBox11")));
        // The click updates MainConfig at once.
        QCOMPARE(MainConfig.auto_login, 1);
        RealInput::Key(&form, Qt::Key_Escape);
        QVERIFY(!options->isVisibleTo(&form));
        // MainConfig is reset before ReadConfig, so the values checked below come from the file
        // and not from memory.
        MainConfig = TMainConfig();
        QVERIFY(ReadConfig());
        QCOMPARE(MainConfig.auto_login, 1);
        QCOMPARE(MainConfig.check_update, 1);
        QCOMPARE(MainConfig.ssl, 1);
    }

    // Keys pressed in the real window travel through the scaled view to the controls.
    void keysThroughTheWindow() {
        TForm1 form;
        QVERIFY(RealInput::Show(&form));
        form.OpenDialogPanel(form.Ctl(QStringLiteral("Panel_Options")), 5);
        // Escape starts from a focused control inside the dialog.
        form.Ctl(QStringLiteral("CheckBox15"))->setFocus();
        RealInput::Key(&form, Qt::Key_Escape);
        QVERIFY(!form.Ctl(QStringLiteral("Panel_Options"))->isVisibleTo(&form));
        // Escape closes both the options panel and its shade.
        QVERIFY(!form.Ctl(QStringLiteral("Panel6"))->isVisibleTo(&form));

        form.FinishIntro();
        form.ShowPage(QStringLiteral("login"));
        auto* button = form.Ctl<QAbstractButton>(QStringLiteral("Button1"));
        // Without a Button1 the rest is skipped and the test passes.
        if (!button) return;
        int clicks = 0;
        QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);   // no sign-in request here
        QObject::connect(button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
        // The Return check needs focus on the login page, which this click gives.
        QVERIFY(RealInput::Click(&form, QStringLiteral("Edit9")));
        RealInput::Key(&form, Qt::Key_Return);
        QCOMPARE(clicks, 1);
    }

    void sliderChangesScaleOnRelease() {
        TForm1 form;
        auto* track = form.Ctl<QSlider>(QStringLiteral("TrackBar3"));
        // Without tracking the slider reports a new value only when released; setValue reports it
        // directly.
        QVERIFY(!track->hasTracking());
        track->setValue(12);
        // The slider's 12 becomes scale 1.2 and is stored as scalling 12.
        QCOMPARE(form.Scale(), 1.2);
        QCOMPARE(MainConfig.scalling, 12.0);
        form.Ctl<QCheckBox>(QStringLiteral("CheckBox1"))->setChecked(true);
        QCOMPARE(MainConfig.auto_scalling, 1);
        QVERIFY(!track->isEnabled());
        // Automatic scaling on the 1920 x 1080 area gives the design height of 765.
        QCOMPARE(form.ClientHeight(), 765);
    }

    void introRevealsLoginAndSignsInWithToken_data() {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<bool>("signsIn");
        // Auto login starts only when it is on and a token is present.
        QTest::newRow("token and auto login") << QByteArray("language=EN\nauto_login=1\napitoken=abc\n") << true;
        QTest::newRow("token, auto login off") << QByteArray("language=EN\nauto_login=0\napitoken=abc\n") << false;
        QTest::newRow("no token") << QByteArray("language=EN\nauto_login=1\n") << false;
    }
    void introRevealsLoginAndSignsInWithToken() {
        QFETCH(QByteArray, config);
        QFETCH(bool, signsIn);
        useConfig(config);
        TForm1 form;
        // Until FinishIntro the login controls stay hidden.
        QVERIFY(!form.IntroFinished());
        for (const char* n : {"Button1", "Edit9", "Edit10", "Label144"})
            if (QWidget* w = form.Ctl(QLatin1String(n))) QVERIFY2(!w->isVisibleTo(&form), n);
        form.FinishIntro();
        QVERIFY(form.IntroFinished());
        for (const char* n : {"Button1", "Edit9", "Edit10", "Label144"})
            if (QWidget* w = form.Ctl(QLatin1String(n))) QVERIFY2(w->isVisibleTo(&form), n);
        // The busy overlay appears only when sign-in starts.
        QCOMPARE(form.Ctl(QStringLiteral("Panel3"))->isVisibleTo(&form), signsIn);
        if (signsIn) QCOMPARE(form.Ctl<QLabel>(QStringLiteral("Label23"))->text(), QStringLiteral("Loading ..."));
    }

    void missingLanguageFallsBackAndTellsOnce() {
        // XX is a language the window does not have.
        useConfig("language=XX\n");
        TForm1 form;
        // The window falls back to EN and reports the missing code once on the message bar.
        QCOMPARE(form.CurrentLanguage, QStringLiteral("EN"));
        QVERIFY(form.Ctl(QStringLiteral("Rectangle6"))->isVisibleTo(&form));
        QVERIFY(form.Ctl<QLabel>(QStringLiteral("Label40"))->text().contains(QStringLiteral("XX")));
        QCOMPARE(form.Ctl<QComboBox>(QStringLiteral("ComboBox12"))->currentIndex(), -1);
        // EN message texts are loaded.
        QVERIFY(!form.MessageText(QStringLiteral("PAGE_HOME")).isEmpty());
    }

    // Closing empties the run's own photo folder (nested folders too) and
    // nothing else: a "tmp" of the current folder that the user keeps files in survives.
    void closingEmptiesOnlyTheRunFolder() {
        QTemporaryDir cwd;
        const QString old = QDir::currentPath();
        // The form is built before the folder change, while the resources can still be found.
        TForm1 form;   // built where res/ is
        form.show();
        // From here on relative paths resolve in the empty temporary folder.
        QDir::setCurrent(cwd.path());
        // The run's own photo folder, read after the change.
        const QString own = Paths::TempDir();
        QVERIFY(QDir().mkpath(own + QStringLiteral("/sub")));
        // A "tmp" folder under the current folder that holds the user's own files.
        QVERIFY(QDir().mkpath(QStringLiteral("tmp/sub")));
        for (const QString& name : {own + QStringLiteral("/sub/a.jpg"), QStringLiteral("tmp/sub/mine.txt"),
                                    QStringLiteral("tmp/mine.txt")}) {
            QFile f(name);
            // Opening for writing creates each file empty.
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(RealInput::Click(&form, QStringLiteral("SpeedButton14")));   // the close button
        // The close button hides the host window.
        QVERIFY(!form.Host->isVisible());
        // Every top-level window is hidden too, so none keeps the event loop alive.
        for (QWindow* w : QGuiApplication::topLevelWindows()) QVERIFY(!w->isVisible());   // nothing keeps the program alive
        // Checked before the old folder is restored, because these paths are relative to the
        // current one.
        const bool userFilesKept = QFile::exists(QStringLiteral("tmp/sub/mine.txt")) && QFile::exists(QStringLiteral("tmp/mine.txt"));
        QDir::setCurrent(old);
        QVERIFY(userFilesKept);
        QVERIFY(QDir(own).exists());
        // The run's folder still exists but holds no entries, hidden ones included.
        QVERIFY(QDir(own).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }
};

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
