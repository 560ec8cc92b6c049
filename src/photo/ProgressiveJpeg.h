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
};

// Reads the frame header; false when the data is not a JPEG with a frame.
bool ReadHeader(const uint8_t* data, size_t size, Header* header);

// Size of the picture at scale m/8 (m in 1..8), rounded up like libjpeg does.
QSize ScaledSize(int width, int height, int m);

// Decodes a supported progressive JPEG at scale m/8 into an RGB32 picture of
// ScaledSize(). A truncated file gives the part that is there (the rest of
// the coefficients stay zero), as other decoders do. A null picture when the
// data is not a supported progressive JPEG or is corrupt; the caller then
// uses a general decoder.
QImage Decode(const uint8_t* data, size_t size, int m);

}  // namespace ProgressiveJpeg
