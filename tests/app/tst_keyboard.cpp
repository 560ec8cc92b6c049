#include <QtTest>

#include <QAbstractButton>
#include <QComboBox>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include "app/Unit1.h"
#include "lists/AdImportDialog.h"
#include "config/Config.h"
#include "support/WindowSetup.h"
#include "support/RealInput.h"

// The keyboard through the real window: Escape, focus around dialog panels,
// the description's shortcuts and Tab.
class TestKeyboard : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    static bool Shown(TForm1& form, const char* name) {
        QWidget* w = form.Ctl(QLatin1String(name));
        return w && w->isVisibleTo(&form);
    }
    static bool Inside(QWidget* panel, QWidget* w) { return w && (w == panel || panel->isAncestorOf(w)); }

    // Opens a dialog panel by its Tag as its part does (the plug view slides in).
    static QWidget* OpenDialog(TForm1& form, int tag, const QString& name) {
        QWidget* panel = form.Ctl(name);
        if (!panel) return nullptr;
        if (tag == 7) {
            panel->parentWidget()->show();
            panel->move(panel->x(), 12);
        }
        form.OpenDialogPanel(panel, tag);
        return panel;
    }
    static bool DialogClosed(TForm1& form, QWidget* panel) {
        return !Shown(form, "Panel6") && !form.DialogShown() && !panel->isVisibleTo(&form);
    }

    // The window on screen after its intro; message boxes only counted out.
    static bool Start(TForm1& form) {
        form.MessageBoxHook = [](const QString&) {};
        if (!RealInput::Show(&form)) return false;
        form.FinishIntro();
        return true;
    }

    // The description memo grown into the large editor, with the focus in it.
    static QPlainTextEdit* GrowDescription(TForm1& form) {
        form.ShowPage(QStringLiteral("addp"));
        auto* memo = form.Ctl<QPlainTextEdit>(QStringLiteral("Memo2"));
        if (!memo || !RealInput::Click(memo)) return nullptr;
        if (!QTest::qWaitFor([&] { return Shown(form, "Panel2"); })) return nullptr;
        return memo;
    }

