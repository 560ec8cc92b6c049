/*
 * Checks that what the main form draws stays inside the window, by walking real widgets shown
 * through RealInput. One test switches the form's language, reveals conditional parts, then visits
 * every page and inner tab and collects each label or field title that leaves its page, lacks room
 * for its text or runs into its field. Other tests open the language drop-down, a tool tip and the
 * list page's Options menu and compare their on-screen rectangles with the graphics view's
 * viewport. Pure placement arithmetic is checked separately through TPopupMenu::PlaceInside. Each
 * GUI test builds its own TForm1, with hooks that answer dialogs without blocking.
 */
#include <QtTest>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWidgetAction>

#include "app/ShellWidgets.h"
#include "app/Unit1.h"
#include "config/Config.h"
#include "support/WindowSetup.h"
#include "editor/EditDesc.h"
#include "lists/ListPages.h"
#include "support/RealInput.h"

// Everything the window draws stays inside it: labels inside their pages
// with room for their text in every language, menus inside the window with
// one row per entry.
class TestInsideWindow : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // Parts of pages that are shown only in some states of the page.
    static void RevealConditionalParts(TForm1& form) {
        // Names that Ctl does not find are skipped, because a null result is tested before show().
        for (const char* n : {"Panel7", "Panel14", "Layout9"})
            if (QWidget* w = form.Ctl(QLatin1String(n))) w->show();
        // Checking these boxes brings up the parts they control, so their labels get checked too.
        for (const char* n : {"CheckBox8", "CheckBox18"})
            if (auto* c = form.Ctl<QCheckBox>(QLatin1String(n))) c->setChecked(true);
    }

    // What is wrong with a label of page, empty when nothing is.
    static QString LabelFault(QWidget* page, QLabel* l) {
        QString why;
        // The label's rectangle in page coordinates, so it can be compared with page->rect(),
        // whose origin is 0,0.
        const QRect r(l->mapTo(page, QPoint(0, 0)), l->size());
        if (!page->rect().contains(r))
            why += QStringLiteral(" lies at %1,%2 %3x%4 outside its page")
                       .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        // Wrapped labels are judged by the height they need at their current width, others by
        // their full size hint; both allow one pixel of rounding.
        if (l->wordWrap()) {
            const int need = l->heightForWidth(l->width());
            if (need > l->height() + 1) why += QStringLiteral(" needs %1 high, has %2").arg(need).arg(l->height());
        } else {
            const QSize need = l->sizeHint();
            if (need.width() > l->width() + 1 || need.height() > l->height() + 1)
                why += QStringLiteral(" needs %1x%2, has %3x%4")
                           .arg(need.width()).arg(need.height()).arg(l->width()).arg(l->height());
        }
        // The faults are appended one after another, so a label both outside and too small reports
        // both.
        return why;
    }

