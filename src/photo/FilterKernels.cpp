/*
 * Pixel filters over 32-bit-per-pixel QImages, read as 0xAARRGGBB words: each public function
 * reads a source image and returns a new one of the same size and format. The groups are
 * colour-matrix transforms and inversion, grey-plane effects (pencil sketch, emboss),
 * neighbourhood effects (sharpen, pixelate, lens enlargement), and marketplace helpers that pad to
 * a square or stretch levels. Most spread their rows or bands over threads through
 * PhotoParallel::For, with every worker writing disjoint rows or columns of an output whose bits()
 * pointer was taken beforehand. The arithmetic is mostly fixed point: matrices in 1/4096 or
 * 1/1024, gains in 1/256, blends in 1/256. Several row loops get an AVX2 clone, and ColorMatrix
 * has a hand-written AVX2 path picked by a run-time CPU check.
 */
#include "photo/FilterKernels.h"

#include "photo/Parallel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

// Hot loops get an AVX2 copy chosen at run time where the compiler supports it.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__)
#define ZT_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ZT_CLONES
#endif

namespace PhotoKernels {

namespace {

// Row grain handed to PhotoParallel::For by the row loops below; loops that need larger or smaller
// work items pass their own grain instead.
constexpr int kMinRows = 16;

inline int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Output of the same size and format as in; alpha handling is the caller's.
QImage Like(const QImage& in) { return QImage(in.size(), in.format()); }

// Applies a 3x3 matrix in 1/4096 units to the R, G, B of n pixels; m is row-major, with row 0
// producing red from (r, g, b), and o holds per-channel offsets already in 1/4096 units.
ZT_CLONES void MatrixRow(const quint32* s, quint32* d, int n, const int* m, const int* o) {
    const int m00 = m[0], m01 = m[1], m02 = m[2], m10 = m[3], m11 = m[4], m12 = m[5], m20 = m[6], m21 = m[7], m22 = m[8];
    const int o0 = o[0], o1 = o[1], o2 = o[2];
    for (int i = 0; i < n; ++i) {
        const quint32 p = s[i];
        const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
        // Example with the identity matrix (4096 on the diagonal) and offset 2048: r = 200 gives
        // (819200 + 2048) >> 12 = 200.
        int nr = (m00 * r + m01 * g + m02 * b + o0) >> 12;
        int ng = (m10 * r + m11 * g + m12 * b + o1) >> 12;
        int nb = (m20 * r + m21 * g + m22 * b + o2) >> 12;
        nr = nr < 0 ? 0 : (nr > 255 ? 255 : nr);
        ng = ng < 0 ? 0 : (ng > 255 ? 255 : ng);
        nb = nb < 0 ? 0 : (nb > 255 ? 255 : nb);
        // The source alpha byte is copied as is; only the colour bytes are transformed and clamped
        // to 0..255.
        d[i] = (p & 0xFF000000u) | quint32(nr) << 16 | quint32(ng) << 8 | quint32(nb);
    }
}

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
// Tells ColorMatrix(double) that MatrixRowAvx2 was compiled; the CPU is still checked at run time
// before that path is taken.
#define ZT_HAVE_AVX2_PATH 1
// Eight pixels at a time in 16-bit lanes: each pixel as (B, G, R, 128), one
// multiply-add per output channel against (cB, cG, cR, offset / 128) in 1/1024
// units, pairs summed, shifted, packed and the bytes put back in B, G, R, A
// order with the source alpha.
__attribute__((target("avx2"))) void MatrixRowAvx2(const quint32* s, quint32* d, int n, const qint16* cb,
                                                    const qint16* cg, const qint16* cr) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i k128 = _mm256_set1_epi64x(0x0080000000000000LL);  // 128 in lane 3 of each pixel
    // Each 64-bit group holds the four coefficients for one pixel's four 16-bit words, so the same
    // pattern repeats for all four pixels of a lane.
    const __m256i kB = _mm256_set1_epi64x((long long)(quint64(quint16(cb[0])) | quint64(quint16(cb[1])) << 16 |
                                                      quint64(quint16(cb[2])) << 32 | quint64(quint16(cb[3])) << 48));
    const __m256i kG = _mm256_set1_epi64x((long long)(quint64(quint16(cg[0])) | quint64(quint16(cg[1])) << 16 |
                                                      quint64(quint16(cg[2])) << 32 | quint64(quint16(cg[3])) << 48));
    const __m256i kR = _mm256_set1_epi64x((long long)(quint64(quint16(cr[0])) | quint64(quint16(cr[1])) << 16 |
                                                      quint64(quint16(cr[2])) << 32 | quint64(quint16(cr[3])) << 48));
    // Picks byte j of each 4-byte group in turn, turning the B0-3 G0-3 R0-3 A0-3 layout from
    // packus back into B, G, R, A per pixel, within each 128-bit lane.
    const __m256i order = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15,
                                           0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    int i = 0;
    // Eight pixels per pass; any remainder of fewer than eight goes through the scalar loop below.
    for (; i + 8 <= n; i += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        // Widens bytes to 16-bit words: lo gets pixels 0,1 (4,5 in the upper lane) and hi gets
        // pixels 2,3 (6,7), one word per channel.
        __m256i lo = _mm256_unpacklo_epi8(v, zero), hi = _mm256_unpackhi_epi8(v, zero);
        // Mask 0x88 replaces word 3 and word 7 of each lane (the alpha words) with 128, so the
        // fourth coefficient multiplies a constant and adds the offset.
        lo = _mm256_blend_epi16(lo, k128, 0x88);
        hi = _mm256_blend_epi16(hi, k128, 0x88);
        // madd gives two partial sums per pixel (B*c0 + G*c1, R*c2 + 128*c3) and hadd joins them.
        // Example for identity blue, cb = (1024, 0, 0, 4): B*1024 + 512, and >> 10 gives B, the
        // 512 rounding.
        const __m256i b = _mm256_srai_epi32(_mm256_hadd_epi32(_mm256_madd_epi16(lo, kB), _mm256_madd_epi16(hi, kB)), 10);
        const __m256i g = _mm256_srai_epi32(_mm256_hadd_epi32(_mm256_madd_epi16(lo, kG), _mm256_madd_epi16(hi, kG)), 10);
        const __m256i r = _mm256_srai_epi32(_mm256_hadd_epi32(_mm256_madd_epi16(lo, kR), _mm256_madd_epi16(hi, kR)), 10);
        // hadd gives pixels 0,1 | 2,3 from lo | hi in each lane: 0,1,2,3 (lane 0), 4,5,6,7 (lane 1).
        const __m256i a = _mm256_srli_epi32(v, 24);
        // packs saturates the sums to 16 bits and packus then clamps to 0..255, so no explicit
        // clamp is needed; alpha values 0..255 pass through both unchanged.
        const __m256i bg = _mm256_packs_epi32(b, g), ra = _mm256_packs_epi32(r, a);
        const __m256i bytes = _mm256_packus_epi16(bg, ra);  // B0-3 G0-3 R0-3 A0-3 per lane
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_shuffle_epi8(bytes, order));
    }
    // Scalar tail with the same coefficients and formula, the channels read in B, G, R order to
    // match the table rows.
    for (; i < n; ++i) {
        const quint32 p = s[i];
        const int B = p & 255, G = (p >> 8) & 255, R = (p >> 16) & 255;
        auto ch = [&](const qint16* c) {
            const int v = (c[0] * B + c[1] * G + c[2] * R + c[3] * 128) >> 10;
            return quint32(v < 0 ? 0 : (v > 255 ? 255 : v));
        };
        d[i] = (p & 0xFF000000u) | ch(cr) << 16 | ch(cg) << 8 | ch(cb);
    }
}
#endif

