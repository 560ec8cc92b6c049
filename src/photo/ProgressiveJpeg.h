#pragma once
// Decoder for progressive JPEG photos at a reduced scale.
//
// Progressive files (most phone and camera exports at high quality, and most
// pictures saved "for the web") are slow through a general decoder: every
// coefficient of the whole picture is kept until the last scan and the scans
// are decoded one after the other on one core. This decoder
//   - keeps only the coefficients the chosen scale needs (a 1/2 scale needs
//     the 4x4 lowest frequencies of each block) plus one bit per coefficient
//     for whether it is non-zero, which later scans need to parse;
//   - decodes the scans on several cores at once: a scan follows, row of
//     blocks by row of blocks, the earlier scans whose coefficients it refines,
//     and the colour output follows the last scan the same way;
//   - turns each block directly into its m x m pixels (chroma straight at its
//     full size, so no upsampling pass).
// Baseline files are left to libjpeg-turbo, whose decoder for them is faster.
#include <QImage>
#include <QSize>

#include <cstddef>
#include <cstdint>

namespace ProgressiveJpeg {

struct Header {
    int width = 0, height = 0;
    bool progressive = false;  // a progressive Huffman frame (SOF2)
    bool supported = false;    // a form Decode takes (8-bit, gray or YCbCr, usual sampling)
    int scans = 0;             // start-of-scan markers in the whole file
    // Bytes a decoder that keeps every coefficient (libjpeg for progressive
    // files) needs for them: 128 per stored block; 0 when the sampling
    // factors are not valid.
    long long coefficientBytes = 0;
    // Bytes Decode() plans at scale m/8 (index m, 1..8), 0 when unsupported.
    long long plannedBytes[9] = {};
};

// Reads the frame header and counts the scans, allocating nothing that the
// file's numbers decide; false when the data is not a JPEG with a frame.
bool ReadHeader(const uint8_t* data, size_t size, Header* header);

// Size of the picture at scale m/8 (m in 1..8), rounded up like libjpeg does.
QSize ScaledSize(int width, int height, int m);

// Decodes a supported progressive JPEG at scale m/8 into an RGB32 picture of
// ScaledSize(). A truncated file gives the part that is there (the rest of
// the coefficients stay zero), as other decoders do. A null picture when the
// data is not a supported progressive JPEG or is corrupt; the caller then
// uses a general decoder. Pictures past PhotoLimits::MaxPixels, files with
// more than PhotoLimits::MaxScans scans and plans past
// PhotoLimits::MaxDecodeBytes give a null picture before anything is
// allocated.
QImage Decode(const uint8_t* data, size_t size, int m);

}  // namespace ProgressiveJpeg
