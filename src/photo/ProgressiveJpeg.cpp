#include "photo/ProgressiveJpeg.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "photo/Parallel.h"
#include "photo/PhotoLimits.h"
#include "photo/ProgressiveJpegEntropy.h"

namespace ProgressiveJpeg {

namespace {

using Entropy::BitReader;
using Entropy::HuffTable;
using Entropy::kLookBits;

// Zigzag position -> natural (row-major) position in the 8x8 block.
constexpr uint8_t kNatural[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// A zero-filled array from calloc: large blocks come straight from the
// kernel already zero, so the coefficient store is not written twice.
template <typename T>
class ZeroedArray {
public:
    ZeroedArray() = default;
    ZeroedArray(ZeroedArray&& o) noexcept : p(std::exchange(o.p, nullptr)) {}
    ZeroedArray& operator=(ZeroedArray&&) = delete;
    ~ZeroedArray() { std::free(p); }
    bool Allocate(size_t n) {
        std::free(p);
        p = static_cast<T*>(std::calloc(n ? n : 1, sizeof(T)));
        return p != nullptr;
    }
    T* data() const { return p; }
    T& operator[](size_t i) const { return p[i]; }

private:
    T* p = nullptr;
};

struct Component {
    int id = 0, h = 1, v = 1, tq = 0;
    int bw = 0, bh = 0;          // blocks stored (whole MCUs)
    int realBw = 0, realBh = 0;  // blocks that cover the component's samples
    int mh = 8, mv = 8;          // output pixels per block
    int kh = 8, kv = 8;          // kept coefficient columns and rows
    int kept = 64;
    // Chroma at half width and full height (4:2:2) is made at its own width
    // and widened with the colour conversion, the way libjpeg does it: a
    // third of the transform work of making it at full width.
    bool halfWidth = false;
    int8_t slot[64];             // zigzag index -> kept coefficient, -1 when not kept
    uint64_t keptMask = 0;       // bit k: zigzag coefficient k is kept
    ZeroedArray<int16_t> coef;   // kept coefficients, block after block
    ZeroedArray<uint64_t> nz;    // bit k: zigzag coefficient k is non-zero
    bool quantLatched = false;
    std::vector<float> th, tv;   // cosine tables with the 8-point scale: [freq][out]
    float quantF[64] = {};       // quantisation, natural order, latched at the component's first scan
    uint64_t rowsFrom[8] = {};   // zigzag positions of kept coefficients in rows >= r
    // The two passes of the inverse transform, chosen for mh once.
    void (*rows)(const Component&, const int16_t*, int, float*) = nullptr;
    void (*cols)(const Component&, const float*, int, uint8_t*, size_t) = nullptr;
};

struct Scan {
    int ncomp = 0;
    int comp[4] = {};
    int ss = 0, se = 0, ah = 0, al = 0;
    int restart = 0;
    const uint8_t* data = nullptr;
    const uint8_t* dataEnd = nullptr;
    HuffTable* dc[4] = {};
    HuffTable* ac[4] = {};
    std::vector<int> deps;  // earlier scans this one must follow
    std::atomic<int> done{0};  // rows finished: MCU rows (interleaved) or block rows
};

constexpr int kAllDone = INT_MAX / 8;

int Rd16(const uint8_t* p) { return p[0] << 8 | p[1]; }

// End of the entropy-coded data that starts at d: the next marker that is
// not a restart (or the end of the file).
const uint8_t* EntropyEnd(const uint8_t* d, const uint8_t* end) {
    const uint8_t* q = d;
    while (q < end) {
        q = static_cast<const uint8_t*>(std::memchr(q, 0xFF, size_t(end - q)));
        if (!q || q + 1 >= end) return end;
        const uint8_t nx = q[1];
        if (nx == 0x00 || nx == 0xFF || (nx >= 0xD0 && nx <= 0xD7)) { q += nx == 0xFF ? 1 : 2; continue; }
        return q;
    }
    return end;
}

// Start-of-scan markers in the file, counted up to limit + 1.
int CountScans(const uint8_t* data, size_t size, int limit) {
    if (size < 4) return 0;
    const uint8_t* p = data + 2;
    const uint8_t* end = data + size;
    int n = 0;
    while (p + 4 <= end && n <= limit) {
        if (p[0] != 0xFF) { ++p; continue; }
        const uint8_t mk = p[1];
        if (mk == 0xFF) { ++p; continue; }
        if (mk == 0xD8 || mk == 0x01 || (mk >= 0xD0 && mk <= 0xD7)) { p += 2; continue; }
        if (mk == 0xD9) break;
        const int len = Rd16(p + 2);
        if (len < 2 || p + 2 + len > end) break;
        if (mk == 0xDA) {
            ++n;
            p = EntropyEnd(p + 2 + len, end);
            continue;
        }
        p += 2 + len;
    }
    return n;
}

// Row pass: nr rows of kh = min(8, MH) coefficients -> nr rows of MH samples.
// With MH known the loops unroll and run over whole vectors.
template <int MH>
void RowsFixed(const Component& c, const int16_t* coef, int nr, float* tmp) {
    constexpr int KH = MH < 8 ? MH : 8;
    const float* th = c.th.data();
    for (int r = 0; r < nr; ++r) {
        float acc[MH] = {};
        for (int u = 0; u < KH; ++u) {
            const float x = float(coef[r * KH + u]) * c.quantF[r * 8 + u];
            for (int i = 0; i < MH; ++i) acc[i] += x * th[u * MH + i];
        }
        std::memcpy(tmp + r * MH, acc, sizeof acc);
    }
}

void RowsAny(const Component& c, const int16_t* coef, int nr, float* tmp) {
    const int kh = c.kh, mh = c.mh;
    for (int r = 0; r < nr; ++r) {
        float* t = tmp + r * mh;
        for (int i = 0; i < mh; ++i) t[i] = 0;
        for (int u = 0; u < kh; ++u) {
            const float x = float(coef[r * kh + u]) * c.quantF[r * 8 + u];
            for (int i = 0; i < mh; ++i) t[i] += x * c.th[size_t(u) * mh + i];
        }
    }
}

inline uint8_t ToByte(float v) { return uint8_t(v <= 0 ? 0 : (v >= 255 ? 255 : int(v))); }

// Column pass: nr rows of MH samples -> mv rows of pixels.
template <int MH>
void ColsFixed(const Component& c, const float* tmp, int nr, uint8_t* dst, size_t stride) {
    const int mv = c.mv;
    const float* tv = c.tv.data();
    for (int j = 0; j < mv; ++j) {
        float acc[MH];
        for (int i = 0; i < MH; ++i) acc[i] = 128.5f;
        for (int r = 0; r < nr; ++r) {
            const float w = tv[r * mv + j];
            for (int i = 0; i < MH; ++i) acc[i] += w * tmp[r * MH + i];
        }
        uint8_t* o = dst + size_t(j) * stride;
        for (int i = 0; i < MH; ++i) o[i] = ToByte(acc[i]);
    }
}

void ColsAny(const Component& c, const float* tmp, int nr, uint8_t* dst, size_t stride) {
    const int mv = c.mv, mh = c.mh;
    for (int j = 0; j < mv; ++j) {
        uint8_t* o = dst + size_t(j) * stride;
        for (int i = 0; i < mh; ++i) {
            float s = 128.5f;
            for (int r = 0; r < nr; ++r) s += c.tv[size_t(r) * mv + j] * tmp[r * mh + i];
            o[i] = ToByte(s);
        }
    }
}

template <int... N>
void PickFrom(Component& c, std::integer_sequence<int, N...>) {
    c.rows = RowsAny;
    c.cols = ColsAny;
    ((c.mh == N ? (c.rows = RowsFixed<N>, c.cols = ColsFixed<N>, 0) : 0), ...);
}

// Every block width a scale m/8 gives: m for luma, 2m for half-width chroma.
void PickPasses(Component& c) {
    PickFrom(c, std::integer_sequence<int, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 14, 16>{});
}

struct Decoder {
    int width = 0, height = 0;
    int hmax = 1, vmax = 1, mcusX = 0, mcusY = 0;
    int m = 8;
    std::vector<Component> comps;
    std::vector<std::unique_ptr<Scan>> scans;
    std::vector<std::unique_ptr<HuffTable>> tables;  // one copy per definition, kept alive
    uint16_t quant[4][64] = {};
    bool quantDefined[4] = {};
    bool adobeRgb = false;
    std::atomic<bool> corrupt{false};
    QImage out;
    uchar* outBits = nullptr;  // taken once: threads write disjoint rows
    qsizetype outStride = 0;

    // --- headers -----------------------------------------------------------

    // Walks the markers: frame, tables, scans (their entropy data located).
    // Stops before allocating when frameOnly is set.
    bool Parse(const uint8_t* data, size_t size, bool frameOnly, Header* hdr) {
        if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
        const uint8_t* p = data + 2;
        const uint8_t* end = data + size;
        HuffTable* dcCur[4] = {};
        HuffTable* acCur[4] = {};
        int restart = 0;
        bool frame = false, supported = false;
        while (p + 4 <= end) {
            if (p[0] != 0xFF) { ++p; continue; }  // stray bytes between segments
            const uint8_t mk = p[1];
            if (mk == 0xFF) { ++p; continue; }
            if (mk == 0xD8 || mk == 0x01 || (mk >= 0xD0 && mk <= 0xD7)) { p += 2; continue; }
            if (mk == 0xD9) break;
            const int len = Rd16(p + 2);
            if (len < 2 || p + 2 + len > end) return frame && !frameOnly && !scans.empty() && supported;
            const uint8_t* s = p + 4;
            const int n = len - 2;
            if (mk >= 0xC0 && mk <= 0xCF && mk != 0xC4 && mk != 0xC8 && mk != 0xCC) {
                if (frame || n < 6) return false;
                frame = true;
                const int precision = s[0];
                height = Rd16(s + 1);
                width = Rd16(s + 3);
                const int nf = s[5];
                if (n < 6 + 3 * nf || width <= 0) return false;
                supported = mk == 0xC2 && precision == 8 && height > 0 && (nf == 1 || nf == 3) &&
                            qint64(width) * height <= PhotoLimits::MaxPixels;
                comps.resize(size_t(nf));
                for (int i = 0; i < nf; ++i) {
                    Component& c = comps[size_t(i)];
                    c.id = s[6 + 3 * i];
                    c.h = s[7 + 3 * i] >> 4;
                    c.v = s[7 + 3 * i] & 15;
                    c.tq = s[8 + 3 * i];
                    if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4 || c.tq > 3) supported = false;
                    hmax = std::max(hmax, c.h);
                    vmax = std::max(vmax, c.v);
                }
                bool validSampling = nf > 0;
                for (const Component& c : comps)
                    if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4) validSampling = false;
                if (validSampling) {
                    for (const Component& c : comps)
                        if (hmax % c.h || vmax % c.v) supported = false;
                    Layout();
                } else {
                    supported = false;
                }
                if (nf == 3 && comps[0].id == 'R' && comps[1].id == 'G' && comps[2].id == 'B') supported = false;
                if (hdr) {
                    hdr->width = width;
                    hdr->height = height;
                    hdr->progressive = mk == 0xC2;
                    hdr->supported = supported && !adobeRgb;
                    hdr->coefficientBytes = 0;
                    if (validSampling)
                        for (const Component& c : comps) hdr->coefficientBytes += qint64(c.bw) * c.bh * 128;
                    for (int sm = 1; sm <= 8; ++sm) hdr->plannedBytes[sm] = hdr->supported ? PlanBytes(sm) : 0;
                }
                if (frameOnly) return true;
                if (!supported || adobeRgb) return false;
            } else if (mk == 0xC4) {
                const uint8_t* q = s;
                const uint8_t* qe = s + n;
                while (q + 17 <= qe) {
                    const int tc = q[0] >> 4, th = q[0] & 15;
                    int total = 0;
                    for (int i = 0; i < 16; ++i) total += q[1 + i];
                    if (tc > 1 || th > 3 || q + 17 + total > qe) return false;
                    auto t = std::make_unique<HuffTable>();
                    if (!t->Build(q + 1, q + 17, total)) return false;
                    (tc == 0 ? dcCur : acCur)[th] = t.get();
                    tables.push_back(std::move(t));
                    q += 17 + total;
                }
            } else if (mk == 0xDB) {
                const uint8_t* q = s;
                const uint8_t* qe = s + n;
                while (q < qe) {
                    const int pq = q[0] >> 4, tq = q[0] & 15;
                    const int bytes = pq ? 128 : 64;
                    if (tq > 3 || q + 1 + bytes > qe) return false;
                    for (int i = 0; i < 64; ++i)
                        quant[tq][kNatural[i]] = uint16_t(pq ? Rd16(q + 1 + 2 * i) : q[1 + i]);
                    quantDefined[tq] = true;
                    q += 1 + bytes;
                }
            } else if (mk == 0xDD) {
                if (n < 2) return false;
                restart = Rd16(s);
            } else if (mk == 0xEE) {
                // Adobe: transform 0 on three components means RGB, not YCbCr.
                if (n >= 12 && std::memcmp(s, "Adobe", 5) == 0 && s[11] == 0) adobeRgb = true;
            } else if (mk == 0xDA) {
                if (!frame || n < 1) return false;
                auto sc = std::make_unique<Scan>();
                sc->ncomp = s[0];
                if (sc->ncomp < 1 || sc->ncomp > 4 || n < 4 + 2 * sc->ncomp) return false;
                for (int i = 0; i < sc->ncomp; ++i) {
                    const int id = s[1 + 2 * i];
                    int ci = -1;
                    for (size_t k = 0; k < comps.size(); ++k)
                        if (comps[k].id == id) ci = int(k);
                    if (ci < 0) return false;
                    sc->comp[i] = ci;
                    const int dcTable = s[2 + 2 * i] >> 4, acTable = s[2 + 2 * i] & 15;
                    if (dcTable > 3 || acTable > 3) return false;
                    sc->dc[i] = dcCur[dcTable];
                    sc->ac[i] = acCur[acTable];
                }
                const uint8_t* t = s + 1 + 2 * sc->ncomp;
                sc->ss = t[0];
                sc->se = t[1];
                sc->ah = t[2] >> 4;
                sc->al = t[2] & 15;
                sc->restart = restart;
                // The scan forms a progressive decoder accepts.
                if (sc->ss == 0 ? sc->se != 0 : (sc->se < sc->ss || sc->se > 63 || sc->ncomp != 1)) return false;
                if (sc->al > 13 || sc->ah > 13) return false;
                for (int i = 0; i < sc->ncomp; ++i) {
                    Component& c = comps[size_t(sc->comp[i])];
                    if (!c.quantLatched) {
                        if (!quantDefined[c.tq]) return false;
                        for (int k = 0; k < 64; ++k) c.quantF[k] = float(quant[c.tq][k]);
                        c.quantLatched = true;
                    }
                    // Tables a scan needs: DC ones for a first DC scan, AC ones for AC scans.
                    if (sc->ss == 0 && sc->ah == 0 && !sc->dc[i]) return false;
                    if (sc->ss > 0 && !sc->ac[i]) return false;
                }
                const uint8_t* d = p + 2 + len;
                const uint8_t* q = EntropyEnd(d, end);
                sc->data = d;
                sc->dataEnd = q;
                if (scans.size() >= size_t(PhotoLimits::MaxScans)) return false;
                scans.push_back(std::move(sc));
                p = q;
                continue;
            }
            p += 2 + len;
        }
        return frame && !frameOnly && supported && !adobeRgb && !scans.empty();
    }

