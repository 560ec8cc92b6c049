/*
 * Tests TControlMap, which writes a JSON description of a shown TForm1 to a file. The file holds a
 * serial number, the page, the scale, the dialog, the window rectangle, the visible controls with
 * screen rectangles, and any open pop-ups with their items. WindowSetup prepares a 1920x1200
 * screen area once, and it is released at the end. The static helpers read the file back, find one
 * control's entry and turn a four-number array into a QRect. One test checks that Button1's
 * rectangle follows the scale and that SIGUSR1 raises the serial. The other checks that a pop-up
 * menu's buttons are listed separately.
 */
#include <QtTest>

#include <QGraphicsView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <csignal>

#include "app/ControlMap.h"
#include "app/ShellWidgets.h"
#include "app/Unit1.h"
#include "config/Config.h"
#include "support/WindowSetup.h"

// The control map an outside driver reads: screen rectangles of the visible
// controls through the scaled view, written when the program is asked by SIGUSR1.
class TestControlMap : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // Searches the "controls" array linearly. A name that is not there yields an empty object,
    // which the tests use to prove a control is not listed.
    static QJsonObject entry(const QJsonObject& map, const QString& name) {
        for (const QJsonValue& v : map.value(QStringLiteral("controls")).toArray())
            if (v[QStringLiteral("name")].toString() == name) return v.toObject();
        return {};
    }
    static QRect rect(const QJsonValue& v) {
        const QJsonArray a = v.toArray();
        // An array of any other length becomes a null QRect. That rectangle is empty and contains
        // nothing, so a malformed entry fails the later checks.
        return a.size() == 4 ? QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt()) : QRect();
    }
    static QJsonObject read(const QString& path) {
        QFile f(path);
        // A file that is not written yet reads as an empty object, so "serial" reads as 0 and the
        // QTRY checks keep polling.
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }

private slots:
    void initTestCase() { QVERIFY(WindowSetup::Use(dir.path(), QRect(0, 0, 1920, 1200))); }
    void cleanupTestCase() { WindowSetup::Release(); }

    // Each scale runs in its own row and writes its own map file, named after the scale.
    void rectanglesFollowTheScaleAndAnswerTheSignal_data() {
        QTest::addColumn<double>("scale");
        QTest::newRow("1.0") << 1.0;
        QTest::newRow("1.3") << 1.3;
    }
    void rectanglesFollowTheScaleAndAnswerTheSignal() {
        QFETCH(double, scale);
        TForm1 form;
        // The scale is set before show, so the first map is already written at it.
        form.MakeAutoScalling(scale);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(form.Host));
        form.FinishIntro();
        form.ShowPage(QStringLiteral("login"));
        const QString path = dir.filePath(QStringLiteral("map-%1.json").arg(scale));
        // Parented to the form, so it goes with the form at the end of the test. The first write
        // only happens once the event loop runs.
        new TControlMap(&form, path);
        QTRY_VERIFY(QFile::exists(path));   // the first map once the event loop runs
        // The first write carries serial 1.
        QCOMPARE(read(path).value(QStringLiteral("serial")).toInt(), 1);

        ::raise(SIGUSR1);
        // The raised signal must cause a second write with serial 2. The QTRY polls until it
        // appears.
        QTRY_COMPARE(read(path).value(QStringLiteral("serial")).toInt(), 2);
        const QJsonObject map = read(path);
        QCOMPARE(map.value(QStringLiteral("page")).toString(), QStringLiteral("login"));
        // The map must report the same scale that MakeAutoScalling was given.
        QCOMPARE(map.value(QStringLiteral("scale")).toDouble(), scale);

        QWidget* button = form.Ctl(QStringLiteral("Button1"));
        QVERIFY(button && button->isVisible());
        // The form is drawn scaled inside Host, so screen positions start at the top left of
        // Host's viewport.
        const QPoint origin = form.Host->viewport()->mapToGlobal(QPoint(0, 0));
        const QRect design(button->mapTo(&form, QPoint(0, 0)), button->size());
        // The design position and size are multiplied by the scale. For example, a button at
        // (100,40) sized 80x24 at scale 1.3 becomes origin+(130,52) sized 104x31, since
        // 24*1.3=31.2 rounds to 31.
        const QRect want(origin + design.topLeft() * scale, design.size() * scale);
        const QRect got = rect(entry(map, QStringLiteral("Button1")).value(QStringLiteral("rect")));
        // One pixel of slack on each edge absorbs different rounding between this computation and
        // the map's.
        QVERIFY2(qAbs(got.left() - want.left()) <= 1 && qAbs(got.top() - want.top()) <= 1 &&
                     qAbs(got.right() - want.right()) <= 1 && qAbs(got.bottom() - want.bottom()) <= 1,
                 qPrintable(QStringLiteral("Button1 at %1,%2 %3x%4, expected %5,%6 %7x%8")
                                .arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())
                                .arg(want.x()).arg(want.y()).arg(want.width()).arg(want.height())));
        // Hidden controls are not listed.
        QVERIFY(!form.Ctl(QStringLiteral("Panel_Options"))->isVisible());
        // Panel_Options is hidden on the login page, so it must have no entry in the map.
        QVERIFY(entry(map, QStringLiteral("Panel_Options")).isEmpty());
    }

    // A menu's widget entries are listed by name, each with its own rectangle
    // on the screen; no dialog is named while none is open.
    void menuEntriesByName() {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(form.Host));
        form.FinishIntro();
        form.ShowPage(QStringLiteral("login"));
        QWidget* anchor = form.Ctl(QStringLiteral("Button1"));
        // The menu is anchored at Button1 and given a name, so its entries can be looked up in the
        // map.
        auto* menu = new TPopupMenu(anchor, QStringLiteral("ZtMenu"));
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("ZtRow"));
        auto* apply = new QPushButton(QStringLiteral("Shop"), row);
        apply->setObjectName(QStringLiteral("ZtApply"));
        apply->setGeometry(0, 0, 120, 24);
        auto* remove = new QPushButton(QStringLiteral("x"), row);
        remove->setObjectName(QStringLiteral("ZtDelete"));
        remove->setGeometry(124, 0, 24, 24);
        // The row is at least 150 wide, which covers both buttons: ZtApply at x 0–119 and ZtDelete
        // at x 124–147.
        row->setMinimumSize(150, 24);
        menu->AddWidget(row);
        menu->PopupAt(anchor);
        QTRY_VERIFY(menu->isVisible());
        const QString path = dir.filePath(QStringLiteral("map-menu.json"));
        new TControlMap(&form, path);
        // The map is created after the menu is visible, so its first write already includes the
        // pop-up.
        QTRY_VERIFY(QFile::exists(path));
        const QJsonObject map = read(path);
        // A dialog value of 0 means no dialog is open.
        QCOMPARE(map.value(QStringLiteral("dialog")).toInt(), 0);
        QHash<QString, QRect> items;
        // Items from every listed pop-up go into one table keyed by name. A duplicate name keeps
        // the last rectangle.
        for (const QJsonValue& p : map.value(QStringLiteral("popups")).toArray())
            for (const QJsonValue& i : p[QStringLiteral("items")].toArray())
                items.insert(i[QStringLiteral("name")].toString(), rect(i[QStringLiteral("rect")]));
        QVERIFY(items.contains(QStringLiteral("ZtRow")));
        const QRect a = items.value(QStringLiteral("ZtApply"));
        const QRect d = items.value(QStringLiteral("ZtDelete"));
        QVERIFY(!a.isEmpty() && !d.isEmpty());
        // ZtApply ends at x 119 and ZtDelete starts at 124. Apply's right edge stays left of
        // delete's left edge only if each button got its own rectangle instead of the row's.
        QVERIFY(a.right() < d.left());   // each button where it is drawn, not the whole entry
        const QRect window = rect(map.value(QStringLiteral("window")));
        // Both item rectangles must lie within the window rectangle the map reports.
        QVERIFY(window.contains(a) && window.contains(d));
    }
};

QTEST_MAIN(TestControlMap)
#include "tst_controlmap.moc"
