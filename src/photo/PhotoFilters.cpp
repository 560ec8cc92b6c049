/*
 * Implements the filter base class's value store and the registry of concrete filters. Each
 * filter's constructor fills its descriptor Rec with a name, a description and parameter records
 * through AddFloat and AddPoint, and Process later reads those parameters by index in the order
 * they were added. Setters find values by name case-insensitively and clamp them into Min and Max.
 * Apply converts the picture to RGB32 or ARGB32 and hands it to Process; reading the bitmap
 * "Output" runs Apply on the stored Input. CreateFilter and FilterNames both walk kRegistry, and
 * the neutral filter is built apart from it.
 */
#include "photo/PhotoFilters.h"

#include "photo/FilterKernels.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace PhotoFilters {

// Pictures already in RGB32 or ARGB32 are returned as they are; any other format is converted, to
// ARGB32 when it has alpha (for example ARGB32_Premultiplied) and to RGB32 otherwise (for example
// RGB888).
QImage Normalized(const QImage& img) {
    switch (img.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32: return img;
    default: return img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    }
}

// --- values --------------------------------------------------------------

int TFilter::Find(const QString& name) const {
    // Linear search: the first value whose name matches without regard to case wins, so a
    // duplicate name added later can never be reached by name; -1 when nothing matches.
    for (int i = 0; i < Rec.Values.size(); ++i)
        if (Rec.Values[i].Name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Value starts at Default without clamping. The order of AddFloat and AddPoint calls fixes the
// index that F() and P() use in Process, so reordering them changes which parameter each filter
// reads.
void TFilter::AddFloat(const QString& name, const QString& desc, double min, double max, double def, bool length) {
    TFilterValueRec v;
    v.PictureLength = length;
    v.Name = name;
    v.Desc = desc;
    v.ValueType = TFilterValueType::Float;
    v.Min = min;
    v.Max = max;
    v.Default = def;
    v.Value = def;
    Rec.Values.append(v);
}

// Points get fixed bounds of 0..65535 on both axes, so a later SetPoint can never store a negative
// coordinate.
void TFilter::AddPoint(const QString& name, const QString& desc, QPointF def) {
    TFilterValueRec v;
    v.Name = name;
    v.Desc = desc;
    v.ValueType = TFilterValueType::Point;
    v.Min = QPointF(0, 0);
    v.Max = QPointF(65535, 65535);
    v.Default = def;
    v.Value = def;
    Rec.Values.append(v);
}

void TFilter::SetFloat(const QString& name, double val) {
    const int i = Find(name);
    // Unknown names, point values and NaN or infinite numbers are ignored, leaving the old value;
    // anything else is clamped, so Sepia's Amount set to 1.7 becomes 1.
    if (i < 0 || Rec.Values[i].ValueType != TFilterValueType::Float || !std::isfinite(val)) return;
    auto& v = Rec.Values[i];
    v.Value = std::clamp(val, v.Min.toDouble(), v.Max.toDouble());
}

double TFilter::GetFloat(const QString& name) const {
    const int i = Find(name);
    // A missing or non-float name gives 0.0, which looks the same as a real zero; HasValue tells
    // them apart.
    return i >= 0 && Rec.Values[i].ValueType == TFilterValueType::Float ? Rec.Values[i].Value.toDouble() : 0.0;
}

void TFilter::SetPoint(const QString& name, QPointF p) {
    const int i = Find(name);
    if (i < 0 || Rec.Values[i].ValueType != TFilterValueType::Point) return;
    auto& v = Rec.Values[i];
    const QPointF lo = v.Min.toPointF(), hi = v.Max.toPointF();
    // Each axis is clamped on its own: (-5, 70000) becomes (0, 65535).
    v.Value = QPointF(std::clamp(p.x(), lo.x(), hi.x()), std::clamp(p.y(), lo.y(), hi.y()));
}

QPointF TFilter::GetPoint(const QString& name) const {
    const int i = Find(name);
    return i >= 0 && Rec.Values[i].ValueType == TFilterValueType::Point ? Rec.Values[i].Value.toPointF() : QPointF();
}

void TFilter::SetBitmap(const QString& name, const QImage& img) {
    // Only "Input" is stored; any other name is ignored.
    if (name.compare(QLatin1String("Input"), Qt::CaseInsensitive) == 0) Input = img;
}

QImage TFilter::GetBitmap(const QString& name) const {
    // Nothing is cached: every read of "Output" runs the whole filter again on the current Input
    // and current values.
    if (name.compare(QLatin1String("Output"), Qt::CaseInsensitive) == 0) return Apply(Input);
    if (name.compare(QLatin1String("Input"), Qt::CaseInsensitive) == 0) return Input;
    return {};
}

QImage TFilter::Apply(const QImage& input) const {
    // A null input gives a null result before conversion, so Process always receives a non-null
    // RGB32 or ARGB32 picture.
    if (input.isNull()) return {};
    return Process(Normalized(input));
}

// --- the filters ---------------------------------------------------------

namespace {

using Matrix = double[3][3];

class TNeutralFilter : public TFilter {
public:
    // Empty name and no values; it is not in kRegistry, so only CreateNeutralFilter makes it.
    TNeutralFilter() { Rec.Name = QString(); }
    QString ClassName() const override { return QStringLiteral("TNeutralFilter"); }
protected:
    // Returns the picture Apply already normalized, so its format can differ from the caller's
    // picture.
    QImage Process(const QImage& in) const override { return in; }
};

class TMonochromeFilter : public TFilter {
public:
    TMonochromeFilter() { Rec.Name = QStringLiteral("Monochrome"); Rec.Desc = QStringLiteral("Grey levels of the picture"); }
    QString ClassName() const override { return QStringLiteral("TMonochromeFilter"); }
protected:
    QImage Process(const QImage& in) const override {
        // All three rows hold the same weights, so R, G and B each become 0.299R + 0.587G +
        // 0.114B; pure red 255 gives about 76 in every channel.
        const Matrix m = {{0.299, 0.587, 0.114}, {0.299, 0.587, 0.114}, {0.299, 0.587, 0.114}};
        const double off[3] = {0, 0, 0};
        return PhotoKernels::ColorMatrix(in, m, off);
    }
};

class TSepiaFilter : public TFilter {
public:
    TSepiaFilter() {
        Rec.Name = QStringLiteral("Sepia");
        Rec.Desc = QStringLiteral("Old brown photograph tone");
        AddFloat(QStringLiteral("Amount"), QStringLiteral("Strength of the tone"), 0, 1, 0.5);
    }
    QString ClassName() const override { return QStringLiteral("TSepiaFilter"); }
protected:
    QImage Process(const QImage& in) const override {
        const Matrix s = {{0.393, 0.769, 0.189}, {0.349, 0.686, 0.168}, {0.272, 0.534, 0.131}};
        const double a = F(0);
        Matrix m;
        // Blends the identity with the sepia matrix by Amount: a = 0 leaves colours unchanged, a =
        // 1 is full sepia, and a = 0.5 gives m[0][0] = 0.5 + 0.1965 = 0.6965.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) m[r][c] = (r == c ? 1.0 - a : 0.0) + a * s[r][c];
        const double off[3] = {0, 0, 0};
        return PhotoKernels::ColorMatrix(in, m, off);
    }
};

class TPaperSketchFilter : public TFilter {
public:
    TPaperSketchFilter() {
        Rec.Name = QStringLiteral("PaperSketch");
        Rec.Desc = QStringLiteral("Pencil drawing on paper");
        AddFloat(QStringLiteral("brushSize"), QStringLiteral("Width of the pencil strokes"), 0.6, 10, 3, true);
    }
    QString ClassName() const override { return QStringLiteral("TPaperSketchFilter"); }
protected:
    QImage Process(const QImage& in) const override { return PhotoKernels::Sketch(in, F(0)); }
};

class TPixelateFilter : public TFilter {
public:
    TPixelateFilter() {
        Rec.Name = QStringLiteral("Pixelate");
        Rec.Desc = QStringLiteral("Large square blocks");
        AddFloat(QStringLiteral("BlockCount"), QStringLiteral("Blocks across the picture"), 1, 1000, 25);
    }
    QString ClassName() const override { return QStringLiteral("TPixelateFilter"); }
protected:
    QImage Process(const QImage& in) const override {
        // BlockCount blocks across the width, square blocks.
        const double count = std::max(1.0, F(0));
        // Block side is ceil(width / count), at least 1: a 1000-pixel-wide picture with 25 blocks
        // gives 40-pixel blocks; 1000 blocks on a 300-pixel width gives ceil(0.3) = 1.
        return PhotoKernels::Pixelate(in, std::max(1, int(std::ceil(in.width() / count))));
    }
};

class TEmbossFilter : public TFilter {
public:
    TEmbossFilter() {
        Rec.Name = QStringLiteral("Emboss");
        Rec.Desc = QStringLiteral("Relief pressed into metal");
        AddFloat(QStringLiteral("Amount"), QStringLiteral("Depth of the relief"), 0, 1, 0.5);
        AddFloat(QStringLiteral("Width"), QStringLiteral("Width of the relief edges"), 0, 10, 3, true);
    }
    QString ClassName() const override { return QStringLiteral("TEmbossFilter"); }
protected:
    QImage Process(const QImage& in) const override {
        // Amount is scaled by 4, so 0..1 becomes 0..4; Width is rounded and held at 1 or more, so
        // 0 or 0.4 both give 1.
        return PhotoKernels::Emboss(in, F(0) * 4.0, std::max(1, int(std::lround(F(1)))));
    }
};

class TSharpenFilter : public TFilter {
public:
    TSharpenFilter() {
        Rec.Name = QStringLiteral("Sharpen");
        Rec.Desc = QStringLiteral("Crisper edges");
        AddFloat(QStringLiteral("Amount"), QStringLiteral("Strength"), 0, 2, 1);
    }
    QString ClassName() const override { return QStringLiteral("TSharpenFilter"); }
protected:
    QImage Process(const QImage& in) const override { return PhotoKernels::Sharpen(in, F(0)); }
};

class TContrastFilter : public TFilter {
public:
    TContrastFilter() {
        Rec.Name = QStringLiteral("Contrast");
        Rec.Desc = QStringLiteral("Brightness and contrast");
        AddFloat(QStringLiteral("Brightness"), QStringLiteral("Lighter or darker"), -1, 1, 0);
        AddFloat(QStringLiteral("Contrast"), QStringLiteral("Spread of the tones"), 0, 2, 1.5);
    }
    QString ClassName() const override { return QStringLiteral("TContrastFilter"); }
protected:
    QImage Process(const QImage& in) const override {
        // v' = (v - 127.5) * contrast + 127.5 + brightness * 255
        const double c = F(1), b = F(0);
        const Matrix m = {{c, 0, 0}, {0, c, 0}, {0, 0, c}};
        // Expanding the comment's formula gives v' = c*v + 127.5*(1 - c) + 255*b; with the
        // defaults c = 1.5 and b = 0 the offset is -63.75, so 200 becomes 236.25.
        const double o = 127.5 * (1.0 - c) + 255.0 * b;
        const double off[3] = {o, o, o};
        return PhotoKernels::ColorMatrix(in, m, off);
    }
};

class TCropFilter : public TFilter {
public:
    TCropFilter() {
        Rec.Name = QStringLiteral("Crop");
        Rec.Desc = QStringLiteral("Cuts out a rectangle");
        AddPoint(QStringLiteral("LeftTop"), QStringLiteral("Top-left corner"), QPointF(0, 0));
        AddPoint(QStringLiteral("RightBottom"), QStringLiteral("Bottom-right corner"), QPointF(150, 150));
    }
    QString ClassName() const override { return QStringLiteral("TCropFilter"); }
protected:
    QImage Process(const QImage& in) const override {
        const QPointF a = P(0), b = P(1);
        // The corners are sorted, so either order works; coordinates are truncated and the far
        // corner is exclusive, hence the -1. The defaults (0,0) and (150,150) cut a 150 x 150
        // block, and a rectangle wholly outside the picture gives a null image.
        const QRect r = QRect(QPoint(int(std::min(a.x(), b.x())), int(std::min(a.y(), b.y()))),
                              QPoint(int(std::max(a.x(), b.x())) - 1, int(std::max(a.y(), b.y())) - 1))
                            .intersected(in.rect());
        return r.isEmpty() ? QImage() : in.copy(r);
    }
};

// Lens size: Radius is a share of the picture's shorter side (vertical
// radius); AspectRatio widens the ellipse horizontally.
class TMagnifyFilter : public TFilter {
public:
    TMagnifyFilter() {
        Rec.Name = QStringLiteral("Magnify");
        Rec.Desc = QStringLiteral("Magnifying glass");
        AddPoint(QStringLiteral("Center"), QStringLiteral("Centre of the glass"), QPointF(150, 150));
        AddFloat(QStringLiteral("Radius"), QStringLiteral("Size of the glass"), 0, 1, 0.25);
        AddFloat(QStringLiteral("Magnification"), QStringLiteral("Enlargement"), 1, 5, 2);
        AddFloat(QStringLiteral("AspectRatio"), QStringLiteral("Width to height of the glass"), 0.5, 2, 1.5);
    }
    QString ClassName() const override { return QStringLiteral("TMagnifyFilter"); }
protected:
    QImage Process(const QImage& in) const override {
        // The vertical radius is Radius times the shorter side and the horizontal one is that
        // times AspectRatio: an 800 x 600 picture at 0.25 gives 150 and 225. The 1.0 is the
        // inner-to-outer ratio, where the smooth filter passes its own.
        const double ry = F(1) * std::min(in.width(), in.height());
        return PhotoKernels::Lens(in, P(0), ry * F(3), ry, 1.0, F(2));
    }
};

class TSmoothMagnifyFilter : public TFilter {
public:
    TSmoothMagnifyFilter() {
        Rec.Name = QStringLiteral("SmoothMagnify");
        Rec.Desc = QStringLiteral("Magnifying glass with a soft edge");
        AddPoint(QStringLiteral("Center"), QStringLiteral("Centre of the glass"), QPointF(150, 150));
        AddFloat(QStringLiteral("InnerRadius"), QStringLiteral("Size of the sharp part"), 0, 1, 0.2);
        AddFloat(QStringLiteral("OuterRadius"), QStringLiteral("Size of the whole glass"), 0, 1, 0.4);
        AddFloat(QStringLiteral("Magnification"), QStringLiteral("Enlargement"), 1, 5, 2);
        AddFloat(QStringLiteral("AspectRatio"), QStringLiteral("Width to height of the glass"), 0.5, 2, 1.5);
    }
    QString ClassName() const override { return QStringLiteral("TSmoothMagnifyFilter"); }
protected:
    QImage Process(const QImage& in) const override {
        // An outer radius below the inner one means a hard-edged glass.
        const double inner = F(1), outer = std::max(F(1), F(2));
        const double ry = outer * std::min(in.width(), in.height());
        return PhotoKernels::Lens(in, P(0), ry * F(4), ry, outer > 0 ? inner / outer : 1.0, F(3));
    }
};

class TInvertFilter : public TFilter {
public:
    TInvertFilter() { Rec.Name = QStringLiteral("Invert"); Rec.Desc = QStringLiteral("Negative"); }
    QString ClassName() const override { return QStringLiteral("TInvertFilter"); }
protected:
    QImage Process(const QImage& in) const override { return PhotoKernels::Invert(in); }
};

class THueAdjustFilter : public TFilter {
public:
    THueAdjustFilter() {
        Rec.Name = QStringLiteral("HueAdjust");
        Rec.Desc = QStringLiteral("Turns the colours round the colour wheel");
        AddFloat(QStringLiteral("Hue"), QStringLiteral("Turn, -1 to 1 for -180 to 180 degrees"), -1, 1, 0);
    }
    QString ClassName() const override { return QStringLiteral("THueAdjustFilter"); }
protected:
    QImage Process(const QImage& in) const override {
        // Rotation about the grey axis that keeps luminance.
        const double a = F(0) * M_PI, c = std::cos(a), s = std::sin(a);
        const Matrix m = {{0.213 + c * 0.787 - s * 0.213, 0.715 - c * 0.715 - s * 0.715, 0.072 - c * 0.072 + s * 0.928},
                          {0.213 - c * 0.213 + s * 0.143, 0.715 + c * 0.285 + s * 0.140, 0.072 - c * 0.072 - s * 0.283},
                          {0.213 - c * 0.213 - s * 0.787, 0.715 - c * 0.715 + s * 0.715, 0.072 + c * 0.928 + s * 0.072}};
        const double off[3] = {0, 0, 0};
        return PhotoKernels::ColorMatrix(in, m, off);
    }
};

// A registry row: the name matched by CreateFilter and listed by FilterNames, and a factory that
// builds a new filter of that class.
struct Entry {
    const char* name;
    std::function<std::unique_ptr<TFilter>()> make;
};

template <class T>
std::unique_ptr<TFilter> Make() { return std::make_unique<T>(); }

// This order is the order FilterNames returns.
const Entry kRegistry[] = {
    {"Monochrome", Make<TMonochromeFilter>},   {"Sepia", Make<TSepiaFilter>},
    {"PaperSketch", Make<TPaperSketchFilter>}, {"Pixelate", Make<TPixelateFilter>},
    {"Emboss", Make<TEmbossFilter>},           {"Sharpen", Make<TSharpenFilter>},
    {"Contrast", Make<TContrastFilter>},       {"Crop", Make<TCropFilter>},
    {"Magnify", Make<TMagnifyFilter>},         {"SmoothMagnify", Make<TSmoothMagnifyFilter>},
    {"Invert", Make<TInvertFilter>},           {"HueAdjust", Make<THueAdjustFilter>},
};

}  // namespace

std::unique_ptr<TFilter> CreateFilter(const QString& name) {
    for (const auto& e : kRegistry)
        if (name.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0) return e.make();
    return nullptr;
}

std::unique_ptr<TFilter> CreateNeutralFilter() { return std::make_unique<TNeutralFilter>(); }

QStringList FilterNames() {
    QStringList l;
    // Names come out exactly as spelled in the table, whatever case a caller used with
    // CreateFilter.
    for (const auto& e : kRegistry) l << QLatin1String(e.name);
    return l;
}

}  // namespace PhotoFilters