    static std::vector<float> CosTable(int outN, int freqN) {
        // Each block's low frequencies sampled at outN pixel centres with the
        // 8-point transform's scale, so a DC value gives the same level.
        std::vector<float> t(size_t(outN) * freqN);
        for (int x = 0; x < outN; ++x)
            for (int u = 0; u < freqN; ++u)
                t[size_t(u) * outN + x] = float((u == 0 ? M_SQRT1_2 : 1.0) / 2.0 *
                                                 std::cos((2.0 * x + 1.0) * u * M_PI / (2.0 * outN)));
        return t;
    }

    void Layout() {
        mcusX = (width + 8 * hmax - 1) / (8 * hmax);
        mcusY = (height + 8 * vmax - 1) / (8 * vmax);
        for (Component& c : comps) {
            c.bw = mcusX * c.h;
            c.bh = mcusY * c.v;
            const int cw = (width * c.h + hmax - 1) / hmax, ch = (height * c.v + vmax - 1) / vmax;
            c.realBw = (cw + 7) / 8;
            c.realBh = (ch + 7) / 8;
        }
    }

    int Bands() const { return std::max(1, std::min(mcusY, 4 * PhotoParallel::Threads())); }

    // Bytes Allocate(sm) and Run() take: the coefficients kept, the non-zero
    // bits, the picture, and the planes of the output bands run at once.
    qint64 PlanBytes(int sm) const {
        qint64 total = 0;
        for (const Component& c : comps) {
            const bool half = comps.size() == 3 && &c != &comps[0] && c.h * 2 == hmax && c.v == vmax;
            const int mh = half ? sm : sm * hmax / c.h, mv = sm * vmax / c.v;
            total += qint64(c.bw) * c.bh * (qint64(std::min(8, mh)) * std::min(8, mv) * 2 + 8);
        }
        const QSize sz = ScaledSize(width, height, sm);
        total += qint64(sz.width()) * sz.height() * 4;
        const qint64 bandRows = (mcusY + Bands() - 1) / Bands() * qint64(vmax) * sm;
        total += qint64(mcusX) * hmax * sm * bandRows * qint64(comps.size()) * std::min(Bands(), PhotoParallel::Threads());
        return total;
    }

