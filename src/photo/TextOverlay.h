#pragma once
// A line of text drawn over a photo (typically the ad's contact): font size
// as a share of the picture's width, rotation about its top-left corner, an
// optional soft shadow, and the placement presets, which keep the whole text
// inside the picture. Widget-free.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>

namespace TextOverlay {

struct Style {
    QString Family;        // empty: the default family
    int SizeStep = 12;     // the user's size step, 3 to 40
    int PixelSize = 0;     // when > 0: this size, whatever the step (a preset that had to shrink the text)
    bool Bold = false;
    bool Shadow = false;
    QColor Color = QColor(218, 165, 32);  // goldenrod

    bool operator==(const Style&) const = default;
};

// Pixel size of the font on a picture W pixels wide: the size step in
// thousandths of the width (step 40: letters 4 % of the width), at least 8.
int FontPixelSize(int sizeStep, int pictureWidth);
QFont FontFor(const Style& s, int pictureWidth);

// Box of the text (width, height), each enlarged by 9 % and truncated.
QSize TextBox(const QString& text, const Style& s, int pictureWidth);

// Where the text box of tw x th with its top-left corner at (x, y), turned
// `angle` degrees anticlockwise about that corner, lies on the picture
// (its bounding rectangle; the shadow's 2 pixels included when on).
QRectF Bounds(double x, double y, int tw, int th, int angle, bool shadow = false);

// A copy of base with the text drawn with its box's top-left corner at
// (x, y), running `angle` degrees anticlockwise. Position, font and shadow
// are in pixels of a picture `scale` times larger than base (base may be a
// shrunk preview of it); 1 draws at base's own size.
QImage Draw(const QImage& base, const QString& text, const Style& s, int x, int y, int angle, QPointF scale = QPointF(1, 1));

struct Placement {
    double X = 0, Y = 0;
    int R = 0;
    int PixelSize = 0;    // the font size the text fits with
};
// Placement preset 1..4 on a W x H picture for a text box tw x th:
// 1 centred, 2 rising from the left edge to the top, 3 rising through the
// centre, 4 down the left edge. Other items: all zero.
Placement Preset(int item, int W, int H, int tw, int th);

// The preset for the text in style s on a W x H picture, the font made
// smaller where needed until the whole text lies inside the picture.
Placement FitPreset(int item, const QString& text, const Style& s, int W, int H);

}  // namespace TextOverlay
