// zt-intake in.jpg out.jpg: what the image strip does with a new photo —
// decode upright, shrink to fit 2560 x 1920, store as JPEG quality 70, make
// the strip thumbnail — as one process, for whole-process timing.
#include <chrono>
#include <cstdio>
#include <cstring>

#include "photo/PhotoIntake.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: zt-intake in.jpg out.jpg\n");
        return 2;
    }
    if (argc > 3 && std::strcmp(argv[3], "--profile") == 0) {
        // Stage times on stderr: decode+resize, resize alone, encode.
        auto now = [] { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count(); };
        for (int i = 0; i < 3; ++i) {
            double t0 = now();
            const QImage full = PhotoIntake::LoadUpright(QString::fromLocal8Bit(argv[1]), QSize());
            double t1 = now();
            const QImage fit = PhotoIntake::LoadUpright(QString::fromLocal8Bit(argv[1]), QSize(2560, 1920));
            double t2 = now();
            const QImage r = PhotoIntake::Resize(full, QSize(2560, 1920));
            double t3 = now();
            const QByteArray j = PhotoIntake::EncodeJpeg(fit, 70);
            double t4 = now();
            std::fprintf(stderr, "full decode %.1f  scaled decode+resize %.1f  resize from full %.1f  encode %.1f ms\n",
                         t1 - t0, t2 - t1, t3 - t2, t4 - t3);
        }
        return 0;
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