    bool Allocate(int scaleM) {
        m = scaleM;
        if (PlanBytes(m) > PhotoLimits::MaxDecodeBytes) return false;
        for (Component& c : comps) {
            c.halfWidth = comps.size() == 3 && &c != &comps[0] && c.h * 2 == hmax && c.v == vmax;
            c.mh = c.halfWidth ? m : m * hmax / c.h;
            c.mv = m * vmax / c.v;
            c.kh = std::min(8, c.mh);
            c.kv = std::min(8, c.mv);
            c.kept = c.kh * c.kv;
            for (int k = 0; k < 64; ++k) {
                const int r = kNatural[k] / 8, col = kNatural[k] % 8;
                c.slot[k] = int8_t(r < c.kv && col < c.kh ? r * c.kh + col : -1);
                if (c.slot[k] >= 0) c.keptMask |= uint64_t(1) << k;
            }
            const size_t blocks = size_t(c.bw) * c.bh;
            if (!c.coef.Allocate(blocks * size_t(c.kept)) || !c.nz.Allocate(blocks)) return false;
            c.th = CosTable(c.mh, c.kh);
            c.tv = CosTable(c.mv, c.kv);
            for (int r = 0; r < 8; ++r)
                for (int k = 0; k < 64; ++k)
                    if (kNatural[k] / 8 >= r && c.slot[k] >= 0) c.rowsFrom[r] |= uint64_t(1) << k;
            PickPasses(c);
        }
        // A scan follows every earlier scan that writes the same coefficients
        // of the same component (DC with DC, AC with AC: AC scans share the
        // non-zero bits of their blocks).
        for (size_t j = 0; j < scans.size(); ++j)
            for (size_t i = 0; i < j; ++i) {
                bool dep = false;
                for (int a = 0; a < scans[j]->ncomp; ++a)
                    for (int b = 0; b < scans[i]->ncomp; ++b)
                        if (scans[j]->comp[a] == scans[i]->comp[b] && (scans[j]->ss == 0) == (scans[i]->ss == 0))
                            dep = true;
                if (dep) scans[j]->deps.push_back(int(i));
            }
        return true;
    }