private slots:
    // Every form built by the tests below relies on this setup, and the suite stops here if it
    // fails.
    void initTestCase() { QVERIFY(WindowSetup::Use(dir.path())); }
    void cleanupTestCase() { WindowSetup::Release(); }

    // Every shown label of every page (inner tabs included), in each language:
    // inside its page, its text fitting it, a field's title ending before its field.
    void labelsFitTheirPages_data() {
        QTest::addColumn<QString>("language");
        // One row per language name, passed as the text to look up in the language combo box.
        for (const char* l : {"RO", "EN", "DE", "FR"}) QTest::newRow(l) << QString::fromLatin1(l);
    }
    void labelsFitTheirPages() {
        QFETCH(QString, language);
        TForm1 form;
        // A lambda that ignores the text it gets, so any message box never waits for a click.
        form.MessageBoxHook = [](const QString&) {};
        QVERIFY(RealInput::Show(&form));
        form.FinishIntro();
        auto* languages = form.Ctl<QComboBox>(QStringLiteral("ComboBox12"));
        // findText gives -1 for a name that is not listed, which clears the selection; the
        // comparison below then fails instead of checking the wrong language.
        languages->setCurrentIndex(languages->findText(language));
        QCOMPARE(form.CurrentLanguage, language);
        RevealConditionalParts(form);
        QStringList faults;
        int checked = 0;
        for (int i = 0; i < form.TabControl1->count(); ++i) {
            form.TabControl1->setCurrentIndex(i);
            QWidget* page = form.Page(i);
            const QList<QTabWidget*> tabs = page->findChildren<QTabWidget*>();
            // A page with no inner tab widget is walked once; otherwise only the first QTabWidget
            // found is stepped through, tab by tab.
            const int inner = tabs.isEmpty() ? 1 : tabs.constFirst()->count();
            for (int t = 0; t < inner; ++t) {
                if (!tabs.isEmpty()) tabs.constFirst()->setCurrentIndex(t);
                // Lets the tab change reach layout before any geometry is read.
                QApplication::processEvents();
                const QString where = QStringLiteral("%1 %2").arg(page->objectName()).arg(t);
                for (QLabel* l : page->findChildren<QLabel*>()) {
                    // Hidden and empty labels are not counted; an empty label has nothing that
                    // could need room.
                    if (!l->isVisible() || l->text().isEmpty()) continue;
                    ++checked;
                    const QString why = LabelFault(page, l);
                    if (!why.isEmpty())
                        faults << QStringLiteral("%1: %2 '%3'%4").arg(where, l->objectName(), l->text().left(40), why);
                }
                for (TEditDesc* e : page->findChildren<TEditDesc*>()) {
                    if (!e->isVisible() || !e->TitleLabel->isVisible() || e->Title().isEmpty()) continue;
                    // right() is the last pixel column of the title, so a title ending one pixel
                    // before the field's x passes.
                    if (e->TitleLabel->geometry().right() >= e->x())
                        faults << QStringLiteral("%1: the title of %2 runs into it").arg(where, e->objectName());
                }
            }
        }
        // Guards against a walk that found almost no labels, which would leave faults empty and
        // pass without checking anything.
        QVERIFY2(checked > 60, qPrintable(QString::number(checked)));
        // All faults are collected first, so a single failure lists every bad label in every page
        // for this language.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // Where a menu opens: below its button, never past the window's edges.
    void menuPlacement_data() {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QSize>("menu");
        QTest::addColumn<QPoint>("at");
        // Rows trace PlaceInside in a 1019x765 window: a 150x200 menu under an anchor at 100,100
        // of height 30 opens at 100,130.
        QTest::newRow("room below") << QRect(100, 100, 80, 30) << QSize(150, 200) << QPoint(100, 130);
        // The anchor's right edge is 930+80 = 1010; 1010+150 would pass 1019, so the menu ends at
        // the anchor's right: 1010-150 = 860.
        QTest::newRow("right edge: right-aligned") << QRect(930, 50, 80, 30) << QSize(150, 200) << QPoint(860, 80);
        // Below, the anchor's bottom 730 plus 200 would reach 930, past 765, so the menu opens
        // above: 700-200 = 500.
        QTest::newRow("bottom: above the button") << QRect(100, 700, 80, 30) << QSize(150, 200) << QPoint(100, 500);
        // 740 fits neither below 330 nor above 300, so the menu is pushed up to end at the
        // window's bottom: 765-740 = 25.
        QTest::newRow("taller than room above and below") << QRect(100, 300, 80, 30) << QSize(150, 740) << QPoint(100, 25);
        // A menu 1200 wide cannot fit in 1019, so it starts at the left edge, x 0.
        QTest::newRow("wider than the window") << QRect(100, 100, 80, 30) << QSize(1200, 100) << QPoint(0, 130);
    }
    void menuPlacement() {
        QFETCH(QRect, anchor);
        QFETCH(QSize, menu);
        QFETCH(QPoint, at);
        QCOMPARE(TPopupMenu::PlaceInside(anchor, menu, QSize(1019, 765)), at);
    }

    // A drop-down list opens inside the window, next to its box, at any scale.
    void dropDownInsideTheWindow_data() { listMenuInsideTheWindow_data(); }
    // Runs once per scale row from listMenuInsideTheWindow_data.
    void dropDownInsideTheWindow() {
        QFETCH(double, scale);
        TForm1 form;
        form.MessageBoxHook = [](const QString&) {};
        form.FinishIntro();
        form.MakeAutoScalling(scale);
        QVERIFY(RealInput::Show(&form));
        QGraphicsView* view = RealInput::ViewOf(&form);
        QVERIFY(RealInput::Click(&form, QStringLiteral("Image62")));
        auto* box = form.Ctl<QComboBox>(QStringLiteral("ComboBox12"));
        QVERIFY(RealInput::Click(box));
        // The list's top-level window is the pop-up container, which is what is shown and placed.
        QWidget* list = box->view()->window();
        QTRY_VERIFY(list->isVisible());
        // The pop-up can be visible before its final position is set, so a short wait lets
        // placement settle.
        QTest::qWait(50);
        QGraphicsProxyWidget* shown = list->graphicsProxyWidget();
        QVERIFY(shown);
        // The form is shown as a proxy inside a graphics view; scene rectangles map to polygons,
        // so their bounding rectangle is compared in viewport pixels.
        const QRect onScreen = view->mapFromScene(shown->sceneBoundingRect()).boundingRect();
        const QRect boxOnScreen = view->mapFromScene(box->window()->graphicsProxyWidget()->mapToScene(
                                                         QRectF(box->mapTo(box->window(), QPoint(0, 0)), box->size())))
                                      .boundingRect();
        const QString where = QStringLiteral("list at %1,%2 %3x%4, box at %5,%6")
                                  .arg(onScreen.x()).arg(onScreen.y()).arg(onScreen.width()).arg(onScreen.height())
                                  .arg(boxOnScreen.x()).arg(boxOnScreen.y());
        // One pixel of slack on each side for rounding of scaled coordinates.
        QVERIFY2(view->viewport()->rect().adjusted(-1, -1, 1, 1).contains(onScreen), qPrintable(where));
        // The list counts as next to its box if it overlaps the box widened 4 pixels vertically,
        // or if one's edge lies within 5 pixels of the other's facing edge, which allows it to
        // open above or below.
        QVERIFY2(onScreen.intersects(boxOnScreen.adjusted(0, -4, 0, 4)) || qAbs(onScreen.top() - boxOnScreen.bottom()) < 6 ||
                     qAbs(onScreen.bottom() - boxOnScreen.top()) < 6,
                 qPrintable(where));
        // Closing the list checks that Escape reaches it through the real input path.
        RealInput::Key(&form, Qt::Key_Escape);
        QTRY_VERIFY(!list->isVisible());
    }

    // The tool tip of a control at the window's bottom right corner stays inside the window.
    void toolTipInsideTheWindow() {
        TForm1 form;
        form.MessageBoxHook = [](const QString&) {};
        form.FinishIntro();
        form.ShowPage(QStringLiteral("mnglogs"));
        // A probe 16x16 placed 20 pixels in from page 6's bottom right corner, with a long tip
        // that would spill past the edge if not moved.
        auto* probe = Make<TLabel>(form.Page(6), QStringLiteral("ZtTipProbe"));
        probe->setText(QStringLiteral("?"));
        probe->setToolTip(QStringLiteral("A rather long explanation of what this corner control does"));
        probe->setGeometry(form.Page(6)->width() - 20, form.Page(6)->height() - 20, 16, 16);
        probe->show();
        QVERIFY(RealInput::Show(&form));
        QVERIFY(RealInput::Hover(&form, QStringLiteral("ZtTipProbe")));
        // What the desktop sends once the pointer rests there.
        QGraphicsView* view = RealInput::ViewOf(&form);
        // The probe's centre, mapped from the form to the scene and then to viewport coordinates,
        // where the help event is delivered.
        const QPoint inView = view->mapFromScene(form.graphicsProxyWidget()->mapToScene(
            QPointF(probe->mapTo(&form, probe->rect().center()))));
        QHelpEvent help(QEvent::ToolTip, inView, view->viewport()->mapToGlobal(inView));
        QApplication::sendEvent(view->viewport(), &help);
        QWidget* tip = nullptr;
        // The lambda returns the first visible top-level widget of tool tip type; QTRY_VERIFY
        // repeats it until the assignment is non-null.
        QTRY_VERIFY((tip = [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->windowType() == Qt::ToolTip) return w;
            return static_cast<QWidget*>(nullptr);
        }()));
        // The tip is a top-level window in global coordinates, so the view's window is mapped to
        // global coordinates too.
        const QRect window(view->window()->mapToGlobal(QPoint(0, 0)), view->window()->size());
        QTRY_VERIFY2(window.contains(tip->frameGeometry()),
                     qPrintable(QStringLiteral("tip at %1,%2 %3x%4").arg(tip->x()).arg(tip->y()).arg(tip->width()).arg(tip->height())));
    }

    // The list page's Options menu, after visiting pages whose entries differ:
    // all of it inside the window, each entry on its own row, and the last one works.
    void listMenuInsideTheWindow_data() {
        QTest::addColumn<double>("scale");
        QTest::newRow("1.0") << 1.0;
        QTest::newRow("1.3") << 1.3;
        QTest::newRow("0.6") << 0.6;
    }
    void listMenuInsideTheWindow() {
        QFETCH(double, scale);
        TForm1 form;
        // Every confirmation is answered no, so a last entry that asks first does nothing lasting.
        form.ConfirmationHook = [](const QString&) { return false; };
        form.MessageBoxHook = [](const QString&) {};
        form.FinishIntro();
        form.MakeAutoScalling(scale);
        QVERIFY(RealInput::Show(&form));
        QGraphicsView* view = RealInput::ViewOf(&form);
        QMenu* menu = form.Lists->ListMenu;
        // Pages are revisited in a mixed order, so the menu is checked after its entries change
        // from one page to another and back.
        for (const char* key : {"flist", "rlist", "plist", "flist", "flistmanage", "rlist"}) {
            const QString what = QStringLiteral("%1 at %2").arg(QLatin1String(key)).arg(scale);
            form.Lists->OpenListPage(QLatin1String(key));
            form.HideBusy();
            QVERIFY2(RealInput::Click(&form, QStringLiteral("ComboBox13")), qPrintable(what));
            QTRY_VERIFY2(menu->isVisible(), qPrintable(what));
            QTest::qWait(50);
            QGraphicsProxyWidget* shown = menu->graphicsProxyWidget();
            QVERIFY2(shown, qPrintable(what));
            const QRect onScreen = view->mapFromScene(shown->sceneBoundingRect()).boundingRect();
            // A pop-up's proxy carries its frame's margin; at small scales that rounds to a pixel or two.
            QVERIFY2(view->viewport()->rect().adjusted(-3, -3, 3, 3).contains(onScreen),
                     qPrintable(what + QStringLiteral(": menu at %1,%2 %3x%4")
                                           .arg(onScreen.x()).arg(onScreen.y()).arg(onScreen.width()).arg(onScreen.height())));
            // Only entries made of widget actions are rows; their widget's visibility must follow
            // the action's.
            QList<QWidget*> rows;
            for (QAction* a : menu->actions()) {
                auto* wa = qobject_cast<QWidgetAction*>(a);
                QWidget* w = wa ? wa->defaultWidget() : nullptr;
                if (!w) continue;
                QCOMPARE(w->isVisible(), a->isVisible());
                if (w->isVisible()) rows << w;
            }
            for (int i = 0; i < rows.size(); ++i) {
                // Each visible row must lie inside the menu and overlap no later row, so every
                // entry has a row of its own.
                QVERIFY2(menu->rect().contains(rows[i]->geometry()), qPrintable(what + QLatin1Char(' ') + rows[i]->objectName()));
                for (int j = i + 1; j < rows.size(); ++j)
                    QVERIFY2(!rows[i]->geometry().intersects(rows[j]->geometry()),
                             qPrintable(what + QStringLiteral(": %1 over %2").arg(rows[i]->objectName(), rows[j]->objectName())));
            }
            QWidget* last = rows.isEmpty() ? nullptr : rows.constLast();
            // qobject_cast gives null for a null pointer, so an empty menu also just closes with
            // Escape.
            if (!qobject_cast<QAbstractButton*>(last)) {
                RealInput::Key(&form, Qt::Key_Escape);
                QTRY_VERIFY(!menu->isVisible());
                continue;
            }
            QVERIFY2(RealInput::Click(last), qPrintable(what));
            QTRY_VERIFY(!menu->isVisible());
            // The outcome of the last entry is checked by its name; other entries are only
            // clicked.
            if (last->objectName() == QLatin1String("ListBoxItem48"))   // stop all reports: sent, busy until its answer
                QTRY_VERIFY(form.Ctl(QStringLiteral("Panel3"))->isVisible() || form.Ctl(QStringLiteral("Rectangle6"))->isVisible());
            else if (last->objectName() == QLatin1String("ListBoxItem41")) QCOMPARE(form.CurrentPage, QStringLiteral("flistmanage"));
            else if (last->objectName() == QLatin1String("ListBoxItem44")) QCOMPARE(form.DialogTag(), 1);    // export
            // With a dialog up, Panel6Click is called and the busy state hidden before the next
            // page is opened.
            if (form.DialogShown()) form.Panel6Click();
            form.HideBusy();
        }
    }
};

// QTEST_MAIN builds the application object these widget tests need and runs every private slot in
// order.
QTEST_MAIN(TestInsideWindow)
#include "tst_inside_window.moc"
