#include "photo/Resample.h"

#include "photo/Parallel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__)
#define ZT_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ZT_CLONES
#endif

namespace PhotoResample {

namespace {

constexpr int kBits = 14;
constexpr int kOne = 1 << kBits;

// Taps of every output position along one axis, fixed point, summing to kOne.
struct Taps {
    int n = 0;                 // taps per output (constant, padded with zero weights)
    std::vector<int> start;    // first input index per output
    std::vector<int> weight;   // out x n
};

double Lanczos3Kernel(double x) {
    x = std::fabs(x);
    if (x < 1e-9) return 1.0;
    if (x >= 3.0) return 0.0;
    const double px = M_PI * x;
    return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

Taps MakeTaps(int in, int out) {
    Taps t;
    const double scale = double(in) / out;
    const double fs = std::max(1.0, scale);      // widen the kernel when shrinking
    const double support = 3.0 * fs;
    t.n = int(std::ceil(support * 2)) + 1;
    t.n += t.n & 1;  // pairs of taps for the two-at-a-time multiply-add
    t.n = std::min(t.n, in);
    t.start.resize(out);
    t.weight.assign(size_t(out) * t.n, 0);
    std::vector<double> w(t.n);
    for (int o = 0; o < out; ++o) {
        const double centre = (o + 0.5) * scale;
        int s = int(std::floor(centre - support + 0.5));
        s = std::clamp(s, 0, in - t.n);
        double sum = 0;
        for (int k = 0; k < t.n; ++k) {
            w[k] = Lanczos3Kernel((s + k + 0.5 - centre) / fs);
            sum += w[k];
        }
        int isum = 0, big = 0;
        int* dst = &t.weight[size_t(o) * t.n];
        for (int k = 0; k < t.n; ++k) {
            dst[k] = int(std::lround(w[k] / sum * kOne));
            isum += dst[k];
            if (std::abs(dst[k]) > std::abs(dst[big])) big = k;
        }
        dst[big] += kOne - isum;  // exact unit gain: flat areas stay exact
        t.start[o] = s;
    }
    return t;
}

inline quint32 Clamp8(int v) {
    v = (v + (1 << (kBits - 1))) >> kBits;
    return quint32(v < 0 ? 0 : (v > 255 ? 255 : v));
}

#ifdef __SSE2__
// Two taps at a time: the two pixels' channels interleaved as 16-bit pairs
// and multiplied-added against the pair of weights (pmaddwd).
void HorizontalRowSse2(const quint32* src, quint32* dst, int outW, const Taps& t, const std::vector<int>& w32) {
    const int n = t.n;
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi32(1 << (kBits - 1));
    for (int o = 0; o < outW; ++o) {
        const quint32* p = src + t.start[o];
        const int* w = &w32[size_t(o) * (n / 2)];
        __m128i acc = round;
        for (int k = 0; k < n; k += 2) {
            const __m128i a = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(p[k])), zero);
            const __m128i b = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(p[k + 1])), zero);
            acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), _mm_set1_epi32(w[k / 2])));
        }
        acc = _mm_srai_epi32(acc, kBits);
        const __m128i px = _mm_packus_epi16(_mm_packs_epi32(acc, acc), zero);
        dst[o] = quint32(_mm_cvtsi128_si32(px));
    }
}
#endif

ZT_CLONES void HorizontalRow(const quint32* src, quint32* dst, int outW, const Taps& t) {
    const int n = t.n;
    for (int o = 0; o < outW; ++o) {
        const quint32* p = src + t.start[o];
        const int* w = &t.weight[size_t(o) * n];
        int a0 = 0, a1 = 0, a2 = 0, a3 = 0;
        for (int k = 0; k < n; ++k) {
            const quint32 c = p[k];
            const int wk = w[k];
            a0 += int(c & 255) * wk;
            a1 += int((c >> 8) & 255) * wk;
            a2 += int((c >> 16) & 255) * wk;
            a3 += int(c >> 24) * wk;
        }
        dst[o] = Clamp8(a0) | Clamp8(a1) << 8 | Clamp8(a2) << 16 | Clamp8(a3) << 24;
    }
}

ZT_CLONES void VerticalRow(const uchar* const* rows, const int* w, int n, uchar* dst, int bytes, int* acc) {
    for (int i = 0; i < bytes; ++i) acc[i] = 0;
    for (int k = 0; k < n; ++k) {
        const uchar* r = rows[k];
        const int wk = w[k];
        if (wk == 0) continue;
        for (int i = 0; i < bytes; ++i) acc[i] += r[i] * wk;
    }
    for (int i = 0; i < bytes; ++i) {
        const int v = (acc[i] + (1 << (kBits - 1))) >> kBits;
        dst[i] = uchar(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
}

}  // namespace

QImage Lanczos3(const QImage& in, QSize size) {
    if (in.isNull() || size.isEmpty()) return {};
    if (in.size() == size) return in;
    const int inW = in.width(), inH = in.height(), outW = size.width(), outH = size.height();
    const Taps tx = MakeTaps(inW, outW), ty = MakeTaps(inH, outH);
    // Horizontal weights as packed 16-bit pairs (low = even tap, high = odd).
    std::vector<int> txPairs;
    if (tx.n % 2 == 0) {
        txPairs.resize(tx.weight.size() / 2);
        for (size_t i = 0; i < txPairs.size(); ++i)
            txPairs[i] = int(quint32(quint16(qint16(tx.weight[2 * i]))) | quint32(quint16(qint16(tx.weight[2 * i + 1]))) << 16);
    }
    // Each band of output rows resamples, horizontally, just the input rows
    // it needs into a small buffer of its own, then runs the vertical pass:
    // no full-size intermediate picture, and the rows stay in cache.
    QImage out(size, in.format());
    uchar* const ob = out.bits();
    const qsizetype obpl = out.bytesPerLine();
    const int bytes = outW * 4;
    PhotoParallel::For(outH, 32, [&](int y0, int y1) {
        const int first = ty.start[y0], last = ty.start[y1 - 1] + ty.n;  // input rows [first, last)
        std::vector<quint32> mid(static_cast<size_t>(last - first) * outW);
        for (int y = first; y < last; ++y) {
            const quint32* src = reinterpret_cast<const quint32*>(in.constScanLine(y));
            quint32* dst = mid.data() + size_t(y - first) * outW;
#ifdef __SSE2__
            if (tx.n % 2 == 0) {
                HorizontalRowSse2(src, dst, outW, tx, txPairs);
                continue;
            }
#endif
            HorizontalRow(src, dst, outW, tx);
        }
        std::vector<int> acc(static_cast<size_t>(bytes));
        std::vector<const uchar*> rows(static_cast<size_t>(ty.n));
        for (int y = y0; y < y1; ++y) {
            for (int k = 0; k < ty.n; ++k)
                rows[size_t(k)] = reinterpret_cast<const uchar*>(mid.data() + size_t(ty.start[y] + k - first) * outW);
            VerticalRow(rows.data(), &ty.weight[size_t(y) * ty.n], ty.n, (ob + y * obpl), bytes, acc.data());
        }
    });
    return out;
}

}  // namespace PhotoResample
