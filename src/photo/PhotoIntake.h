#pragma once
// Photo intake: turning a photo file into the upright, shrunk picture the
// image strip stores, and writing pictures back as plain JPEG files.
// Widget-free and thread-safe: every call works on its own data, so a batch of
// photos can be taken in on worker threads.
#include <QImage>
#include <QSize>
#include <QString>

namespace PhotoIntake {

// Why a photo was not taken in.
enum class Failure {
    None,
    Unreadable,  // not a JPEG or PNG picture, or damaged past use
    TooLarge,    // past PhotoLimits (pixels, scans or memory): refused before decoding
};

// Decodes the file and returns it upright (EXIF orientation applied) and
// shrunk to fit maxSize with its proportions kept (never enlarged). JPEG is
// decoded at the smallest DCT scale that is still at least the target size,
// then resized to the exact size; PNG goes through QImageReader; other
// formats are not taken. Every decoder keeps PhotoLimits: the header's
// numbers are checked and the memory the decode needs is planned before
// anything is allocated. A null image, *error and *failure set when the file
// cannot be taken. An empty maxSize means no size limit.
QImage LoadUpright(const QString& path, QSize maxSize, QString* error = nullptr, Failure* failure = nullptr);

// The same on a file's contents already in memory.
QImage LoadUprightData(const QByteArray& data, QSize maxSize, QString* error = nullptr, Failure* failure = nullptr);

// Writes the picture as a baseline JPEG (4:2:0) of the given quality with no
// metadata at all (no EXIF, no GPS). Transparent pixels are laid on white.
// The file is replaced atomically. False when it cannot be written.
bool SaveJpeg(const QImage& img, const QString& path, int quality);

// Same encoding into memory; empty on failure.
QByteArray EncodeJpeg(const QImage& img, int quality);

// The picture shrunk (never enlarged) to fit size, proportions kept.
QImage Thumbnail(const QImage& img, QSize size);

// Size of a w x h picture shrunk to fit max (kept when it already fits). The
// longer side relative to the box is set to the box and the other truncated.
QSize FitSize(QSize size, QSize max);

// EXIF orientation (1..8) of a JPEG held in memory, 1 when there is none.
int ExifOrientation(const QByteArray& jpeg);

// Applies an EXIF orientation value to a picture.
QImage ApplyOrientation(const QImage& img, int orientation);

// High-quality resize to exactly size (used for downscaling); splits the rows
// over the available cores.
QImage Resize(const QImage& img, QSize size);

}  // namespace PhotoIntake