    // --- progress between threads -----------------------------------------

    // Waits until scan s has finished block rows [0, rows) of component c.
    void WaitRows(const Scan& s, int c, int rows) {
        const int v = comps[size_t(c)].v;
        for (;;) {
            const int d = s.done.load(std::memory_order_acquire);
            if (d >= kAllDone || (s.ncomp > 1 ? d * v : d) >= rows) return;
            s.done.wait(d, std::memory_order_acquire);
        }
    }

    static void Publish(Scan& s, int value) {
        s.done.store(value, std::memory_order_release);
        s.done.notify_all();
    }

    // --- scans ----------------------------------------------------------------

    struct ScanState {
        BitReader br;
        int pred[4] = {};
        int eobrun = 0;
        int mcusLeft = 0;  // until the next restart marker
    };

    void DecodeBlock(const Scan& sc, int ci, Component& c, size_t block, ScanState& st) {
        BitReader& br = st.br;
        int16_t* coef = c.coef.data() + block * size_t(c.kept);
        uint64_t& nz = c.nz[block];
        if (sc.ss == 0) {  // DC
            if (sc.ah == 0) {
                const int s = br.Decode(*sc.dc[ci]);
                int diff = 0;
                if (s) {
                    if (s > 15) { br.corrupt = true; return; }
                    br.Need(s);
                    diff = BitReader::Extend(br.Get(s), s);
                }
                // Wraps like the 16-bit value stored: damaged data may add up
                // differences past any range.
                st.pred[ci] = int(uint32_t(st.pred[ci]) + uint32_t(diff));
                coef[0] = int16_t(uint32_t(st.pred[ci]) << sc.al);
            } else if (br.Bit()) {
                coef[0] = int16_t(coef[0] | (1 << sc.al));
            }
            return;
        }
        const HuffTable& ac = *sc.ac[ci];
        const int se = sc.se;
        if (sc.ah == 0) {  // first AC scan of a band
            if (st.eobrun > 0) { --st.eobrun; return; }
            for (int k = sc.ss; k <= se; ++k) {
                br.Need(32);
                const HuffTable::Fast f = ac.fast[br.buf >> (64 - kLookBits)];
                if (f.len) {
                    br.buf <<= f.len;
                    br.bits -= f.len;
                    k += f.run;
                    if (k > se) { br.corrupt = true; return; }
                    nz |= uint64_t(1) << k;
                    if (c.slot[k] >= 0) coef[c.slot[k]] = int16_t(uint32_t(int(f.value)) << sc.al);
                    continue;
                }
                const int rs = br.Decode(ac);
                const int r = rs >> 4, s = rs & 15;
                if (s) {
                    k += r;
                    if (k > se) { br.corrupt = true; return; }
                    br.Need(s);
                    const int val = BitReader::Extend(br.Get(s), s);
                    nz |= uint64_t(1) << k;
                    if (c.slot[k] >= 0) coef[c.slot[k]] = int16_t(uint32_t(val) << sc.al);
                } else if (r == 15) {
                    k += 15;
                } else {
                    st.eobrun = 1 << r;
                    if (r) {
                        br.Need(r);
                        st.eobrun += int(br.Get(r));
                    }
                    --st.eobrun;
                    return;
                }
            }
            return;
        }
        // Refinement of a band: one more bit for every non-zero coefficient,
        // and coefficients that become non-zero (always +-1 at this bit).
        const int p1 = 1 << sc.al, m1 = -p1;
        // One correction bit for each coefficient in corr (in zigzag order);
        // the bits of coefficients this scale does not keep are just skipped.
        auto refine = [&](uint64_t corr) {
            while (corr) {
                uint64_t chunk = corr;
                int n = __builtin_popcountll(chunk);
                if (n > 48) {  // more than the bit buffer holds: the lower half first
                    chunk = corr & 0xFFFFFFFFu;
                    n = __builtin_popcountll(chunk);
                }
                br.Need(n);
                const uint64_t v = br.buf >> (64 - n);
                br.buf <<= n;
                br.bits -= n;
                for (uint64_t apply = chunk & c.keptMask; apply; apply &= apply - 1) {
                    const int pos = __builtin_ctzll(apply);
                    const int idx = __builtin_popcountll(chunk & ((uint64_t(1) << pos) - 1));
                    if (v >> (n - 1 - idx) & 1) {
                        int16_t& cf = coef[c.slot[pos]];
                        if ((cf & p1) == 0) cf = int16_t(cf + (cf >= 0 ? p1 : m1));
                    }
                }
                corr &= ~chunk;
            }
        };
        const uint64_t upToSe = se == 63 ? ~uint64_t(0) : (uint64_t(1) << (se + 1)) - 1;
        int k = sc.ss;
        if (st.eobrun == 0) {
            for (; k <= se; ++k) {
                // A new coefficient's code and its sign bit in one look-up.
                br.Need(32);
                const HuffTable::Fast f = ac.fast[br.buf >> (64 - kLookBits)];
                int r, s;
                if (f.len && (f.value == 1 || f.value == -1)) {
                    br.buf <<= f.len;
                    br.bits -= f.len;
                    r = f.run;
                    s = f.value > 0 ? p1 : m1;
                } else {
                    const int rs = br.Decode(ac);
                    r = rs >> 4;
                    s = 0;
                    if (rs & 15) {
                        if ((rs & 15) != 1) br.corrupt = true;
                        s = br.Bit() ? p1 : m1;
                    } else if (r != 15) {
                        st.eobrun = 1 << r;
                        if (r) {
                            br.Need(r);
                            st.eobrun += int(br.Get(r));
                        }
                        break;
                    }
                }
                // Skip r zero coefficients, refining the non-zero ones met on
                // the way, to the zero coefficient the symbol is about.
                const uint64_t band = upToSe & (~uint64_t(0) << k);
                uint64_t zeros = ~nz & band;
                if (r < 4) {
                    // Most runs are short: pick without a loop whose length
                    // the branch predictor cannot guess.
                    const uint64_t z1 = zeros & (zeros - 1), z2 = z1 & (z1 - 1), z3 = z2 & (z2 - 1);
                    const uint64_t pick[4] = {zeros, z1, z2, z3};
                    zeros = pick[r];
                } else {
                    for (int i = 0; i < r && zeros; ++i) zeros &= zeros - 1;
                }
                const int target = zeros ? __builtin_ctzll(zeros) : se + 1;
                refine(nz & band & (target >= 64 ? ~uint64_t(0) : (uint64_t(1) << target) - 1));
                k = target;
                if (s) {
                    if (k > se) { br.corrupt = true; return; }
                    nz |= uint64_t(1) << k;
                    if (c.slot[k] >= 0) coef[c.slot[k]] = int16_t(s);
                }
            }
        }
        if (st.eobrun > 0 && k <= se) {
            // The rest of the band: only the non-zero coefficients take a bit.
            refine(nz & upToSe & (~uint64_t(0) << k));
        }
        if (st.eobrun > 0) --st.eobrun;
    }

