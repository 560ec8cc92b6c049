#include "photo/PhotoIntake.h"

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
#include "photo/ProgressiveJpeg.h"
#include "photo/Resample.h"

namespace PhotoIntake {

namespace {

struct TjHandle {
    tjhandle h;
    explicit TjHandle(bool compress) : h(compress ? tjInitCompress() : tjInitDecompress()) {}
    ~TjHandle() { if (h) tjDestroy(h); }
    TjHandle(const TjHandle&) = delete;
    TjHandle& operator=(const TjHandle&) = delete;
};

quint16 rd16(const uchar* p, bool le) { return le ? quint16(p[0] | p[1] << 8) : quint16(p[0] << 8 | p[1]); }
quint32 rd32(const uchar* p, bool le) {
    return le ? quint32(p[0] | p[1] << 8 | p[2] << 16 | quint32(p[3]) << 24)
              : quint32(quint32(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]);
}

// Orientation tag (0x0112) of IFD0 inside a TIFF block.
int OrientationFromTiff(const uchar* t, qsizetype n) {
    if (n < 8) return 1;
    bool le;
    if (t[0] == 'I' && t[1] == 'I') le = true;
    else if (t[0] == 'M' && t[1] == 'M') le = false;
    else return 1;
    if (rd16(t + 2, le) != 42) return 1;
    quint32 ifd = rd32(t + 4, le);
    if (ifd > quint32(n) - 2 || ifd < 8) return 1;
    int count = rd16(t + ifd, le);
    for (int i = 0; i < count; ++i) {
        qsizetype e = qsizetype(ifd) + 2 + qsizetype(i) * 12;
        if (e + 12 > n) break;
        if (rd16(t + e, le) == 0x0112) {
            int type = rd16(t + e + 2, le);
            int v = type == 3 ? rd16(t + e + 8, le) : type == 4 ? int(rd32(t + e + 8, le)) : 1;
            return (v >= 1 && v <= 8) ? v : 1;
        }
    }
    return 1;
}

QImage DecodeJpeg(const QByteArray& data, QSize maxSize, QString* error) {
    TjHandle tj(false);
    if (!tj.h) { if (error) *error = QStringLiteral("cannot start the JPEG decoder"); return {}; }
    int w = 0, h = 0, sub = 0, cs = 0;
    const auto* src = reinterpret_cast<const unsigned char*>(data.constData());
    if (tjDecompressHeader3(tj.h, src, (unsigned long)data.size(), &w, &h, &sub, &cs) != 0 || w <= 0 || h <= 0) {
        if (error) *error = QString::fromUtf8(tjGetErrorStr2(tj.h));
        return {};
    }
    if (cs == TJCS_CMYK || cs == TJCS_YCCK) return {};  // left to QImageReader
    const int orient = ExifOrientation(data);
    const bool swap = orient >= 5;
    // Target size of the upright picture, then the same in stored orientation.
    QSize upright = swap ? QSize(h, w) : QSize(w, h);
    QSize target = FitSize(upright, maxSize);
    if (swap) target.transpose();

    // Smallest DCT scale m/8 whose output still covers the target.
    int m = 8;
    while (m > 1 && ProgressiveJpeg::ScaledSize(w, h, m - 1).width() >= target.width() &&
           ProgressiveJpeg::ScaledSize(w, h, m - 1).height() >= target.height())
        --m;
    const QSize bestDims = ProgressiveJpeg::ScaledSize(w, h, m);
    ProgressiveJpeg::Header ph;
    // Ours takes progressive files at any scale when it has the cores to
    // itself; on one core libjpeg-turbo's SIMD transform is quicker at the
    // near-full scales (7/8, 8/8), where little is saved by keeping fewer
    // coefficients.
    if (ProgressiveJpeg::ReadHeader(src, size_t(data.size()), &ph) && ph.progressive && ph.supported &&
        (m <= 6 || !PhotoParallel::Serial())) {
        QImage img = ProgressiveJpeg::Decode(src, size_t(data.size()), m);
        if (!img.isNull()) {
            if (bestDims != target) img = Resize(img, target);
            return ApplyOrientation(img, orient);
        }
        // Forms or damage it does not take go through libjpeg-turbo below.
    }
    QImage img(bestDims, QImage::Format_RGB32);
    if (img.isNull()) { if (error) *error = QStringLiteral("picture too large"); return {}; }
    if (tjDecompress2(tj.h, src, (unsigned long)data.size(), img.bits(), bestDims.width(), int(img.bytesPerLine()),
                      bestDims.height(), TJPF_BGRX, 0) != 0) {
        // Warnings (a truncated file) still leave a usable picture.
        if (tjGetErrorCode(tj.h) != TJERR_WARNING) {
            if (error) *error = QString::fromUtf8(tjGetErrorStr2(tj.h));
            return {};
        }
    }
    if (bestDims != target) img = Resize(img, target);
    return ApplyOrientation(img, orient);
}

}  // namespace

QSize FitSize(QSize size, QSize max) {
    const qint64 w = size.width(), h = size.height();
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
    while (i + 4 <= n) {
        if (p[i] != 0xFF) return 1;
        uchar m = p[i + 1];
        if (m == 0xFF) { ++i; continue; }
        if (m == 0xD8 || (m >= 0xD0 && m <= 0xD7) || m == 0x01) { i += 2; continue; }
        if (m == 0xDA || m == 0xD9) return 1;  // image data starts: no EXIF before it
        qsizetype len = (p[i + 2] << 8) | p[i + 3];
        if (len < 2 || i + 2 + len > n) return 1;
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
    if (img.size() == size || img.isNull() || size.isEmpty()) return img;
    const QImage::Format f = img.format();
    if (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32) return PhotoResample::Lanczos3(img, size);
    return PhotoResample::Lanczos3(img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32), size);
}

QImage LoadUpright(const QString& path, QSize maxSize, QString* error) {
    // Off the interface thread (a batch of photos on workers) the work stays
    // on this thread, below the interface thread's priority.
    std::optional<PhotoParallel::BackgroundScope> background;
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) background.emplace();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = f.errorString();
        return {};
    }
    const QByteArray head = f.peek(3);
    if (head.size() == 3 && uchar(head[0]) == 0xFF && uchar(head[1]) == 0xD8 && uchar(head[2]) == 0xFF) {
        const QByteArray data = f.readAll();
        QImage img = DecodeJpeg(data, maxSize, error);
        if (!img.isNull()) return img;
        f.seek(0);  // CMYK and other forms the fast decoder does not take
    }
    QImageReader r(&f);
    r.setAutoTransform(true);
    QImage img = r.read();
    if (img.isNull()) {
        if (error) *error = r.errorString();
        return {};
    }
    img = img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const QSize target = FitSize(img.size(), maxSize);
    return target == img.size() ? img : Resize(img, target);
}

QByteArray EncodeJpeg(const QImage& src, int quality) {
    if (src.isNull()) return {};
    QImage img;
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
    if (f.write(data) != data.size()) { f.cancelWriting(); return false; }
    return f.commit();
}

QImage Thumbnail(const QImage& img, QSize size) {
    if (img.isNull()) return {};
    const QSize t = FitSize(img.size(), size);
    return t == img.size() ? img : img.scaled(t, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace PhotoIntake
