/*
 * Turns JPEG or PNG bytes into an upright picture shrunk to fit a box, and encodes pictures back
 * to JPEG. LoadUpright and LoadUprightData sniff the leading bytes and route them through
 * DecodeData or DecodeGeneral. DecodeJpeg reads the header with libjpeg-turbo and picks a DCT
 * scale. Within budget it tries ProgressiveJpeg::Decode, otherwise it uses tjDecompress2, and then
 * it resizes and applies the EXIF orientation. CMYK or YCCK JPEGs and all PNGs go through
 * QImageReader once a memory plan passes PhotoLimits, and Finish turns the Decoded result into the
 * image, error and failure the callers see.
 */
#include "photo/PhotoIntake.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>
#include <QTransform>

#include <turbojpeg.h>

#include <cstring>
#include <memory>
#include <optional>

#include "photo/Parallel.h"
#include "photo/PhotoLimits.h"
#include "photo/ProgressiveJpeg.h"
#include "photo/Resample.h"

namespace PhotoIntake {

namespace {

// Owns one libjpeg-turbo handle and destroys it once, since copying is deleted; h is null when
// initialisation fails, and every user checks it.
struct TjHandle {
    tjhandle h;
    explicit TjHandle(bool compress) : h(compress ? tjInitCompress() : tjInitDecompress()) {}
    ~TjHandle() { if (h) tjDestroy(h); }
    TjHandle(const TjHandle&) = delete;
    TjHandle& operator=(const TjHandle&) = delete;
};

// Byte order comes from the TIFF header: with le, the bytes 0x2A 0x00 read as 42.
quint16 rd16(const uchar* p, bool le) { return le ? quint16(p[0] | p[1] << 8) : quint16(p[0] << 8 | p[1]); }
quint32 rd32(const uchar* p, bool le) {
    return le ? quint32(p[0] | p[1] << 8 | p[2] << 16 | quint32(p[3]) << 24)
              : quint32(quint32(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]);
}

// Orientation tag (0x0112) of IFD0 inside a TIFF block.
int OrientationFromTiff(const uchar* t, qsizetype n) {
    // Eight bytes is the smallest TIFF header: byte order, the 42 marker and the IFD0 offset.
    if (n < 8) return 1;
    bool le;
    if (t[0] == 'I' && t[1] == 'I') le = true;
    else if (t[0] == 'M' && t[1] == 'M') le = false;
    else return 1;
    if (rd16(t + 2, le) != 42) return 1;
    quint32 ifd = rd32(t + 4, le);
    // The offset must leave room for the 2-byte entry count and cannot point into the header; n >=
    // 8 here, so n - 2 cannot wrap.
    if (ifd > quint32(n) - 2 || ifd < 8) return 1;
    int count = rd16(t + ifd, le);
    for (int i = 0; i < count; ++i) {
        // Entries are 12 bytes each after the count, so entry 2 of an IFD at 8 starts at 8 + 2 +
        // 24 = 34; truncated tables stop early.
        qsizetype e = qsizetype(ifd) + 2 + qsizetype(i) * 12;
        if (e + 12 > n) break;
        if (rd16(t + e, le) == 0x0112) {
            int type = rd16(t + e + 2, le);
            // SHORT (type 3) and LONG (type 4) values sit at the entry's value field; any other
            // type counts as 1.
            int v = type == 3 ? rd16(t + e + 8, le) : type == 4 ? int(rd32(t + e + 8, le)) : 1;
            return (v >= 1 && v <= 8) ? v : 1;
        }
    }
    return 1;
}

// Holds either a picture, or a failure with text, or general set, which asks DecodeData to decode
// again through QImageReader.
struct Decoded {
    QImage img;
    Failure failure = Failure::None;
    QString error;
    bool general = false;       // a form left to QImageReader (CMYK, YCCK)
    qint64 generalExtra = 0;    // coefficient store libjpeg keeps for such a file
};

Decoded Fail(Failure f, const QString& error) {
    Decoded d;
    d.failure = f;
    d.error = error;
    return d;
}

QString TooLargeText(qint64 w, qint64 h) {
    return QStringLiteral("picture too large (%1 x %2)").arg(w).arg(h);
}

// Negative sides count as 0, so an invalid size plans no bytes.
qint64 Area(QSize s) { return qint64(qMax(0, s.width())) * qMax(0, s.height()); }

// Memory the steps after a decode take: the shrunk copy and the turned one.
qint64 AfterBytes(QSize decoded, QSize target, int orient) {
    // Counts 4 bytes a pixel for the Resize output and for the turned copy; a 1000 x 750 target
    // with orientation 6 plans 6,000,000 bytes.
    return (decoded != target ? Area(target) * 4 : 0) + (orient > 1 ? Area(target) * 4 : 0);
}

Decoded DecodeJpeg(const QByteArray& data, QSize maxSize) {
    TjHandle tj(false);
    if (!tj.h) return Fail(Failure::Unreadable, QStringLiteral("cannot start the JPEG decoder"));
    int w = 0, h = 0, sub = 0, cs = 0;
    const auto* src = reinterpret_cast<const unsigned char*>(data.constData());
    if (tjDecompressHeader3(tj.h, src, (unsigned long)data.size(), &w, &h, &sub, &cs) != 0 || w <= 0 || h <= 0)
        return Fail(Failure::Unreadable, QString::fromUtf8(tjGetErrorStr2(tj.h)));
    // The declared dimensions are checked before anything is allocated.
    if (qint64(w) * h > PhotoLimits::MaxPixels) return Fail(Failure::TooLarge, TooLargeText(w, h));
    ProgressiveJpeg::Header ph;
    const bool parsed = ProgressiveJpeg::ReadHeader(src, size_t(data.size()), &ph);
    // ReadHeader counts at most MaxScans + 1 scans, which is enough to see the limit passed.
    if (ph.scans > PhotoLimits::MaxScans) return Fail(Failure::Unreadable, QStringLiteral("too many scans"));
    // What libjpeg keeps for a progressive file: every coefficient, 128
    // bytes a block (four full-size components when the frame was not read).
    const qint64 coefBytes = !parsed ? qint64(w) * h * 8 : ph.progressive ? ph.coefficientBytes : 0;
    // libjpeg-turbo is not asked to make BGRX from these; the coefficient estimate travels with
    // general so the QImageReader plan includes it.
    if (cs == TJCS_CMYK || cs == TJCS_YCCK) {
        Decoded d;
        d.general = true;
        d.generalExtra = coefBytes;
        return d;
    }
    // The orientation is read before sizing because values 5 to 8 swap width and height.
    const int orient = ExifOrientation(data);
    const bool swap = orient >= 5;
    // Target size of the upright picture, then the same in stored orientation.
    QSize upright = swap ? QSize(h, w) : QSize(w, h);
    QSize target = FitSize(upright, maxSize);
    // Both decoders produce the stored orientation, and turning comes last, so the target is put
    // back into stored orientation.
    if (swap) target.transpose();

    // Smallest DCT scale m/8 whose output still covers the target.
    int m = 8;
    // For a 4000 x 3000 file and a 1000 x 750 target, m drops until scale 1/8 gives 500 x 375,
    // which is too small, so m stays at 2 (1000 x 750).
    while (m > 1 && ProgressiveJpeg::ScaledSize(w, h, m - 1).width() >= target.width() &&
           ProgressiveJpeg::ScaledSize(w, h, m - 1).height() >= target.height())
        --m;
    const QSize bestDims = ProgressiveJpeg::ScaledSize(w, h, m);
    // The file bytes already held plus the copies made after decoding.
    const qint64 fixedBytes = data.size() + AfterBytes(bestDims, target, orient);
    Decoded d;
    // Ours takes progressive files at any scale when it has the cores to
    // itself; on one core libjpeg-turbo's SIMD transform is quicker at the
    // near-full scales (7/8, 8/8), where little is saved by keeping fewer
    // coefficients.
    if (parsed && ph.progressive && ph.supported && (m <= 6 || !PhotoParallel::Serial()) &&
        fixedBytes + ph.plannedBytes[m] <= PhotoLimits::MaxDecodeBytes) {
        // A null result (parse, allocation or corrupt data) falls through to libjpeg-turbo.
        QImage img = ProgressiveJpeg::Decode(src, size_t(data.size()), m);
        if (!img.isNull()) {
            if (bestDims != target) img = Resize(img, target);
            d.img = ApplyOrientation(img, orient);
            return d;
        }
        // Forms or damage it does not take go through libjpeg-turbo below.
    }
    // This path keeps a full RGB32 picture at bestDims plus libjpeg's coefficient store, which is
    // 0 for a baseline file.
    if (fixedBytes + Area(bestDims) * 4 + coefBytes > PhotoLimits::MaxDecodeBytes)
        return Fail(Failure::TooLarge, TooLargeText(w, h));
    QImage img(bestDims, QImage::Format_RGB32);
    // A failed QImage allocation is reported as too large.
    if (img.isNull()) return Fail(Failure::TooLarge, TooLargeText(w, h));
    if (tjDecompress2(tj.h, src, (unsigned long)data.size(), img.bits(), bestDims.width(), int(img.bytesPerLine()),
                      bestDims.height(), TJPF_BGRX, TJFLAG_LIMITSCANS) != 0) {
        // Warnings (a truncated file) still leave a usable picture.
        if (tjGetErrorCode(tj.h) != TJERR_WARNING) return Fail(Failure::Unreadable, QString::fromUtf8(tjGetErrorStr2(tj.h)));
    }
    // Resizing happens before turning, matching the stored-orientation target computed above.
    if (bestDims != target) img = Resize(img, target);
    d.img = ApplyOrientation(img, orient);
    return d;
}

// PNG, and JPEG forms libjpeg-turbo does not turn into RGB, through Qt's
// readers; extra: bytes already held for this photo.
Decoded DecodeGeneral(QIODevice* dev, const char* format, QSize maxSize, qint64 extra) {
    QImageReader r(dev, format);
    r.setAutoTransform(true);
    // The allocation limit is given in megabytes: 200 << 20 becomes 200.
    r.setAllocationLimit(int(PhotoLimits::MaxDecodeBytes >> 20));
    const QSize size = r.size();
    if (!size.isValid() || size.isEmpty()) return Fail(Failure::Unreadable, r.errorString());
    if (Area(size) > PhotoLimits::MaxPixels) return Fail(Failure::TooLarge, TooLargeText(size.width(), size.height()));
    // The picture as read, its 32-bit copy, a turned copy and the shrunk one.
    const QImage::Format fmt = r.imageFormat();
    // An unknown format is planned at 64 bits a pixel, the dearest case; at least 8 bits are
    // counted.
    const int bits = fmt == QImage::Format_Invalid ? 64 : qMax(8, int(QImage::toPixelFormat(fmt).bitsPerPixel()));
    const bool convert = fmt != QImage::Format_RGB32 && fmt != QImage::Format_ARGB32;
    // Example: a 2000 x 1000 RGB888 PNG fitted to 1000 x 1000 plans 6,000,000 + 8,000,000 +
    // 2,000,000 bytes, plus extra.
    const qint64 plan = extra + Area(size) * bits / 8 + (convert ? Area(size) * 4 : 0) +
                        (r.transformation() != QImageIOHandler::TransformationNone ? Area(size) * 4 : 0) +
                        Area(FitSize(size, maxSize)) * 4;
    if (plan > PhotoLimits::MaxDecodeBytes) return Fail(Failure::TooLarge, TooLargeText(size.width(), size.height()));
    QImage img = r.read();
    if (img.isNull()) return Fail(Failure::Unreadable, r.errorString());
    // The result is normalised to 32-bit, keeping alpha when the picture has it.
    img = img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const QSize target = FitSize(img.size(), maxSize);
    Decoded d;
    d.img = target == img.size() ? img : Resize(img, target);
    return d;
}

bool IsJpeg(const QByteArray& head) {
    // SOI (FF D8) must be followed by the FF of the next marker.
    return head.size() >= 3 && uchar(head[0]) == 0xFF && uchar(head[1]) == 0xD8 && uchar(head[2]) == 0xFF;
}

// The whole 8-byte PNG signature is matched.
bool IsPng(const QByteArray& head) { return head.startsWith("\x89PNG\r\n\x1a\n"); }

QImage Finish(const Decoded& d, QString* error, Failure* failure) {
    // A null picture never reports None, even when the decoder set no failure.
    if (failure) *failure = d.img.isNull() ? (d.failure == Failure::None ? Failure::Unreadable : d.failure) : Failure::None;
    // An empty error text, as from an unrecognised format, gets a generic message.
    if (d.img.isNull() && error) *error = d.error.isEmpty() ? QStringLiteral("not a JPEG or PNG picture") : d.error;
    return d.img;
}

// Off the interface thread (a batch of photos on workers) the work stays on
// that thread, below the interface thread's priority.
void BackgroundOffUiThread(std::optional<PhotoParallel::BackgroundScope>& background) {
    const QCoreApplication* app = QCoreApplication::instance();
    // The scope lives in the caller's optional, so it holds until the load function returns; with
    // no application object, nothing changes.
    if (app && QThread::currentThread() != app->thread()) background.emplace();
}

Decoded DecodeData(const QByteArray& data, QSize maxSize) {
    if (IsJpeg(data)) {
        Decoded d = DecodeJpeg(data, maxSize);
        if (!d.general) return d;
        // QBuffer takes a non-const pointer; it is opened read-only, so the data is not written.
        QBuffer buf(const_cast<QByteArray*>(&data));
        buf.open(QIODevice::ReadOnly);
        // The file bytes held in memory plus the coefficient store libjpeg keeps count against the
        // budget.
        return DecodeGeneral(&buf, "jpeg", maxSize, data.size() + d.generalExtra);
    }
    if (IsPng(data)) {
        QBuffer buf(const_cast<QByteArray*>(&data));
        buf.open(QIODevice::ReadOnly);
        return DecodeGeneral(&buf, "png", maxSize, data.size());
    }
    // No known signature: Finish supplies the message.
    return Fail(Failure::Unreadable, QString());
}

}  // namespace

QSize FitSize(QSize size, QSize max) {
    const qint64 w = size.width(), h = size.height();
    // An empty max means no limit; a size with a non-positive side is returned unchanged.
    if (max.isEmpty() || w <= 0 || h <= 0 || (w <= max.width() && h <= max.height())) return size;
    // Width-bound when w/h > maxW/maxH.
    if (w * max.height() >= h * max.width())
        return QSize(max.width(), int(qMax<qint64>(1, h * max.width() / w)));
    return QSize(int(qMax<qint64>(1, w * max.height() / h)), max.height());
}

int ExifOrientation(const QByteArray& jpeg) {
    const auto* p = reinterpret_cast<const uchar*>(jpeg.constData());
    const qsizetype n = jpeg.size();
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8) return 1;
    qsizetype i = 2;
    // Segments are walked from just after SOI until image data or the end of the buffer.
    while (i + 4 <= n) {
        if (p[i] != 0xFF) return 1;
        uchar m = p[i + 1];
        // FF fill bytes before a marker are skipped one at a time.
        if (m == 0xFF) { ++i; continue; }
        // Standalone markers carry no length field.
        if (m == 0xD8 || (m >= 0xD0 && m <= 0xD7) || m == 0x01) { i += 2; continue; }
        if (m == 0xDA || m == 0xD9) return 1;  // image data starts: no EXIF before it
        // The big-endian length includes its own two bytes.
        qsizetype len = (p[i + 2] << 8) | p[i + 3];
        if (len < 2 || i + 2 + len > n) return 1;
        // The TIFF block starts 10 bytes after the marker (marker, length, "Exif\0\0"), and its
        // size is len - 8.
        if (m == 0xE1 && len >= 8 && memcmp(p + i + 4, "Exif\0\0", 6) == 0)
            return OrientationFromTiff(p + i + 10, len - 8);
        i += 2 + len;
    }
    return 1;
}

