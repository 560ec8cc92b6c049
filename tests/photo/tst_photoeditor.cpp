// The photo editor dialog driven through its controls on the real window.
#include <QGridLayout>
#include <QGraphicsView>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include "app/Unit1.h"
#include "photo/EditorWidgets.h"
#include "photo/PhotoEditorDialog.h"
#include "photo/PhotoIntake.h"
#include "support/RealInput.h"

namespace {
// 900 x 600 picture: a horizontal red ramp, green by rows, a marker top-left.
QImage Photo(QSize s = QSize(900, 600)) {
    QImage img(s, QImage::Format_RGB32);
    // Red rises with x and green with y, so a pixel's red tells its column: at x = 450 of 900, red
    // is 450 * 255 / 900 = 127; blue stays at 90 everywhere.
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) img.setPixel(x, y, qRgb(x * 255 / s.width(), y * 255 / s.height(), 90));
    // The first 20 rows and columns are overwritten with white, replacing the ramp at the top-left
    // corner.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) img.setPixel(x, y, qRgb(255, 255, 255));
    return img;
}
// 900 x 600 grey with a red block top-left: edits are told apart by where
// the block and the text end up.
QImage BlockPhoto() {
    QImage img(900, 600, QImage::Format_RGB32);
    img.fill(qRgb(128, 128, 128));
    // The red (230, 20, 20) passes Reddish, and its negative (25, 235, 235) passes Cyanish, so one
    // block serves the turn, mirror and invert checks.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) img.setPixel(x, y, qRgb(230, 20, 20));
    return img;
}
// These use wide bands rather than exact values because the pictures checked with them are read
// back from the saved .jpg files.
bool Reddish(QRgb p) { return qRed(p) > 180 && qGreen(p) < 70 && qBlue(p) < 70; }
bool Cyanish(QRgb p) { return qRed(p) < 70 && qGreen(p) > 180 && qBlue(p) > 180; }
// Pixels of the text colour (lime) in a rectangle.
int LimeIn(const QImage& img, const QRect& r) {
    int n = 0;
    // The rectangle is clipped first, so a box that runs past an edge, as one placed at a clicked
    // point can, reads only pixels inside the image.
    const QRect c = r.intersected(img.rect());
    for (int y = c.top(); y <= c.bottom(); ++y)
        for (int x = c.left(); x <= c.right(); ++x) {
            const QRgb p = img.pixel(x, y);
            // The comparison's bool adds 0 or 1, so the result is the count of pixels inside all
            // three bands.
            n += qGreen(p) > 180 && qRed(p) < 90 && qBlue(p) < 90;
        }
    return n;
}
// Names are read from each bar's TagString property, and the list is compared as a whole, so both
// names and order must match the expected list.
QStringList BarNames(TPhotoEditorDialog* ed) {
    QStringList l;
    for (auto* b : ed->LayoutFilterSettings->findChildren<TTrackBar*>()) l << b->property("TagString").toString();
    return l;
}
// Returns the first bar whose TagString equals name, or nullptr when there is none.
TTrackBar* Bar(TPhotoEditorDialog* ed, const QString& name) {
    for (auto* b : ed->LayoutFilterSettings->findChildren<TTrackBar*>())
        if (b->property("TagString").toString() == name) return b;
    return nullptr;
}
}  // namespace

class TstPhotoEditor : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // A new window is made in init and destroyed in cleanup, so each test starts from a freshly
    // built window.
    std::unique_ptr<TForm1> form;
    // This points into form and is not owned here; it stops being valid once cleanup resets form.
    TPhotoEditorDialog* ed = nullptr;
    // This is the strip file the editor was opened on; save tests check that it is removed or
    // kept.
    QString file;

