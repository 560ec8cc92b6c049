#include <QtTest>

#include <QCheckBox>
#include <QGraphicsView>
#include <QLineEdit>
#include <QTemporaryDir>

#include "app/Unit1.h"
#include "config/Config.h"
#include "support/WindowSetup.h"
#include "account/AccountPages.h"
#include "editor/EditorPage.h"
#include "editor/VertScrollBox2.h"
#include "support/RealInput.h"

// The test driver delivers input through the scaled top-level window, as the
// desktop does, and the window's click mechanism answers it.
class TestRealInput : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // A window at the given scale with a small clickable label on the logs
    // page at design position (300, 300), 60 x 20.
    struct Window {
        TForm1 form;
        TLabel* probe = nullptr;
        int clicks = 0;
        explicit Window(double scale) {
            form.FinishIntro();
            form.MakeAutoScalling(scale);
            form.ShowPage(QStringLiteral("mnglogs"));
            probe = Make<TLabel>(form.Page(6), QStringLiteral("ZtProbe"));
            probe->setText(QStringLiteral("probe"));
            probe->setGeometry(300, 300 - 40, 60, 20);   // the page starts 40 below the top
            probe->show();
            QObject::connect(probe, &TLabel::clicked, [this] { ++clicks; });
        }
    };

private slots:
    void initTestCase() { QVERIFY(WindowSetup::Use(dir.path())); }
    void cleanupTestCase() { WindowSetup::Release(); }

    void clicksReachReleaseOnlyControls_data() {
        QTest::addColumn<double>("scale");
        QTest::newRow("1.0") << 1.0;
        QTest::newRow("1.3") << 1.3;
        QTest::newRow("0.7") << 0.7;
    }
    void clicksReachReleaseOnlyControls() {
        QFETCH(double, scale);
        Window w(scale);
        QVERIFY(RealInput::Show(&w.form));
        QCOMPARE(w.probe->cursor().shape(), Qt::PointingHandCursor);   // a click action shows the hand
        QVERIFY(RealInput::Click(&w.form, QStringLiteral("ZtProbe")));
        QCOMPARE(w.clicks, 1);
        // Design points go through the same scale: the probe's corners are inside, just beyond is not.
        QVERIFY(RealInput::ClickDesign(&w.form, QPoint(301, 301)));
        QVERIFY(RealInput::ClickDesign(&w.form, QPoint(358, 318)));
        QCOMPARE(w.clicks, 3);
        QVERIFY(RealInput::ClickDesign(&w.form, QPoint(298, 310)));
        QVERIFY(RealInput::ClickDesign(&w.form, QPoint(330, 322)));
        QCOMPARE(w.clicks, 3);
        // A press inside and a release outside is no click; nor the other way round.
        QVERIFY(RealInput::Press(w.probe, QPoint(30, 10)));
        QVERIFY(RealInput::Release(w.probe, QPoint(30, 40)));
        QVERIFY(RealInput::PressDesign(&w.form, QPoint(330, 250)));
        QVERIFY(RealInput::ReleaseDesign(&w.form, QPoint(330, 310)));
        QCOMPARE(w.clicks, 3);
        // The shell's own picture controls act the same way.
        QVERIFY(RealInput::Click(&w.form, QStringLiteral("Image62")));
        QVERIFY(w.form.Ctl(QStringLiteral("Panel_Options"))->isVisible());
        QCOMPARE(w.form.DialogTag(), 5);
        // A click on the shading panel beside the dialog closes it.
        QVERIFY(RealInput::ClickDesign(&w.form, QPoint(100, 400)));
        QVERIFY(!w.form.Ctl(QStringLiteral("Panel_Options"))->isVisible());
    }

    void pressOutsideControlsReachesNothing() {
        Window w(1.3);
        int pressed = 0;
        // Nothing on the empty page takes a click: the label without a click
        // action lets the press through to no one.
        auto* plain = Make<TLabel>(w.form.Page(6), QStringLiteral("ZtPlain"));
        plain->setGeometry(500, 300, 80, 20);
        plain->show();
        QObject::connect(w.probe, &TLabel::clicked, [&pressed] { ++pressed; });
        const QString page = w.form.CurrentPage;
        QVERIFY(RealInput::Click(&w.form, QStringLiteral("ZtPlain")));
        QVERIFY(RealInput::ClickDesign(&w.form, QPoint(700, 500)));
        QCOMPARE(w.clicks + pressed, 0);
        QCOMPARE(w.form.CurrentPage, page);
        QCOMPARE(plain->cursor().shape(), Qt::ArrowCursor);
        // Hidden or missing controls are not clicked at all.
        w.probe->hide();
        QVERIFY(!RealInput::Click(&w.form, QStringLiteral("ZtProbe")));
        QVERIFY(!RealInput::Click(&w.form, QStringLiteral("NoSuchControl")));
        QCOMPARE(w.clicks, 0);
    }

    // Keys go where the focus is, through the window; text arrives as typed.
    void keysFollowTheFocus() {
        Window w(1.3);
        w.form.Account->ShowLoginPage();
        w.form.FinishIntro();
        QVERIFY(RealInput::TypeInto(&w.form, QStringLiteral("Edit9"), QStringLiteral("Ana Știrbu ß")));
        QCOMPARE(w.form.Ctl<QLineEdit>(QStringLiteral("Edit9"))->text(), QStringLiteral("Ana Știrbu ß"));
        RealInput::Key(&w.form, Qt::Key_Tab);
        RealInput::Type(&w.form, QStringLiteral("pw1"));
        QCOMPARE(w.form.Ctl<QLineEdit>(QStringLiteral("Edit10"))->text(), QStringLiteral("pw1"));
        QCOMPARE(w.form.Ctl<QLineEdit>(QStringLiteral("Edit9"))->text(), QStringLiteral("Ana Știrbu ß"));
        RealInput::Key(&w.form, Qt::Key_Backspace);
        QCOMPARE(w.form.Ctl<QLineEdit>(QStringLiteral("Edit10"))->text(), QStringLiteral("pw"));
        // A click moves the focus: Space then toggles the box clicked last, and
        // Escape closes the panel it is on.
        QVERIFY(RealInput::Click(&w.form, QStringLiteral("Image62")));
        auto* box = w.form.Ctl<QCheckBox>(QStringLiteral("CheckBox12"));
        const bool was = box->isChecked();
        QVERIFY(RealInput::Click(&w.form, QStringLiteral("CheckBox12")));
        QCOMPARE(box->isChecked(), !was);
        RealInput::Key(&w.form, Qt::Key_Space);
        QCOMPARE(box->isChecked(), was);
        RealInput::Key(&w.form, Qt::Key_Escape);
        QVERIFY(!w.form.Ctl(QStringLiteral("Panel_Options"))->isVisible());
    }

    // Files dragged over the window show the drop zone; dropped, they reach the editor.
    void filesDropThroughTheView() {
        QTemporaryDir work;
        const QString old = QDir::currentPath();
        QDir::setCurrent(work.path());
        {
            Window w(1.3);
            w.form.ShowPage(QStringLiteral("addp"));
            const QString photo = work.filePath(QStringLiteral("p.png"));
            QImage img(40, 30, QImage::Format_RGB32);
            img.fill(Qt::green);
            QVERIFY(img.save(photo));
            QWidget* zone = w.form.Ctl(QStringLiteral("DropTarget1"));
            RealInput::DragFilesAway(&w.form, {photo});
            QVERIFY(!zone->isVisible());
            QVERIFY(RealInput::DropFiles(&w.form, {photo}, QPoint(200, 300)));
            QVERIFY(!zone->isVisible());
            QTRY_COMPARE_WITH_TIMEOUT(w.form.Editor->PendingPhotos(), 0, 10000);
            QCOMPARE(w.form.Editor->VertScrollBox21->GetFilesList().size(), 1);
        }
        QDir::setCurrent(old);
    }
};

QTEST_MAIN(TestRealInput)
#include "tst_real_input.moc"
