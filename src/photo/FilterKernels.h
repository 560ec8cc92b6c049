#pragma once
// Pixel kernels behind the filters. Inputs are 32-bit (A)RGB pictures
// (QImage::Format_RGB32 or Format_ARGB32); outputs keep the input's format.
#include <QImage>
#include <QPointF>

namespace PhotoKernels {

// out.rgb = clamp(M * in.rgb + off), M and off in 1/4096 units; alpha kept.
// Rows are (R, G, B) -> (R', G', B').
QImage ColorMatrix(const QImage& in, const int m[3][3], const int off[3]);
QImage ColorMatrix(const QImage& in, const double m[3][3], const double off[3]);
QImage Invert(const QImage& in);
// Pencil drawing: grey, dodged by the blurred negative (blur sigma in px).
QImage Sketch(const QImage& in, double sigma);
// Mean colour of square blocks of the given size.
QImage Pixelate(const QImage& in, int block);
// Grey relief: 128 + gain * (g(x+d, y+d) - g(x-d, y-d)).
QImage Emboss(const QImage& in, double gain, int d);
// in + amount * (4 in - the four neighbours).
QImage Sharpen(const QImage& in, double amount);
// Elliptical lens at c: radii rx, ry; inside `inner` (0..1 of the radii) the
// picture is enlarged by mag, between inner and 1 it eases back to 1.
QImage Lens(const QImage& in, QPointF c, double rx, double ry, double inner, double mag);
// The picture centred on a square of its longer side; the rest white, or a
// blurred copy of the photo's middle enlarged to fill the square.
QImage SquarePad(const QImage& in, bool blurred);
// Levels and white balance: each colour stretched so that its darkest and
// brightest 0.5 % of the histogram reach 0 and 255.
QImage AutoEnhance(const QImage& in);
// Grey level plane (luma, 0..255), rows of width bytes.
void GreyPlane(const QImage& in, uchar* out);

}  // namespace PhotoKernels
