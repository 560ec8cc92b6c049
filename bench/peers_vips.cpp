// libvips's nearest operations through its C API, on a 3-band uchar copy of
// the picture (vips's native layout). The operation cache is off so every
// run computes; the result is written to memory, which runs the pipeline.
#include "peers.h"

#include <vips/vips.h>

#include <QMap>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Peers {

namespace {
// Null until VipsInit succeeds, and VipsRun returns false while it is.
VipsImage* Src = nullptr;
// Interleaved R, G, B bytes that Src is built on; kept at namespace scope because the image reads
// this buffer rather than holding its own copy.
std::vector<uchar> Pixels;

// Unrefs every image made during one run.
struct Refs {
    // Every image added is released when the Refs goes out of scope, including on an early return
    // after a failed step; the output of a failing call is never added.
    std::vector<VipsImage*> list;
    VipsImage* Add(VipsImage* i) { list.push_back(i); return i; }
    ~Refs() { for (auto* i : list) if (i) g_object_unref(i); }
};

// Writing to memory makes vips compute the whole pipeline; the buffer is freed at once, so only
// the work is timed. False for a null image or a failed write.
bool Finish(VipsImage* out) {
    if (!out) return false;
    size_t size = 0;
    void* mem = vips_image_write_to_memory(out, &size);
    if (!mem) return false;
    g_free(mem);
    return true;
}

// The matrix image carries scale and offset; convolution divides the sum by scale and adds offset,
// which is how Emboss puts flat areas at 128.
VipsImage* Matrix(int w, int h, const std::vector<double>& v, double scale = 1, double offset = 0) {
    VipsImage* m = vips_image_new_matrix_from_array(w, h, v.data(), int(v.size()));
    vips_image_set_double(m, "scale", scale);
    vips_image_set_double(m, "offset", offset);
    return m;
}

// The angle is turn times pi. At turn 0 (c = 1, s = 0) the matrix is the identity, first row 1, 0,
// 0; at 0.5 (c = 0, s = 1) the first row is 0, 0, 1, so red takes the old blue. Each row sums to 1
// at any angle, so greys stay grey.
std::vector<double> Hue(double turn) {
    const double a = turn * M_PI, c = std::cos(a), s = std::sin(a);
    return {0.213 + c * 0.787 - s * 0.213, 0.715 - c * 0.715 - s * 0.715, 0.072 - c * 0.072 + s * 0.928,
            0.213 - c * 0.213 + s * 0.143, 0.715 + c * 0.285 + s * 0.140, 0.072 - c * 0.072 - s * 0.283,
            0.213 - c * 0.213 - s * 0.787, 0.715 - c * 0.715 + s * 0.715, 0.072 + c * 0.928 + s * 0.072};
}

// Lens by coordinate remapping (vips_mapim), the vips way to distort.
bool Lens(Refs& r, double cx, double cy, double rx, double ry, double mag) {
    // For every output pixel, idx gets the source coordinate to sample: xy holds x and y in two
    // bands, d is the offset from the centre, and mapped is centre + d / mag. Inside the ellipse
    // the sample comes from mag times closer to the centre, which enlarges; outside, xy is kept
    // and the pixel is unchanged.
    VipsImage *xy, *d, *mapped, *sq, *e, *bm, *mask, *idx, *out;
    const int w = Src->Xsize, h = Src->Ysize;
    if (vips_xyz(&xy, w, h, NULL)) return false;
    r.Add(xy);
    double a1[2] = {1, 1}, b1[2] = {-cx, -cy};
    if (vips_linear(xy, &d, a1, b1, 2, NULL)) return false;
    r.Add(d);
    double a2[2] = {1 / mag, 1 / mag}, b2[2] = {cx, cy};
    if (vips_linear(d, &mapped, a2, b2, 2, NULL)) return false;
    r.Add(mapped);
    if (vips_multiply(d, d, &sq, NULL)) return false;
    r.Add(sq);
    double a3[2] = {1 / (rx * rx), 1 / (ry * ry)}, b3[2] = {0, 0};
    if (vips_linear(sq, &e, a3, b3, 2, NULL)) return false;
    r.Add(e);
    if (vips_bandmean(e, &bm, NULL)) return false;
    r.Add(bm);
    // The band mean halves dx²/rx² + dy²/ry², so below 0.5 means inside the ellipse. For 800 x 600
    // Magnify: ry 150, rx 225, centre (400, 300); pixel (500, 300) gives 0.198 / 2 = 0.099,
    // inside, and samples (450, 300).
    if (vips_relational_const1(bm, &mask, VIPS_OPERATION_RELATIONAL_LESS, 0.5, NULL)) return false;
    r.Add(mask);
    if (vips_ifthenelse(mask, mapped, xy, &idx, NULL)) return false;
    r.Add(idx);
    VipsInterpolate* bilinear = vips_interpolate_new("bilinear");
    const int fail = vips_mapim(Src, &out, idx, "interpolate", bilinear, NULL);
    g_object_unref(bilinear);
    if (fail) return false;
    r.Add(out);
    return Finish(out);
}

}  // namespace