    void RunScan(int index) {
        Scan& sc = *scans[size_t(index)];
        ScanState st;
        st.br.Start(sc.data, sc.dataEnd);
        st.mcusLeft = sc.restart;
        auto restartCheck = [&] {
            if (sc.restart == 0) return;
            if (st.mcusLeft == 0) {
                st.br.Restart();
                st.mcusLeft = sc.restart;
                std::fill(std::begin(st.pred), std::end(st.pred), 0);
                st.eobrun = 0;
            }
            --st.mcusLeft;
        };
        if (sc.ncomp == 1) {
            const int ci = sc.comp[0];
            Component& c = comps[size_t(ci)];
            for (int by = 0; by < c.realBh; ++by) {
                for (int d : sc.deps) WaitRows(*scans[size_t(d)], ci, by + 1);
                for (int bx = 0; bx < c.realBw; ++bx) {
                    restartCheck();
                    if (st.br.insufficient) continue;
                    DecodeBlock(sc, 0, c, size_t(by) * c.bw + bx, st);
                    if (st.br.bits < st.br.padBits) st.br.insufficient = true;
                }
                if (st.br.corrupt) break;
                Publish(sc, by + 1);
            }
        } else {
            for (int my = 0; my < mcusY; ++my) {
                for (int d : sc.deps)
                    for (int i = 0; i < sc.ncomp; ++i)
                        WaitRows(*scans[size_t(d)], sc.comp[i], (my + 1) * comps[size_t(sc.comp[i])].v);
                for (int mx = 0; mx < mcusX; ++mx) {
                    restartCheck();
                    if (st.br.insufficient) continue;
                    for (int i = 0; i < sc.ncomp; ++i) {
                        Component& c = comps[size_t(sc.comp[i])];
                        for (int y = 0; y < c.v; ++y)
                            for (int x = 0; x < c.h; ++x)
                                DecodeBlock(sc, i, c, size_t(my * c.v + y) * c.bw + size_t(mx * c.h + x), st);
                    }
                    if (st.br.bits < st.br.padBits) st.br.insufficient = true;
                }
                if (st.br.corrupt) break;
                Publish(sc, my + 1);
            }
        }
        if (st.br.corrupt) corrupt.store(true);
        Publish(sc, kAllDone);
    }

