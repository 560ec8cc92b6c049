// zt-intake in.jpg out.jpg: what the image strip does with a new photo —
// decode upright, shrink to fit 2560 x 1920, store as JPEG quality 70, make
// the strip thumbnail — as one process, for whole-process timing.
#include <cstdio>

#include "photo/PhotoIntake.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: zt-intake in.jpg out.jpg\n");
        return 2;
    }
    QString err;
    const QImage img = PhotoIntake::LoadUpright(QString::fromLocal8Bit(argv[1]), QSize(2560, 1920), &err);
    if (img.isNull()) {
        std::fprintf(stderr, "zt-intake: %s\n", qPrintable(err));
        return 1;
    }
    if (!PhotoIntake::SaveJpeg(img, QString::fromLocal8Bit(argv[2]), 70)) return 1;
    const QImage thumb = PhotoIntake::Thumbnail(img, QSize(114, 106));
    return thumb.isNull() ? 1 : 0;
}
