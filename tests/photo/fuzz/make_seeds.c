// Writes the fuzzer's seed files below the folder given: in corpus/, small
// pictures in the forms photos come in (baseline, progressive, restart
// intervals, unusual samplings, arithmetic coding, CMYK, EXIF orientation,
// PNG); in hostile/, the damaged tables and bomb headers the intake must
// refuse or survive (kept out of the fuzzing seeds: a picture declared at 100
// megapixels takes a second to decode however small its file).
//   cc -O1 make_seeds.c -ljpeg -lz -o make_seeds && ./make_seeds .
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <jpeglib.h>
#include <zlib.h>

static const char* dir;

static void Write(const char* name, const unsigned char* p, size_t n) {
    char path[512];
    snprintf(path, sizeof path, "%s/%s", dir, name);
    FILE* f = fopen(path, "wb");
    if (!f || fwrite(p, 1, n, f) != n) { perror(path); exit(1); }
    fclose(f);
}

struct Form {
    int w, h, comps;      // 1 gray, 3 YCbCr, 4 CMYK
    int sampling[3][2];   // h, v per component (first three)
    int progressive, restart, arith, quality;
};

static unsigned char* Encode(struct Form f, unsigned long* size) {
    struct jpeg_compress_struct c;
    struct jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buf = NULL;
    *size = 0;
    jpeg_mem_dest(&c, &buf, size);
    c.image_width = (JDIMENSION)f.w;
    c.image_height = (JDIMENSION)f.h;
    c.input_components = f.comps;
    c.in_color_space = f.comps == 1 ? JCS_GRAYSCALE : f.comps == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, f.quality, TRUE);
    if (f.comps == 3)
        for (int i = 0; i < 3; ++i) {
            c.comp_info[i].h_samp_factor = f.sampling[i][0];
            c.comp_info[i].v_samp_factor = f.sampling[i][1];
        }
    c.restart_interval = (unsigned)f.restart;
    c.arith_code = f.arith ? TRUE : FALSE;
    if (f.progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    JSAMPLE* row = malloc((size_t)f.w * (size_t)f.comps);
    while (c.next_scanline < c.image_height) {
        const int y = (int)c.next_scanline;
        for (int x = 0; x < f.w; ++x)
            for (int k = 0; k < f.comps; ++k)
                row[x * f.comps + k] = (JSAMPLE)((x * 7 + y * 5 + k * 60 + ((x / 5 + y / 3) % 2) * 90) & 255);
        JSAMPROW rp = row;
        jpeg_write_scanlines(&c, &rp, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    free(row);
    return buf;
}

static void Seed(const char* name, struct Form f) {
    unsigned long n;
    unsigned char* p = Encode(f, &n);
    Write(name, p, n);
    free(p);
}

// Offset of the first marker mk at or after from, -1 when none.
static long FindMarker(const unsigned char* p, unsigned long n, int mk, unsigned long from) {
    for (unsigned long i = from; i + 1 < n; ++i)
        if (p[i] == 0xFF && p[i + 1] == mk) return (long)i;
    return -1;
}

static void Put16(unsigned char* p, int v) { p[0] = (unsigned char)(v >> 8); p[1] = (unsigned char)v; }

static void PutChunk(unsigned char** o, const char* type, const unsigned char* data, unsigned len) {
    unsigned char* p = *o;
    p[0] = (unsigned char)(len >> 24); p[1] = (unsigned char)(len >> 16); p[2] = (unsigned char)(len >> 8); p[3] = (unsigned char)len;
    memcpy(p + 4, type, 4);
    if (len) memcpy(p + 8, data, len);
    const unsigned long crc = crc32(crc32(0, NULL, 0), p + 4, len + 4);
    p[8 + len] = (unsigned char)(crc >> 24); p[9 + len] = (unsigned char)(crc >> 16);
    p[10 + len] = (unsigned char)(crc >> 8); p[11 + len] = (unsigned char)crc;
    *o = p + 12 + len;
}

// An RGBA PNG of w x h declared pixels whose data holds only the rows given.
static void Png(const char* name, unsigned w, unsigned h, unsigned rows) {
    const unsigned long rawLen = (unsigned long)rows * (1 + 4 * (unsigned long)(w < 64 ? w : 64));
    unsigned char* raw = calloc(rawLen, 1);
    for (unsigned long i = 0; i < rawLen; ++i) raw[i] = (unsigned char)(i % (1 + 4 * (w < 64 ? w : 64)) ? i * 31 : 0);
    unsigned long zlen = compressBound(rawLen);
    unsigned char* z = malloc(zlen);
    compress(z, &zlen, raw, rawLen);
    unsigned char* out = malloc(zlen + 100);
    unsigned char* o = out;
    memcpy(o, "\x89PNG\r\n\x1a\n", 8);
    o += 8;
    unsigned char ihdr[13] = {0};
    ihdr[0] = (unsigned char)(w >> 24); ihdr[1] = (unsigned char)(w >> 16); ihdr[2] = (unsigned char)(w >> 8); ihdr[3] = (unsigned char)w;
    ihdr[4] = (unsigned char)(h >> 24); ihdr[5] = (unsigned char)(h >> 16); ihdr[6] = (unsigned char)(h >> 8); ihdr[7] = (unsigned char)h;
    ihdr[8] = 8; ihdr[9] = 6;  // 8-bit RGBA
    PutChunk(&o, "IHDR", ihdr, 13);
    PutChunk(&o, "IDAT", z, (unsigned)zlen);
    PutChunk(&o, "IEND", NULL, 0);
    Write(name, out, (size_t)(o - out));
    free(raw); free(z); free(out);
}

int main(int argc, char** argv) {
    if (argc != 2) { fprintf(stderr, "usage: make_seeds <folder with corpus/ and hostile/>\n"); return 2; }
    dir = argv[1];
    const struct Form s420 = {40, 32, 3, {{2, 2}, {1, 1}, {1, 1}}, 0, 0, 0, 85};
    struct Form f = s420;
    Seed("corpus/baseline-420.jpg", f);
    f.restart = 1; f.sampling[0][0] = f.sampling[0][1] = 1;
    Seed("corpus/baseline-444-restart1.jpg", f);
    f = s420; f.comps = 1;
    Seed("corpus/baseline-gray.jpg", f);
    f = s420; f.progressive = 1;
    Seed("corpus/progressive-420.jpg", f);
    f.sampling[0][1] = 1; f.restart = 2;
    Seed("corpus/progressive-422-restart2.jpg", f);
    f = s420; f.progressive = 1; f.sampling[0][0] = 3; f.sampling[0][1] = 1; f.w = 50;
    Seed("corpus/progressive-h3v1.jpg", f);
    f = s420; f.progressive = 1; f.sampling[0][0] = 4; f.sampling[0][1] = 2; f.restart = 3;
    Seed("corpus/progressive-h4v2-restart3.jpg", f);
    f = s420; f.progressive = 1; f.sampling[0][0] = 1; f.sampling[0][1] = 1; f.sampling[1][0] = 2; f.sampling[1][1] = 2;
    Seed("corpus/progressive-chroma-larger.jpg", f);
    f = s420; f.progressive = 1; f.comps = 1; f.w = 23; f.h = 17;
    Seed("corpus/progressive-gray-odd.jpg", f);
    f = s420; f.progressive = 1; f.arith = 1;
    Seed("corpus/progressive-arithmetic.jpg", f);
    f = s420; f.comps = 4;
    Seed("corpus/baseline-cmyk.jpg", f);
    f.progressive = 1;
    Seed("corpus/progressive-cmyk.jpg", f);

    // Orientation 6 in EXIF, and a progressive file cut short.
    f = s420; f.progressive = 1;
    unsigned long n;
    unsigned char* p = Encode(f, &n);
    static const unsigned char exif[] = {0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8,
                                         0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 6, 0, 0, 0, 0, 0, 0};
    unsigned char* q = malloc(n + sizeof exif);
    memcpy(q, p, 2);
    memcpy(q + 2, exif, sizeof exif);
    memcpy(q + 2 + sizeof exif, p + 2, n - 2);
    Write("corpus/progressive-exif-orientation6.jpg", q, n + sizeof exif);
    free(q);
    Write("corpus/progressive-truncated.jpg", p, n * 2 / 3);

    // Hostile headers on the same file. A frame declaring 15137 x 62737.
    const long sof = FindMarker(p, n, 0xC2, 0);
    Put16(p + sof + 5, 62737);
    Put16(p + sof + 7, 15137);
    Write("hostile/bomb-15137x62737.jpg", p, n);
    // 10000 x 10000: within the pixel limit, but the data does not fit the
    // frame, and a decoder keeping every coefficient would need 300 MB.
    Put16(p + sof + 5, 10000);
    Put16(p + sof + 7, 10000);
    Write("hostile/bomb-10000x10000.jpg", p, n);
    // The file's shortest scan repeated until there are 1000 of them, at
    // 16384 x 16384 and at the file's own size.
    const long eoi = FindMarker(p, n, 0xD9, (unsigned long)sof);
    long last = -1, shortest = -1;
    unsigned long scanLen = n;
    for (long i = FindMarker(p, n, 0xDA, 0); i >= 0; i = FindMarker(p, n, 0xDA, (unsigned long)i + 2)) {
        long next = i + 2;
        while (next < eoi && !(p[next] == 0xFF && (p[next + 1] == 0xDA || p[next + 1] == 0xC4 || p[next + 1] == 0xD9))) ++next;
        if ((unsigned long)(next - i) < scanLen) { scanLen = (unsigned long)(next - i); shortest = i; }
        last = next;
    }
    last = eoi;
    const unsigned long many = 1000;
    unsigned char* big = malloc((unsigned long)last + many * scanLen + 2);
    memcpy(big, p, (size_t)last);
    for (unsigned long i = 0; i < many; ++i) memcpy(big + last + i * scanLen, p + shortest, scanLen);
    memcpy(big + last + many * scanLen, "\xFF\xD9", 2);
    Put16(big + sof + 5, 16384);
    Put16(big + sof + 7, 16384);
    Write("hostile/scans-1000-16384x16384.jpg", big, (size_t)last + many * scanLen + 2);
    Put16(big + sof + 5, f.h);
    Put16(big + sof + 7, f.w);
    Write("hostile/scans-1000.jpg", big, (size_t)last + many * scanLen + 2);
    // Exactly as many scans as allowed, at 10000 x 10000: decoded, in bounded time.
    int own = 0;
    for (long i = FindMarker(p, n, 0xDA, 0); i >= 0; i = FindMarker(p, n, 0xDA, (unsigned long)i + 2)) ++own;
    const unsigned long allowed = 100 - (unsigned long)own;
    memcpy(big + last + allowed * scanLen, "\xFF\xD9", 2);
    Put16(big + sof + 5, 10000);
    Put16(big + sof + 7, 10000);
    Write("hostile/scans-100-10000x10000.jpg", big, (size_t)last + allowed * scanLen + 2);
    free(big);
    // Sampling factor 0 on the second component.
    Put16(p + sof + 5, f.h);
    Put16(p + sof + 7, f.w);
    unsigned char keep = p[sof + 14];
    p[sof + 14] = 0x01;
    Write("hostile/sampling-zero.jpg", p, n);
    p[sof + 14] = keep;
    free(p);

    // A Huffman table with 255 codes of length 1 (two at most fit): a table
    // builder that trusts the counts writes past its look-up table. Placed
    // before the frame of a baseline file (as some cameras order their
    // tables, and redefined before use) and before a progressive file's first
    // scan.
    unsigned char bad[4 + 17 + 255] = {0xFF, 0xC4, 0x01, 0x12, 0x00, 255};
    for (int i = 0; i < 255; ++i) bad[21 + i] = (unsigned char)(i % 12);
    for (int progressive = 0; progressive < 2; ++progressive) {
        f = s420;
        f.progressive = progressive;
        p = Encode(f, &n);
        const long at = progressive ? FindMarker(p, n, 0xDA, 0) : FindMarker(p, n, 0xC0, 0);
        unsigned char* h = malloc(n + sizeof bad);
        memcpy(h, p, (size_t)at);
        memcpy(h + at, bad, sizeof bad);
        memcpy(h + at + sizeof bad, p + at, n - (unsigned long)at);
        Write(progressive ? "hostile/huffman-overfull-progressive.jpg" : "hostile/huffman-overfull-baseline.jpg", h, n + sizeof bad);
        free(h);
        free(p);
    }

    // A baseline frame declaring 10000 x 10000: decoded (grey) at a reduced scale.
    f = s420;
    p = Encode(f, &n);
    const long sof0 = FindMarker(p, n, 0xC0, 0);
    Put16(p + sof0 + 5, 10000);
    Put16(p + sof0 + 7, 10000);
    Write("hostile/bomb-baseline-10000x10000.jpg", p, n);
    free(p);

    Png("corpus/png-rgba.png", 24, 16, 16);
    Png("hostile/png-bomb-20000x20000.png", 20000, 20000, 1);
    Png("hostile/png-bomb-9000x9000.png", 9000, 9000, 1);
    return 0;
}
