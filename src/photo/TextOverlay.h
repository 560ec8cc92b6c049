#pragma once
// A line of text drawn over a photo (typically the ad's contact): font size
// relative to the picture's width, rotation about its top-left corner, an
// optional soft shadow, and the placement presets. Widget-free.
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

namespace TextOverlay {

struct Style {
    QString Family;        // empty: the default family
    int SizeStep = 12;     // the user's size step, 3 to 40
    bool Bold = false;
    bool Shadow = false;
    QColor Color = QColor(218, 165, 32);  // goldenrod
};

// Pixel size of the font on a picture W pixels wide: the size step times
// W div 400, but never below the step itself, so a picture narrower than
// 400 px still gets readable text.
int FontPixelSize(int sizeStep, int pictureWidth);
QFont FontFor(const Style& s, int pictureWidth);

// Box of the text (width, height), each enlarged by 9 % and truncated.
QSize TextBox(const QString& text, const Style& s, int pictureWidth);

// A copy of base with the text drawn with its box's top-left corner at
// (x, y) in picture pixels, running `angle` degrees anticlockwise.
QImage Draw(const QImage& base, const QString& text, const Style& s, int x, int y, int angle);

struct Placement {
    double X = 0, Y = 0;
    int R = 0;
};
// Placement preset 1..4 on a W x H picture for a text box tw x th:
// 1 centred, 2 rising from the left edge to the top, 3 rising through the
// centre, 4 down the left edge. Other items: all zero.
Placement Preset(int item, int W, int H, int tw, int th);

}  // namespace TextOverlay