// Flips the three colour bytes and keeps alpha, e.g. 0xFF102030 becomes 0xFFEFDFCF.
ZT_CLONES void XorRow(const quint32* s, quint32* d, int n) {
    for (int i = 0; i < n; ++i) d[i] = s[i] ^ 0x00FFFFFFu;
}

// Luma weights 77, 150 and 29 add up to 256, so with +128 and >> 8 the result is rounded and white
// stays 255.
ZT_CLONES void GreyRow(const quint32* s, uchar* d, int n) {
    for (int i = 0; i < n; ++i) {
        const quint32 p = s[i];
        d[i] = uchar((77 * ((p >> 16) & 255) + 150 * ((p >> 8) & 255) + 29 * (p & 255) + 128) >> 8);
    }
}

// Running-sum box blur of one row of bytes, radius r, edges clamped.
void BoxRow(const uchar* s, uchar* d, int n, int r) {
    // Window width; the division by w is replaced by a multiply with 65536 / w and a rounded shift
    // by 16.
    const int w = 2 * r + 1;
    const int mul = (1 << 16) / w;
    // Left edge clamping: the window starts with r + 1 copies of s[0] (the pixel itself plus r
    // virtual ones before it), then adds s[1..r], clamped to the last pixel for short rows.
    int sum = s[0] * (r + 1);
    for (int i = 1; i <= r; ++i) sum += s[std::min(i, n - 1)];
    for (int x = 0; x < n; ++x) {
        d[x] = uchar((sum * mul + (1 << 15)) >> 16);
        // Slides the window: adds the pixel r + 1 ahead and drops the one r behind, both clamped
        // to the row ends.
        sum += s[std::min(x + r + 1, n - 1)] - s[std::max(x - r, 0)];
    }
}

// Vertical box blur over columns [c0, c1) of a plane, radius r.
ZT_CLONES void BoxColumns(const uchar* s, uchar* d, int w, int h, int c0, int c1, int r, int* sum) {
    // The column count of the band; sum must have room for at least this many ints, one running
    // total per column.
    const int n = c1 - c0;
    const int mul = (1 << 16) / (2 * r + 1);
    // Top edge clamping like BoxRow: row 0 counted r + 1 times, then rows 1..r, clamped to the
    // last row.
    for (int i = 0; i < n; ++i) sum[i] = s[c0 + i] * (r + 1);
    for (int y = 1; y <= r; ++y) {
        const uchar* row = s + size_t(std::min(y, h - 1)) * w + c0;
        for (int i = 0; i < n; ++i) sum[i] += row[i];
    }
    for (int y = 0; y < h; ++y) {
        uchar* out = d + size_t(y) * w + c0;
        // Writes row y from the window centred on it, then moves every column's window down one
        // row.
        for (int i = 0; i < n; ++i) out[i] = uchar((sum[i] * mul + (1 << 15)) >> 16);
        const uchar* add = s + size_t(std::min(y + r + 1, h - 1)) * w + c0;
        const uchar* sub = s + size_t(std::max(y - r, 0)) * w + c0;
        for (int i = 0; i < n; ++i) sum[i] += add[i] - sub[i];
    }
}

