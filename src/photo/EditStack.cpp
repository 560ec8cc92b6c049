/*
 * Keeps a photo, the edits made on it and a preview picture for each point in that list, so the
 * editor recomputes only what changed. Apply runs one edit on a picture that may be a scaled-down
 * copy, rescaling the edit's full-size positions through FilterFor and ScaledRect. OutSize follows
 * what the full-size size becomes after the edit. TEditStack keeps Steps one entry longer than
 * Edits: Steps[0] is the opened preview and Steps[i + 1] the result of edit i, each paired with
 * its full-size size. Render ignores the previews and runs every edit on the original.
 */
#include "photo/EditStack.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

#include "photo/FilterKernels.h"
#include "photo/PhotoFilters.h"
#include "photo/PhotoIntake.h"

namespace PhotoEdits {

Edit Edit::Turn(int angle) {
    Edit e;
    e.What = Kind::Turn;
    e.Angle = angle;
    return e;
}

Edit Edit::Mirror(bool horizontal) {
    Edit e;
    e.What = Kind::Mirror;
    e.Horizontal = horizontal;
    return e;
}

Edit Edit::FilterOf(const QString& name, const QList<QPair<QString, QVariant>>& values) {
    Edit e;
    e.What = Kind::Filter;
    e.Filter = name;
    e.Values = values;
    return e;
}

Edit Edit::Crop(const QRect& r) {
    Edit e;
    e.What = Kind::Crop;
    e.Rect = r;
    return e;
}

Edit Edit::TextAt(const QString& text, const TextOverlay::Style& s, QPoint at, int angle) {
    Edit e;
    e.What = Kind::Text;
    e.Text = text;
    e.Style = s;
    e.At = at;
    e.Angle = angle;
    return e;
}

Edit Edit::Square(bool blurred) {
    Edit e;
    e.What = Kind::Square;
    e.Blurred = blurred;
    return e;
}

Edit Edit::Enhance() {
    Edit e;
    e.What = Kind::Enhance;
    return e;
}

namespace {

// The filter with the edit's values; positions and lengths scaled to the
// picture it will run on (defaults included: they are full-size pixels too).
std::unique_ptr<PhotoFilters::TFilter> FilterFor(const Edit& e, QPointF scale) {
    // An unknown filter name gives no filter, which Apply treats as leaving the picture unchanged.
    auto f = PhotoFilters::CreateFilter(e.Filter);
    if (!f) return f;
    const QList<PhotoFilters::TFilterValueRec> recs = f->FilterClass().Values;
    for (const auto& rec : recs) {
        QVariant v = rec.Value;
        // The edit's value overrides the default when the names match ignoring case; if several
        // match, the last one wins.
        for (const auto& kv : e.Values)
            if (kv.first.compare(rec.Name, Qt::CaseInsensitive) == 0) v = kv.second;
        if (rec.ValueType == PhotoFilters::TFilterValueType::Point) {
            const QPointF p = v.toPointF();
            // Points are scaled per axis: at a scale of (0.25, 0.25), a point at (800, 400) is set
            // at (200, 100).
            f->SetPoint(rec.Name, QPointF(p.x() * scale.x(), p.y() * scale.y()));
        } else if (rec.ValueType == PhotoFilters::TFilterValueType::Float) {
            // Only values flagged as picture lengths are scaled, and only by the x factor; other
            // numbers are passed on unchanged.
            f->SetFloat(rec.Name, v.toDouble() * (rec.PictureLength ? scale.x() : 1.0));
        }
    }
    return f;
}

QRect ScaledRect(const QRect& r, QPointF s, QSize bound) {
    // Scales and rounds both corners: (100, 100, 200, 200) at 0.5 becomes (50, 50, 100, 100). Each
    // side keeps at least one pixel, and the result is clipped to the picture.
    const int x0 = int(std::lround(r.x() * s.x())), y0 = int(std::lround(r.y() * s.y()));
    const int x1 = int(std::lround((r.x() + r.width()) * s.x())), y1 = int(std::lround((r.y() + r.height()) * s.y()));
    return QRect(x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)).intersected(QRect(QPoint(0, 0), bound));
}

}  // namespace

QImage Apply(const Edit& e, const QImage& in0, QPointF scale) {
    // A null picture is returned untouched for every kind of edit.
    if (in0.isNull()) return in0;
    const QImage in = PhotoFilters::Normalized(in0);
    switch (e.What) {
    case Kind::Turn: return in.transformed(QTransform().rotate(e.Angle));
    case Kind::Mirror: return in.mirrored(e.Horizontal, !e.Horizontal);
    case Kind::Filter: {
        auto f = FilterFor(e, scale);
        if (!f) return in;
        const QImage out = f->Apply(in);
        // A filter that yields a null picture leaves the input as it was.
        return out.isNull() ? in : out;
    }
    case Kind::Crop: {
        const QRect r = ScaledRect(e.Rect, scale, in.size());
        // A crop that falls entirely outside the picture leaves it uncropped.
        return r.isEmpty() ? in : in.copy(r);
    }
    case Kind::Text: return TextOverlay::Draw(in, e.Text, e.Style, e.At.x(), e.At.y(), e.Angle, scale);
    case Kind::Square: return PhotoKernels::SquarePad(in, e.Blurred);
    case Kind::Enhance: return PhotoKernels::AutoEnhance(in);
    }
    return in;
}

