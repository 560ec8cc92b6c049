#pragma once
// The entropy-coded side of the progressive JPEG decoder: Huffman tables with
// one-step look-ups, and the bit reader over a scan's data. Internal to
// ProgressiveJpeg.cpp, and kept in a header so the per-code paths inline
// into the decoder.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace ProgressiveJpeg::Entropy {

constexpr int kLookBits = 10;

struct HuffTable {
    // Lookup on the next kLookBits bits: length << 8 | symbol, 0 = longer code.
    uint16_t look[1 << kLookBits] = {};
    int32_t maxcode[18] = {};  // largest code of each length, -1 when none
    int32_t valoff[18] = {};   // index of the first symbol of each length minus its code
    uint8_t vals[256] = {};
    // For AC tables: codes whose value bits fit in the lookahead too, decoded
    // in one step (len 0 = not such a code).
    struct Fast { int16_t value; uint8_t run; uint8_t len; };
    Fast fast[1 << kLookBits] = {};

    // counts: codes of each length 1..16; symbols: n of them, n the sum of counts.
    bool Build(const uint8_t counts[16], const uint8_t* symbols, int n) {
        if (n > 256) return false;
        std::memcpy(vals, symbols, size_t(n));
        std::fill(std::begin(look), std::end(look), uint16_t(0));
        int code = 0, k = 0;
        for (int len = 1; len <= 16; ++len) {
            const int cnt = counts[len - 1];
            // Codes of this length run from code to code + cnt - 1 and must
            // fit in len bits, or the look-up fill below runs past its table.
            if (code + cnt > (1 << len)) return false;
            valoff[len] = k - code;
            if (cnt) {
                for (int i = 0; i < cnt; ++i, ++k, ++code) {
                    if (len <= kLookBits) {
                        const int shift = kLookBits - len;
                        for (int f = 0; f < (1 << shift); ++f)
                            look[(code << shift) | f] = uint16_t(len << 8 | vals[k]);
                    }
                }
                maxcode[len] = code - 1;
            } else {
                maxcode[len] = -1;
            }
            code <<= 1;
        }
        maxcode[17] = INT32_MAX;
        for (int i = 0; i < (1 << kLookBits); ++i) {
            fast[i] = Fast{0, 0, 0};
            const int len = look[i] >> 8, rs = look[i] & 0xFF, sz = rs & 15;
            if (!len || !sz || len + sz > kLookBits) continue;
            const int v = (i >> (kLookBits - len - sz)) & ((1 << sz) - 1);
            const int val = v < (1 << (sz - 1)) ? v - (1 << sz) + 1 : v;
            fast[i] = Fast{int16_t(val), uint8_t(rs >> 4), uint8_t(len + sz)};
        }
        return true;
    }
};

// Entropy-coded data reader: byte stuffing removed, zeros fed after a marker
// or the end of the data (what decoders do with a truncated scan).
struct BitReader {
    const uint8_t* p = nullptr;
    const uint8_t* end = nullptr;
    uint64_t buf = 0;
    int bits = 0;
    bool atMarker = false;
    bool corrupt = false;
    // Zero bits fed after the data ended (always the last ones in buf). When
    // a block needed them the rest of the interval is left undecoded, as
    // libjpeg does, rather than filled with codes read from zeros.
    int padBits = 0;
    bool insufficient = false;

    void Start(const uint8_t* b, const uint8_t* e) {
        p = b;
        end = e;
        buf = 0;
        bits = 0;
        atMarker = false;
        padBits = 0;
        insufficient = false;
    }

    static bool HasFF(uint64_t w) {
        const uint64_t v = ~w;
        return ((v - 0x0101010101010101ULL) & ~v & 0x8080808080808080ULL) != 0;
    }

    void Refill() {
        if (!atMarker && end - p >= 8) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            if (!HasFF(w)) {
                w = __builtin_bswap64(w);
                const int n = (64 - bits) >> 3;
                buf |= (n == 8 ? w : (w >> (64 - 8 * n))) << (64 - 8 * n - bits);
                p += n;
                bits += 8 * n;
                return;
            }
        }
        while (bits <= 56) {
            uint64_t b = 0;
            while (!atMarker) {
                if (p >= end) { atMarker = true; break; }
                if (*p != 0xFF) { b = *p++; break; }
                if (p + 1 >= end) { atMarker = true; break; }
                if (p[1] == 0x00) { b = 0xFF; p += 2; break; }
                if (p[1] == 0xFF) { ++p; continue; }  // fill byte before a marker
                atMarker = true;                       // a marker: the segment ends here
            }
            buf |= b << (56 - bits);
            bits += 8;
            if (atMarker) padBits += 8;
        }
    }

    inline void Need(int n) {
        if (bits < n) Refill();
    }
    inline uint32_t Get(int n) {  // n in 1..16, after Need
        const uint32_t v = uint32_t(buf >> (64 - n));
        buf <<= n;
        bits -= n;
        return v;
    }
    inline int Bit() {
        Need(1);
        return int(Get(1));
    }
    inline int Decode(const HuffTable& t) {
        Need(32);
        const uint16_t e = t.look[buf >> (64 - kLookBits)];
        if (e) {
            const int len = e >> 8;
            buf <<= len;
            bits -= len;
            return e & 0xFF;
        }
        for (int len = kLookBits + 1; len <= 16; ++len) {
            const int32_t code = int32_t(buf >> (64 - len));
            if (code <= t.maxcode[len]) {
                buf <<= len;
                bits -= len;
                return t.vals[(t.valoff[len] + code) & 0xFF];
            }
        }
        corrupt = true;  // no such code: drop a bit so the scan still ends
        buf <<= 1;
        bits -= 1;
        return 0;
    }
    static inline int Extend(uint32_t v, int s) {
        return int(v) < (1 << (s - 1)) ? int(v) - (1 << s) + 1 : int(v);
    }

    // Moves past the restart marker that ends an interval.
    void Restart() {
        buf = 0;
        bits = 0;
        atMarker = false;
        padBits = 0;
        insufficient = false;
        while (p + 1 < end) {
            if (p[0] == 0xFF && p[1] >= 0xD0 && p[1] <= 0xD7) { p += 2; return; }
            if (p[0] == 0xFF && p[1] != 0x00 && p[1] != 0xFF) return;  // another marker: data missing
            ++p;
        }
    }
};

}  // namespace ProgressiveJpeg::Entropy