// Gaussian-like blur of a grey plane: three box passes each way.
void BlurPlane(uchar* plane, int w, int h, double sigma) {
    // Box widths for three passes approximating sigma.
    const double ideal = std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0);
    // Example: sigma 2 gives sqrt(17) = 4.12, so r = round(1.56) = 2 (box width 5); sigma 1 gives
    // r = 1; sigma 0.5 gives r = 0.
    const int r = std::max(0, int(std::lround((ideal - 1.0) / 2.0)));
    // A radius of 0 would not change the plane, so it is returned as is without allocating tmp.
    if (r == 0) return;
    std::vector<uchar> tmp(size_t(w) * h);
    // Passes alternate between the plane and tmp: three horizontal
    // (plane->tmp->plane->tmp), then three vertical (tmp->plane->tmp->plane).
    for (int pass = 0; pass < 3; ++pass) {
        const uchar* src = pass % 2 == 0 ? plane : tmp.data();
        uchar* dst = pass % 2 == 0 ? tmp.data() : plane;
        PhotoParallel::For(h, kMinRows, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) BoxRow(src + size_t(y) * w, dst + size_t(y) * w, w, r);
        });
    }
    // Vertical passes work on bands of 256 columns, so each task writes only its own columns and
    // reads rows contiguously within the band.
    const int band = 256;
    const int bands = (w + band - 1) / band;
    for (int pass = 0; pass < 3; ++pass) {
        const uchar* src = pass % 2 == 0 ? tmp.data() : plane;
        uchar* dst = pass % 2 == 0 ? plane : tmp.data();
        PhotoParallel::For(bands, 1, [&](int b0, int b1) {
            // Each task gets its own running-sum buffer of band entries, enough for the widest
            // band.
            std::vector<int> sum(band);
            for (int b = b0; b < b1; ++b)
                BoxColumns(src, dst, w, h, b * band, std::min(w, (b + 1) * band), r, sum.data());
        });
    }
}

}  // namespace

// Integer colour matrix in 1/4096 units, see MatrixRow; the output keeps each pixel's alpha. Every
// output pixel is written, so the uninitialised image from Like is fully filled.
QImage ColorMatrix(const QImage& in, const int m[3][3], const int off[3]) {
    QImage out = Like(in);
    uchar* const ob = out.bits();  // taken once: scanLine() would detach from every thread
    const qsizetype obpl = out.bytesPerLine();
    const int w = in.width();
    PhotoParallel::For(in.height(), kMinRows, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            MatrixRow(reinterpret_cast<const quint32*>(in.constScanLine(y)), reinterpret_cast<quint32*>((ob + y * obpl)),
                      w, &m[0][0], off);
    });
    return out;
}

QImage ColorMatrix(const QImage& in, const double m[3][3], const double off[3]) {
#ifdef ZT_HAVE_AVX2_PATH
    // The CPU check runs once, on first use, and is kept in a function-local static.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    // The vector path holds coefficients in 16 bits (1/1024 units, the offset
    // per 128): fine for colour matrices, whose entries stay well inside +-32.
    bool fits = avx2;
    qint16 c[3][4];  // per output (B, G, R): coefficients for B, G, R, then offset
    for (int o = 0; o < 3 && fits; ++o) {
        const int row = 2 - o;  // m rows are R, G, B
        // Table order is B, G, R for both the outputs and the inputs. The offset entry is
        // multiplied by 128 and shifted by 10 in the kernel, so off * 8 yields off and the +4 adds
        // half a unit for rounding, e.g. off 10 gives 84, i.e. 10.5.
        const double cs[4] = {m[row][2] * 1024, m[row][1] * 1024, m[row][0] * 1024, off[row] * 8 + 4};
        for (int k = 0; k < 4; ++k) {
            // Any entry that would not fit a signed 16-bit word sends the whole matrix down the
            // integer path below.
            if (std::fabs(cs[k]) > 32767) fits = false;
            c[o][k] = qint16(std::lround(cs[k]));
        }
    }
    if (fits) {
        QImage out = Like(in);
    uchar* const ob = out.bits();  // taken once: scanLine() would detach from every thread
    const qsizetype obpl = out.bytesPerLine();
        const int w = in.width();
        // A larger grain of 64 rows per work item for this faster path.
        PhotoParallel::For(in.height(), 64, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                MatrixRowAvx2(reinterpret_cast<const quint32*>(in.constScanLine(y)),
                              reinterpret_cast<quint32*>((ob + y * obpl)), w, c[0], c[1], c[2]);
        });
        return out;
    }
#endif
    // Integer path for CPUs without AVX2 or for matrices too large for 16-bit coefficients.
    int im[3][3], io[3];
    for (int r = 0; r < 3; ++r) {
        // Example: a coefficient of 0.299 becomes lround(1224.7) = 1225.
        for (int c = 0; c < 3; ++c) im[r][c] = int(std::lround(m[r][c] * 4096.0));
        io[r] = int(std::lround(off[r] * 4096.0)) + 2048;  // rounds the >> 12
    }
    return ColorMatrix(in, im, io);
}

// Inverts R, G, B of every pixel and keeps alpha, in parallel over rows.
QImage Invert(const QImage& in) {
    QImage out = Like(in);
    uchar* const ob = out.bits();  // taken once: scanLine() would detach from every thread
    const qsizetype obpl = out.bytesPerLine();
    const int w = in.width();
    PhotoParallel::For(in.height(), kMinRows, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            XorRow(reinterpret_cast<const quint32*>(in.constScanLine(y)), reinterpret_cast<quint32*>((ob + y * obpl)), w);
    });
    return out;
}

// Writes one luma byte per pixel into out, which must hold width * height bytes with a row stride
// of exactly width.
void GreyPlane(const QImage& in, uchar* out) {
    const int w = in.width();
    PhotoParallel::For(in.height(), kMinRows, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) GreyRow(reinterpret_cast<const quint32*>(in.constScanLine(y)), out + size_t(y) * w, w);
    });
}