private slots:
    void initTestCase() { QVERIFY(WindowSetup::Use(dir.path())); }
    void cleanupTestCase() { WindowSetup::Release(); }

    // Escape closes each dialog panel with the focus on any of its controls;
    // a drop-down opened and closed inside first does not swallow it.
    void escapeClosesEveryDialog_data() {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("panel");
        QTest::newRow("export") << 1 << "PanelExport";
        QTest::newRow("photo editor") << 2 << "PanelImageEditor";
        QTest::newRow("category form") << 3 << "PanelAdditionals";
        QTest::newRow("map") << 4 << "PanelGMaps";
        QTest::newRow("options") << 5 << "Panel_Options";
        QTest::newRow("translation") << 6 << "PanelTranslate";
        QTest::newRow("plug view") << 7 << "Panel11";
        QTest::newRow("import") << 31 << "PanelImport";
    }
    void escapeClosesEveryDialog() {
        QFETCH(int, tag);
        QFETCH(QString, panel);
        TForm1 form;
        form.ConfirmationHook = [](const QString&) { return true; };
        form.MessageBoxHook = [](const QString&) {};
        QVERIFY(RealInput::Show(&form));
        form.FinishIntro();
        QWidget* dialog = OpenDialog(form, tag, panel);
        QVERIFY(dialog);
        // The category form gets a text field and a choice, as a category brings them.
        if (tag == 3) {
            QWidget* rows = form.Ctl(QStringLiteral("VertScrollBox1"));
            QWidget* host = rows ? rows : dialog;
            Make<TEdit>(host, QStringLiteral("ZtRooms"))->setGeometry(160, 10, 100, 30);
            auto* choice = Make<TComboBox>(host, QStringLiteral("ZtState"));
            choice->addItems({QStringLiteral("new"), QStringLiteral("used")});
            choice->setGeometry(160, 50, 100, 30);
            for (QWidget* w : host->findChildren<QWidget*>()) w->show();
        }
        QList<QWidget*> controls;
        for (QWidget* w : dialog->findChildren<QWidget*>())
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus))
                controls << w;
        QVERIFY(!controls.isEmpty());
        int fields = 0;
        for (QWidget* w : std::as_const(controls)) {
            if (!dialog->isVisibleTo(&form)) OpenDialog(form, tag, panel);
            if (!w->isVisible()) continue;
            const QString what = panel + QLatin1Char('/') + w->objectName() + QLatin1Char(' ') + w->metaObject()->className();
            auto* line = qobject_cast<QLineEdit*>(w);
            auto* combo = qobject_cast<QComboBox*>(w);
            if (line || combo) {
                ++fields;
                QVERIFY2(RealInput::Click(w), qPrintable(what));
                if (combo && !combo->isEditable() && combo->count() > 0) {
                    // The click opened its list; Escape closes the list only.
                    QTRY_VERIFY2(combo->view()->isVisible(), qPrintable(what));
                    RealInput::Key(&form, Qt::Key_Escape);
                    QTRY_VERIFY2(!combo->view()->isVisible(), qPrintable(what));
                    QVERIFY2(dialog->isVisibleTo(&form), qPrintable(what));
                }
            } else {
                w->setFocus();
            }
            RealInput::Key(&form, Qt::Key_Escape);
            QVERIFY2(DialogClosed(form, dialog), qPrintable(what));
        }
        if (tag == 3 || tag == 5) QVERIFY(fields > 0);
    }

    // A dialog opened from a menu entry (hidden by the time it closes) leaves
    // no focus behind on its own hidden controls: Space and Return after the
    // close press none of its buttons.
    void keysNeverReachAClosedDialog() {
        TForm1 form;
        QVERIFY(Start(form));
        auto* import = form.findChild<TAdImportDialog*>();
        QVERIFY(import);
        int chosen = 0;
        import->ChooseFileHook = [&chosen] { ++chosen; return QString(); };
        auto* entry = Make<TButton>(&form, QStringLiteral("ZtMenuEntry"));
        entry->setGeometry(10, 10, 80, 24);
        entry->show();
        entry->setFocus();
        QWidget* dialog = OpenDialog(form, 31, QStringLiteral("PanelImport"));
        QVERIFY(dialog);
        entry->hide();
        QVERIFY(Inside(dialog, form.focusWidget()));
        RealInput::Key(&form, Qt::Key_Escape);
        QVERIFY(DialogClosed(form, dialog));
        QWidget* f = form.focusWidget();
        QVERIFY2(!f || f->isVisibleTo(&form), qPrintable(f ? f->objectName() : QString()));
        RealInput::Key(&form, Qt::Key_Space);
        RealInput::Key(&form, Qt::Key_Return);
        QCOMPARE(chosen, 0);
    }

    // The dialog takes the focus and gives it back; nothing typed meanwhile,
    // Tab included, reaches the page behind the shading panel.
    void focusGoesIntoTheDialogAndBack() {
        TForm1 form;
        QVERIFY(Start(form));
        form.ShowPage(QStringLiteral("login"));
        QVERIFY(RealInput::Click(&form, QStringLiteral("Edit9")));
        auto* name = form.Ctl<QLineEdit>(QStringLiteral("Edit9"));
        QCOMPARE(form.focusWidget(), name);
        QVERIFY(RealInput::Click(&form, QStringLiteral("Image62")));
        QWidget* options = form.Ctl(QStringLiteral("Panel_Options"));
        QVERIFY(options->isVisible());
        QVERIFY(Inside(options, form.focusWidget()));
        RealInput::Type(&form, QStringLiteral("abc"));
        for (int i = 0; i < 12; ++i) {
            RealInput::Key(&form, Qt::Key_Tab);
            QVERIFY(Inside(options, form.focusWidget()));
        }
        RealInput::Key(&form, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(Inside(options, form.focusWidget()));
        QCOMPARE(name->text(), QString());
        RealInput::Key(&form, Qt::Key_Escape);
        QVERIFY(!options->isVisible());
        QCOMPARE(form.focusWidget(), name);
        RealInput::Type(&form, QStringLiteral("ion"));
        QCOMPARE(name->text(), QStringLiteral("ion"));
    }

    // Escape in the find bar closes the bar; the large editor stays until the next Escape.
    void findBarEscapeClosesOnlyTheBar() {
        TForm1 form;
        QVERIFY(Start(form));
        QPlainTextEdit* memo = GrowDescription(form);
        QVERIFY(memo);
        RealInput::Key(&form, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(Shown(form, "Panel21"));
        QCOMPARE(form.focusWidget(), form.Ctl(QStringLiteral("Edit6")));
        RealInput::Key(&form, Qt::Key_Escape);
        QVERIFY(!Shown(form, "Panel21"));
        QTest::qWait(300);
        QVERIFY(Shown(form, "Panel2"));
        QCOMPARE(form.focusWidget(), memo);
        RealInput::Key(&form, Qt::Key_Escape);
        QTRY_VERIFY(!Shown(form, "Layout5"));
    }

    // Each shortcut acts while its keys are down; letting Ctrl go first loses nothing
    // and the release does not repeat it.
    void shortcutsActOnPress_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Ctrl+F find") << int(Qt::Key_F);
        QTest::newRow("Ctrl+R replace") << int(Qt::Key_R);
        QTest::newRow("Ctrl+L delete line") << int(Qt::Key_L);
        QTest::newRow("Ctrl+T translate") << int(Qt::Key_T);
    }
    void shortcutsActOnPress() {
        QFETCH(int, key);
        TForm1 form;
        QVERIFY(Start(form));
        QPlainTextEdit* memo = GrowDescription(form);
        QVERIFY(memo);
        RealInput::Type(&form, QStringLiteral("one"));
        RealInput::Key(&form, Qt::Key_Return);
        RealInput::Type(&form, QStringLiteral("two"));
        const auto acted = [&] {
            switch (key) {
            case Qt::Key_F: return Shown(form, "Panel21") && !Shown(form, "Layout6");
            case Qt::Key_R: return Shown(form, "Panel21") && Shown(form, "Layout6");
            case Qt::Key_L: return memo->toPlainText().startsWith(QStringLiteral("one")) && !memo->toPlainText().contains(QStringLiteral("two"));
            default: return form.DialogTag() == 6 && Shown(form, "PanelTranslate");
            }
        };
        RealInput::KeyDown(&form, Qt::Key_Control, Qt::ControlModifier);
        RealInput::KeyDown(&form, Qt::Key(key), Qt::ControlModifier);
        QVERIFY(acted());
        RealInput::KeyUp(&form, Qt::Key_Control);
        RealInput::KeyUp(&form, Qt::Key(key));
        QVERIFY(acted());
        // The letter itself was never typed into the description.
        if (key != Qt::Key_L) QCOMPARE(memo->toPlainText(), QStringLiteral("one\ntwo"));
    }

    // Tab leaves the description for the price, Shift+Tab for the control before it; no tab is typed.
    void tabMovesOnFromTheDescription() {
        TForm1 form;
        QVERIFY(Start(form));
        QPlainTextEdit* memo = GrowDescription(form);
        QVERIFY(memo);
        RealInput::Type(&form, QStringLiteral("text"));
        RealInput::Key(&form, Qt::Key_Tab);
        QTRY_COMPARE(form.focusWidget(), form.Ctl(QStringLiteral("CEdit6")));
        QTRY_VERIFY(!Shown(form, "Layout5"));
        QCOMPARE(memo->toPlainText(), QStringLiteral("text"));
        memo = GrowDescription(form);
        QVERIFY(memo);
        RealInput::Key(&form, Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY(!Shown(form, "Layout5"));
        QWidget* before = form.focusWidget();
        QVERIFY(before && before != memo && before->isVisible() && form.Page(5)->isAncestorOf(before));
        QVERIFY(memo->mapTo(form.Page(5), QPoint(0, 0)).y() >= before->mapTo(form.Page(5), QPoint(0, 0)).y());
        QCOMPARE(memo->toPlainText(), QStringLiteral("text"));
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
