#pragma once
// Limits every photo decoder keeps, whatever a file declares: photos come
// from anywhere, and a few hundred bytes of header can ask for gigabytes of
// memory or minutes of work.

namespace PhotoLimits {

// Largest picture taken in, in pixels as the file declares them (a 100
// megapixel camera's photos fit; a 15000 x 60000 header does not).
constexpr long long MaxPixels = 100'000'000;

// Most scans a progressive JPEG may have. Encoders write about ten; each scan
// is a pass over the whole picture, so thousands of them only make work.
constexpr int MaxScans = 100;

// Working memory a decoder may plan for one photo: coefficient stores, the
// decoded picture and its conversions. With the shrunk copies made after it
// the photo stays well below 300 MB.
constexpr long long MaxDecodeBytes = 200LL << 20;

}  // namespace PhotoLimits