QSize OutSize(const Edit& e, QSize in) {
    switch (e.What) {
    // Only a quarter turn swaps the sides. 90 / 90 = 1 and -90 / 90 = -1 are both non-zero mod 2,
    // while 0 and 180 keep the size.
    case Kind::Turn: return (e.Angle / 90) % 2 ? in.transposed() : in;
    case Kind::Crop: {
        // Uses the edit's rectangle unscaled, since sizes here are in full-size pixels.
        const QRect r = e.Rect.intersected(QRect(QPoint(0, 0), in));
        return r.isEmpty() ? in : r.size();
    }
    // Square padding makes both sides the longer one: 800 x 600 becomes 800 x 800.
    case Kind::Square: return QSize(std::max(in.width(), in.height()), std::max(in.width(), in.height()));
    case Kind::Filter:
        if (e.Filter.compare(QLatin1String("Crop"), Qt::CaseInsensitive) == 0) {
            // The filter's own corners (full-size pixels), on a picture of in.
            auto f = FilterFor(e, QPointF(1, 1));
            // The corners may come in any order, so min and max sort them. The -1 turns them into
            // QRect's inclusive bottom-right corner, so (10, 20) and (110, 70) give a 100 x 50
            // size.
            const QPointF a = f->GetPoint(QStringLiteral("LeftTop")), b = f->GetPoint(QStringLiteral("RightBottom"));
            const QRect r = QRect(QPoint(int(std::min(a.x(), b.x())), int(std::min(a.y(), b.y()))),
                                  QPoint(int(std::max(a.x(), b.x())) - 1, int(std::max(a.y(), b.y())) - 1))
                                .intersected(QRect(QPoint(0, 0), in));
            return r.isEmpty() ? in : r.size();
        }
        return in;
    default: return in;
    }
}

// --- the stack -------------------------------------------------------------------

void TEditStack::Open(const QImage& full, QSize previewBox) {
    // Drops any earlier edits, including the edits kept for Undo after a Reset.
    Original = PhotoFilters::Normalized(full);
    Edits.clear();
    BeforeReset.clear();
    Steps.clear();
    QImage preview = Original;
    const QSize fit = PhotoIntake::FitSize(Original.size(), previewBox);
    // A smaller preview is made only when a box is given and the fitted size differs from the
    // photo's size. Otherwise the preview is the original itself, at a scale of 1.
    if (!previewBox.isEmpty() && fit != Original.size()) preview = PhotoFilters::Normalized(PhotoIntake::Resize(Original, fit));
    // Steps[0] pairs the preview with the full size; every later step scales from this base.
    Steps.append({preview, Original.size()});
}

void TEditStack::Close() {
    Original = QImage();
    Steps.clear();
    Edits.clear();
    BeforeReset.clear();
}

QPointF TEditStack::ScaleOf(int step) const {
    const Step& s = Steps[step];
    // An empty full size gives a scale of 1 instead of dividing by zero.
    if (s.Full.isEmpty()) return QPointF(1, 1);
    return QPointF(double(s.Preview.width()) / s.Full.width(), double(s.Preview.height()) / s.Full.height());
}

TEditStack::Step TEditStack::Next(const Step& before, const Edit& e) const {
    const QPointF scale = before.Full.isEmpty() ? QPointF(1, 1)
                                                : QPointF(double(before.Preview.width()) / before.Full.width(),
                                                          double(before.Preview.height()) / before.Full.height());
    // The full size is followed through OutSize rather than read from the preview.
    return {Apply(e, before.Preview, scale), OutSize(e, before.Full)};
}

void TEditStack::Push(const Edit& e) {
    if (!IsOpen()) return;
    // A new edit drops the edits kept by Reset, so Undo can no longer bring them back.
    BeforeReset.clear();
    Steps.append(Next(Steps.last(), e));
    Edits.append(e);
}

void TEditStack::ReplaceTop(const Edit& e) {
    if (Edits.isEmpty()) return Push(e);
    Edits.last() = e;
    // Steps holds one more entry than Edits, so size - 2 is the picture before the last edit, and
    // only that one step is recomputed.
    Steps.last() = Next(Steps[Steps.size() - 2], e);
}

void TEditStack::RemoveAt(int i) {
    if (i < 0 || i >= Edits.size()) return;
    // Steps up to index i are the pictures before the removed edit, so rebuilding from i redoes
    // only the later edits.
    Edits.removeAt(i);
    Rebuild(i);
}

void TEditStack::Rebuild(int from) {
    while (Steps.size() > from + 1) Steps.removeLast();
    for (int i = from; i < Edits.size(); ++i) Steps.append(Next(Steps.last(), Edits[i]));
}

bool TEditStack::Undo() {
    // A plain undo drops the last edit and its step without recomputing anything.
    if (!Edits.isEmpty()) {
        Edits.removeLast();
        Steps.removeLast();
        return true;
    }
    if (BeforeReset.isEmpty()) return false;
    // After a Reset with no new edit, Undo restores all the reset edits at once and recomputes
    // their previews.
    Edits = BeforeReset;
    BeforeReset.clear();
    Rebuild(0);
    return true;
}

void TEditStack::Reset() {
    // A Reset with no edits does nothing, so it cannot overwrite edits kept from an earlier Reset.
    if (Edits.isEmpty()) return;
    BeforeReset = Edits;
    Edits.clear();
    Rebuild(0);
}

QImage TEditStack::Render() const {
    QImage pic = Original;
    // Each edit runs at scale 1, so its positions are used as stored, in full-size pixels.
    for (const Edit& e : Edits) pic = Apply(e, pic);
    return pic;
}

}  // namespace PhotoEdits
