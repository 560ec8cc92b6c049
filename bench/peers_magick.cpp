// ImageMagick's (Magick++) nearest operations: the command-line options a
// user would reach for, on an in-memory copy of the same picture.
#include "peers.h"

#include <Magick++.h>

#include <QMap>

#include <algorithm>

namespace Peers {

namespace {
// Set once by MagickInit; while it is null, MagickRun reports false for every filter.
Magick::Image* Src = nullptr;
}

// Must run before MagickRun; the picture is converted here, untimed, so the timed runs do not
// include decoding or conversion.
void MagickInit(const char* argv0, const QImage& img) {
    Magick::InitializeMagick(argv0);
    // RGB32 is B, G, R, pad in memory.
    Src = new Magick::Image(size_t(img.width()), size_t(img.height()), "BGRP", Magick::CharPixel, img.constBits());
}

QString ImageMagickVersionText() { return QString::fromLatin1(MagickCore::GetMagickVersion(nullptr)); }

QString MagickOpName(const QString& f) {
    static const QMap<QString, QString> n = {
        {"Monochrome", "-colorspace Gray"},  {"Sepia", "-sepia-tone 50%"},
        {"PaperSketch", "-sketch 0x3+45"},   {"Pixelate", "-scale down, -scale up"},
        {"Emboss", "-emboss 3"},              {"Sharpen", "-sharpen 0x1"},
        {"Contrast", "-brightness-contrast 0x50"}, {"Crop", "-crop 150x150+0+0"},
        {"Magnify", "-implode -0.5"},         {"SmoothMagnify", "-implode -0.5"},
        {"Invert", "-negate"},                {"HueAdjust", "-modulate 100,100,150"},
        {"SquareWhite", "-gravity center -background white -extent"},
        {"SquareBlur", "-crop, -scale down, -blur 0x4.5, -resize up, -composite"},
        {"AutoEnhance", "-channel RGB -contrast-stretch 0.5%x0.5%"}};
    return n.value(f);
}

bool MagickRun(const QString& f) {
    if (!Src) return false;
    // Each run starts from a copy of the source, so no filter sees another run's output.
    Magick::Image im(*Src);
    const size_t w = im.columns(), h = im.rows();
    if (f == "Monochrome") im.colorSpace(Magick::GRAYColorspace);
    else if (f == "Sepia") im.sepiaTone(0.5 * 65535.0);
    else if (f == "PaperSketch") im.sketch(0, 3, 45);
    else if (f == "Pixelate") {
        // aspect(true) forces exactly 25 x 19 whatever the picture's proportions; the second scale
        // stretches the blocks back to w x h, e.g. 1000 x 750 gives blocks 40 wide and about 39.5
        // high.
        Magick::Geometry small(25, 19);
        small.aspect(true);
        im.scale(small);
        Magick::Geometry big(w, h);
        big.aspect(true);
        im.scale(big);
    } else if (f == "Emboss") im.emboss(3, 1);
    else if (f == "Sharpen") im.sharpen(0, 1);
    else if (f == "Contrast") im.brightnessContrast(0, 50);
    else if (f == "Crop") im.crop(Magick::Geometry(150, 150, 0, 0));
    else if (f == "Magnify" || f == "SmoothMagnify") im.implode(-0.5);
    else if (f == "Invert") im.negate();
    else if (f == "HueAdjust") im.modulate(100, 100, 150);
    else if (f == "SquareWhite") {
        // extent pads to side x side around the centre with the white background; for 800 x 600 it
        // adds 100 white rows above and below.
        const size_t side = std::max(w, h);
        im.backgroundColor(Magick::Color("white"));
        im.extent(Magick::Geometry(side, side), Magick::CenterGravity);
    } else if (f == "SquareBlur") {
        // The result is built in bg, not im, so this branch returns on its own instead of reaching
        // the check on im. For 800 x 600, the centre 600 x 600 is cut at (100, 0), squeezed to 96
        // x 96, blurred, enlarged to 800 x 800, and the photo is laid over it at (0, 100).
        const size_t side = std::max(w, h), m = std::min(w, h);
        Magick::Image bg(im);
        bg.crop(Magick::Geometry(m, m, ssize_t((w - m) / 2), ssize_t((h - m) / 2)));
        Magick::Geometry small(96, 96);
        small.aspect(true);
        bg.scale(small);
        bg.blur(0, 4.5);
        Magick::Geometry big(side, side);
        big.aspect(true);
        bg.resize(big);
        bg.composite(im, ssize_t((side - w) / 2), ssize_t((side - h) / 2), Magick::OverCompositeOp);
        return bg.columns() > 0;
    } else if (f == "AutoEnhance") {
        // Each colour on its own (-channel RGB), like ours.
        im.modifyImage();  // its own pixels, not the shared source's
        MagickCore::Image* img = im.image();
        // n is 0.5 % of the pixel count; 800 x 600 gives 2400, so each channel's black point is at
        // 2400 pixels and its white point at 477600.
        const double n = double(w) * double(h) * 0.005;
        for (MagickCore::ChannelType ch : {MagickCore::RedChannel, MagickCore::GreenChannel, MagickCore::BlueChannel})
            MagickCore::ContrastStretchImageChannel(img, ch, n, double(w) * double(h) - n);
    }
    else return false;
    // Make sure the pixels are really there (operations are eager, this is cheap).
    return im.columns() > 0;
}

}  // namespace Peers