void VipsInit(const char* argv0, const QImage& img) {
    // VIPS_INIT returns nonzero on failure; Src then stays null and every VipsRun reports false.
    if (VIPS_INIT(argv0)) return;
    // A cache of size zero keeps vips from reusing an earlier identical result, so each timed run
    // does the work.
    vips_cache_set_max(0);
    const int w = img.width(), h = img.height();
    Pixels.resize(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        // Each 32-bit pixel is read as a QRgb and its pad byte dropped.
        const QRgb* s = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        uchar* d = Pixels.data() + size_t(y) * w * 3;
        for (int x = 0; x < w; ++x) {
            d[3 * x] = uchar(qRed(s[x]));
            d[3 * x + 1] = uchar(qGreen(s[x]));
            d[3 * x + 2] = uchar(qBlue(s[x]));
        }
    }
    Src = vips_image_new_from_memory(Pixels.data(), Pixels.size(), w, h, 3, VIPS_FORMAT_UCHAR);
    // Marked sRGB so conversions to B_W know what they start from.
    Src->Type = VIPS_INTERPRETATION_sRGB;
}

QString VipsVersion() { return QString::fromLatin1(vips_version_string()); }

QString VipsOpName(const QString& f) {
    static const QMap<QString, QString> n = {
        {"Monochrome", "colourspace B_W"},     {"Sepia", "recomb 3x3 + cast"},
        {"PaperSketch", "B_W, invert, gaussblur 3, divide (dodge)"},
        {"Pixelate", "shrink + zoom"},          {"Emboss", "conv 7x7 integer on B_W"},
        {"Sharpen", "conv 3x3 integer"},        {"Contrast", "linear (uchar)"},
        {"Crop", "extract_area"},               {"Magnify", "mapim (xyz lens map)"},
        {"SmoothMagnify", "mapim (xyz lens map)"}, {"Invert", "invert"},
        {"HueAdjust", "recomb 3x3 + cast"},
        {"SquareWhite", "gravity centre, extend white"},
        {"SquareBlur", "extract, shrink, gaussblur, resize, insert"},
        {"AutoEnhance", "hist_find, linear (uchar)"}};
    return n.value(f);
}