    // --- output -----------------------------------------------------------

    // One block's kept coefficients to mh x mv pixels (level-shifted, clamped).
    static void Idct(const Component& c, const int16_t* coef, uint64_t nz, uint8_t* dst, size_t stride) {
        // Rows below the last one with a non-zero coefficient add nothing
        // (photos have few high frequencies; flat chroma blocks are DC only).
        const uint64_t ac = nz & c.keptMask & ~uint64_t(1);
        if (!ac) {
            const float dc = float(coef[0]) * c.quantF[0] * c.th[0] * c.tv[0] + 128.5f;
            const uint8_t v = uint8_t(dc <= 0 ? 0 : (dc >= 255 ? 255 : int(dc)));
            for (int j = 0; j < c.mv; ++j) std::memset(dst + size_t(j) * stride, v, size_t(c.mh));
            return;
        }
        int nr = c.kv;
        while (nr > 1 && !(ac & c.rowsFrom[nr - 1])) --nr;
        float tmp[8 * 32];  // up to 8 rows of 32 samples (4x chroma at full scale)
        c.rows(c, coef, nr, tmp);
        c.cols(c, tmp, nr, dst, stride);
    }

    // n chroma samples to 2n: each output a 3:1 mix of its own sample and the
    // nearer neighbour (libjpeg's "fancy" upsampling, same rounding).
    static void WidenRow(const uint8_t* in, uint8_t* out, int n) {
        if (n == 1) {
            out[0] = out[1] = in[0];
            return;
        }
        for (int i = 0; i < n; ++i) {
            const int c3 = in[i] * 3;
            const int left = in[i > 0 ? i - 1 : 0], right = in[i + 1 < n ? i + 1 : n - 1];
            out[2 * i] = uint8_t((c3 + left + 1) >> 2);
            out[2 * i + 1] = uint8_t((c3 + right + 2) >> 2);
        }
    }

