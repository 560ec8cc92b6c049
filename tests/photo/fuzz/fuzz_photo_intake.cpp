// Photo intake on any bytes, the way the image strip takes a file: decode,
// turn upright, shrink to the strip's largest size, encode the stored JPEG and
// make the slot's thumbnail. The progressive decoder is also run on its own at
// a scale picked from the data, since the intake only uses it for some scales.
#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <cstdlib>

#include "editor/EditorCore.h"
#include "photo/PhotoIntake.h"
#include "photo/ProgressiveJpeg.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("ZT_PHOTO_THREADS", "1", 1);  // one thread: runs repeat exactly
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QImage img = PhotoIntake::LoadUprightData(bytes, QSize(Strip::MaxPhotoWidth, Strip::MaxPhotoHeight));
    if (!img.isNull()) {
        if (img.width() > Strip::MaxPhotoWidth || img.height() > Strip::MaxPhotoHeight) std::abort();
        const QByteArray stored = PhotoIntake::EncodeJpeg(img, Strip::JpegQuality);
        if (stored.isEmpty()) std::abort();
        const QImage thumb = PhotoIntake::Thumbnail(img, QSize(Strip::ImageWidth, Strip::ImageHeight));
        if (thumb.isNull()) std::abort();
    }
    if (size > 0) {
        const QImage direct = ProgressiveJpeg::Decode(data, size, 1 + data[size - 1] % 8);
        (void)direct;
    }
    return 0;
}