// Pencil sketch: grey plane, its negative blurred with BlurPlane(sigma), then a colour dodge of
// the grey by that blur; the output is grey with the source alpha.
QImage Sketch(const QImage& in, double sigma) {
    const int w = in.width(), h = in.height();
    std::vector<uchar> grey(size_t(w) * h), blur(size_t(w) * h);
    GreyPlane(in, grey.data());
    PhotoParallel::For(h, kMinRows, [&](int y0, int y1) {
        // Negative of the grey plane, computed over whole rows as one flat range of bytes.
        for (size_t i = size_t(y0) * w, e = size_t(y1) * w; i < e; ++i) blur[i] = uchar(255 - grey[i]);
    });
    BlurPlane(blur.data(), w, h, sigma);
    // Colour dodge of the grey by its blurred negative: flat areas go white,
    // edges stay as pencil lines.
    static const auto dodge = [] {
        std::vector<quint16> t(256);
        // Dodge factors in 8.8 fixed point: 255 * 256 / (255 - b). The largest, for b = 254, is
        // 65280 and still fits 16 bits; entry 255 is never read because of the guard below.
        for (int b = 0; b < 256; ++b) t[b] = quint16(b >= 255 ? 0 : (255 * 256) / (255 - b));
        return t;
    }();
    QImage out = Like(in);
    uchar* const ob = out.bits();  // taken once: scanLine() would detach from every thread
    const qsizetype obpl = out.bytesPerLine();
    PhotoParallel::For(h, kMinRows, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const uchar* g = grey.data() + size_t(y) * w;
            const uchar* b = blur.data() + size_t(y) * w;
            const quint32* s = reinterpret_cast<const quint32*>(in.constScanLine(y));
            quint32* d = reinterpret_cast<quint32*>((ob + y * obpl));
            for (int x = 0; x < w; ++x) {
                // Example: grey 100 under an unblurred negative 155 gives dodge[155] = 652 and
                // (100 * 652) >> 8 = 254, nearly white; where the blur differs from the exact
                // negative (edges) the value drops and a line remains.
                const int v = b[x] >= 255 ? 255 : std::min(255, (g[x] * dodge[b[x]]) >> 8);
                // Multiplying by 0x010101 copies the grey value into R, G and B.
                d[x] = (s[x] & 0xFF000000u) | quint32(v) * 0x010101u;
            }
        }
    });
    return out;
}

// Replaces each block x block cell with its rounded mean, alpha included; cells on the right and
// bottom edges may be smaller.
QImage Pixelate(const QImage& in, int block) {
    block = std::max(1, block);
    const int w = in.width(), h = in.height();
    // A block size of 1 (or anything below, after the clamp above) changes nothing, so a plain
    // copy is returned.
    if (block == 1) return in.copy();
    QImage out = Like(in);
    uchar* const ob = out.bits();  // taken once: scanLine() would detach from every thread
    const qsizetype obpl = out.bytesPerLine();
    // Number of block columns and rows, rounded up so partial edge cells are covered; e.g. w = 10
    // and block 4 give 3 columns, the last covering x = 8..9.
    const int bw = (w + block - 1) / block, bh = (h + block - 1) / block;
    // Work items are whole block rows, so each task reads and writes only its own image rows and
    // has its own 64-bit sums.
    PhotoParallel::For(bh, 1, [&](int b0, int b1) {
        std::vector<quint64> sum(size_t(bw) * 4);
        for (int by = b0; by < b1; ++by) {
            std::fill(sum.begin(), sum.end(), 0);
            const int ya = by * block, yb = std::min(h, ya + block);
            for (int y = ya; y < yb; ++y) {
                const quint32* s = reinterpret_cast<const quint32*>(in.constScanLine(y));
                for (int bx = 0; bx < bw; ++bx) {
                    // One block's stretch of the row; 32-bit sums cannot overflow here.
                    const int xa = bx * block, xe = std::min(w, xa + block);
                    quint32 t0 = 0, t1 = 0, t2 = 0, t3 = 0;
                    for (int x = xa; x < xe; ++x) {
                        const quint32 p = s[x];
                        t0 += p & 255; t1 += (p >> 8) & 255; t2 += (p >> 16) & 255; t3 += p >> 24;
                    }
                    quint64* t = &sum[size_t(bx) * 4];
                    t[0] += t0; t[1] += t1; t[2] += t2; t[3] += t3;
                }
            }
            std::vector<quint32> colour(bw);
            for (int bx = 0; bx < bw; ++bx) {
                // Pixel count of this cell, smaller for edge cells; with w = 10, block 4 and a
                // full 4-row band, the last cell has 2 * 4 = 8 pixels.
                const quint64 n = quint64(std::min(w, (bx + 1) * block) - bx * block) * (yb - ya);
                const quint64* t = &sum[size_t(bx) * 4];
                // Each channel is the sum plus half the count divided by the count, a mean rounded
                // to nearest.
                colour[bx] = quint32((t[3] + n / 2) / n) << 24 | quint32((t[2] + n / 2) / n) << 16 |
                             quint32((t[1] + n / 2) / n) << 8 | quint32((t[0] + n / 2) / n);
            }
            for (int y = ya; y < yb; ++y) {
                quint32* d = reinterpret_cast<quint32*>((ob + y * obpl));
                for (int bx = 0; bx < bw; ++bx) {
                    const int xa = bx * block, xe = std::min(w, xa + block);
                    // Paints every row of the band with the block colours, the last cell cut at
                    // the image edge.
                    std::fill(d + xa, d + xe, colour[bx]);
                }
            }
        }
    });
    return out;
}

// Grey relief: each pixel becomes 128 plus gain times the grey difference between the points d
// pixels down-right and d pixels up-left, edges clamped, with the source alpha kept.
QImage Emboss(const QImage& in, double gain, int d) {
    const int w = in.width(), h = in.height();
    std::vector<uchar> grey(size_t(w) * h);
    GreyPlane(in, grey.data());
    d = std::max(1, d);
    // Gain in 1/256 units; gain 1.0 gives 256, i.e. the raw difference. The >> 8 of a negative
    // product rounds down.
    const int g = int(std::lround(gain * 256.0));
    QImage out = Like(in);
    uchar* const ob = out.bits();  // taken once: scanLine() would detach from every thread
    const qsizetype obpl = out.bytesPerLine();
    PhotoParallel::For(h, kMinRows, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            // Row a is d rows below y and row b d rows above, both clamped to the image.
            const uchar* a = grey.data() + size_t(std::min(h - 1, y + d)) * w;
            const uchar* b = grey.data() + size_t(std::max(0, y - d)) * w;
            const quint32* s = reinterpret_cast<const quint32*>(in.constScanLine(y));
            quint32* o = reinterpret_cast<quint32*>((ob + y * obpl));
            auto px = [&](int x) {
                const int diff = a[std::min(w - 1, x + d)] - b[std::max(0, x - d)];
                const int v = Clamp255(128 + ((diff * g) >> 8));
                o[x] = (s[x] & 0xFF000000u) | quint32(v) * 0x010101u;
            };
            // Columns in [xa, xb) have both neighbours inside the row and skip the clamping; e.g.
            // w = 10 and d = 2 give interior 2..7. When w <= 2 * d the interior is empty and every
            // column goes through px.
            const int xa = std::min(d, w), xb = std::max(xa, w - d);
            for (int x = 0; x < xa; ++x) px(x);
            for (int x = xa; x < xb; ++x) {
                const int diff = a[x + d] - b[x - d];
                int v = 128 + ((diff * g) >> 8);
                v = v < 0 ? 0 : (v > 255 ? 255 : v);
                o[x] = (s[x] & 0xFF000000u) | quint32(v) * 0x010101u;
            }
            for (int x = xb; x < w; ++x) px(x);
        }
    });
    return out;
}