QImage ApplyOrientation(const QImage& img, int o) {
    switch (o) {
    case 2: return img.mirrored(true, false);
    case 3: return img.transformed(QTransform().rotate(180));
    case 4: return img.mirrored(false, true);
    case 5: return img.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6: return img.transformed(QTransform().rotate(90));
    case 7: return img.transformed(QTransform().rotate(90)).mirrored(false, true);
    case 8: return img.transformed(QTransform().rotate(270));
    default: return img;
    }
}

QImage Resize(const QImage& img, QSize size) {
    // A null picture, the same size or an empty target returns the input unchanged.
    if (img.size() == size || img.isNull() || size.isEmpty()) return img;
    const QImage::Format f = img.format();
    if (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32) return PhotoResample::Lanczos3(img, size);
    // Lanczos3 is only handed RGB32 or ARGB32, so other formats are converted first.
    return PhotoResample::Lanczos3(img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32), size);
}

QImage LoadUpright(const QString& path, QSize maxSize, QString* error, Failure* failure) {
    std::optional<PhotoParallel::BackgroundScope> background;
    BackgroundOffUiThread(background);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = f.errorString();
        if (failure) *failure = Failure::Unreadable;
        return {};
    }
    // peek does not move the read position, so QImageReader still starts at byte 0.
    const QByteArray head = f.peek(8);
    // A PNG streams from the file, so no bytes are already held.
    if (IsPng(head)) return Finish(DecodeGeneral(&f, "png", maxSize, 0), error, failure);
    // A JPEG is decoded from memory: the file itself counts against the budget.
    if (IsJpeg(head) && f.size() > PhotoLimits::MaxDecodeBytes)
        return Finish(Fail(Failure::TooLarge, QStringLiteral("file too large")), error, failure);
    // Any other format reads nothing, and DecodeData reports it unreadable.
    return Finish(DecodeData(IsJpeg(head) ? f.readAll() : QByteArray(), maxSize), error, failure);
}

