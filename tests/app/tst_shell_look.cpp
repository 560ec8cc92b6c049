/*
 * Checks what the main window actually draws. Each test builds a form, drives it into a state,
 * then grabs its Host widget as an image and samples lightness or colour at fixed pixels.
 * initTestCase writes a settings file that turns automatic scaling off and sets a fixed scale. It
 * also pins the work area to 1280x1024, so the window size does not depend on the screen. Both are
 * undone in cleanupTestCase.
 */
#include <QtTest>

#include <QGraphicsView>
#include <QTemporaryDir>

#include "app/Unit1.h"
#include "support/RealInput.h"
#include "config/Config.h"

// What the window really draws, read back from the scaled view. Set
// ZT_SHOT_DIR to keep the pictures for a look.
class TestShellLook : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // Pending layout and paint events are processed first so the grab shows the state the test
    // just set, not the previous frame.
    static QImage shoot(TForm1& form, const char* name) {
        QApplication::processEvents();
        const QImage img = form.Host->grab().toImage();
        const QString keep = qEnvironmentVariable("ZT_SHOT_DIR");
        if (!keep.isEmpty()) img.save(keep + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
        return img;
    }
    // Lightness is QColor's HSL value from 0 to 255, so the thresholds below (under 70 dark, over
    // 200 light) work on any hue.
    static int lightness(const QImage& img, int x, int y) { return QColor(img.pixel(x, y)).lightness(); }

private slots:
    void initTestCase() {
        SetConfigPath(dir.filePath(QStringLiteral("main_conf.ini")));
        QFile f(ConfigPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[mainconfig]\nlanguage=EN\nauto_scalling=0\nscalling=10\n");
        // A fixed work area lets the size checks below expect exact pixels; cleanupTestCase clears
        // it so later code falls back to its own source.
        TForm1::WorkAreaSource = [] { return QRect(0, 0, 1280, 1024); };
    }
    void cleanupTestCase() {
        SetConfigPath(QString());
        TForm1::WorkAreaSource = nullptr;
    }

    void designSizeAndBars() {
        TForm1 form;
        form.MessageBoxHook = [](const QString&) {};
        form.show();
        form.FinishIntro();
        QImage img = shoot(form, "login");
        // 1019x765 is the window size expected from the fixed work area and the scale set in
        // initTestCase.
        QCOMPARE(img.size(), QSize(1019, 765));
        QVERIFY(lightness(img, 600, 20) < 70);    // dark top bar
        QVERIFY(lightness(img, 900, 400) > 200);  // light page
        form.ShowMessageBar(QStringLiteral("alert"), QStringLiteral("Something went wrong"));
        // The bar is given time to move into place before the picture is taken.
        QTest::qWait(600);
        img = shoot(form, "alert");
        // The pixel is two rows above the bottom edge, inside the bar; only the red and green
        // channels are compared.
        const QColor bar(img.pixel(600, 760));
        QCOMPARE(bar.red(), 0xDA);
        QCOMPARE(bar.green(), 0x24);
        form.HideGlobalMsg();
        QVERIFY(RealInput::Click(&form, QStringLiteral("Image62")));
        form.ShowBusy(QStringLiteral("Loading ..."));
        img = shoot(form, "options");
        // With the busy overlay up, a point at the far left must be darker than a point inside the
        // dialog.
        QVERIFY(lightness(img, 20, 300) < lightness(img, 715, 520));   // shaded around the white dialog
    }

    void wholeContentScales() {
        TForm1 form;
        form.MessageBoxHook = [](const QString&) {};
        form.show();
        form.MakeAutoScalling(0.6);
        const QImage img = shoot(form, "scaled");
        // The whole content shrinks, not just the outer frame: 1019 x 0.6 = 611.4 and 765 x 0.6 =
        // 459, giving 611x459.
        QCOMPARE(img.size(), QSize(611, 459));
        // The bar is 40 x 0.6 = 24 px high, so y=12 falls inside it and y=30 lies on the page
        // below.
        QVERIFY(lightness(img, 360, 12) < 70);    // the top bar, 40 x 0.6 high
        QVERIFY(lightness(img, 360, 30) > 200);   // the page below it
    }
};

QTEST_MAIN(TestShellLook)
#include "tst_shell_look.moc"