namespace {
// One row of the sharpen kernel over bytes: the four bytes of a pixel are
// treated alike; the alpha byte is put back by the caller.
ZT_CLONES void SharpenRow(const uchar* up, const uchar* mid, const uchar* dn, uchar* out, int nbytes, int a) {
    // Covers every byte except those of the first and last pixel, whose left or right neighbour
    // would fall outside the row; those are done by the caller.
    for (int i = 4; i < nbytes - 4; ++i) {
        const int c = mid[i];
        // Laplacian of the byte against the same channel of the left, right, upper and lower
        // pixels; adding lap * a / 256 raises local contrast.
        const int lap = 4 * c - mid[i - 4] - mid[i + 4] - up[i] - dn[i];
        int v = c + ((lap * a) >> 8);
        out[i] = uchar(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
}
}  // namespace

QImage Sharpen(const QImage& in, double amount) {
    const int w = in.width(), h = in.height();
    // Amount in 1/256 units: 1.0 adds the full Laplacian.
    const int a = int(std::lround(amount * 256.0));
    QImage out = Like(in);
    uchar* const ob = out.bits();  // taken once: scanLine() would detach from every thread
    const qsizetype obpl = out.bytesPerLine();
    // Only Format_ARGB32 gets its alpha back from the source; any other format has its top byte
    // forced to 0xFF.
    const bool alpha = in.format() == QImage::Format_ARGB32;
    PhotoParallel::For(h, kMinRows, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const uchar* up = in.constScanLine(std::max(0, y - 1));
            const uchar* mid = in.constScanLine(y);
            const uchar* dn = in.constScanLine(std::min(h - 1, y + 1));
            uchar* o = (ob + y * obpl);
            // Rows narrower than three pixels have no interior, so only the edge loop below runs.
            if (w >= 3) SharpenRow(up, mid, dn, o, w * 4, a);
            // Edge columns with clamped neighbours.
            for (int x : {0, w - 1}) {
                if (x < 0) continue;
                for (int k = 0; k < 4; ++k) {
                    const int i = x * 4 + k;
                    const int l = std::max(0, x - 1) * 4 + k, r = std::min(w - 1, x + 1) * 4 + k;
                    const int lap = 4 * mid[i] - mid[l] - mid[r] - up[i] - dn[i];
                    o[i] = uchar(Clamp255(mid[i] + ((lap * a) >> 8)));
                }
            }
            quint32* d = reinterpret_cast<quint32*>(o);
            const quint32* s = reinterpret_cast<const quint32*>(mid);
            // Undoes the sharpening of the alpha bytes, which SharpenRow treated like colour.
            if (alpha)
                for (int x = 0; x < w; ++x) d[x] = (d[x] & 0x00FFFFFFu) | (s[x] & 0xFF000000u);
            else
                for (int x = 0; x < w; ++x) d[x] |= 0xFF000000u;
        }
    });
    return out;
}

