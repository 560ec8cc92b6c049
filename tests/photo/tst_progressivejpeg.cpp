// The progressive JPEG decoder against libjpeg-turbo on the same files: every
// scale, the usual chroma samplings, restart intervals, per-scan tables,
// truncated and damaged files, and the way photo intake uses it.
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstdio>

#include <jpeglib.h>
#include <turbojpeg.h>

#include "photo/Parallel.h"
#include "photo/PhotoIntake.h"
#include "photo/ProgressiveJpeg.h"

namespace {

// Smooth shading, fine texture, hard edges and saturated colour: what makes
// a decoder's mistakes visible.
QImage PhotoLike(QSize size) {
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const double fx = double(x) / size.width(), fy = double(y) / size.height();
            int r = int(120 + 100 * std::sin(fx * 7 + fy * 3));
            int g = int(110 + 90 * std::cos(fy * 9 - fx * 2));
            int b = int(100 + 80 * std::sin((fx + fy) * 13));
            const int tex = int(20 * std::sin(x * 0.9) * std::cos(y * 0.7));  // below chroma's Nyquist rate
            if ((x / 23 + y / 17) % 5 == 0) r = 210, g = 70, b = 50;
            row[x] = qRgb(qBound(0, r + tex, 255), qBound(0, g + tex, 255), qBound(0, b - tex, 255));
        }
    }
    return img;
}

struct Form {
    int h = 1, v = 1;  // luma sampling factors (chroma 1x1)
    bool gray = false;
    int restart = 0;   // MCUs between restart markers
};

// A progressive file from libjpeg's own scan script (optimised tables per
// scan, successive approximation), with the given sampling and restarts.
QByteArray EncodeProgressive(const QImage& img, int quality, Form f) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buf, &size);
    c.image_width = JDIMENSION(img.width());
    c.image_height = JDIMENSION(img.height());
    c.input_components = f.gray ? 1 : 3;
    c.in_color_space = f.gray ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    if (!f.gray) {
        c.comp_info[0].h_samp_factor = f.h;
        c.comp_info[0].v_samp_factor = f.v;
        for (int i = 1; i < 3; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    }
    c.restart_interval = unsigned(f.restart);
    jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(size_t(img.width()) * 3);
    while (c.next_scanline < c.image_height) {
        const auto* src = reinterpret_cast<const QRgb*>(img.constScanLine(int(c.next_scanline)));
        for (int x = 0; x < img.width(); ++x) {
            if (f.gray) {
                row[size_t(x)] = JSAMPLE(qGray(src[x]));
            } else {
                row[size_t(x) * 3] = JSAMPLE(qRed(src[x]));
                row[size_t(x) * 3 + 1] = JSAMPLE(qGreen(src[x]));
                row[size_t(x) * 3 + 2] = JSAMPLE(qBlue(src[x]));
            }
        }
        JSAMPROW rp = row.data();
        jpeg_write_scanlines(&c, &rp, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    QByteArray out(reinterpret_cast<const char*>(buf), qsizetype(size));
    free(buf);
    return out;
}

// libjpeg-turbo's decoding of the same data at scale m/8.
QImage Reference(const QByteArray& jpeg, int m) {
    tjhandle tj = tjInitDecompress();
    int w = 0, h = 0, sub = 0, cs = 0;
    const auto* src = reinterpret_cast<const unsigned char*>(jpeg.constData());
    tjDecompressHeader3(tj, src, (unsigned long)jpeg.size(), &w, &h, &sub, &cs);
    const QSize s = ProgressiveJpeg::ScaledSize(w, h, m);
    QImage img(s, QImage::Format_RGB32);
    const int rc = tjDecompress2(tj, src, (unsigned long)jpeg.size(), img.bits(), s.width(), int(img.bytesPerLine()),
                                 s.height(), TJPF_BGRX, 0);
    const bool ok = rc == 0 || tjGetErrorCode(tj) == TJERR_WARNING;
    tjDestroy(tj);
    return ok ? img : QImage();
}

// Peak signal-to-noise ratio over the three channels, or over luma only.
double Psnr(const QImage& a, const QImage& b, bool lumaOnly = false) {
    if (a.size() != b.size()) return 0;
    double se = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (lumaOnly) {
                const double d = 0.299 * (qRed(p[x]) - qRed(q[x])) + 0.587 * (qGreen(p[x]) - qGreen(q[x])) +
                                 0.114 * (qBlue(p[x]) - qBlue(q[x]));
                se += 3 * d * d;
                continue;
            }
            const int dr = qRed(p[x]) - qRed(q[x]), dg = qGreen(p[x]) - qGreen(q[x]), db = qBlue(p[x]) - qBlue(q[x]);
            se += dr * dr + dg * dg + db * db;
        }
    }
    const double mse = se / (3.0 * a.width() * a.height());
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

QImage Decode(const QByteArray& jpeg, int m) {
    return ProgressiveJpeg::Decode(reinterpret_cast<const uint8_t*>(jpeg.constData()), size_t(jpeg.size()), m);
}

}  // namespace

