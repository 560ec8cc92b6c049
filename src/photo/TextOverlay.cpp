#include "photo/TextOverlay.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace TextOverlay {

int FontPixelSize(int sizeStep, int pictureWidth) {
    const int f = std::max(1, pictureWidth / 400);
    return std::max(1, sizeStep) * f;
}

QFont FontFor(const Style& s, int pictureWidth) {
    QFont font;
    if (!s.Family.isEmpty()) font.setFamily(s.Family);
    font.setPixelSize(FontPixelSize(s.SizeStep, pictureWidth));
    font.setBold(s.Bold);
    return font;
}

QSize TextBox(const QString& text, const Style& s, int pictureWidth) {
    const QFontMetricsF fm(FontFor(s, pictureWidth));
    return QSize(int(fm.horizontalAdvance(text) * 1.09), int(fm.height() * 1.09));
}

QImage Draw(const QImage& base, const QString& text, const Style& s, int x, int y, int angle) {
    QImage work = base.copy();
    if (work.isNull()) return work;
    if (work.format() != QImage::Format_RGB32 && work.format() != QImage::Format_ARGB32_Premultiplied)
        work = work.convertToFormat(work.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    const QSize box = TextBox(text, s, work.width());
    QPainter p(&work);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(FontFor(s, work.width()));
    if (angle != 0) {
        // Rotating the canvas by -angle; the corner point is expressed in the
        // turned frame so that it lands on (x, y) of the picture.
        p.rotate(-angle);
        const double r = angle * M_PI / 180.0, c = std::cos(r), sn = std::sin(r);
        const int nx = int(x * c - y * sn), ny = int(x * sn + y * c);
        x = nx;
        y = ny;
    }
    const QRect rect(x, y, box.width(), box.height());
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip;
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
    switch (item) {
    case 1:
        p.X = (W - tw) / 2;
        p.Y = (H - th) / 2;
        p.R = 0;
        break;
    case 2:
        p.X = 0;
        p.Y = std::sqrt(double(tw) * tw * 0.5);
        p.R = 45;
        break;
    case 3: {
        const double s = std::sqrt(double(tw) * tw * 0.5);
        p.X = W / 2 - s / 2;
        p.Y = H / 2 + s / 2;
        p.R = 40;
        break;
    }
    case 4:
        p.X = th;
        p.Y = 0;
        p.R = 270;
        break;
    default: break;
    }
    return p;
}

}  // namespace TextOverlay