bool VipsRun(const QString& f) {
    if (!Src) return false;
    Refs r;
    VipsImage *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *e = nullptr, *out = nullptr;
    const int w = Src->Xsize, h = Src->Ysize;
    if (f == "Monochrome") {
        if (vips_colourspace(Src, &out, VIPS_INTERPRETATION_B_W, NULL)) return false;
        return Finish(r.Add(out));
    }
    if (f == "Sepia" || f == "HueAdjust") {
        std::vector<double> m;
        if (f == "Sepia") {
            const double s[9] = {0.393, 0.769, 0.189, 0.349, 0.686, 0.168, 0.272, 0.534, 0.131};
            // i % 4 == 0 picks 0, 4 and 8, the diagonal, so the matrix is half identity plus half
            // sepia, e.g. m[0] = 0.5 + 0.1965 = 0.6965.
            for (int i = 0; i < 9; ++i) m.push_back(0.5 * ((i % 4) == 0 ? 1.0 : 0.0) + 0.5 * s[i]);
        } else {
            m = Hue(0.5);
        }
        VipsImage* mat = r.Add(Matrix(3, 3, m));
        if (vips_recomb(Src, &a, mat, NULL)) return false;
        r.Add(a);
        // Recomb gives floats and rows can sum above 1 (Sepia's first is about 1.18), so the cast
        // to uchar also clips values above 255.
        if (vips_cast_uchar(a, &out, NULL)) return false;
        return Finish(r.Add(out));
    }
    if (f == "PaperSketch") {
        if (vips_colourspace(Src, &a, VIPS_INTERPRETATION_B_W, NULL)) return false;
        r.Add(a);
        if (vips_invert(a, &b, NULL)) return false;
        r.Add(b);
        if (vips_gaussblur(b, &c, 3.0, NULL)) return false;
        r.Add(c);
        // Colour dodge: out = 255 a / (256 − blur). E.g. a = 200 with a blurred inverse of 55
        // gives 51000 / 201 ≈ 253.7, cast to 253.
        if (vips_linear1(c, &d, -1.0, 256.0, NULL)) return false;  // 256 - blur, never 0
        r.Add(d);
        VipsImage* num;
        if (vips_linear1(a, &num, 255.0, 0.0, NULL)) return false;
        r.Add(num);
        if (vips_divide(num, d, &e, NULL)) return false;
        r.Add(e);
        if (vips_cast_uchar(e, &out, NULL)) return false;
        return Finish(r.Add(out));
    }
    if (f == "Pixelate") {
        // Rounds w / 25 up for about 25 blocks across: w = 1000 gives 40, w = 1001 gives 41.
        const int block = (w + 24) / 25;
        if (vips_shrink(Src, &a, block, block, NULL)) return false;
        r.Add(a);
        if (vips_zoom(a, &out, block, block, NULL)) return false;
        return Finish(r.Add(out));
    }
    if (f == "Emboss") {
        if (vips_colourspace(Src, &a, VIPS_INTERPRETATION_B_W, NULL)) return false;
        r.Add(a);
        std::vector<double> m(49, 0.0);
        // Only two opposite corners are set, so each output is twice their difference plus 128;
        // flat areas come out 128.
        m[0] = -2;
        m[48] = 2;
        VipsImage* mat = r.Add(Matrix(7, 7, m, 1, 128));
        if (vips_conv(a, &out, mat, "precision", VIPS_PRECISION_INTEGER, NULL)) return false;
        return Finish(r.Add(out));
    }
    if (f == "Sharpen") {
        // The kernel sums to 1, so flat areas keep their value.
        VipsImage* mat = r.Add(Matrix(3, 3, {0, -1, 0, -1, 5, -1, 0, -1, 0}));
        if (vips_conv(Src, &out, mat, "precision", VIPS_PRECISION_INTEGER, NULL)) return false;
        return Finish(r.Add(out));
    }
    if (f == "Contrast") {
        // Pivot at 127.5: v becomes 1.5 v − 63.75, so 127.5 stays, 200 becomes 236.25 and 0 drops
        // below 0; "uchar" makes the output 8-bit.
        if (vips_linear1(Src, &out, 1.5, 127.5 * (1 - 1.5), "uchar", TRUE, NULL)) return false;
        return Finish(r.Add(out));
    }
    if (f == "Crop") {
        if (vips_extract_area(Src, &out, 0, 0, 150, 150, NULL)) return false;
        return Finish(r.Add(out));
    }
    if (f == "Magnify" || f == "SmoothMagnify") {
        // An ellipse 1.5 times as wide as tall with magnification 2; SmoothMagnify differs only in
        // the larger radius.
        const double ry = (f == "Magnify" ? 0.25 : 0.4) * std::min(w, h);
        return Lens(r, w / 2.0, h / 2.0, ry * 1.5, ry, 2.0);
    }
    if (f == "Invert") {
        if (vips_invert(Src, &out, NULL)) return false;
        return Finish(r.Add(out));
    }
    if (f == "SquareWhite" || f == "SquareBlur") {
        const int side = std::max(w, h), m = std::min(w, h);
        if (f == "SquareWhite") {
            if (vips_gravity(Src, &out, VIPS_COMPASS_DIRECTION_CENTRE, side, side, "extend", VIPS_EXTEND_WHITE, NULL))
                return false;
            return Finish(r.Add(out));
        }
        // As ours: the middle square averaged down to about 96 x 96, blurred
        // there, enlarged to the square, the photo laid in the middle.
        const int k = std::max(1, m / 96);
        if (vips_extract_area(Src, &a, (w - m) / 2, (h - m) / 2, m, m, NULL)) return false;
        r.Add(a);
        if (vips_shrink(a, &b, k, k, NULL)) return false;
        r.Add(b);
        if (vips_gaussblur(b, &c, 4.5, NULL)) return false;
        r.Add(c);
        VipsKernel kernel = VIPS_KERNEL_LINEAR;
        // Separate horizontal and vertical factors reach exactly side x side, e.g. 800 / 100 = 8
        // on both axes.
        if (vips_resize(c, &d, double(side) / c->Xsize, "vscale", double(side) / c->Ysize, "kernel", kernel, NULL)) return false;
        r.Add(d);
        // Src goes inside d, so the output keeps d's side x side size; for 800 x 600 the photo
        // lands at (0, 100).
        if (vips_insert(d, Src, &out, (side - w) / 2, (side - h) / 2, NULL)) return false;
        return Finish(r.Add(out));
    }
    if (f == "AutoEnhance") {
        // One histogram of the three bands, the 0.5 % and 99.5 % points of
        // each, and a stretch of each band.
        if (vips_hist_find(Src, &a, NULL)) return false;
        r.Add(a);
        size_t size = 0;
        // The histogram is 256 x 1 with one uint band per colour, interleaved, so the count of
        // value v in band b is at v * 3 + b.
        auto* hist = static_cast<unsigned int*>(vips_image_write_to_memory(a, &size));
        if (!hist) return false;
        const double total = double(w) * h, clip = total * 0.005;
        double mul[3], add[3];
        for (int band = 0; band < 3; ++band) {
            int lo = 0, hi = 255;
            // lo climbs while the running count from the dark end stays within clip; hi does the
            // same from the light end. 800 x 600 gives clip 2400.
            for (double acc = 0; lo < 255 && (acc += hist[lo * 3 + band]) <= clip;) ++lo;
            for (double acc = 0; hi > 0 && (acc += hist[hi * 3 + band]) <= clip;) --hi;
            // A range under 64 is widened to 64 around its middle, bounding the gain near 4 and
            // avoiding a zero divisor: lo 100, hi 120 become 78 and 142.
            if (hi - lo < 64) { lo = std::max(0, (hi + lo) / 2 - 32); hi = std::min(255, lo + 64); }
            // Maps lo to 0 and hi to 255: lo 10, hi 240 give mul ≈ 1.109 and add ≈ −11.09.
            mul[band] = 255.0 / (hi - lo);
            add[band] = -lo * mul[band];
        }
        g_free(hist);
        if (vips_linear(Src, &out, mul, add, 3, "uchar", TRUE, NULL)) return false;
        return Finish(r.Add(out));
    }
    // Filters with no vips counterpart report false.
    return false;
}

}  // namespace Peers
