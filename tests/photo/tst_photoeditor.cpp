// The photo editor dialog driven through its controls on the real window.
#include <QGridLayout>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "app/Unit1.h"
#include "photo/EditorWidgets.h"
#include "photo/PhotoEditorDialog.h"
#include "photo/PhotoIntake.h"

namespace {
// 900 x 600 picture: a horizontal red ramp, green by rows, a marker top-left.
QImage Photo(QSize s = QSize(900, 600)) {
    QImage img(s, QImage::Format_RGB32);
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) img.setPixel(x, y, qRgb(x * 255 / s.width(), y * 255 / s.height(), 90));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) img.setPixel(x, y, qRgb(255, 255, 255));
    return img;
}
QStringList BarNames(TPhotoEditorDialog* ed) {
    QStringList l;
    for (auto* b : ed->LayoutFilterSettings->findChildren<TTrackBar*>()) l << b->property("TagString").toString();
    return l;
}
TTrackBar* Bar(TPhotoEditorDialog* ed, const QString& name) {
    for (auto* b : ed->LayoutFilterSettings->findChildren<TTrackBar*>())
        if (b->property("TagString").toString() == name) return b;
    return nullptr;
}
}  // namespace

class TstPhotoEditor : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<TForm1> form;
    TPhotoEditorDialog* ed = nullptr;
    QString file;