// Magnifies an elliptic region with centre c and radii rx, ry by mag, easing back to no
// enlargement between the fraction inner of the radius and the rim; pixels outside stay those of
// the copy.
QImage Lens(const QImage& in, QPointF c, double rx, double ry, double inner, double mag) {
    QImage out = in.copy();
    // Radii under half a pixel, no enlargement (mag <= 1) or a null image leave the copy
    // unchanged.
    if (rx < 0.5 || ry < 0.5 || mag <= 1.0 || in.isNull()) return out;
    const int w = in.width(), h = in.height();
    // Rows of the ellipse's bounding box, clipped to the image; an ellipse entirely above or below
    // gives ya > yb.
    const int ya = std::max(0, int(std::floor(c.y() - ry))), yb = std::min(h - 1, int(std::ceil(c.y() + ry)));
    if (ya > yb) return out;
    inner = std::clamp(inner, 0.0, 1.0);
    const float cx = float(c.x()), cy = float(c.y()), frx = float(rx), fry = float(ry), fmag = float(mag);
    // Reciprocal of the ring width; 0 when inner is 1, meaning a hard edge with full enlargement
    // up to the rim.
    const float finner = float(inner), invRing = inner < 1.0 ? float(1.0 / (1.0 - inner)) : 0.f;
    const uchar* base = in.constBits();
    const qsizetype stride = in.bytesPerLine();
    uchar* obase = out.bits();
    // 1 / enlargement by squared radial distance, for the soft edge.
    constexpr int kLut = 4096;
    std::vector<float> invLut(kLut + 1);
    // Entry i is for squared distance i / 4096, so t is the plain radial distance, which saves a
    // square root per pixel.
    for (int i = 0; i <= kLut; ++i) {
        const float t = std::sqrt(float(i) / kLut);
        float m = fmag;
        if (t > finner && invRing > 0) {
            float sr = std::min(1.f, (t - finner) * invRing);
            // Smoothstep of the ring position. Example: mag 2, inner 0.5, t = 0.75 gives sr 0.5,
            // smoothed 0.5, m = 1.5, stored 0.667.
            sr = sr * sr * (3.f - 2.f * sr);
            m = fmag + (1.f - fmag) * sr;
        }
        invLut[size_t(i)] = 1.f / m;
    }
    // Work is counted in rows relative to ya, with a grain of 8 rows.
    PhotoParallel::For(yb - ya + 1, 8, [&](int r0, int r1) {
        for (int y = ya + r0; y < ya + r1; ++y) {
            quint32* d = reinterpret_cast<quint32*>(obase + y * stride);
            const float dy = (y + 0.5f - cy) / fry;
            const float dy2 = dy * dy;
            // Rows whose centre lies at or beyond the ellipse's top or bottom are left as copied.
            if (dy2 >= 1.f) continue;
            // Only the span of this row inside the ellipse.
            const float half = frx * std::sqrt(1.f - dy2);
            // Pixels whose centre x + 0.5 lies within cx +- half, clipped to the image.
            const int xa = std::max(0, int(std::ceil(cx - half - 0.5f))), xb = std::min(w - 1, int(std::floor(cx + half - 0.5f)));
            const float oy = y + 0.5f - cy;
            for (int x = xa; x <= xb; ++x) {
                const float ox = x + 0.5f - cx;
                // With inner at 1 the whole span has the full enlargement and the table is not
                // consulted.
                float inv = 1.f / fmag;
                if (finner < 1.f) {
                    const float dx = ox / frx;
                    const float t2 = dx * dx + dy2;
                    // Guards against rounding putting a point just outside the ellipse, which
                    // would also index past the table.
                    if (t2 >= 1.f) continue;
                    inv = invLut[size_t(t2 * kLut)];  // eases back to no enlargement at the rim
                }
                // Bilinear sample at the point this pixel enlarges.
                const float sx = cx + ox * inv - 0.5f, sy = cy + oy * inv - 0.5f;
                // int() truncates toward zero; subtracting 1 when sx is below its truncation gives
                // the floor, e.g. -0.3 gives 0 - 1 = -1.
                int ix = int(sx), iy = int(sy);
                ix -= sx < float(ix);  // floor without a library call
                iy -= sy < float(iy);
                // Bilinear weights in 1/256; the sample corners are then clamped to the image, so
                // points off the picture repeat its edge pixels.
                const int fx = std::clamp(int((sx - float(ix)) * 256.f), 0, 256), fy = std::clamp(int((sy - float(iy)) * 256.f), 0, 256);
                const int x0 = std::clamp(ix, 0, w - 1), y0 = std::clamp(iy, 0, h - 1);
                const int x1 = std::min(w - 1, x0 + 1), y1 = std::min(h - 1, y0 + 1);
                const quint32* r0p = reinterpret_cast<const quint32*>(base + y0 * stride);
                const quint32* r1p = reinterpret_cast<const quint32*>(base + y1 * stride);
                const quint32 p00 = r0p[x0], p01 = r0p[x1], p10 = r1p[x0], p11 = r1p[x1];
                // Two channels at a time in 16-bit halves of a 32-bit word.
                auto mix = [](quint32 a, quint32 b, int f) {
                    // Red and blue sit in the low bytes of the two 16-bit halves, alpha and green
                    // in those of the shifted copy; 255 * 256 + 128 still fits each half, so one
                    // multiply blends two channels.
                    const quint32 ag = (a >> 8) & 0x00FF00FFu, arb = a & 0x00FF00FFu;
                    const quint32 bg = (b >> 8) & 0x00FF00FFu, brb = b & 0x00FF00FFu;
                    const quint32 rb = ((arb * quint32(256 - f) + brb * quint32(f) + 0x00800080u) >> 8) & 0x00FF00FFu;
                    // Here the blended values are kept in the high bytes of the halves, which are
                    // already alpha's and green's own positions, so no shift back is needed.
                    const quint32 g = (ag * quint32(256 - f) + bg * quint32(f) + 0x00800080u) & 0xFF00FF00u;
                    return rb | g;
                };
                // Blends horizontally in both rows, then vertically; all four channels, alpha
                // included, are interpolated.
                d[x] = mix(mix(p00, p01, fx), mix(p10, p11, fx), fy);
            }
        }
    });
    return out;
}

// --- marketplace tools -------------------------------------------------------