    // MCU rows [r0, r1) to pixels, once every scan has passed them.
    void RunOutput(int r0, int r1) {
        for (const auto& s : scans)
            for (int i = 0; i < s->ncomp; ++i) {
                const Component& c = comps[size_t(s->comp[i])];
                WaitRows(*s, s->comp[i], std::min(r1 * c.v, s->ncomp > 1 ? c.bh : c.realBh));
            }
        const int planeW = mcusX * hmax * m;
        const int rowsPx = (r1 - r0) * vmax * m;
        std::vector<uint8_t> planes(size_t(planeW) * rowsPx * comps.size());
        for (size_t ci = 0; ci < comps.size(); ++ci) {
            const Component& c = comps[ci];
            uint8_t* plane = planes.data() + ci * size_t(planeW) * rowsPx;  // a half-width one uses the left half
            for (int by = r0 * c.v; by < r1 * c.v; ++by)
                for (int bx = 0; bx < c.bw; ++bx)
                    Idct(c, c.coef.data() + (size_t(by) * c.bw + bx) * size_t(c.kept), c.nz[size_t(by) * c.bw + bx],
                         plane + size_t(by - r0 * c.v) * c.mv * planeW + size_t(bx) * c.mh, size_t(planeW));
        }
        const bool widen = comps.size() == 3 && comps[1].halfWidth;
        std::vector<uint8_t> wide(widen ? size_t(planeW) * 2 : 0);
        const int y0 = r0 * vmax * m, y1 = std::min(out.height(), r1 * vmax * m);
        const int w = out.width();
        for (int y = y0; y < y1; ++y) {
            auto* o = reinterpret_cast<uint32_t*>(outBits + y * outStride);
            const uint8_t* py = planes.data() + size_t(y - y0) * planeW;
            if (comps.size() == 1) {
                for (int x = 0; x < w; ++x) o[x] = 0xFF000000u | uint32_t(py[x]) * 0x010101u;
                continue;
            }
            const uint8_t* pb = py + size_t(planeW) * rowsPx;
            const uint8_t* pr = pb + size_t(planeW) * rowsPx;
            if (widen) {
                WidenRow(pb, wide.data(), (w + 1) / 2);
                WidenRow(pr, wide.data() + planeW, (w + 1) / 2);
                pb = wide.data();
                pr = wide.data() + planeW;
            }
            for (int x = 0; x < w; ++x) {
                // JFIF YCbCr -> RGB in 16.16 fixed point.
                const int Y = py[x] << 16, cb = pb[x] - 128, cr = pr[x] - 128;
                int r = (Y + 91881 * cr + 32768) >> 16;
                int g = (Y - 22554 * cb - 46802 * cr + 32768) >> 16;
                int b = (Y + 116130 * cb + 32768) >> 16;
                r = r < 0 ? 0 : (r > 255 ? 255 : r);
                g = g < 0 ? 0 : (g > 255 ? 255 : g);
                b = b < 0 ? 0 : (b > 255 ? 255 : b);
                o[x] = 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
            }
        }
    }

