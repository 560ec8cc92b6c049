// The photo editor's edits without the dialog: order, undo and reset, the
// preview against the full-size result, the text's fit, and the two
// marketplace tools.
#include <QtTest>

#include "photo/EditStack.h"
#include "photo/FilterKernels.h"
#include "photo/TextOverlay.h"

using namespace PhotoEdits;

namespace {
const QRgb Grey = qRgb(128, 128, 128), Red = qRgb(230, 20, 20);

// Grey picture with a red block in the top-left corner.
QImage Photo(QSize s = QSize(900, 600), int block = 100) {
    QImage img(s, QImage::Format_RGB32);
    img.fill(Grey);
    for (int y = 0; y < block; ++y)
        for (int x = 0; x < block; ++x) img.setPixel(x, y, Red);
    return img;
}

bool Near(QRgb a, QRgb b, int tol = 6) {
    return qAbs(qRed(a) - qRed(b)) <= tol && qAbs(qGreen(a) - qGreen(b)) <= tol && qAbs(qBlue(a) - qBlue(b)) <= tol;
}

// Pixels of the text colour (lime) in a rectangle of the picture.
int LimeIn(const QImage& img, const QRect& r) {
    int n = 0;
    const QRect c = r.intersected(img.rect());
    for (int y = c.top(); y <= c.bottom(); ++y)
        for (int x = c.left(); x <= c.right(); ++x) {
            const QRgb p = img.pixel(x, y);
            n += qGreen(p) > 200 && qRed(p) < 80 && qBlue(p) < 80;
        }
    return n;
}

TextOverlay::Style Lime(int step = 40) {
    TextOverlay::Style s;
    s.SizeStep = step;
    s.Bold = true;
    s.Color = QColor(0, 255, 0);
    return s;
}
}  // namespace

class TstEditStack : public QObject {
    Q_OBJECT
private slots:
    // Each edit works on the result of the ones before it, at full size and
    // on the preview alike.
    void editsBuildOnEachOther() {
        TEditStack st;
        st.Open(Photo(), QSize(450, 450));  // preview at half size
        QCOMPARE(st.Shown().size(), QSize(450, 300));
        st.Push(Edit::Turn(90));
        st.Push(Edit::FilterOf("Invert"));
        st.Push(Edit::TextAt("MMMM", Lime(), QPoint(100, 400), 0));
        QCOMPARE(st.FullSize(), QSize(600, 900));
        QCOMPARE(st.Shown().size(), QSize(300, 450));
        const QImage full = st.Render();
        QCOMPARE(full.size(), QSize(600, 900));
        // Turned clockwise: the block is now top-right, and inverted.
        QVERIFY(Near(full.pixel(550, 50), qRgb(25, 235, 235)));
        QVERIFY(Near(full.pixel(50, 50), qRgb(127, 127, 127)));
        QVERIFY(LimeIn(full, QRect(100, 400, 400, 120)) > 100);
        // The preview shows the same at its scale.
        QVERIFY(Near(st.Shown().pixel(275, 25), qRgb(25, 235, 235)));
        QVERIFY(LimeIn(st.Shown(), QRect(50, 200, 200, 60)) > 25);
    }

    void undoAndReset() {
        TEditStack st;
        const QImage photo = Photo();
        st.Open(photo, QSize(2000, 2000));
        QVERIFY(!st.CanUndo());
        st.Push(Edit::Mirror(true));
        st.Push(Edit::Crop(QRect(700, 0, 200, 200)));
        QCOMPARE(st.FullSize(), QSize(200, 200));
        QVERIFY(Near(st.Shown().pixel(150, 50), Red));
        QVERIFY(st.Undo());
        QCOMPARE(st.FullSize(), QSize(900, 600));
        QCOMPARE(st.Shown(), photo.mirrored(true, false));
        st.Push(Edit::Enhance());
        st.Reset();
        QCOMPARE(st.Count(), 0);
        QCOMPARE(st.Shown(), photo);
        QCOMPARE(st.Render(), photo);
        QVERIFY(st.Undo());  // the reset taken back
        QCOMPARE(st.Count(), 2);
        const QRgb back = st.Render().pixel(850, 50);  // mirrored, then stretched to full red
        QVERIFY(qRed(back) == 255 && qGreen(back) < 20 && qBlue(back) < 20);
        QVERIFY(st.Undo());
        QVERIFY(st.Undo());
        QVERIFY(!st.Undo());
        QCOMPARE(st.Shown(), photo);
    }

    // Changing the last edit's values starts from the picture before it.
    void replacingTheTopEdit() {
        TEditStack st;
        st.Open(Photo(), QSize(2000, 2000));
        st.Push(Edit::Turn(-90));
        st.Push(Edit::FilterOf("Contrast", {{"Brightness", 0.5}}));
        const QRgb bright = st.Shown().pixel(300, 300);
        st.ReplaceTop(Edit::FilterOf("Contrast", {{"Brightness", -0.5}, {"Contrast", 1.0}}));
        QCOMPARE(st.Count(), 2);
        QVERIFY(qRed(st.Shown().pixel(300, 300)) < qRed(bright));
        QCOMPARE(st.FullSize(), QSize(600, 900));  // the turn stays
        st.RemoveAt(0);
        QCOMPARE(st.FullSize(), QSize(900, 600));
        QVERIFY(qRed(st.Shown().pixel(300, 300)) <= 1);
    }

