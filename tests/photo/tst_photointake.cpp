// Photo intake: strip sizes, EXIF orientation, no camera metadata kept, and
// damaged or hostile files refused or decoded within the memory bound.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

#include <cstdio>

#include "photo/PhotoIntake.h"
#include "photo/PhotoLimits.h"

namespace {

void put16(QByteArray& b, int v) { b.append(char(v >> 8)).append(char(v & 0xFF)); }
void put32(QByteArray& b, quint32 v) { put16(b, int(v >> 16)); put16(b, int(v & 0xFFFF)); }

// A big-endian EXIF block with IFD0 {Orientation, Make, GPS pointer} and a GPS
// IFD {GPSLatitudeRef "N", GPSLatitude 44/1 26/1 1234/100}, as a phone writes.
QByteArray ExifApp1(int orientation) {
    QByteArray t("MM");
    put16(t, 42); put32(t, 8);
    // IFD0 at 8: 3 entries -> 2 + 36 + 4 = 42 bytes, data follows at 50.
    put16(t, 3);
    put16(t, 0x0112); put16(t, 3); put32(t, 1); put16(t, orientation); put16(t, 0);
    put16(t, 0x010F); put16(t, 2); put32(t, 8); put32(t, 50);          // Make, 8 bytes at 50
    put16(t, 0x8825); put16(t, 4); put32(t, 1); put32(t, 58);          // GPS IFD at 58
    put32(t, 0);
    t.append("PhoneCo", 8);                                            // 50..57
    // GPS IFD at 58: 2 entries -> 2 + 24 + 4 = 30, rationals at 88.
    put16(t, 2);
    put16(t, 0x0001); put16(t, 2); put32(t, 2); t.append("N\0\0\0", 4);
    put16(t, 0x0002); put16(t, 5); put32(t, 3); put32(t, 88);
    put32(t, 0);
    for (quint32 v : {44u, 1u, 26u, 1u, 1234u, 100u}) put32(t, v);
    QByteArray seg("\xFF\xE1", 2);
    put16(seg, int(t.size() + 8));
    seg.append("Exif\0\0", 6).append(t);
    return seg;
}

// A JPEG whose left half is red and right half blue, with EXIF inserted.
QByteArray PhoneJpeg(QSize size, int orientation) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::blue);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width() / 2; ++x) img.setPixel(x, y, qRgb(255, 0, 0));
    QByteArray j = PhotoIntake::EncodeJpeg(img, 95);
    return j.left(2) + ExifApp1(orientation) + j.mid(2);
}

bool IsRed(QRgb c) { return qRed(c) > 200 && qBlue(c) < 60; }
bool IsBlue(QRgb c) { return qBlue(c) > 200 && qRed(c) < 60; }

// A line of /proc/self/status in kB ("VmPeak:"), 0 when not there.
qint64 StatusKb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// In a child process: takes one file in as the image strip does and prints
// "width height failure peakMB rssMB": the picture, why it was refused, how
// far the address space grew over the call (every allocation, touched or
// not) and the resident peak.
int MeasureIntake(const QString& path) {
    const qint64 before = StatusKb("VmPeak:");
    PhotoIntake::Failure failure = PhotoIntake::Failure::None;
    const QImage img = PhotoIntake::LoadUpright(path, QSize(2560, 1920), nullptr, &failure);
    const qint64 after = StatusKb("VmPeak:");
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("%d %d %d %lld %ld\n", img.width(), img.height(), int(failure), (after - before) / 1024,
                ru.ru_maxrss / 1024);
    return 0;
}

QString Fixture(const QString& name) { return QStringLiteral(ZT_PHOTO_FIXTURES "/") + name; }

}  // namespace

class TstPhotoIntake : public QObject {
    Q_OBJECT
private slots:
    void fitSize_data() {
        QTest::addColumn<QSize>("in");
        QTest::addColumn<QSize>("out");
        QTest::newRow("4000x3000") << QSize(4000, 3000) << QSize(2560, 1920);
        QTest::newRow("3000x4000") << QSize(3000, 4000) << QSize(1440, 1920);
        QTest::newRow("2000x2500") << QSize(2000, 2500) << QSize(1536, 1920);
        QTest::newRow("3000x1000") << QSize(3000, 1000) << QSize(2560, 853);
        QTest::newRow("2000x2000") << QSize(2000, 2000) << QSize(1920, 1920);
        QTest::newRow("2500x1000 kept") << QSize(2500, 1000) << QSize(2500, 1000);
        // Wider than high yet too tall: must still end inside the box.
        QTest::newRow("2560x2000") << QSize(2560, 2000) << QSize(2457, 1920);
    }
    void fitSize() {
        QFETCH(QSize, in);
        QFETCH(QSize, out);
        QCOMPARE(PhotoIntake::FitSize(in, QSize(2560, 1920)), out);
    }

