#pragma once
// The peers' nearest operations, timed on the same decoded picture.
#include <QImage>
#include <QString>

#include <functional>

namespace Peers {

// Prepares each library with the picture (not timed).
void VipsInit(const char* argv0, const QImage& rgb32);
void MagickInit(const char* argv0, const QImage& rgb32);

// One run of the operation nearest to our filter; false when there is none.
// The output is produced in memory and freed.
bool VipsRun(const QString& filter);
bool MagickRun(const QString& filter);
QString VipsOpName(const QString& filter);
QString MagickOpName(const QString& filter);
QString VipsVersion();
QString ImageMagickVersionText();

}  // namespace Peers