Q_DECLARE_METATYPE(Form)

class TstProgressiveJpeg : public QObject {
    Q_OBJECT
private slots:
    void matchesLibjpegAtEveryScale_data() {
        QTest::addColumn<Form>("form");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("minRgb");
        // Sizes that are not whole MCUs, so the padding blocks are exercised.
        // Colour is compared loosely for 4:4:0, and at 8/8 for 4:2:0: there
        // chroma is rebuilt here from its coefficients at full size while
        // libjpeg-turbo upsamples it from pixels (4:2:2 chroma is widened the
        // way libjpeg-turbo does it).
        QTest::newRow("4:4:4") << Form{1, 1, false, 0} << QSize(173, 97) << 35.0;
        QTest::newRow("4:2:2") << Form{2, 1, false, 0} << QSize(173, 97) << 27.0;
        QTest::newRow("4:2:0") << Form{2, 2, false, 0} << QSize(173, 97) << 32.0;
        QTest::newRow("4:4:0") << Form{1, 2, false, 0} << QSize(97, 173) << 21.0;
        QTest::newRow("gray") << Form{1, 1, true, 0} << QSize(173, 97) << 42.0;
        QTest::newRow("4:2:0 restarts every 3 MCUs") << Form{2, 2, false, 3} << QSize(173, 97) << 32.0;
        QTest::newRow("4:4:4 restarts every MCU") << Form{1, 1, false, 1} << QSize(64, 40) << 35.0;
        QTest::newRow("one pixel") << Form{2, 2, false, 0} << QSize(1, 1) << 40.0;
    }
    void matchesLibjpegAtEveryScale() {
        QFETCH(Form, form);
        QFETCH(QSize, size);
        QFETCH(double, minRgb);
        QImage original = PhotoLike(size);
        const QByteArray jpeg = EncodeProgressive(original, 92, form);
        if (form.gray) original = original.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
        ProgressiveJpeg::Header h;
        QVERIFY(ProgressiveJpeg::ReadHeader(reinterpret_cast<const uint8_t*>(jpeg.constData()), size_t(jpeg.size()), &h));
        QVERIFY(h.progressive);
        QVERIFY(h.supported);
        QCOMPARE(QSize(h.width, h.height), size);
        for (int m = 1; m <= 8; ++m) {
            const QImage ours = Decode(jpeg, m), ref = Reference(jpeg, m);
            const QString at = QStringLiteral("scale %1/8: ").arg(m);
            QVERIFY2(!ours.isNull(), qPrintable(at));
            QCOMPARE(ours.size(), ref.size());
            // Luma is the same decoding as libjpeg-turbo's, to rounding, except
            // at 2/8 and 4/8 where it keeps some higher frequencies and this
            // decoder drops them.
            const double luma = Psnr(ours, ref, true), rgb = Psnr(ours, ref);
            QVERIFY2(luma >= (m == 2 || m == 4 ? 40 : 55), qPrintable(at + QString::number(luma) + " dB luma"));
            QVERIFY2(rgb >= minRgb, qPrintable(at + QString::number(rgb) + " dB"));
        }
        // Full size: as close to the photo as libjpeg-turbo gets.
        const double oursToPhoto = Psnr(Decode(jpeg, 8), original), refToPhoto = Psnr(Reference(jpeg, 8), original);
        QVERIFY2(oursToPhoto >= refToPhoto - 0.5, qPrintable(QStringLiteral("%1 dB, libjpeg-turbo %2 dB").arg(oursToPhoto).arg(refToPhoto)));
    }

    void sameResultOnOneThreadAsOnAll() {
        const QByteArray jpeg = EncodeProgressive(PhotoLike(QSize(700, 530)), 95, Form{2, 1, false, 0});
        const QImage parallel = Decode(jpeg, 4);
        QImage serial;
        {
            PhotoParallel::BackgroundScope one;  // work stays on this thread
            serial = Decode(jpeg, 4);
        }
        QVERIFY(!parallel.isNull());
        QCOMPARE(parallel, serial);
    }