private slots:
    void init() {
        form = std::make_unique<TForm1>();
        form->resize(1280, 800);
        form->ConfirmationHook = [](const QString&) { return true; };
        ed = form->PhotoEditor;
        file = dir.filePath("tmp/" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + ".jpg");
        QDir().mkpath(dir.filePath("tmp"));
        QVERIFY(PhotoIntake::SaveJpeg(Photo(), file, 95));
        QVERIFY(ed->OpenForStrip(3, file));
    }
    void cleanup() { form.reset(); }

    void opens() {
        QVERIFY(ed->IsOpen());
        QCOMPARE(ed->ImageViewer1->Tag, 3);
        QCOMPARE(ed->ShownPicture().size(), QSize(900, 600));
        QCOMPARE(ed->ComboBox15->count(), 13);
        QCOMPARE(ed->ComboBox17->count(), 5);
        QCOMPARE(ed->ImageViewer1->size(), QSize(745, 521));
    }

    // Parameter controls are built from the chosen filter's descriptor.
    void controlsPerFilter_data() {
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
        QCOMPARE(ed->LayoutFilterSettings->findChildren<TLabel*>().size(), bars.size());
        for (auto* b : ed->LayoutFilterSettings->findChildren<TTrackBar*>()) {
            QVERIFY(!b->hasTracking());
            QCOMPARE(b->height(), 35);
            QCOMPARE(b->toolTip(), b->property("TagString").toString());
        }
    }

    void itemZeroRestoresBaseAndEmptiesGrid() {
        ed->ComboBox15->setCurrentIndex(11);  // Invert
        QVERIFY(ed->ShownPicture() != ed->EditorBaseBitmap);
        ed->ComboBox15->setCurrentIndex(2);   // Sepia: one label and one bar
        QCOMPARE(ed->FilterGrid->count(), 2);
        ed->ComboBox15->setCurrentIndex(0);
        QCOMPARE(ed->ShownPicture(), ed->EditorBaseBitmap);
        QCOMPARE(ed->FilterGrid->count(), 0);
    }

    void defaultsComeBackOnReChoose() {
        ed->ComboBox15->setCurrentIndex(7);  // Contrast
        Bar(ed, "Brightness")->setValue(600);
        QCOMPARE(ed->EditorFilter->GetFloat("Brightness"), 0.6);
        ed->ComboBox15->setCurrentIndex(2);
        ed->ComboBox15->setCurrentIndex(7);
        QCOMPARE(Bar(ed, "Brightness")->value(), 0);
        QCOMPARE(ed->EditorFilter->GetFloat("Brightness"), 0.0);
        QCOMPARE(Bar(ed, "Contrast")->value(), 1500);
    }

    void cropFilterShowsTheCorner() {
        ed->ComboBox15->setCurrentIndex(8);
        QCOMPARE(ed->ShownPicture(), ed->EditorBaseBitmap.copy(0, 0, 150, 150));
    }

    void turningTwice() {
        ed->Button21Click();
        QCOMPARE(ed->ImageViewer1->size(), QSize(364, 521));
        QCOMPARE(ed->ShownPicture().size(), QSize(600, 900));
        ed->Button21Click();
        QCOMPARE(ed->ImageViewer1->size(), QSize(745, 521));
        QCOMPARE(ed->ShownPicture(), ed->EditorBaseBitmap.transformed(QTransform().rotate(180)));
        // A filter then works on the unturned base picture.
        ed->ComboBox15->setCurrentIndex(11);
        QCOMPARE(ed->ShownPicture().pixel(5, 5), ed->EditorBaseBitmap.pixel(5, 5) ^ 0x00FFFFFFu);
    }

    void cropOfTheMiddleThird() {
        ed->Button23Click();
        QVERIFY(ed->Rectangle5->isVisible());
        const QRect shade = ed->Rectangle5->geometry();
        QVERIFY(qAbs(shade.width() - 745) <= 1 && qAbs(shade.height() - 497) <= 1);  // 900x600 fitted
        ed->Selection1->setGeometry(shade.width() / 3, shade.height() / 3, shade.width() / 3, shade.height() / 3);
        const QImage shown = ed->ShownPicture();
        ed->Button19Click();  // commits the crop, stays open
        QVERIFY(ed->IsOpen());
        QVERIFY(!ed->Rectangle5->isVisible());
        const QSize s = ed->EditorBaseBitmap.size();
        QVERIFY2(qAbs(s.width() - 300) <= 3 && qAbs(s.height() - 200) <= 3, qPrintable(QString("%1x%2").arg(s.width()).arg(s.height())));
        QCOMPARE(ed->ShownPicture(), ed->EditorBaseBitmap);
        QVERIFY(qAbs(qRed(ed->EditorBaseBitmap.pixel(0, 0)) - qRed(shown.pixel(300, 200))) <= 3);
    }

    void cancellingTheCropQuestionPlacesTheSelectionAfresh() {
        ed->Button23Click();
        ed->Selection1->setGeometry(1, 1, 30, 30);
        form->ConfirmationHook = [](const QString&) { return false; };
        ed->Button23Click();
        QVERIFY(ed->Rectangle5->isVisible());
        QVERIFY(ed->Selection1->x() > 100);
    }

    void magnifierClickMapping_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("radiusName");
        QTest::addColumn<double>("radius");
        QTest::addColumn<QPointF>("centre");
        QTest::newRow("Magnify 0.25") << 9 << "Radius" << 0.25 << QPointF(115, 57.5);
        QTest::newRow("Magnify radius 0") << 9 << "Radius" << 0.0 << QPointF(115, 57.5);
        QTest::newRow("Magnify 0.004") << 9 << "Radius" << 0.004 << QPointF(315, 157.5);
        QTest::newRow("SmoothMagnify inner") << 10 << "InnerRadius" << 0.2 << QPointF(115, 57.5);
    }
    void magnifierClickMapping() {
        QFETCH(int, item);
        QFETCH(QString, radiusName);
        QFETCH(double, radius);
        QFETCH(QPointF, centre);
        ed->ComboBox15->setCurrentIndex(item);
        ed->EditorFilter->SetFloat(radiusName, radius);
        ed->ImageViewer1MouseUp(QPointF(100, 50));
        const QPointF c = ed->EditorFilter->GetPoint("Center");
        QVERIFY2(qAbs(c.x() - centre.x()) < 1e-9 && qAbs(c.y() - centre.y()) < 1e-9,
                 qPrintable(QString("%1,%2").arg(c.x()).arg(c.y())));
    }

    void clickWithoutMagnifierOrTextDoesNothing() {
        const QImage before = ed->ShownPicture();
        ed->ImageViewer1MouseUp(QPointF(100, 50));
        QCOMPARE(ed->ShownPicture(), before);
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
        ed->Expanders[4]->setChecked(true);
        ed->Edit4->setText("Tel. 0712 345 678");
        ed->ComboBox17->setCurrentIndex(item);
        QCOMPARE(ed->SpinBox5->value(), angle);
        QVERIFY(ed->ShownPicture() != ed->EditorBaseBitmap);  // the text is drawn
        ed->Button27Click();
        QCOMPARE(ed->ShownPicture(), ed->EditorBaseBitmap);
    }

    void textFontSizes_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("pixels");
        QTest::newRow("1200 wide") << 20 << 1200 << 60;
        QTest::newRow("2560 wide") << 12 << 2560 << 72;
        QTest::newRow("narrower than 400 stays readable") << 20 << 300 << 20;
    }
    void textFontSizes() {
        QFETCH(int, step);
        QFETCH(int, width);
        QFETCH(int, pixels);
        QCOMPARE(TextOverlay::FontPixelSize(step, width), pixels);
        TextOverlay::Style s;
        s.SizeStep = step;
        QVERIFY(TextOverlay::TextBox("0712 345 678", s, width).height() >= pixels);
    }

    void centredPresetOn1200x800() {
        const auto p = TextOverlay::Preset(1, 1200, 800, 301, 71);
        QCOMPARE(p.X, 449.0);
        QCOMPARE(p.Y, 364.0);
        const auto d = TextOverlay::Preset(3, 1200, 800, 200, 50);
        QVERIFY(qAbs(d.X - (600 - std::sqrt(20000.0) / 2)) < 1e-9);
    }

    void clickPlacesTheTextWhenTheSectionIsOpen() {
        ed->Expanders[4]->setChecked(true);
        ed->Edit4->setText("Tel. 0712 345 678");
        QVERIFY(!ed->Expanders[2]->isChecked());
        ed->ImageViewer1MouseUp(QPointF(372.5, 100));
        QCOMPARE(ed->SpinBox3->value(), 450);  // 372.5 * 900 / 745
        QVERIFY(ed->ShownPicture() != ed->EditorBaseBitmap);
    }

    void accordion() {
        ed->Expanders[0]->setChecked(true);
        ed->Expanders[3]->setChecked(true);
        QVERIFY(!ed->Expanders[0]->isChecked());
        QVERIFY(ed->Expanders[3]->isChecked());
    }

    void saveReplacesTheStripFile() {
        int gotPos = 0;
        QString gotFile;
        ed->OnSaved = [&](int pos, const QString& f) { gotPos = pos; gotFile = f; };
        ed->ComboBox15->setCurrentIndex(2);
        Bar(ed, "Amount")->setValue(1000);
        const QImage sepia = ed->ShownPicture();
        ed->Button19Click();
        QVERIFY(!ed->IsOpen());
        QVERIFY(!ed->PanelImageEditor->isVisible());
        QCOMPARE(gotPos, 3);
        QVERIFY(QRegularExpression("/[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.jpg$").match(gotFile).hasMatch());
        QCOMPARE(QFileInfo(gotFile).absolutePath(), QFileInfo(file).absolutePath());
        QVERIFY(!QFile::exists(file));
        const QImage stored(gotFile);
        QCOMPARE(stored.size(), sepia.size());
        const QRgb a = stored.pixel(450, 300), b = sepia.pixel(450, 300);
        QVERIFY(qAbs(qRed(a) - qRed(b)) < 8 && qAbs(qBlue(a) - qBlue(b)) < 8);
    }

    void closeAsksFirst() {
        form->ConfirmationHook = [](const QString&) { return false; };
        ed->ComboBox15->setCurrentIndex(11);
        QVERIFY(!form->DialogCloseHooks[2]());
        QVERIFY(ed->IsOpen());
        QCOMPARE(ed->ComboBox15->currentIndex(), 11);  // work kept on screen
        form->ConfirmationHook = [](const QString&) { return true; };
        QVERIFY(form->DialogCloseHooks[2]());
        QVERIFY(!ed->IsOpen());
        QVERIFY(QFile::exists(file));  // nothing saved, strip file untouched
    }

    void nonImageClickIgnored() {
        form->DialogCloseHooks[22]();
        TButton b(nullptr, "NotAnImage");
        b.setProperty("TagString", "X");
        ed->OnClickOnImage(&b);
        QVERIFY(!ed->IsOpen());
    }
};

QTEST_MAIN(TstPhotoEditor)
#include "tst_photoeditor.moc"