QImage LoadUprightData(const QByteArray& data, QSize maxSize, QString* error, Failure* failure) {
    std::optional<PhotoParallel::BackgroundScope> background;
    BackgroundOffUiThread(background);
    return Finish(DecodeData(data, maxSize), error, failure);
}

QByteArray EncodeJpeg(const QImage& src, int quality) {
    if (src.isNull()) return {};
    QImage img;
    // JPEG has no alpha, so painting composites the picture over white.
    if (src.hasAlphaChannel()) {
        img = QImage(src.size(), QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.drawImage(0, 0, src);
    } else {
        img = src.format() == QImage::Format_RGB32 ? src : src.convertToFormat(QImage::Format_RGB32);
    }
    TjHandle tj(true);
    if (!tj.h) return {};
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    if (tjCompress2(tj.h, img.constBits(), img.width(), int(img.bytesPerLine()), img.height(), TJPF_BGRX, &buf, &size,
                    TJSAMP_420, qBound(1, quality, 100), 0) != 0) {
        if (buf) tjFree(buf);
        return {};
    }
    QByteArray out(reinterpret_cast<const char*>(buf), qsizetype(size));
    tjFree(buf);
    return out;
}

bool SaveJpeg(const QImage& img, const QString& path, int quality) {
    const QByteArray data = EncodeJpeg(img, quality);
    if (data.isEmpty()) return false;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    // A short write cancels, leaving any existing file untouched; commit puts the new file in
    // place.
    if (f.write(data) != data.size()) { f.cancelWriting(); return false; }
    return f.commit();
}

QImage Thumbnail(const QImage& img, QSize size) {
    if (img.isNull()) return {};
    const QSize t = FitSize(img.size(), size);
    // Qt's smooth scaling is used here instead of Resize's Lanczos3.
    return t == img.size() ? img : img.scaled(t, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace PhotoIntake