namespace {

// Mean colour of each k x k cell of the region (x0, y0, m x m) of in, as an
// n x n RGB32 picture (n = ceil(m / k)).
QImage CellMeans(const QImage& in, int x0, int y0, int m, int k) {
    // Example: m = 1000 and k = 10 give a 100 x 100 result; a partial last cell covers only the
    // remainder.
    const int n = (m + k - 1) / k;
    QImage small(n, n, QImage::Format_RGB32);
    uchar* const sb = small.bits();
    const qsizetype sbpl = small.bytesPerLine();
    PhotoParallel::For(n, 4, [&](int r0, int r1) {
        // Each task has its own row of R, G, B accumulators, cleared for every cell row.
        std::vector<quint32> acc(size_t(n) * 3);
        for (int r = r0; r < r1; ++r) {
            std::fill(acc.begin(), acc.end(), 0u);
            const int ya = y0 + r * k, yb = std::min(y0 + m, ya + k);
            for (int y = ya; y < yb; ++y) {
                const quint32* s = reinterpret_cast<const quint32*>(in.constScanLine(y)) + x0;
                for (int x = 0; x < m; ++x) {
                    quint32* a = &acc[size_t(x / k) * 3];
                    const quint32 p = s[x];
                    a[0] += (p >> 16) & 255;
                    a[1] += (p >> 8) & 255;
                    a[2] += p & 255;
                }
            }
            quint32* d = reinterpret_cast<quint32*>(sb + r * sbpl);
            for (int c = 0; c < n; ++c) {
                // Pixel count of the cell, smaller for the last row or column when m is not a
                // multiple of k.
                const quint32 cnt = quint32((yb - ya) * (std::min(m, (c + 1) * k) - c * k));
                const quint32* a = &acc[size_t(c) * 3];
                // Rounded means with an opaque alpha byte.
                d[c] = 0xFF000000u | ((a[0] + cnt / 2) / cnt) << 16 | ((a[1] + cnt / 2) / cnt) << 8 | ((a[2] + cnt / 2) / cnt);
            }
        }
    });
    return small;
}

// Three box passes each way over a small RGB32 picture, edges clamped.
void BlurSmall(QImage& img, int r) {
    // Blurs R, G and B separately in int planes; the alpha byte of each pixel is left as it was.
    // Runs on the calling thread only.
    if (r <= 0) return;
    const int w = img.width(), h = img.height();
    std::vector<int> plane(size_t(w) * h), tmp(size_t(w) * h);
    for (int ch = 0; ch < 3; ++ch) {
        const int shift = 16 - 8 * ch;
        for (int y = 0; y < h; ++y) {
            const quint32* s = reinterpret_cast<const quint32*>(img.constScanLine(y));
            // Values held in 1/256 units so the truncating divisions of six passes lose little.
            for (int x = 0; x < w; ++x) plane[size_t(y) * w + x] = int((s[x] >> shift) & 255) << 8;
        }
        // One box pass over count lines of n samples; stride steps along a line and lineStride
        // between lines, so the same code does rows (1, w) and columns (w, 1). Edges are clamped
        // as in BoxRow.
        auto pass = [&](const int* src, int* dst, int n, int stride, int count, int lineStride) {
            for (int l = 0; l < count; ++l) {
                const int* s = src + size_t(l) * lineStride;
                int* d = dst + size_t(l) * lineStride;
                long sum = long(s[0]) * (r + 1);
                for (int i = 1; i <= r; ++i) sum += s[size_t(std::min(i, n - 1)) * stride];
                for (int i = 0; i < n; ++i) {
                    // Plain division, truncating, by the window width 2r + 1.
                    d[size_t(i) * stride] = int(sum / (2 * r + 1));
                    sum += s[size_t(std::min(i + r + 1, n - 1)) * stride] - s[size_t(std::max(i - r, 0)) * stride];
                }
            }
        };
        for (int k = 0; k < 3; ++k) {
            pass(plane.data(), tmp.data(), w, 1, h, w);
            // Swapping keeps the latest result in plane for the next pass.
            std::swap(plane, tmp);
        }
        for (int k = 0; k < 3; ++k) {
            pass(plane.data(), tmp.data(), h, w, w, 1);
            std::swap(plane, tmp);
        }
        uchar* const b = img.bits();
        for (int y = 0; y < h; ++y) {
            quint32* d = reinterpret_cast<quint32*>(b + y * img.bytesPerLine());
            for (int x = 0; x < w; ++x) {
                // Back from 1/256 units with rounding, then clamped to a byte.
                const quint32 v = quint32(std::clamp((plane[size_t(y) * w + x] + 128) >> 8, 0, 255));
                // Replaces only the current channel's byte in the image.
                d[x] = (d[x] & ~(0xFFu << shift)) | v << shift;
            }
        }
    }
}

}  // namespace

// Centres the photo on a square with a side equal to its longer edge and fills the two bands
// either white or with a blurred enlargement of its middle square; the photo's own pixels are
// copied unchanged.
QImage SquarePad(const QImage& in, bool blurred) {
    const int w = in.width(), h = in.height();
    const int side = std::max(w, h), m = std::min(w, h);
    // Square or empty pictures need no padding and are copied.
    if (w == h || m <= 0) return in.copy();
    QImage out(side, side, in.format());
    uchar* const ob = out.bits();
    const qsizetype obpl = out.bytesPerLine();
    // One of these is always 0: the photo touches two opposite edges of the square.
    const int ox = (side - w) / 2, oy = (side - h) / 2;

    // The background: white, or the middle square of the photo enlarged to
    // the whole square and blurred (averaged down to about 96 x 96, blurred
    // there, and widened back bilinearly).
    QImage small;
    int n = 0;
    if (blurred) {
        // Cell size m / 96 (at least 1) for the middle m x m square; e.g. m = 1000 gives cells of
        // 10 and a 100 x 100 small picture.
        small = CellMeans(in, (w - m) / 2, (h - m) / 2, m, std::max(1, m / 96));
        n = small.width();
        // Blur radius scaled to the small picture, e.g. 4 for n = 100.
        BlurSmall(small, std::max(1, n / 24));
    }
    // Small-picture units per output pixel; e.g. side 1000 and n = 100 give 0.1, so each small
    // pixel spreads over ten output pixels.
    const float step = n > 0 ? float(n) / float(side) : 0.f;
    auto fillRows = [&](int y0, int y1, int xa, int xb) {
        for (int y = y0; y < y1; ++y) {
            quint32* d = reinterpret_cast<quint32*>(ob + y * obpl);
            if (!blurred) {
                // White background, written with an opaque alpha byte.
                std::fill(d + xa, d + xb, 0xFFFFFFFFu);
                continue;
            }
            // Centre-aligned mapping into the small picture, clamped at both ends so edge rows
            // repeat its border.
            const float sy = std::clamp((float(y) + 0.5f) * step - 0.5f, 0.f, float(n - 1));
            const int iy = std::min(int(sy), n - 1), iy1 = std::min(iy + 1, n - 1);
            const int fy = int((sy - float(iy)) * 256.f);
            const quint32* r0 = reinterpret_cast<const quint32*>(small.constScanLine(iy));
            const quint32* r1 = reinterpret_cast<const quint32*>(small.constScanLine(iy1));
            for (int x = xa; x < xb; ++x) {
                const float sx = std::clamp((float(x) + 0.5f) * step - 0.5f, 0.f, float(n - 1));
                const int ix = std::min(int(sx), n - 1), ix1 = std::min(ix + 1, n - 1);
                const int fx = int((sx - float(ix)) * 256.f);
                auto mix = [](quint32 a, quint32 b, int f) {
                    const quint32 ag = (a >> 8) & 0x00FF00FFu, arb = a & 0x00FF00FFu;
                    const quint32 bg = (b >> 8) & 0x00FF00FFu, brb = b & 0x00FF00FFu;
                    const quint32 rb = ((arb * quint32(256 - f) + brb * quint32(f) + 0x00800080u) >> 8) & 0x00FF00FFu;
                    const quint32 g = (ag * quint32(256 - f) + bg * quint32(f) + 0x00800080u) & 0xFF00FF00u;
                    return rb | g;
                };
                // Forced opaque, although the small picture's alpha is already 0xFF.
                d[x] = mix(mix(r0[ix], r0[ix1], fx), mix(r1[ix], r1[ix1], fx), fy) | 0xFF000000u;
            }
        }
    };
    PhotoParallel::For(side, kMinRows, [&](int y0, int y1) {
        // Wide photo: full-width bands above and below; a range that does not overlap this task's
        // rows is empty and fillRows does nothing.
        if (w > h) {
            // Bands above and below the photo, the photo's rows in between.
            fillRows(std::max(y0, 0), std::min(y1, oy), 0, side);
            fillRows(std::max(y0, oy + h), y1, 0, side);
            // Each photo row is copied whole as w four-byte pixels.
            for (int y = std::max(y0, oy); y < std::min(y1, oy + h); ++y)
                std::memcpy(ob + y * obpl, in.constScanLine(y - oy), size_t(w) * 4);
        } else {
            // Tall photo: every row has a band left and right of the photo, which is copied
            // between them.
            for (int y = y0; y < y1; ++y) {
                fillRows(y, y + 1, 0, ox);
                fillRows(y, y + 1, ox + w, side);
                std::memcpy(ob + y * obpl + size_t(ox) * 4, in.constScanLine(y), size_t(w) * 4);
            }
        }
    });
    return out;
}