    // A real JPEG through the reduced-scale decode lands on the exact sizes.
    void loadShrinksToExactSize_data() {
        QTest::addColumn<QSize>("in");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("out");
        QTest::newRow("landscape") << QSize(4000, 3000) << 1 << QSize(2560, 1920);
        QTest::newRow("portrait stored sideways") << QSize(4000, 3000) << 6 << QSize(1440, 1920);
        QTest::newRow("small kept") << QSize(640, 480) << 1 << QSize(640, 480);
    }
    void loadShrinksToExactSize() {
        QFETCH(QSize, in);
        QFETCH(int, orientation);
        QFETCH(QSize, out);
        QTemporaryDir dir;
        const QString path = dir.filePath("p.jpg");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(PhoneJpeg(in, orientation));
        f.close();
        QString err;
        QImage img = PhotoIntake::LoadUpright(path, QSize(2560, 1920), &err);
        QVERIFY2(!img.isNull(), qPrintable(err));
        QCOMPARE(img.size(), out);
    }

    // Every orientation comes out upright: red where the camera's left was.
    void orientationApplied_data() {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("redSide");  // where the red half ends up
        QTest::newRow("1") << 1 << QSize(64, 32) << "left";
        QTest::newRow("2 mirrored") << 2 << QSize(64, 32) << "right";
        QTest::newRow("3 upside down") << 3 << QSize(64, 32) << "right";
        QTest::newRow("6 turned right") << 6 << QSize(32, 64) << "top";
        QTest::newRow("8 turned left") << 8 << QSize(32, 64) << "bottom";
    }
    void orientationApplied() {
        QFETCH(int, orientation);
        QFETCH(QSize, size);
        QFETCH(QString, redSide);
        QTemporaryDir dir;
        const QString path = dir.filePath("o.jpg");
        const QByteArray jpeg = PhoneJpeg(QSize(64, 32), orientation);
        QCOMPARE(PhotoIntake::ExifOrientation(jpeg), orientation);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(jpeg);
        f.close();
        QImage img = PhotoIntake::LoadUpright(path, QSize(2560, 1920));
        QCOMPARE(img.size(), size);
        const int w = img.width(), h = img.height();
        QRgb a, b;  // a: the red side's probe, b: the opposite side's
        if (redSide == "left") { a = img.pixel(4, h / 2); b = img.pixel(w - 5, h / 2); }
        else if (redSide == "right") { a = img.pixel(w - 5, h / 2); b = img.pixel(4, h / 2); }
        else if (redSide == "top") { a = img.pixel(w / 2, 4); b = img.pixel(w / 2, h - 5); }
        else { a = img.pixel(w / 2, h - 5); b = img.pixel(w / 2, 4); }
        QVERIFY(IsRed(a));
        QVERIFY(IsBlue(b));
    }

    // What is stored for the service carries none of the camera's metadata.
    void savedJpegHasNoMetadata() {
        QTemporaryDir dir;
        const QString in = dir.filePath("gps.jpg"), out = dir.filePath("out.jpg");
        QFile f(in);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QByteArray src = PhoneJpeg(QSize(320, 240), 6);
        QVERIFY(src.contains("PhoneCo") && src.contains("Exif"));
        f.write(src);
        f.close();
        QImage img = PhotoIntake::LoadUpright(in, QSize(2560, 1920));
        QVERIFY(PhotoIntake::SaveJpeg(img, out, 70));
        QFile g(out);
        QVERIFY(g.open(QIODevice::ReadOnly));
        const QByteArray saved = g.readAll();
        QVERIFY(!saved.contains("Exif"));
        QVERIFY(!saved.contains("PhoneCo"));
        QVERIFY(!saved.contains(QByteArray("\xFF\xE1", 2)));  // no APP1 at all
        QCOMPARE(PhotoIntake::ExifOrientation(saved), 1);
        // Upright on disk: a plain reader sees the portrait picture.
        QImage back;
        QVERIFY(back.loadFromData(saved, "JPEG"));
        QCOMPARE(back.size(), QSize(240, 320));
        QVERIFY(IsRed(back.pixel(120, 10)));
    }

    void unreadableFileReportsError() {
        QTemporaryDir dir;
        const QString path = dir.filePath("bad.jpg");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\xFF\xD8\xFFnot really a jpeg");
        f.close();
        QString err;
        QVERIFY(PhotoIntake::LoadUpright(path, QSize(2560, 1920), &err).isNull());
        QVERIFY(!err.isEmpty());
        QVERIFY(PhotoIntake::LoadUpright(dir.filePath("missing.jpg"), QSize(10, 10), &err).isNull());
    }

