// The filter library: published descriptors and known results on small pictures.
#include <QtTest>

#include "photo/PhotoFilters.h"

using namespace PhotoFilters;

namespace {
// Builds a one-colour picture in Format_RGB32, so every pixel is opaque whatever alpha the colour
// carries.
QImage Solid(QSize s, QRgb c) {
    QImage img(s, QImage::Format_RGB32);
    img.fill(c);
    return img;
}
// A picture with a gradient and some detail so every filter has work to do.
QImage Pattern(QSize s) {
    QImage img(s, QImage::Format_RGB32);
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            img.setPixel(x, y, qRgb((x * 255) / s.width(), (y * 255) / s.height(), ((x / 8 + y / 8) % 2) * 200));
    return img;
}
}  // namespace

class TstPhotoFilters : public QObject {
    Q_OBJECT
private slots:
    // Every filter's published values: "name:type:min:max:default" in order.
    void descriptors_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("values");
        // The twelve rows here match the count that registry expects from FilterNames.
        QTest::newRow("Monochrome") << "Monochrome" << QStringList{};
        QTest::newRow("Sepia") << "Sepia" << QStringList{"Amount:0:0:1:0.5"};
        QTest::newRow("PaperSketch") << "PaperSketch" << QStringList{"brushSize:0:0.6:10:3"};
        QTest::newRow("Pixelate") << "Pixelate" << QStringList{"BlockCount:0:1:1000:25"};
        QTest::newRow("Emboss") << "Emboss" << QStringList{"Amount:0:0:1:0.5", "Width:0:0:10:3"};
        QTest::newRow("Sharpen") << "Sharpen" << QStringList{"Amount:0:0:2:1"};
        QTest::newRow("Contrast") << "Contrast" << QStringList{"Brightness:0:-1:1:0", "Contrast:0:0:2:1.5"};
        QTest::newRow("Crop") << "Crop"
                              << QStringList{"LeftTop:1:0,0:65535,65535:0,0", "RightBottom:1:0,0:65535,65535:150,150"};
        QTest::newRow("Magnify") << "Magnify"
                                 << QStringList{"Center:1:0,0:65535,65535:150,150", "Radius:0:0:1:0.25",
                                                "Magnification:0:1:5:2", "AspectRatio:0:0.5:2:1.5"};
        QTest::newRow("SmoothMagnify") << "SmoothMagnify"
                                       << QStringList{"Center:1:0,0:65535,65535:150,150", "InnerRadius:0:0:1:0.2",
                                                      "OuterRadius:0:0:1:0.4", "Magnification:0:1:5:2",
                                                      "AspectRatio:0:0.5:2:1.5"};
        QTest::newRow("Invert") << "Invert" << QStringList{};
        QTest::newRow("HueAdjust") << "HueAdjust" << QStringList{"Hue:0:-1:1:0"};
    }
    void descriptors() {
        QFETCH(QString, name);
        QFETCH(QStringList, values);
        // Looking the filter up in lower case, then comparing FilterClass().Name to the row's
        // spelling, checks that lookup ignores case and that the stored name keeps its own
        // capitals.
        auto f = CreateFilter(name.toLower());  // names match without regard to case
        QVERIFY(f);
        QCOMPARE(f->FilterClass().Name, name);
        // QString::number drops trailing zeros, so 1.0 prints as "1" and 0.5 as "0.5", which is
        // the form used in the data rows.
        auto str = [](const QVariant& v) {
            if (v.typeId() == QMetaType::QPointF)
                return QString::number(v.toPointF().x()) + "," + QString::number(v.toPointF().y());
            return QString::number(v.toDouble());
        };
        QStringList got;
        for (const auto& v : f->FilterClass().Values) {
            // A freshly created filter must hold every value at its default before anything is
            // set.
            QCOMPARE(v.Value, v.Default);
            // The fields are built in the fixed order name, type, min, max, default. The
            // comparison below therefore also checks the order in which values are published.
            got << QStringLiteral("%1:%2:%3:%4:%5").arg(v.Name).arg(int(v.ValueType)).arg(str(v.Min), str(v.Max), str(v.Default));
        }
        QCOMPARE(got, values);
    }

    void registry() {
        QCOMPARE(FilterNames().size(), 12);
        // An unknown name and an empty name must both yield a null filter.
        QVERIFY(!CreateFilter("Blur"));
        QVERIFY(!CreateFilter(""));
        auto n = CreateNeutralFilter();
        // The neutral filter publishes no values. Its output must equal its input pixel for pixel.
        QVERIFY(n->FilterClass().Values.isEmpty());
        const QImage p = Pattern(QSize(40, 30));
        n->SetBitmap("Input", p);
        QCOMPARE(n->GetBitmap("Output"), p);
    }

    // Known results on a one-colour picture (R, G, B) = (200, 100, 50).
    void knownPixels_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("param");
        QTest::addColumn<double>("value");
        QTest::addColumn<QRgb>("expected");
        // Weighted luminance of the test colour.
        const int grey = qRound(0.299 * 200 + 0.587 * 100 + 0.114 * 50);  // 125
        // Inversion subtracts each channel from 255: 255-200 = 55, 255-100 = 155, 255-50 = 205.
        QTest::newRow("Invert") << "Invert" << "" << 0.0 << qRgb(55, 155, 205);
        QTest::newRow("Monochrome") << "Monochrome" << "" << 0.0 << qRgb(grey, grey, grey);
        QTest::newRow("Sepia 0 keeps") << "Sepia" << "Amount" << 0.0 << qRgb(200, 100, 50);
        QTest::newRow("Sepia 1") << "Sepia" << "Amount" << 1.0 << qRgb(165, 147, 114);
        QTest::newRow("Contrast 1 keeps") << "Contrast" << "Contrast" << 1.0 << qRgb(200, 100, 50);
        // A contrast of 0 collapses every channel to mid-grey.
        QTest::newRow("Contrast 0 flat") << "Contrast" << "Contrast" << 0.0 << qRgb(128, 128, 128);
        QTest::newRow("Hue 0 keeps") << "HueAdjust" << "Hue" << 0.0 << qRgb(200, 100, 50);
        // On a uniform picture the neighbourhood filters have no edges to act on. Sharpen and
        // Pixelate should return the input, Emboss mid-grey and PaperSketch white.
        QTest::newRow("Sharpen flat keeps") << "Sharpen" << "Amount" << 2.0 << qRgb(200, 100, 50);
        QTest::newRow("Pixelate flat keeps") << "Pixelate" << "BlockCount" << 3.0 << qRgb(200, 100, 50);
        QTest::newRow("Emboss flat grey") << "Emboss" << "Amount" << 1.0 << qRgb(128, 128, 128);
        QTest::newRow("Sketch flat white") << "PaperSketch" << "brushSize" << 3.0 << qRgb(255, 255, 255);
    }
    void knownPixels() {
        QFETCH(QString, name);
        QFETCH(QString, param);
        QFETCH(double, value);
        QFETCH(QRgb, expected);
        auto f = CreateFilter(name);
        // Rows with an empty param leave the filter at its defaults.
        if (!param.isEmpty()) f->SetFloat(param, value);
        f->SetBitmap("Input", Solid(QSize(20, 12), qRgb(200, 100, 50)));
        const QImage out = f->GetBitmap("Output");
        QCOMPARE(out.size(), QSize(20, 12));
        // Two opposite corners and the centre are sampled, so edge handling is covered as well as
        // the interior.
        for (QPoint p : {QPoint(0, 0), QPoint(10, 6), QPoint(19, 11)}) {
            const QRgb c = out.pixel(p);
            // Each channel may differ by 1 to allow for rounding.
            QVERIFY2(qAbs(qRed(c) - qRed(expected)) <= 1 && qAbs(qGreen(c) - qGreen(expected)) <= 1 &&
                         qAbs(qBlue(c) - qBlue(expected)) <= 1,
                     qPrintable(QStringLiteral("%1 gave %2,%3,%4").arg(name).arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c))));
        }
    }

    void hueHalfTurnMovesRedToCyan() {
        auto f = CreateFilter("HueAdjust");
        // A Hue of 1.0 is the top of its range. The test expects a red-dominant colour to end with
        // red as its weakest channel.
        f->SetFloat("Hue", 1.0);
        f->SetBitmap("Input", Solid(QSize(4, 4), qRgb(200, 40, 40)));
        const QRgb c = f->GetBitmap("Output").pixel(1, 1);
        QVERIFY(qRed(c) < qGreen(c) && qRed(c) < qBlue(c));
    }

    void cropDefaultIsTheTopLeftCorner() {
        auto f = CreateFilter("Crop");
        const QImage p = Pattern(QSize(400, 300));
        f->SetBitmap("Input", p);
        const QImage out = f->GetBitmap("Output");
        // The default LeftTop 0,0 and RightBottom 150,150 select a 150-by-150 region whose content
        // must match the same region of the input.
        QCOMPARE(out.size(), QSize(150, 150));
        QCOMPARE(out, p.copy(0, 0, 150, 150));
        // A picture smaller than the rectangle gives what there is.
        f->SetBitmap("Input", Pattern(QSize(100, 80)));
        // The rectangle is clipped to the 100-by-80 picture rather than padded.
        QCOMPARE(f->GetBitmap("Output").size(), QSize(100, 80));
    }

    void pixelateAveragesBlocks() {
        QImage img(4, 2, QImage::Format_RGB32);
        img.fill(qRgb(0, 0, 0));
        // Only this pixel is bright, so the left block averages 200/4 = 50.
        img.setPixel(0, 0, qRgb(200, 200, 200));  // left 2x2 block: mean 50
        auto f = CreateFilter("Pixelate");
        // With BlockCount 2 on a 4-pixel-wide picture, the test expects blocks two pixels wide.
        f->SetFloat("BlockCount", 2);
        f->SetBitmap("Input", img);
        const QImage out = f->GetBitmap("Output");
        QCOMPARE(qRed(out.pixel(1, 1)), 50);
        // The right block holds only black pixels, so it stays 0.
        QCOMPARE(qRed(out.pixel(2, 0)), 0);
    }

    // Values outside their range are held within it; a radius of 0 is no lens.
    void valuesHeldInRange() {
        auto f = CreateFilter("Magnify");
        f->SetFloat("Radius", 7);
        // 7 exceeds Radius's maximum of 1, so it is held at 1. The lower-case lookup shows that
        // value names also match without regard to case.
        QCOMPARE(f->GetFloat("radius"), 1.0);
        f->SetFloat("Radius", 0);
        f->SetPoint("Center", QPointF(-5, 20));
        // Each coordinate is held separately: x = -5 rises to the minimum 0, while y = 20 is
        // already in range.
        QCOMPARE(f->GetPoint("Center"), QPointF(0, 20));
        const QImage p = Pattern(QSize(64, 48));
        f->SetBitmap("Input", p);
        // With the radius at 0, no pixel is changed.
        QCOMPARE(f->GetBitmap("Output"), p);
    }

    void magnifierEnlargesAroundCentre() {
        for (const char* name : {"Magnify", "SmoothMagnify"}) {
            auto f = CreateFilter(name);
            const QImage p = Pattern(QSize(200, 200));
            // Only Center is set. Magnification stays at its default of 2, which is why 16 pixels
            // out maps to 8 below.
            f->SetPoint("Center", QPointF(100, 100));
            f->SetBitmap("Input", p);
            const QImage out = f->GetBitmap("Output");
            QCOMPARE(out.pixel(100, 100), p.pixel(100, 100));  // centre stays
            QCOMPARE(out.pixel(0, 0), p.pixel(0, 0));          // outside untouched
            // A point 16 px right of the centre shows what was 8 px right.
            QVERIFY(qAbs(qRed(out.pixel(116, 100)) - qRed(p.pixel(108, 100))) <= 2);
        }
    }

    // Alpha passes through and the whole picture is processed whatever its size.
    void alphaAndOddSizes() {
        // 33 by 17 fits neither an 8-pixel grid nor the default Pixelate block count evenly.
        QImage img(33, 17, QImage::Format_ARGB32);
        img.fill(qRgba(10, 20, 30, 77));
        for (const QString& n : FilterNames()) {
            auto f = CreateFilter(n);
            f->SetBitmap("Input", img);
            const QImage out = f->GetBitmap("Output");
            QVERIFY2(!out.isNull(), qPrintable(n));
            // Sampling the bottom-right pixel tests the last row and column, where a whole-block
            // loop would stop short.
            QCOMPARE(qAlpha(out.pixel(out.width() - 1, out.height() - 1)), 77);
        }
    }
};

// Runs the tests with a QCoreApplication and no GUI. Including the generated moc file is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TstPhotoFilters)
#include "tst_photofilters.moc"