    // Positions are full-size pixels: the preview crops and places the same
    // part of the picture.
    void previewMatchesFullSize() {
        TEditStack st;
        st.Open(Photo(QSize(2400, 1600), 400), QSize(600, 600));
        st.Push(Edit::Crop(QRect(200, 200, 800, 400)));
        st.Push(Edit::FilterOf("Magnify", {{"Center", QPointF(200, 100)}}));
        QCOMPARE(st.FullSize(), QSize(800, 400));
        QCOMPARE(st.Shown().size(), QSize(200, 100));
        const QImage full = st.Render();
        const QImage small = full.scaled(200, 100, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        int differ = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) differ += !Near(small.pixel(x, y), st.Shown().pixel(x, y), 40);
        QVERIFY2(differ < 200, qPrintable(QString::number(differ)));
    }

    // Every preset keeps the whole text inside the picture, whatever its size.
    void presetsKeepTheTextInside_data() {
        QTest::addColumn<int>("width");
        for (int w : {300, 1200, 2560, 6000})
            for (int item = 1; item <= 4; ++item)
                QTest::newRow(qPrintable(QString("%1 wide, preset %2").arg(w).arg(item))) << w;
    }
    void presetsKeepTheTextInside() {
        QFETCH(int, width);
        const int item = QString(QTest::currentDataTag()).right(1).toInt();
        const int height = width * 10 / 16;
        const QString text = "Phone: 0722 000 111";
        TextOverlay::Style s = Lime(40);
        s.Shadow = true;
        const TextOverlay::Placement p = TextOverlay::FitPreset(item, text, s, width, height);
        s.PixelSize = p.PixelSize;
        const QSize box = TextOverlay::TextBox(text, s, width);
        const QRectF b = TextOverlay::Bounds(p.X, p.Y, box.width(), box.height(), p.R, true);
        QVERIFY2(QRectF(0, 0, width, height).contains(b),
                 qPrintable(QString("%1,%2 %3x%4").arg(b.x()).arg(b.y()).arg(b.width()).arg(b.height())));
        // Readable: the text is not shrunk more than it must be.
        QVERIFY(std::max(b.width() / width, b.height() / height) > 0.6 || p.PixelSize == TextOverlay::FontPixelSize(40, width));
        // Nothing of it is drawn on the picture's outer frame.
        QImage img(width, height, QImage::Format_RGB32);
        img.fill(Qt::white);
        const QImage out = TextOverlay::Draw(img, text, s, int(p.X), int(p.Y), p.R);
        QVERIFY(LimeIn(out, out.rect()) > 20);
        for (int x = 0; x < width; ++x) {
            QCOMPARE(out.pixel(x, 0), qRgb(255, 255, 255));
            QCOMPARE(out.pixel(x, height - 1), qRgb(255, 255, 255));
        }
        for (int y = 0; y < height; ++y) {
            QCOMPARE(out.pixel(0, y), qRgb(255, 255, 255));
            QCOMPARE(out.pixel(width - 1, y), qRgb(255, 255, 255));
        }
    }

    void squareAndEnhance() {
        const QImage photo = Photo(QSize(300, 200), 50);
        const QImage white = PhotoKernels::SquarePad(photo, false);
        QCOMPARE(white.size(), QSize(300, 300));
        QCOMPARE(white.pixel(150, 10), qRgb(255, 255, 255));
        QCOMPARE(white.pixel(10, 60), Red);  // the photo starts 50 rows down
        QCOMPARE(white.pixel(150, 200), Grey);
        const QImage tall = PhotoKernels::SquarePad(photo.transformed(QTransform().rotate(90)), true);
        QCOMPARE(tall.size(), QSize(300, 300));
        // Blurred copy of the photo (grey with some red) beside it, not white.
        const QRgb side = tall.pixel(10, 150);
        QVERIFY2(qRed(side) > 110 && qRed(side) < 200 && qGreen(side) > 60 && qGreen(side) < 140, qPrintable(QString::number(side, 16)));
        QCOMPARE(tall.pixel(150, 150), Grey);

        // A dull, bluish picture gets full range in each colour.
        QImage dull(256, 64, QImage::Format_RGB32);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 256; ++x) dull.setPixel(x, y, qRgb(60 + x / 4, 70 + x / 4, 120 + x / 3));
        const QImage e = PhotoKernels::AutoEnhance(dull);
        QVERIFY(qRed(e.pixel(0, 0)) < 8 && qGreen(e.pixel(0, 0)) < 8 && qBlue(e.pixel(0, 0)) < 8);
        QVERIFY(qRed(e.pixel(255, 0)) > 247 && qGreen(e.pixel(255, 0)) > 247 && qBlue(e.pixel(255, 0)) > 247);
        // A flat picture is not blown up.
        QImage flat(64, 64, QImage::Format_RGB32);
        flat.fill(qRgb(100, 100, 100));
        QVERIFY(qAbs(qRed(PhotoKernels::AutoEnhance(flat).pixel(5, 5)) - 100) < 40);
    }
};

QTEST_MAIN(TstEditStack)
#include "tst_editstack.moc"
