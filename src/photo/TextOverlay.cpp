/*
 * Sizes, measures, places and draws a single line of text over a picture. The font's pixel size
 * comes from the picture's width unless the style fixes it, and TextBox measures the text in that
 * font with a 9 % margin. Bounds gives the axis-aligned rectangle that the box covers once turned
 * about its top-left corner, and Draw paints the text the same way onto a copy. Preset computes
 * the corner and angle for each of the four layouts. FitPreset repeats Preset, rounding and
 * Bounds, shrinking the font until the rectangle fits inside the picture.
 */
#include "photo/TextOverlay.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace TextOverlay {

// Step and width are clamped to at least 1 and 0. For example, step 12 on a 2000 px wide picture
// gives 24 px, and on a 500 px picture 6 px, raised to the floor of 8.
int FontPixelSize(int sizeStep, int pictureWidth) {
    return std::max(8, int(std::lround(double(std::max(1, sizeStep)) * std::max(0, pictureWidth) / 1000.0)));
}

QFont FontFor(const Style& s, int pictureWidth) {
    QFont font;
    if (!s.Family.isEmpty()) font.setFamily(s.Family);
    font.setPixelSize(s.PixelSize > 0 ? s.PixelSize : FontPixelSize(s.SizeStep, pictureWidth));
    font.setBold(s.Bold);
    return font;
}

QSize TextBox(const QString& text, const Style& s, int pictureWidth) {
    const QFontMetricsF fm(FontFor(s, pictureWidth));
    return QSize(int(fm.horizontalAdvance(text) * 1.09), int(fm.height() * 1.09));
}

QRectF Bounds(double x, double y, int tw, int th, int angle, bool shadow) {
    const double r = angle * M_PI / 180.0, c = std::cos(r), sn = std::sin(r);
    // With y pointing down, turning anticlockwise lifts the far end of the box, so `along` has a
    // negative y part. At 90°, along = (0, -tw) and down = (th, 0), and the text runs straight up
    // from (x, y).
    const QPointF tl(x, y), along(tw * c, -tw * sn), down(th * sn, th * c);
    const QPointF pts[4] = {tl, tl + along, tl + down, tl + along + down};
    double x0 = pts[0].x(), x1 = x0, y0 = pts[0].y(), y1 = y0;
    for (const QPointF& p : pts) {
        x0 = std::min(x0, p.x());
        x1 = std::max(x1, p.x());
        y0 = std::min(y0, p.y());
        y1 = std::max(y1, p.y());
    }
    if (shadow) {
        // The shadow's room is added only to the right and bottom edges of the unrotated bounding
        // rectangle.
        x1 += 2;
        y1 += 2;
    }
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

QImage Draw(const QImage& base, const QString& text, const Style& s, int x, int y, int angle, QPointF scale) {
    // The drawing goes onto a copy in RGB32 or premultiplied ARGB32, so base itself is left
    // unchanged.
    QImage work = base.copy();
    if (work.isNull()) return work;
    if (work.format() != QImage::Format_RGB32 && work.format() != QImage::Format_ARGB32_Premultiplied)
        work = work.convertToFormat(work.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // Sizes are those of the full picture; the painter scales them to base.
    const int fullWidth = int(std::lround(work.width() / scale.x()));
    const QSize box = TextBox(text, s, fullWidth);
    QPainter p(&work);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::Antialiasing);
    // Scaling comes before translating, so x and y are taken in full-picture pixels.
    p.scale(scale.x(), scale.y());
    p.translate(x, y);
    // QPainter turns clockwise for positive angles on a y-down surface, so the angle is negated.
    if (angle != 0) p.rotate(-angle);  // anticlockwise on the picture
    p.setFont(FontFor(s, fullWidth));
    const QRect rect(0, 0, box.width(), box.height());
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip;
    // The shadow is drawn first so the coloured text lies on top, and full opacity is restored
    // before the text is drawn.
    if (s.Shadow) {
        p.setOpacity(0.65);
        p.setPen(Qt::black);
        p.drawText(rect.translated(2, 2), flags, text);
        p.setOpacity(1.0);
    }
    p.setPen(s.Color);
    p.drawText(rect, flags, text);
    p.end();
    return work.convertToFormat(base.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

Placement Preset(int item, int W, int H, int tw, int th) {
    Placement p;
    // The box turned by R with its centre on the picture's centre.
    auto centred = [&](int R) {
        const double r = R * M_PI / 180.0, c = std::cos(r), sn = std::sin(r);
        // The box's centre lies half of (along + down) from its corner, and that half is
        // subtracted from the picture's centre. At R = 0 this gives X = (W - tw) / 2 and Y = (H -
        // th) / 2.
        p.X = W / 2.0 - (tw * c + th * sn) / 2.0;
        p.Y = H / 2.0 - (-tw * sn + th * c) / 2.0;
        p.R = R;
    };
    switch (item) {
    case 1: centred(0); break;
    case 2:
        p.X = 0;
        // tw·√0.5 is tw·sin 45°, so the end of the rising text reaches exactly y = 0.
        p.Y = std::sqrt(double(tw) * tw * 0.5);
        p.R = 45;
        break;
    case 3: centred(40); break;
    case 4:
        // At 270° the text runs downward and the box's height extends to the left of the corner,
        // so X = th puts that far side on the left edge.
        p.X = th;
        p.Y = 0;
        p.R = 270;
        break;
    default: break;
    }
    return p;
}

Placement FitPreset(int item, const QString& text, const Style& s0, int W, int H) {
    Style s = s0;
    int px = s.PixelSize > 0 ? s.PixelSize : FontPixelSize(s.SizeStep, W);
    const QRectF picture(0, 0, W, H);
    Placement p;
    // At most 40 rounds of measuring and shrinking.
    for (int i = 0; i < 40; ++i) {
        s.PixelSize = px;
        const QSize box = TextBox(text, s, W);
        p = Preset(item, W, H, box.width(), box.height());
        p.PixelSize = px;
        if (item < 1 || item > 4) break;
        // The position goes into whole pixels; a text that fits in size is
        // moved in by what rounding pushed it out.
        p.X = std::round(p.X);
        p.Y = std::round(p.Y);
        QRectF b = Bounds(p.X, p.Y, box.width(), box.height(), p.R, s.Shadow);
        // The box is nudged only when its size fits. For example, a left edge at -0.4 moves X
        // right by 1.
        if (b.width() <= W && b.height() <= H) {
            p.X += std::ceil(std::max(0.0, -b.left())) - std::ceil(std::max(0.0, b.right() - W));
            p.Y += std::ceil(std::max(0.0, -b.top())) - std::ceil(std::max(0.0, b.bottom() - H));
            b = Bounds(p.X, p.Y, box.width(), box.height(), p.R, s.Shadow);
        }
        // The loop stops once the box lies wholly inside the picture, or when the font is already
        // 1 px.
        if (px <= 1 || picture.contains(b)) break;
        // Shrink by how far the text reaches past the picture, at least 1 px.
        const double ratio = std::min(W / std::max(1.0, b.width()), H / std::max(1.0, b.height()));
        // The shrink ratio is capped at 0.97, and the size drops by at least 1 px. From 40 px, a
        // ratio of 0.8 gives 32, and a ratio of 0.99 gives int(38.8) = 38.
        px = std::max(1, std::min(px - 1, int(px * std::min(0.97, ratio))));
    }
    return p;
}

}  // namespace TextOverlay