private slots:
    // QtTest runs this before every test function: a new window, a new file and the ramp picture
    // opened for strip slot 3.
    void init() {
        form = std::make_unique<TForm1>();
        form->resize(1280, 800);
        // Every confirmation question is answered yes unless a test installs another hook.
        form->ConfirmationHook = [](const QString&) { return true; };
        ed = form->PhotoEditor;
        // The name is an upper-case UUID without braces plus .jpg, the same shape
        // saveReplacesTheStripFile expects of the file a save produces.
        file = dir.filePath("tmp/" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + ".jpg");
        // The tmp subfolder does not exist in a fresh temporary folder, and it must be created
        // before SaveJpeg writes into it.
        QDir().mkpath(dir.filePath("tmp"));
        QVERIFY(PhotoIntake::SaveJpeg(Photo(), file, 95));
        // Slot 3 is what opens reads back as the viewer's Tag and what OnSaved receives as its
        // position.
        QVERIFY(ed->OpenForStrip(3, file));
    }
    // Only the window goes; the temporary folder lives as long as the test object, so tmp/
    // collects files from earlier tests. The directory check compares listings before and after
    // for that reason.
    void cleanup() { form.reset(); }

    // The window on screen at its design size, the editor opened in it again.
    void ShowWindow() {
        // The window is brought to its design size and then shown, so the viewer's geometry is the
        // one real clicks meet.
        form->FinishIntro();
        form->resize(TForm1::DesignWidth, TForm1::DesignHeight);
        QVERIFY(RealInput::Show(form.get()));
        // After showing, the editor is reopened on the block picture instead of init's ramp.
        ReopenOn(BlockPhoto());
    }
    // Where a point of the viewer lies on the shown picture, from the
    // viewer's geometry alone: fitted, centred, or scrolled in zoom mode.
    QPointF PictureUnder(QPoint local, bool zoomed) {
        // The shown picture's size is used here, so after a turn (600 x 900) the centring bars
        // fall at the sides instead of above and below.
        const QImage pic = ed->ShownPicture();
        const QSize v = ed->ImageViewer1->viewport()->size();
        const double s = ed->ImageViewer1->BitmapScale();
        // In zoom mode the scroll offset is added and the sum divided by the scale: at scale 1
        // with scroll (120, 60), local (300, 100) gives (420, 160).
        if (zoomed)
            return QPointF(local.x() + ed->ImageViewer1->horizontalScrollBar()->value(),
                           local.y() + ed->ImageViewer1->verticalScrollBar()->value()) / s;
        // When fitted, the centring bar is taken off first. With a 745 x 521 viewport and 900 x
        // 600 picture, s = 0.8278 and the top bar is (521 - 496.7) / 2 = 12.2, so local (372.5,
        // 100) maps to (450, 106.1).
        return QPointF(local.x() - (v.width() - pic.width() * s) / 2, local.y() - (v.height() - pic.height() * s) / 2) / s;
    }

    void ReopenOn(const QImage& img) {
        // The same file is overwritten and reopened for slot 3, so later checks on the file path
        // still apply.
        QVERIFY(PhotoIntake::SaveJpeg(img, file, 95));
        QVERIFY(ed->OpenForStrip(3, file));
    }

    void opens() {
        QVERIFY(ed->IsOpen());
        QCOMPARE(ed->ImageViewer1->Tag, 3);
        QCOMPARE(ed->ShownPicture().size(), QSize(900, 600));
        // Index 0 of ComboBox15 means no filter, as itemZeroRestoresBaseAndEmptiesGrid shows.
        QCOMPARE(ed->ComboBox15->count(), 13);
        QCOMPARE(ed->ComboBox17->count(), 5);
        // This is the viewer box for a landscape picture; turningTwice expects 364 x 521 after one
        // turn.
        QCOMPARE(ed->ImageViewer1->size(), QSize(745, 521));
    }

    // Parameter controls are built from the chosen filter's descriptor.
    void controlsPerFilter_data() {
        // item is the ComboBox15 index, and bars lists the TagStrings the settings area must hold,
        // in order.
        QTest::addColumn<int>("item");
        QTest::addColumn<QStringList>("bars");
        QTest::newRow("Monochrome") << 1 << QStringList{};
        QTest::newRow("Sepia") << 2 << QStringList{"Amount"};
        QTest::newRow("Emboss") << 5 << QStringList{"Amount", "Width"};
        QTest::newRow("Crop") << 8 << QStringList{};
        QTest::newRow("Magnify") << 9 << QStringList{"Radius", "Magnification", "AspectRatio"};
        QTest::newRow("SmoothMagnify") << 10 << QStringList{"InnerRadius", "OuterRadius", "Magnification", "AspectRatio"};
        QTest::newRow("Invert") << 11 << QStringList{};
    }
    void controlsPerFilter() {
        QFETCH(int, item);
        QFETCH(QStringList, bars);
        ed->ComboBox15->setCurrentIndex(item);
        QCOMPARE(BarNames(ed), bars);
        // Each bar gets exactly one label, so the number of labels equals the number of bars.
        QCOMPARE(ed->LayoutFilterSettings->findChildren<TLabel*>().size(), bars.size());
        for (auto* b : ed->LayoutFilterSettings->findChildren<TTrackBar*>()) {
            QVERIFY(b->hasTracking());  // the picture follows the thumb
            QCOMPARE(b->height(), 35);
            QCOMPARE(b->toolTip(), b->property("TagString").toString());
        }
    }

    void itemZeroRestoresBaseAndEmptiesGrid() {
        ed->ComboBox15->setCurrentIndex(11);  // Invert
        // Invert visibly changes the picture, so it must differ from the unedited photo.
        QVERIFY(ed->ShownPicture() != ed->Edits.Photo());
        ed->ComboBox15->setCurrentIndex(2);   // Sepia: one label and one bar
        QCOMPARE(ed->FilterGrid->count(), 2);
        // Choosing another filter replaces the one being tried instead of stacking a second edit.
        QCOMPARE(ed->Edits.Count(), 1);       // tried filters replace each other
        ed->ComboBox15->setCurrentIndex(0);
        QCOMPARE(ed->ShownPicture(), ed->Edits.Photo());
        QCOMPARE(ed->Edits.Count(), 0);
        // After choosing item 0, the grid holds neither labels nor bars.
        QCOMPARE(ed->FilterGrid->count(), 0);
    }

    void defaultsComeBackOnReChoose() {
        ed->ComboBox15->setCurrentIndex(7);  // Contrast
        Bar(ed, "Brightness")->setValue(600);
        // Bar values are thousandths of the filter value: 600 becomes 0.6, and the Contrast
        // default 1500 below is 1.5.
        QCOMPARE(ed->EditorFilter->GetFloat("Brightness"), 0.6);
        ed->ComboBox15->setCurrentIndex(2);
        ed->ComboBox15->setCurrentIndex(7);
        // Re-choosing the filter rebuilds its bars from defaults, not from the last values set.
        QCOMPARE(Bar(ed, "Brightness")->value(), 0);
        QCOMPARE(ed->EditorFilter->GetFloat("Brightness"), 0.0);
        QCOMPARE(Bar(ed, "Contrast")->value(), 1500);
    }

    void cropFilterShowsTheCorner() {
        ed->ComboBox15->setCurrentIndex(8);
        // Choosing the Crop item alone already shows the top-left 150 x 150 of the photo, compared
        // pixel for pixel.
        QCOMPARE(ed->ShownPicture(), ed->Edits.Photo().copy(0, 0, 150, 150));
    }

    void turningTwice() {
        ed->Button21Click();
        // After one turn the picture is 600 x 900, and the viewer box changes to the portrait
        // size.
        QCOMPARE(ed->ImageViewer1->size(), QSize(364, 521));
        QCOMPARE(ed->ShownPicture().size(), QSize(600, 900));
        ed->Button21Click();
        QCOMPARE(ed->ImageViewer1->size(), QSize(745, 521));
        const QImage turned = ed->Edits.Photo().transformed(QTransform().rotate(180));
        // Two quarter turns equal a 180-degree turn of the unedited photo, exactly.
        QCOMPARE(ed->ShownPicture(), turned);
        // A filter then works on the turned picture.
        ed->ComboBox15->setCurrentIndex(11);
        // XOR with 0x00FFFFFF inverts red, green and blue and keeps the alpha byte: 0xFF102030
        // becomes 0xFFEFDFCF.
        QCOMPARE(ed->ShownPicture().pixel(5, 5), turned.pixel(5, 5) ^ 0x00FFFFFFu);
        // Undone, the turns take the viewer box back with them.
        ed->ButtonUndoClick();
        // The first undo removes Invert and the second removes the second turn, leaving one turn
        // and the portrait box.
        ed->ButtonUndoClick();
        QCOMPARE(ed->ImageViewer1->size(), QSize(364, 521));
        QCOMPARE(ed->ShownPicture().size(), QSize(600, 900));
    }

    void cropOfTheMiddleThird() {
        ed->Button23Click();
        QVERIFY(ed->Rectangle5->isVisible());
        const QRect shade = ed->Rectangle5->geometry();
        // Fitting 900 x 600 into 745 wide gives 600 * 745 / 900 = 496.7 rows, hence 497 within one
        // pixel.
        QVERIFY(qAbs(shade.width() - 745) <= 1 && qAbs(shade.height() - 497) <= 1);  // 900x600 fitted
        // The selection's coordinates are in the shade's space, so a third of the shade is a third
        // of the picture.
        ed->Selection1->setGeometry(shade.width() / 3, shade.height() / 3, shade.width() / 3, shade.height() / 3);
        const QImage shown = ed->ShownPicture();
        ed->CommitCrop();
        QVERIFY(ed->IsOpen());
        QVERIFY(!ed->Rectangle5->isVisible());
        const QSize s = ed->Edits.FullSize();
        // A third of 900 x 600 is 300 x 200, and 3 pixels are allowed for the scaling back to full
        // size.
        QVERIFY2(qAbs(s.width() - 300) <= 3 && qAbs(s.height() - 200) <= 3, qPrintable(QString("%1x%2").arg(s.width()).arg(s.height())));
        QCOMPARE(ed->ShownPicture(), ed->Edits.Shown());
        // Only red is compared because the ramp's red encodes the column, so the new corner must
        // match the old picture's column 300.
        QVERIFY(qAbs(qRed(ed->ShownPicture().pixel(0, 0)) - qRed(shown.pixel(300, 200))) <= 3);
    }

    void cancellingTheCropQuestionPlacesTheSelectionAfresh() {
        ed->Button23Click();
        ed->Selection1->setGeometry(1, 1, 30, 30);
        form->ConfirmationHook = [](const QString&) { return false; };
        // Pressing crop again asks a question; this time the answer is no, and the selection must
        // then be placed afresh, away from the corner where it was set.
        ed->Button23Click();
        QVERIFY(ed->Rectangle5->isVisible());
        QVERIFY(ed->Selection1->x() > 100);
    }

    // The lens goes to the picture point under the click: the picture
    // (900 x 600) is fitted into 745 x 521 with bars above and below.
    void magnifierGoesWhereClicked_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<QPointF>("picturePoint");
        QTest::newRow("Magnify, centre") << 9 << QPointF(450, 300);
        QTest::newRow("Magnify, near a corner") << 9 << QPointF(40, 560);
        QTest::newRow("SmoothMagnify") << 10 << QPointF(700, 120);
    }
    void magnifierGoesWhereClicked() {
        QFETCH(int, item);
        QFETCH(QPointF, picturePoint);
        ed->ComboBox15->setCurrentIndex(item);
        // scale = 745 / 900 = 0.8278 and bar = (521 - 496.7) / 2 = 12.2, so the centre (450, 300)
        // is clicked at (372.5, 260.5) in viewer coordinates.
        const double scale = 745.0 / 900, bar = (521 - 600 * scale) / 2;
        ed->ImageViewer1MouseUp(QPointF(picturePoint.x() * scale, picturePoint.y() * scale + bar));
        const QPointF c = ed->EditorFilter->GetPoint("Center");
        QVERIFY2(qAbs(c.x() - picturePoint.x()) < 0.01 && qAbs(c.y() - picturePoint.y()) < 0.01,
                 qPrintable(QString("%1,%2").arg(c.x()).arg(c.y())));
        // The click moves the lens of the filter already chosen and adds no edit of its own.
        QCOMPARE(ed->Edits.Count(), 1);
    }

    void clickWithoutMagnifierOrTextDoesNothing() {
        const QImage before = ed->ShownPicture();
        ed->ImageViewer1MouseUp(QPointF(100, 50));
        QCOMPARE(ed->ShownPicture(), before);
        // SpinBox3 holds the text's x position; it stays 0 when the click places nothing.
        QCOMPARE(ed->SpinBox3->value(), 0);
    }

    void textPresets_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("angle");
        QTest::newRow("centred") << 1 << 0;
        QTest::newRow("left edge to top") << 2 << 45;
        QTest::newRow("through the centre") << 3 << 40;
        QTest::newRow("down the left edge") << 4 << 270;
    }
    void textPresets() {
        QFETCH(int, item);
        QFETCH(int, angle);
        // Expanders[4] is the text section; the preset choice is tested with it open.
        ed->Expanders[4]->setChecked(true);
        ed->Edit4->setText("Tel. 0712 345 678");
        ed->ComboBox17->setCurrentIndex(item);
        // Each preset sets its own angle in SpinBox5, from 0 for centred to 270 for the left edge.
        QCOMPARE(ed->SpinBox5->value(), angle);
        QVERIFY(ed->ShownPicture() != ed->Edits.Photo());  // the text is drawn
        QCOMPARE(ed->Edits.Count(), 1);                     // written once, moved by the preset
        ed->Button27Click();
        // Button27 takes the text away: the shown picture equals the unedited photo again.
        QCOMPARE(ed->ShownPicture(), ed->Edits.Photo());
    }

    void textFontSizes_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("pixels");
        QTest::newRow("1200 wide") << 20 << 1200 << 24;
        QTest::newRow("2560 wide, largest step") << 40 << 2560 << 102;
        QTest::newRow("300 wide stays readable") << 20 << 300 << 8;
    }
    void textFontSizes() {
        QFETCH(int, step);
        QFETCH(int, width);
        QFETCH(int, pixels);
        QCOMPARE(TextOverlay::FontPixelSize(step, width), pixels);
        TextOverlay::Style s;
        s.SizeStep = step;
        // The box measured for the text must be at least as tall as the font's pixel size.
        QVERIFY(TextOverlay::TextBox("0712 345 678", s, width).height() >= pixels);
    }

    void centredPresetOn1200x800() {
        const auto p = TextOverlay::Preset(1, 1200, 800, 301, 71);
        // The box is centred: X = (1200 - 301) / 2 = 449.5 and Y = (800 - 71) / 2 = 364.5.
        QCOMPARE(p.X, 449.5);
        QCOMPARE(p.Y, 364.5);
        // The turned box's middle is the picture's middle.
        const auto d = TextOverlay::Preset(3, 1200, 800, 200, 50);
        QCOMPARE(d.R, 40);
        const QRectF b = TextOverlay::Bounds(d.X, d.Y, 200, 50, 40);
        // With the 40-degree turn, the X and Y returned are chosen so that the turned box's bounds
        // centre on (600, 400).
        QVERIFY(qAbs(b.center().x() - 600) < 1e-9 && qAbs(b.center().y() - 400) < 1e-9);
    }

    void clickPlacesTheTextWhenTheSectionIsOpen() {
        ed->Expanders[4]->setChecked(true);
        ed->Edit4->setText("Tel. 0712 345 678");
        QVERIFY(!ed->Expanders[2]->isChecked());
        ed->ImageViewer1MouseUp(QPointF(372.5, 100));
        QCOMPARE(ed->SpinBox3->value(), 450);  // 372.5 * 900 / 745
        QCOMPARE(ed->SpinBox4->value(), 106);  // (100 - the bar above) * 900 / 745
        QVERIFY(ed->ShownPicture() != ed->Edits.Photo());
    }

    // Two edits in a row: the saved photo (full size, from the file) shows both.
    void savedPhotoShowsBothEdits_data() {
        QTest::addColumn<QString>("order");
        QTest::newRow("turn then text") << "turn,text";
        QTest::newRow("filter then text") << "filter,text";
        QTest::newRow("text then mirror") << "text,mirror";
    }
    void savedPhotoShowsBothEdits() {
        QFETCH(QString, order);
        ReopenOn(BlockPhoto());
        QString saved;
        // The callback records the path it is given; returning true accepts the new file.
        ed->OnSaved = [&](int, const QString& f) { saved = f; return true; };
        ed->ColorComboBox1->SelectName("lime");
        ed->CheckBox16->setChecked(false);
        ed->Edit4->setText("MMMM");
        for (const QString& step : order.split(',')) {
            if (step == "turn") ed->Button21Click();
            if (step == "mirror") ed->Button25Click();
            if (step == "filter") ed->ComboBox15->setCurrentIndex(11);  // negative
            if (step == "text") {
                ed->Expanders[4]->setChecked(true);
                // When the text comes first it is placed by the spin boxes; otherwise the centred
                // preset places it on the already edited picture.
                if (order.startsWith("text")) {
                    ed->SpinBox3->setValue(20);  // free position, left side
                    ed->SpinBox4->setValue(250);
                } else {
                    ed->ComboBox17->setCurrentIndex(1);  // centred
                }
            }
        }
        QCOMPARE(ed->Edits.Count(), 2);
        // Button19 saves and closes, so the file is read back only after the editor has closed.
        ed->Button19Click();
        QVERIFY(!ed->IsOpen());
        const QImage out(saved);
        QVERIFY(!out.isNull());
        if (order == "turn,text") {
            QCOMPARE(out.size(), QSize(600, 900));
            // The 100 x 100 block at the top-left moves to columns 500 to 599 after a clockwise
            // turn, so (550, 50) lies inside it.
            QVERIFY(Reddish(out.pixel(550, 50)));          // turned clockwise
            QVERIFY(LimeIn(out, QRect(200, 400, 200, 100)) > 100);  // centred on the turned picture
        } else if (order == "filter,text") {
            QCOMPARE(out.size(), QSize(900, 600));
            QVERIFY(Cyanish(out.pixel(50, 50)));            // negative kept
            QVERIFY(LimeIn(out, QRect(350, 250, 200, 100)) > 100);
        } else {
            QCOMPARE(out.size(), QSize(900, 600));
            QVERIFY(Reddish(out.pixel(850, 50)));           // mirrored
            QVERIFY(LimeIn(out, QRect(600, 250, 300, 60)) > 100);  // the text went with it
            // After the mirror the left strip must hold no lime, which shows the text moved rather
            // than being drawn twice.
            QCOMPARE(LimeIn(out, QRect(0, 250, 300, 60)), 0);
        }
    }

    void undoAndReset() {
        ReopenOn(BlockPhoto());
        const QImage photo = ed->ShownPicture();
        ed->Button21Click();
        ed->ComboBox15->setCurrentIndex(2);  // sepia
        // 1000 is an amount of 1.0, full sepia.
        Bar(ed, "Amount")->setValue(1000);
        ed->Expanders[4]->setChecked(true);
        ed->ComboBox17->setCurrentIndex(1);
        QCOMPARE(ed->Edits.Count(), 3);
        ed->ButtonUndoClick();  // the text
        QCOMPARE(ed->Edits.Count(), 2);
        // The filter is back in the list with its value, and still follows its slider.
        QCOMPARE(ed->ComboBox15->currentIndex(), 2);
        QCOMPARE(Bar(ed, "Amount")->value(), 1000);
        // Changing the restored slider replaces the filter edit, so the count stays 2. With amount
        // 0 the picture equals the turned photo exactly.
        Bar(ed, "Amount")->setValue(0);
        QCOMPARE(ed->Edits.Count(), 2);
        QCOMPARE(ed->ShownPicture(), photo.transformed(QTransform().rotate(90)));
        ed->ButtonResetClick();
        QCOMPARE(ed->ShownPicture(), photo);
        QCOMPARE(ed->ComboBox15->currentIndex(), 0);
        // Reset itself is undoable: one undo brings back both remaining edits.
        ed->ButtonUndoClick();  // takes the reset back
        QCOMPARE(ed->Edits.Count(), 2);
        QCOMPARE(ed->ShownPicture().size(), QSize(600, 900));
    }

    // Save with a crop still marked asks first; refused, nothing is saved.
    void saveWithAPendingCrop() {
        ReopenOn(BlockPhoto());
        QString saved;
        ed->OnSaved = [&](int, const QString& f) { saved = f; return true; };
        ed->Button23Click();
        const QRect shade = ed->Rectangle5->geometry();
        // The top-left third of the shade covers the red block, which the saved file is checked
        // for below.
        ed->Selection1->setGeometry(0, 0, shade.width() / 3, shade.height() / 3);
        QStringList asked;
        form->ConfirmationHook = [&](const QString& t) { asked << t; return false; };
        ed->Button19Click();
        // Save asks once, with the cropapply message, before anything is written.
        QCOMPARE(asked, QStringList{form->MessageText("photocropapply")});
        QVERIFY(ed->IsOpen() && ed->Rectangle5->isVisible());
        QVERIFY(saved.isEmpty());
        form->ConfirmationHook = [&](const QString& t) { asked << t; return true; };
        ed->Button19Click();
        QVERIFY(!ed->IsOpen());
        const QImage out(saved);
        // Accepting applies the pending crop first, so the saved file is about 300 x 200.
        QVERIFY2(qAbs(out.width() - 300) <= 3 && qAbs(out.height() - 200) <= 3, qPrintable(QString("%1x%2").arg(out.width()).arg(out.height())));
        QVERIFY(Reddish(out.pixel(50, 50)));
    }

    // The strip could not take the new photo: the old file stays, the new one goes.
    void stripRefusingKeepsTheOldFile() {
        ed->OnSaved = [](int, const QString&) { return false; };
        const QStringList before = QDir(QFileInfo(file).path()).entryList(QDir::Files);
        // A mirror gives the save something to write.
        ed->Button25Click();
        ed->Button19Click();
        QVERIFY(ed->IsOpen());
        QVERIFY(QFile::exists(file));
        // The folder listing is unchanged, so the new file was removed after the refusal.
        QCOMPARE(QDir(QFileInfo(file).path()).entryList(QDir::Files), before);
    }

    void marketplaceTools() {
        // true and false choose the padding kind; the square is 900 x 900 from 900 x 600.
        ed->ButtonSquareClick(true);
        QCOMPARE(ed->Edits.FullSize(), QSize(900, 900));
        ed->ButtonAutoEnhanceClick();
        QCOMPARE(ed->Edits.Count(), 2);
        ed->ButtonUndoClick();
        ed->ButtonUndoClick();
        ed->ButtonSquareClick(false);
        // Padding 900 x 600 to 900 x 900 adds 150 rows above, so (450, 50) lies in the white band.
        QCOMPARE(ed->ShownPicture().pixel(450, 50), qRgb(255, 255, 255));
    }

    // Clicks through the window put the text's corner and the lens on the
    // picture point under the pointer: fitted, at zoom 1 (scrolled), turned.
    void clicksLandOnThePicturePoint_data() {
        QTest::addColumn<QString>("view");
        QTest::newRow("fitted") << "fitted";
        QTest::newRow("zoom 1, scrolled") << "zoom";
        QTest::newRow("after a turn") << "turned";
    }
    void clicksLandOnThePicturePoint() {
        QFETCH(QString, view);
        ShowWindow();
        const bool zoomed = view == "zoom";
        if (view == "turned") ed->Button21Click();
        if (zoomed) {
            // The zoom button is clicked through the window; then the scale and scroll are set
            // directly, giving the offsets PictureUnder adds.
            ed->Expanders[3]->setChecked(true);
            QVERIFY(RealInput::Click(form.get(), "Button24"));
            ed->ImageViewer1->SetBitmapScale(1.0);
            ed->ImageViewer1->horizontalScrollBar()->setValue(120);
            ed->ImageViewer1->verticalScrollBar()->setValue(60);
        }
        QWidget* vp = ed->ImageViewer1->viewport();
        const QPoint local(vp->width() * 2 / 3, vp->height() / 4);
        const QPointF at = PictureUnder(local, zoomed);
        // The point under the pointer must lie on the picture, or the checks below would test a
        // click beside it.
        QVERIFY(QRectF(ed->ShownPicture().rect()).contains(at));

        // The text's top-left corner.
        ed->ColorComboBox1->SelectName("lime");
        ed->Edit4->setText("MMM");
        ed->Expanders[4]->setChecked(true);
        // Within one screen pixel: the window is shown scaled, so a point of
        // the viewer reaches it rounded to the screen's pixels.
        const double tol = 1.5 / std::min(1.0, ed->ImageViewer1->BitmapScale() * form->Scale());
        QVERIFY(RealInput::ClickAt(vp, local));
        QVERIFY2(qAbs(ed->SpinBox3->value() - at.x()) <= tol && qAbs(ed->SpinBox4->value() - at.y()) <= tol,
                 qPrintable(QString("%1,%2 for %3,%4").arg(ed->SpinBox3->value()).arg(ed->SpinBox4->value()).arg(at.x()).arg(at.y())));
        const QImage shown = ed->ShownPicture();
        // Lime lies below and right of the clicked point, and none in the 55 x 55 box that ends 6
        // pixels above-left of it, so the text's corner is at the click.
        QVERIFY(LimeIn(shown, QRect(at.toPoint(), QSize(80, 40))) > 40);
        QCOMPARE(LimeIn(shown, QRect(at.toPoint() - QPoint(60, 60), QSize(55, 55))), 0);
        // ZT_SHOT_DIR=<folder>: the window as drawn, kept for a look.
        if (const QByteArray shots = qgetenv("ZT_SHOT_DIR"); !shots.isEmpty()) {
            // The 300 ms wait lets the panel finish fading in before the grab.
            QTest::qWait(300);  // the panel's fade-in
            RealInput::ViewOf(form.get())->grab().save(QString::fromLocal8Bit(shots) + "/photoeditor_" + view + ".png");
        }

        // The lens.
        ed->Expanders[4]->setChecked(false);
        ed->ComboBox15->setCurrentIndex(9);
        const QPoint other(vp->width() / 3, vp->height() * 2 / 3);
        const QPointF lens = PictureUnder(other, zoomed);
        QVERIFY(RealInput::ClickAt(vp, other));
        const QPointF c = ed->EditorFilter->GetPoint("Center");
        QVERIFY2(qAbs(c.x() - lens.x()) <= tol && qAbs(c.y() - lens.y()) <= tol,
                 qPrintable(QString("%1,%2 for %3,%4").arg(c.x()).arg(c.y()).arg(lens.x()).arg(lens.y())));
    }

    // Ctrl+Z takes back the last edit; the close button closes (asking first).
    void undoKeyAndCloseButton() {
        ShowWindow();
        ed->Expanders[5]->setChecked(true);
        QVERIFY(RealInput::Click(form.get(), "ButtonSquareWhite"));
        QVERIFY(RealInput::Click(form.get(), "ButtonAutoEnhance"));
        QCOMPARE(ed->Edits.Count(), 2);
        // Ctrl+Z removes AutoEnhance only, leaving the square edit on top.
        RealInput::Key(form.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(ed->Edits.Count(), 1);
        QCOMPARE(ed->Edits.Top()->What, PhotoEdits::Kind::Square);
        QStringList asked;
        form->ConfirmationHook = [&](const QString& t) { asked << t; return true; };
        QVERIFY(RealInput::Click(form.get(), "PanelImageEditorClose"));
        // Closing asks exactly one question, and the dialogcloseeditor message is the one asked.
        QCOMPARE(asked, QStringList{form->MessageText("dialogcloseeditor")});
        QVERIFY(!ed->IsOpen());
        QVERIFY(!ed->PanelImageEditor->isVisible());
        // Closing hides both the editor panel and Panel6.
        QVERIFY(!form->Ctl("Panel6")->isVisible());
    }

    void accordion() {
        ed->Expanders[0]->setChecked(true);
        ed->Expanders[3]->setChecked(true);
        // Opening section 3 closes section 0: only one section is open at a time.
        QVERIFY(!ed->Expanders[0]->isChecked());
        QVERIFY(ed->Expanders[3]->isChecked());
    }

    void saveReplacesTheStripFile() {
        int gotPos = 0;
        QString gotFile;
        ed->OnSaved = [&](int pos, const QString& f) { gotPos = pos; gotFile = f; return true; };
        ed->ComboBox15->setCurrentIndex(2);
        Bar(ed, "Amount")->setValue(1000);
        const QImage sepia = ed->ShownPicture();
        ed->Button19Click();
        QVERIFY(!ed->IsOpen());
        QVERIFY(!ed->PanelImageEditor->isVisible());
        QCOMPARE(gotPos, 3);
        // The new file name is an upper-case UUID with .jpg, in the same folder as the old file.
        QVERIFY(QRegularExpression("/[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.jpg$").match(gotFile).hasMatch());
        QCOMPARE(QFileInfo(gotFile).absolutePath(), QFileInfo(file).absolutePath());
        // The old strip file is deleted once the new one is handed over.
        QVERIFY(!QFile::exists(file));
        const QImage stored(gotFile);
        QCOMPARE(stored.size(), sepia.size());
        const QRgb a = stored.pixel(450, 300), b = sepia.pixel(450, 300);
        // Red and blue are compared within 8 because the stored picture went through JPEG.
        QVERIFY(qAbs(qRed(a) - qRed(b)) < 8 && qAbs(qBlue(a) - qBlue(b)) < 8);
    }

    void closeAsksFirst() {
        form->ConfirmationHook = [](const QString&) { return false; };
        ed->ComboBox15->setCurrentIndex(11);
        // A refused question makes the hook return false and keeps the editor open with its
        // filter.
        QVERIFY(!form->DialogCloseHooks[2]());
        QVERIFY(ed->IsOpen());
        QCOMPARE(ed->ComboBox15->currentIndex(), 11);  // work kept on screen
        form->ConfirmationHook = [](const QString&) { return true; };
        QVERIFY(form->DialogCloseHooks[2]());
        QVERIFY(!ed->IsOpen());
        // Closing after a yes saves nothing, so the strip file stays in place.
        QVERIFY(QFile::exists(file));  // nothing saved, strip file untouched
    }

    void nonImageClickIgnored() {
        form->DialogCloseHooks[22]();
        // A plain button is passed where a clicked image is expected; OnClickOnImage must leave
        // the editor closed.
        TButton b(nullptr, "NotAnImage");
        b.setProperty("TagString", "X");
        ed->OnClickOnImage(&b);
        QVERIFY(!ed->IsOpen());
    }
};

// This builds the application object and runs the private slots in declaration order, with init
// and cleanup around each one.
QTEST_MAIN(TstPhotoEditor)
#include "tst_photoeditor.moc"