    void otherFormsAreLeftToTheGeneralDecoder() {
        const QImage img = PhotoLike(QSize(64, 48));
        const QByteArray baseline = PhotoIntake::EncodeJpeg(img, 90);
        ProgressiveJpeg::Header h;
        QVERIFY(ProgressiveJpeg::ReadHeader(reinterpret_cast<const uint8_t*>(baseline.constData()), size_t(baseline.size()), &h));
        QVERIFY(!h.progressive);
        QVERIFY(Decode(baseline, 8).isNull());
        QVERIFY(!ProgressiveJpeg::ReadHeader(reinterpret_cast<const uint8_t*>("GIF89a"), 6, &h));
        QVERIFY(Decode(QByteArray("\xFF\xD8\xFF\xD9", 4), 8).isNull());
    }

    void endlessScansAreRefused() {
        // The last scan (a refinement pass) repeated a thousand times: legal
        // markers, but only a way to make a decoder work for nothing.
        const QByteArray jpeg = EncodeProgressive(PhotoLike(QSize(64, 48)), 90, Form{2, 2, false, 0});
        const qsizetype lastScan = jpeg.lastIndexOf(QByteArray("\xFF\xDA", 2));
        QVERIFY(lastScan > 0);
        const QByteArray scan = jpeg.mid(lastScan, jpeg.size() - 2 - lastScan);  // up to the EOI
        QByteArray many = jpeg.left(lastScan);
        for (int i = 0; i < 1000; ++i) many += scan;
        many += QByteArray("\xFF\xD9", 2);
        QVERIFY(Decode(many, 8).isNull());
    }

    void truncatedFileGivesWhatIsThere() {
        const QByteArray jpeg = EncodeProgressive(PhotoLike(QSize(320, 240)), 92, Form{2, 2, false, 0});
        // Cut inside the last scans: the picture is there, a little softer,
        // as libjpeg-turbo shows it.
        const QByteArray cut = jpeg.left(jpeg.size() * 3 / 4);
        const QImage ours = Decode(cut, 8), ref = Reference(cut, 8);
        QVERIFY(!ours.isNull());
        QVERIFY(!ref.isNull());
        QVERIFY2(Psnr(ours, ref) >= 30, qPrintable(QString::number(Psnr(ours, ref))));
    }

    void damagedDataNeverCrashes() {
        const QByteArray jpeg = EncodeProgressive(PhotoLike(QSize(96, 80)), 90, Form{2, 2, false, 2});
        QRandomGenerator rng(20261212);
        for (int i = 0; i < 300; ++i) {
            QByteArray bad = jpeg;
            const int flips = 1 + int(rng.bounded(8));
            for (int f = 0; f < flips; ++f) bad[int(rng.bounded(bad.size()))] = char(rng.bounded(256));
            if (i % 3 == 0) bad.truncate(int(rng.bounded(bad.size())));
            const QImage img = Decode(bad, 1 + int(rng.bounded(8)));
            QVERIFY(img.isNull() || !img.size().isEmpty());
        }
    }

    void photoIntakeTakesProgressivePhotosUpright() {
        // A phone photo stored sideways (orientation 6), saved progressive:
        // it comes in upright, at exactly the strip's size.
        QImage img(600, 400, QImage::Format_RGB32);
        img.fill(Qt::blue);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 600; ++x) img.setPixel(x, y, qRgb(255, 0, 0));  // top half red
        QByteArray jpeg = EncodeProgressive(img, 90, Form{2, 1, false, 0});
        // EXIF with orientation 6 (turn 90 degrees clockwise to show).
        const QByteArray exif = QByteArray::fromHex(
            "ffe10022457869660000" "4d4d002a00000008" "0001" "011200030000000100060000" "00000000");
        jpeg = jpeg.left(2) + exif + jpeg.mid(2);
        QTemporaryDir dir;
        const QString path = dir.filePath("p.jpg");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(jpeg);
        f.close();
        QString error;
        const QImage up = PhotoIntake::LoadUpright(path, QSize(200, 200), &error);
        QVERIFY2(!up.isNull(), qPrintable(error));
        QCOMPARE(up.size(), QSize(133, 200));
        // Turned clockwise, the red top half is now on the right.
        QVERIFY(qRed(up.pixel(120, 100)) > 200 && qBlue(up.pixel(120, 100)) < 60);
        QVERIFY(qBlue(up.pixel(10, 100)) > 200 && qRed(up.pixel(10, 100)) < 60);
    }
};

QTEST_GUILESS_MAIN(TstProgressiveJpeg)
#include "tst_progressivejpeg.moc"
