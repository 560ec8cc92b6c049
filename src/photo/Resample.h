#pragma once
// Separable Lanczos-3 resampling of 32-bit pictures in fixed point, rows
// split over the cores (on a worker thread of a batch: on that thread only).
#include <QImage>

namespace PhotoResample {

// in (RGB32 or ARGB32) resized to exactly size; same format out.
QImage Lanczos3(const QImage& in, QSize size);

}  // namespace PhotoResample