// Stretches each colour channel separately so that the darkest and lightest 0.5 % of samples clip
// to 0 and 255; alpha is kept.
QImage AutoEnhance(const QImage& in) {
    const int w = in.width(), h = in.height();
    // An empty picture is returned as given.
    if (w <= 0 || h <= 0) return in;
    // Histogram of each colour over every other row (plenty for percentiles).
    const int rows = (h + 1) / 2;
    // At least one chunk and at most twice the thread count, with about eight sampled rows or more
    // per chunk; each chunk fills its own histogram, so no counter is shared between threads.
    const int chunks = std::max(1, std::min(PhotoParallel::Threads() * 2, rows / 8));
    std::vector<std::array<quint32, 768>> parts(static_cast<size_t>(chunks));
    for (auto& p : parts) p.fill(0);
    PhotoParallel::For(chunks, 1, [&](int c0, int c1) {
        for (int c = c0; c < c1; ++c) {
            quint32* hist = parts[size_t(c)].data();
            // Chunk boundaries proportional to the chunk index, computed in 64 bits; together they
            // cover every sampled row exactly once.
            for (int r = int(qint64(rows) * c / chunks); r < int(qint64(rows) * (c + 1) / chunks); ++r) {
                const quint32* s = reinterpret_cast<const quint32*>(in.constScanLine(2 * r));
                for (int x = 0; x < w; ++x) {
                    const quint32 p = s[x];
                    ++hist[(p >> 16) & 255];
                    ++hist[256 + ((p >> 8) & 255)];
                    ++hist[512 + (p & 255)];
                }
            }
        }
    });
    std::array<quint64, 768> hist{};
    for (const auto& p : parts)
        for (int i = 0; i < 768; ++i) hist[size_t(i)] += p[size_t(i)];
    const quint64 total = quint64(rows) * quint64(w);
    const quint64 clip = total / 200;  // 0.5 % at each end
    uchar lut[3][256];
    for (int ch = 0; ch < 3; ++ch) {
        const quint64* hc = hist.data() + ch * 256;
        int lo = 0, hi = 255;
        // lo stops at the first value where the running count from the dark end exceeds clip; hi
        // does the same from the light end.
        for (quint64 acc = 0; lo < 255 && (acc += hc[lo]) <= clip;) ++lo;
        for (quint64 acc = 0; hi > 0 && (acc += hc[hi]) <= clip;) --hi;
        // A nearly flat channel is not stretched past 4x (noise would show).
        if (hi - lo < 64) {
            // Widens a narrow range to 64 around its middle, e.g. 100..120 becomes 78..142; near
            // 255 the cap at 255 keeps the range at 32 or more, so hi - lo is never 0 below.
            const int mid = (hi + lo) / 2;
            lo = std::max(0, mid - 32);
            hi = std::min(255, lo + 64);
        }
        // Maps lo to 0 and hi to 255 with rounding and clamps outside; e.g. lo 10, hi 245 take 128
        // to (118 * 255 + 117) / 235 = 128.
        for (int v = 0; v < 256; ++v) lut[ch][v] = uchar(std::clamp(((v - lo) * 255 + (hi - lo) / 2) / (hi - lo), 0, 255));
    }
    QImage out = Like(in);
    uchar* const ob = out.bits();
    const qsizetype obpl = out.bytesPerLine();
    PhotoParallel::For(h, kMinRows, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const quint32* s = reinterpret_cast<const quint32*>(in.constScanLine(y));
            quint32* d = reinterpret_cast<quint32*>(ob + y * obpl);
            for (int x = 0; x < w; ++x) {
                const quint32 p = s[x];
                // Looks up R, G and B in their own tables; the alpha byte is copied from the
                // source.
                d[x] = (p & 0xFF000000u) | quint32(lut[0][(p >> 16) & 255]) << 16 | quint32(lut[1][(p >> 8) & 255]) << 8 |
                       lut[2][p & 255];
            }
        }
    });
    return out;
}

}  // namespace PhotoKernels