    QImage Run() {
        const QSize sz = ScaledSize(width, height, m);
        {
            // The picture's memory from calloc too (freed with the picture):
            // no fill before the rows are written.
            auto* store = new ZeroedArray<uint32_t>();
            if (!store->Allocate(size_t(sz.width()) * size_t(sz.height()))) {
                delete store;
                return {};
            }
            out = QImage(reinterpret_cast<uchar*>(store->data()), sz.width(), sz.height(), qsizetype(sz.width()) * 4,
                         QImage::Format_RGB32, [](void* a) { delete static_cast<ZeroedArray<uint32_t>*>(a); }, store);
        }
        if (out.isNull()) return {};
        outBits = out.bits();
        outStride = out.bytesPerLine();
        // Tasks in file order: the scans, then bands of output rows. Threads
        // take the next task and wait only on earlier tasks, which are always
        // being run, so any number of threads (one included) finishes.
        const int bands = Bands();
        const int ntasks = int(scans.size()) + bands;
        std::atomic<int> next{0};
        auto work = [&] {
            for (;;) {
                const int t = next.fetch_add(1);
                if (t >= ntasks) return;
                if (t < int(scans.size())) {
                    RunScan(t);
                } else {
                    const int b = t - int(scans.size());
                    RunOutput(int(qint64(mcusY) * b / bands), int(qint64(mcusY) * (b + 1) / bands));
                }
            }
        };
        PhotoParallel::For(PhotoParallel::Threads(), 1, [&](int b, int e) {
            for (int i = b; i < e; ++i) work();
        });
        if (corrupt.load()) return {};
        return out;
    }
};

}  // namespace

bool ReadHeader(const uint8_t* data, size_t size, Header* header) {
    Decoder d;
    Header h;
    if (!d.Parse(data, size, true, &h)) return false;
    h.scans = CountScans(data, size, PhotoLimits::MaxScans);
    if (header) *header = h;
    return true;
}

QSize ScaledSize(int width, int height, int m) {
    return QSize(int((qint64(width) * m + 7) / 8), int((qint64(height) * m + 7) / 8));
}

QImage Decode(const uint8_t* data, size_t size, int m) {
    if (m < 1 || m > 8) return {};
    auto d = std::make_unique<Decoder>();
    if (!d->Parse(data, size, false, nullptr)) return {};
    if (!d->Allocate(m)) return {};
    return d->Run();
}

}  // namespace ProgressiveJpeg