    // Damaged tables and bomb headers (the fuzzer's hostile seeds): each is
    // refused or decoded, never a crash, and the intake's address space grows
    // by less than 300 MB whatever the header declares.
    void hostileFilesRefusedOrDecodedInBoundedMemory_data() {
        using F = PhotoIntake::Failure;
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QSize>("size");
        QTest::newRow("table overfull, before the frame") << "hostile/huffman-overfull-baseline.jpg" << int(F::None) << QSize(40, 32);
        QTest::newRow("table overfull, progressive") << "hostile/huffman-overfull-progressive.jpg" << int(F::Unreadable) << QSize();
        QTest::newRow("sampling factor 0") << "hostile/sampling-zero.jpg" << int(F::Unreadable) << QSize();
        QTest::newRow("15137 x 62737 declared") << "hostile/bomb-15137x62737.jpg" << int(F::TooLarge) << QSize();
        QTest::newRow("10000 x 10000 declared") << "hostile/bomb-10000x10000.jpg" << int(F::TooLarge) << QSize();
        QTest::newRow("10000 x 10000 declared, baseline") << "hostile/bomb-baseline-10000x10000.jpg" << int(F::None) << QSize(1920, 1920);
        QTest::newRow("1000 scans, 16384 x 16384") << "hostile/scans-1000-16384x16384.jpg" << int(F::TooLarge) << QSize();
        QTest::newRow("1000 scans") << "hostile/scans-1000.jpg" << int(F::Unreadable) << QSize();
        QTest::newRow("100 scans, 10000 x 10000") << "hostile/scans-100-10000x10000.jpg" << int(F::TooLarge) << QSize();
        QTest::newRow("PNG 20000 x 20000 declared") << "hostile/png-bomb-20000x20000.png" << int(F::TooLarge) << QSize();
        QTest::newRow("PNG 9000 x 9000 declared") << "hostile/png-bomb-9000x9000.png" << int(F::TooLarge) << QSize();
        QTest::newRow("progressive CMYK") << "corpus/progressive-cmyk.jpg" << int(F::None) << QSize(40, 32);
        QTest::newRow("progressive, cut short") << "corpus/progressive-truncated.jpg" << int(F::None) << QSize(40, 32);
    }

    void hostileFilesRefusedOrDecodedInBoundedMemory() {
        QFETCH(QString, file);
        QFETCH(int, failure);
        QFETCH(QSize, size);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MALLOC_ARENA_MAX"), QStringLiteral("1"));  // no per-thread heaps in the measure
        env.insert(QStringLiteral("ZT_PHOTO_THREADS"), QStringLiteral("2"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--intake-peak"), Fixture(file)});
        QVERIFY(child.waitForFinished(120000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        const QList<QByteArray> out = child.readAllStandardOutput().trimmed().split(' ');
        QCOMPARE(out.size(), 5);
        const QString report = QStringLiteral("%1: address space +%2 MB, resident peak %3 MB")
                                   .arg(file, QString::fromLatin1(out[3]), QString::fromLatin1(out[4]));
        qInfo("%s", qPrintable(report));
        QVERIFY2(out[3].toInt() < 300, qPrintable(report));
        QCOMPARE(out[2].toInt(), failure);
        QCOMPARE(QSize(out[0].toInt(), out[1].toInt()), size.isValid() ? size : QSize(0, 0));
    }

    // The header alone decides: a file past the pixel limit is refused before
    // its data is looked at, on the progressive and the baseline path alike.
    void pixelLimitAppliesToEveryDecoder() {
        for (const char* name : {"corpus/baseline-420.jpg", "corpus/progressive-420.jpg"}) {
            QFile f(Fixture(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray jpeg = f.readAll();
            qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
            if (sof < 0) sof = jpeg.indexOf(QByteArray("\xFF\xC2", 2));
            QVERIFY(sof > 0);
            for (const QSize s : {QSize(10000, 10000), QSize(10000, 10001), QSize(65500, 65500)}) {
                QByteArray j = jpeg;
                j[sof + 5] = char(s.height() >> 8);
                j[sof + 6] = char(s.height() & 0xFF);
                j[sof + 7] = char(s.width() >> 8);
                j[sof + 8] = char(s.width() & 0xFF);
                PhotoIntake::Failure failure = PhotoIntake::Failure::None;
                const QImage img = PhotoIntake::LoadUprightData(j, QSize(100, 100), nullptr, &failure);
                if (qint64(s.width()) * s.height() > PhotoLimits::MaxPixels) {
                    QCOMPARE(failure, PhotoIntake::Failure::TooLarge);
                    QVERIFY(img.isNull());
                } else if (sof == jpeg.indexOf(QByteArray("\xFF\xC0", 2))) {
                    QCOMPARE(img.size(), QSize(100, 100));  // grey where the data ran out
                }
            }
        }
    }

    void thumbnailKeepsProportions() {
        QImage img(400, 200, QImage::Format_RGB32);
        img.fill(Qt::green);
        QCOMPARE(PhotoIntake::Thumbnail(img, QSize(114, 106)).size(), QSize(114, 57));
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--intake-peak") == 0) return MeasureIntake(QString::fromLocal8Bit(argv[2]));
    TstPhotoIntake t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_photointake.moc"
