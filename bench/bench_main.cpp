// Photo benchmarks: our intake and filters against libvips and ImageMagick on
// the same inputs, in one run. Prints markdown tables (medians of N runs).
//
//   zt-bench --intake PATH/zt-intake [--runs N] [--md FILE] [--quick]
#include <QCommandLineParser>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtConcurrent>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

#include "bench_util.h"
#include "peers.h"
#include "photo/FilterKernels.h"
#include "photo/PhotoFilters.h"
#include "photo/PhotoIntake.h"

using namespace BenchUtil;

namespace {

// Every Print line is appended here as well as printed, so the file written for --md holds exactly
// what went to stdout.
QString Out;  // the whole report, also written to --md
void Print(const QString& s) {
    std::printf("%s\n", qPrintable(s));
    std::fflush(stdout);
    Out += s + "\n";
}

// A photo-like picture: sky gradient, sunlit hills, a textured field, some
// round shapes and sensor-like noise, so the JPEG has a camera's entropy.
QImage MakePhoto(QSize s) {
    QImage img(s, QImage::Format_RGB32);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, 0, s.height() * 0.55);
        sky.setColorAt(0, QColor(70, 120, 200));
        sky.setColorAt(1, QColor(200, 220, 240));
        p.fillRect(img.rect(), sky);
        // Fixed seeds (42 here, 7 for the grain) make the generated picture, and so its JPEG, the
        // same on every run, which keeps timings comparable across runs.
        QRandomGenerator rng(42);
        for (int layer = 0; layer < 4; ++layer) {
            QPainterPath hill;
            // Each of the four hills starts 12% of the height lower than the previous one, from
            // 45% down to 81%, so nearer layers overlap the farther ones.
            const double base = s.height() * (0.45 + layer * 0.12);
            hill.moveTo(0, s.height());
            for (int x = 0; x <= s.width(); x += 20)
                hill.lineTo(x, base + std::sin(x * 0.002 * (layer + 1) + layer) * s.height() * 0.05 +
                                   std::sin(x * 0.013 + layer * 2) * s.height() * 0.01);
            hill.lineTo(s.width(), s.height());
            QLinearGradient g(0, base - s.height() * 0.06, 0, s.height());
            g.setColorAt(0, QColor::fromHsv(90 + layer * 15, 120 + layer * 20, 170 - layer * 25));
            g.setColorAt(1, QColor::fromHsv(60 + layer * 10, 150, 60));
            p.fillPath(hill, g);
        }
        // Semi-transparent ellipses in the lower half add soft round shapes of random hue.
        for (int i = 0; i < 60; ++i) {
            QColor c = QColor::fromHsv(int(rng.bounded(360)), 80 + int(rng.bounded(150)), 90 + int(rng.bounded(160)));
            c.setAlpha(150);
            const double r = 20 + rng.bounded(140);
            p.setBrush(c);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(rng.bounded(s.width()), s.height() * 0.5 + rng.bounded(s.height() / 2)), r, r * 0.7);
        }
        p.setPen(QPen(QColor(40, 30, 20), 6));
        for (int i = 0; i < 40; ++i) {
            const double x = rng.bounded(s.width()), y = s.height() * 0.6 + rng.bounded(s.height() * 0.4);
            p.drawLine(QPointF(x, y), QPointF(x + rng.bounded(40) - 20, y - 60 - rng.bounded(120)));
        }
    }
    // Grain: fine noise and texture.
    QRandomGenerator rng(7);
    for (int y = 0; y < s.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < s.width(); ++x) {
            // Random noise from -8 to +8 plus a sine texture of up to ±6, so a channel moves by at
            // most 14 before clamping to 0..255.
            const int n = int(rng.generate() % 17) - 8 + int(6 * std::sin(x * 0.31) * std::sin(y * 0.27));
            const QRgb c = row[x];
            row[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255), std::clamp(qBlue(c) + n, 0, 255));
        }
    }
    return img;
}

// PNG references are read with plain QImage; the JPEG outputs go through the same intake loader,
// called with an empty QSize.
QImage LoadAny(const QString& path) {
    if (path.endsWith(".png", Qt::CaseInsensitive)) return QImage(path).convertToFormat(QImage::Format_RGB32);
    return PhotoIntake::LoadUpright(path, QSize());
}

// PSNR (dB) over RGB of two pictures of the same size; -1 when sizes differ.
double Psnr(const QImage& a0, const QImage& b0) {
    // A null first image also returns -1, so a missing output file is reported as -1 rather than
    // as a score.
    if (a0.size() != b0.size() || a0.isNull()) return -1;
    const QImage a = a0.convertToFormat(QImage::Format_RGB32), b = b0.convertToFormat(QImage::Format_RGB32);
    double se = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int dr = qRed(p[x]) - qRed(q[x]), dg = qGreen(p[x]) - qGreen(q[x]), db = qBlue(p[x]) - qBlue(q[x]);
            se += dr * dr + dg * dg + db * db;
        }
    }
    const double mse = se / (3.0 * a.width() * a.height());
    // Identical pictures give 99 instead of dividing by zero. If every channel differs by 1, mse
    // is 1 and the result is 10·log10(65025), about 48.13 dB.
    return mse <= 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// Returns the text after the colon on the first "model name" line, or "unknown" when the file
// cannot be read or has no such line.
QString CpuName() {
    QFile f("/proc/cpuinfo");
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& l : f.readAll().split('\n'))
            if (l.startsWith("model name")) return QString::fromLatin1(l.mid(l.indexOf(':') + 1).trimmed());
    return "unknown";
}

// User plus system CPU time of this process, all threads included: 1.5 s user and 0.25 s system
// give 1750 ms.
double CpuMs() {
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_utime.tv_sec * 1e3 + ru.ru_utime.tv_usec / 1e3 + ru.ru_stime.tv_sec * 1e3 + ru.ru_stime.tv_usec / 1e3;
}

// Size is the source size: the fixed 4000x3000 for the generated picture, the header size read by
// QImageReader for a real photo.
struct Input {
    QString Name, Path;
    QSize Size;
};

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QCommandLineParser cl;
    cl.addOption({"intake", "zt-intake program", "path"});
    cl.addOption({"runs", "timed runs per measurement (>= 5)", "n", "7"});
    cl.addOption({"md", "also write the report to this file", "file"});
    cl.addOption({"ours-only", "filters: time only ours (for tuning)"});
    cl.addOption({"only", "run one part: intake, batch, filters or tools", "part"});
    cl.process(app);
    // Fewer than five runs is raised to five, so --runs 3 still gives medians of 5.
    const int runs = std::max(5, cl.value("runs").toInt());
    QString intake = cl.value("intake");
    if (intake.isEmpty()) intake = QCoreApplication::applicationDirPath() + "/zt-intake";
    // RunProcess depends on this path, so it must be set before the first timed child runs.
    BenchUtil::RunnerPath = QCoreApplication::applicationDirPath() + "/zt-run";

    QTemporaryDir tmp;
    Print("# Photo benchmark");
    Print("");
    // Zeroed first, so if getloadavg fails the report shows 0.00 rather than garbage.
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    Print(QString("Machine: %1, %2 cores (%3), %4, Qt %5; load average at start %6.")
              .arg(CpuName())
              .arg(QThread::idealThreadCount())
              .arg(QSysInfo::currentCpuArchitecture(), QSysInfo::prettyProductName(), QString::fromLatin1(qVersion()))
              .arg(load[0], 0, 'f', 2));

    // --- inputs ------------------------------------------------------------
    std::vector<Input> inputs;
    {
        const QString gen = tmp.filePath("generated_4000x3000.jpg");
        QFile f(gen);
        f.open(QIODevice::WriteOnly);
        // The picture is made once and stored as a JPEG at quality 92, so every tool decodes
        // exactly the same file.
        f.write(PhotoIntake::EncodeJpeg(MakePhoto(QSize(4000, 3000)), 92));
        f.close();
        inputs.push_back({"generated 4000x3000 q92", gen, QSize(4000, 3000)});
    }
    QStringList real;
    // The first of these folders that yields any JPEG is used; the folders after it are not
    // searched.
    for (const char* dir : {"/usr/share/backgrounds/mate", "/usr/share/backgrounds", "/usr/share/wallpapers"}) {
        QDirIterator it(dir, {"*.jpg", "*.jpeg", "*.JPG"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) real << it.next();
        if (!real.isEmpty()) break;
    }
    // Sorting gives a stable input order, and with it a stable batch cycle, between runs on the
    // same machine.
    real.sort();
    real.removeDuplicates();
    for (const QString& p : real) {
        const QSize s = QImageReader(p).size();
        // Only photos larger than 2560x1920 in at least one dimension are kept, so every input is
        // really downscaled by each tool.
        if (s.width() > 2560 || s.height() > 1920) inputs.push_back({QFileInfo(p).fileName(), p, s});
    }

    // Versions line, now that the libraries are loaded.
    {
        // A tiny probe picture is enough to load both libraries so their version strings can be
        // printed. The filter section calls these init functions again with the real picture.
        const QImage probe(16, 16, QImage::Format_RGB32);
        Peers::VipsInit(argv[0], probe);
        Peers::MagickInit(argv[0], probe);
        Print(QString("Peers: libvips %1, %2.").arg(Peers::VipsVersion(), Peers::ImageMagickVersionText()));
        Print(QString("Medians of %1 timed runs after one warm-up. Times in ms.").arg(runs));
        Print("");
    }

    const QString only = cl.value("only");
    // --- 1. intake, whole process against whole process --------------------
    if (only.isEmpty() || only == "intake") {
    Print("## Photo intake (decode, upright, fit 2560x1920, JPEG q70), whole process");
    Print("");
    Print("| input | ours ms | vipsthumbnail ms | convert ms | vips/ours | convert/ours | peak MB ours / vips / convert | PSNR dB vs IM Lanczos: ours / vips / convert |");
    Print("|---|---|---|---|---|---|---|---|");
    for (const Input& in : inputs) {
        const QString oursOut = tmp.filePath("ours.jpg"), vipsOut = tmp.filePath("vips.jpg"), imOut = tmp.filePath("im.jpg");
        // One untimed run warms the page cache and libraries. Any non-zero exit makes the whole
        // measurement -1, and the peak memory then stays at 0. Otherwise the result is the median
        // time and the largest peak RSS over the runs.
        auto timed = [&](const QStringList& args, long* rss) {
            std::vector<double> t;
            long peak = 0;
            RunProcess(args);  // warm-up (page cache, libraries)
            for (int i = 0; i < runs; ++i) {
                const ProcRun r = RunProcess(args);
                if (r.Status != 0) return -1.0;
                t.push_back(r.Ms);
                peak = std::max(peak, r.MaxRssKb);
            }
            *rss = peak;
            return Median(t);
        };
        long r1 = 0, r2 = 0, r3 = 0;
        const double ours = timed({intake, in.Path, oursOut}, &r1);
        const double vips = timed({"vipsthumbnail", in.Path, "-s", "2560x1920", "-o", vipsOut + "[Q=70]"}, &r2);
        const double im = timed({"convert", in.Path, "-resize", "2560x1920", "-quality", "70", imOut}, &r3);
        const QImage o = LoadAny(oursOut), v = LoadAny(vipsOut), m = LoadAny(imOut);
        // Reference: ImageMagick's Lanczos resize, without JPEG loss, to the
        // exact size of the output being judged (the peers round differently).
        QMap<QString, QImage> refs;
        // References are cached by output size, so peers that round to the same size share one
        // Lanczos reference. The "!" makes convert ignore the aspect ratio and hit that exact
        // size.
        auto ps = [&](const QImage& x) {
            const QString key = QString("%1x%2").arg(x.width()).arg(x.height());
            if (!refs.contains(key)) {
                const QString ref = tmp.filePath("ref_" + key + ".png");
                BenchUtil::RunProcess({"convert", in.Path, "-filter", "Lanczos", "-resize", key + "!", ref});
                refs[key] = LoadAny(ref);
            }
            return Fmt(Psnr(x, refs[key]), 2);
        };
        // Peak RSS arrives in KB and is divided by 1024 to give MB; Ratio prints "-" when our time
        // is zero or a failed -1.
        Print(QString("| %1 (%2x%3 -> %4x%5) | %6 | %7 | %8 | %9 | %10 | %11 / %12 / %13 | %14 / %15 / %16 |")
                  .arg(in.Name).arg(in.Size.width()).arg(in.Size.height()).arg(o.width()).arg(o.height())
                  .arg(Fmt(ours), Fmt(vips), Fmt(im), Ratio(vips, ours), Ratio(im, ours))
                  .arg(Fmt(r1 / 1024.0), Fmt(r2 / 1024.0), Fmt(r3 / 1024.0))
                  .arg(ps(o), ps(v), ps(m)));
    }
    Print("");
    Print("Goals: ours <= vipsthumbnail (vips/ours >= 1), >= 4x faster than convert, peak < 100 MB.");
    Print("");
    }

    // --- 2. a batch of 20 photos on both cores --------------------------------
    if (only.isEmpty() || only == "batch") {
        QStringList files;
        // The 20 paths cycle through the inputs: with three inputs they go 0,1,2,0,1,… With only
        // the generated picture the same file appears 20 times.
        for (int i = 0; i < 20; ++i) files << inputs[size_t(i) % inputs.size()].Path;
        const QString outDir = tmp.filePath("batch");
        QDir().mkpath(outDir);
        // Ours: the strip's way, each photo on a worker, results taken on the
        // interface thread; a 5 ms timer measures how long that thread stalls.
        double worst = 0, last = NowMs();
        // Each tick records the largest gap since the previous tick; a stall on the interface
        // thread shows up as one long gap.
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const double now = NowMs();
            worst = std::max(worst, now - last);
            last = now;
        });
        // The same timer with nothing else running: what the machine itself
        // (scheduler, virtual machine) takes away from a thread.
        tick.start(5);
        last = NowMs();
        // The first loop runs for 4 s with nothing else to do, and exit(0) makes exec() return so
        // the idle figure can be saved.
        QTimer::singleShot(4000, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        tick.stop();
        const double idleWorst = worst;
        worst = 0;
        const double cpu0 = CpuMs(), t0 = NowMs();
        int done = 0;
        // Each worker's thumbnail is stored here from the finished handler, which runs on the
        // interface thread, so taking results is part of the stall being measured.
        std::vector<QImage> thumbs(size_t(files.size()));
        QList<QFutureWatcher<QImage>*> watchers;
        tick.start(5);
        last = NowMs();
        for (int i = 0; i < files.size(); ++i) {
            auto* w = new QFutureWatcher<QImage>;
            // The last finished handler to run, when done reaches 20, stops the event loop. The
            // lambda takes done and thumbs by reference, so both must outlive the loop.
            QObject::connect(w, &QFutureWatcher<QImage>::finished, [&, w, i] {
                thumbs[size_t(i)] = w->result();  // the strip shows the thumbnail
                if (++done == files.size()) QCoreApplication::exit(0);
            });
            // Path and output name are captured by value, so each worker keeps its own copy and
            // nothing it reads belongs to the loop.
            w->setFuture(QtConcurrent::run([path = files[i], out = outDir + QString("/o%1.jpg").arg(i)] {
                const QImage img = PhotoIntake::LoadUpright(path, QSize(2560, 1920));
                PhotoIntake::SaveJpeg(img, out, 70);
                return PhotoIntake::Thumbnail(img, QSize(114, 106));
            }));
            watchers << w;
        }
        QCoreApplication::exec();
        tick.stop();
        const double wall = NowMs() - t0, cpu = CpuMs() - cpu0;
        // Deleted only after exec() returns, once every finished signal has been handled.
        qDeleteAll(watchers);
        QStringList vipsArgs{"vipsthumbnail"};
        vipsArgs << files << "-s" << "2560x1920" << "-o" << outDir + "/v%s.jpg[Q=70]";
        // vipsthumbnail names outputs after inputs: give each its own copy.
        QStringList vipsFiles;
        // Each input gets a distinct file name, even when the cycle repeats a path, so outputs
        // named after their inputs do not overwrite each other.
        for (int i = 0; i < files.size(); ++i) {
            const QString c = tmp.filePath(QString("in%1.jpg").arg(i));
            QFile::copy(files[i], c);
            vipsFiles << c;
        }
        vipsArgs = QStringList{"vipsthumbnail"} + vipsFiles + QStringList{"-s", "2560x1920", "-o", outDir + "/v%s.jpg[Q=70]"};
        // The vipsthumbnail and mogrify batches are each timed from one run, with no warm-up and
        // no median.
        const ProcRun v = RunProcess(vipsArgs);
        QStringList mog{"mogrify", "-path", outDir, "-resize", "2560x1920", "-quality", "70"};
        const ProcRun m = RunProcess(mog + vipsFiles);
        Print("## Batch of 20 photos added at once");
        Print("");
        Print("| | wall ms | per photo ms | cores busy | longest interface-thread stall ms |");
        Print("|---|---|---|---|---|");
        Print(QString("| ours (QtConcurrent workers, results on the interface thread) | %1 | %2 | %3 | %4 |")
                  .arg(Fmt(wall), Fmt(wall / files.size()), Fmt(cpu / wall, 2), Fmt(worst - 5.0)));
        Print(QString("| vipsthumbnail, one process for all 20 | %1 | %2 | - | - |").arg(Fmt(v.Ms), Fmt(v.Ms / files.size())));
        Print(QString("| mogrify, one process for all 20 | %1 | %2 | - | - |").arg(Fmt(m.Ms), Fmt(m.Ms / files.size())));
        Print("");
        Print(QString("The same 5 ms timer with nothing else running, for 4 s: longest stall %1 ms (the machine's own "
                      "interruptions, a floor for the figure above).").arg(Fmt(idleWorst - 5.0)));
        Print("");
        Print("Goals: both cores used, no interface-thread stall above 50 ms (stall = longest gap between 5 ms timer ticks, minus 5).");
        Print("");
    }

    // --- 3. filters in-process on the same 2560x1920 picture ---------------------
    if (only.isEmpty() || only == "filters" || only == "tools") {
        // All filters run on the first input, the generated picture, downscaled to fit 2560x1920.
        const QImage pic = PhotoIntake::LoadUpright(inputs[0].Path, QSize(2560, 1920));
        Peers::VipsInit(argv[0], pic);
        Peers::MagickInit(argv[0], pic);
        const size_t bytes = size_t(pic.sizeInBytes());
        std::vector<uchar> warm(bytes);
        // A memcpy into a buffer that already exists sets a floor with no allocation; the fresh
        // copy below adds allocation and is the cost any filter pays to return a new image.
        const double memcpyWarm = MedianMs(runs, [&] { std::memcpy(warm.data(), pic.constBits(), bytes); });
        const double copyFresh = MedianMs(runs, [&] { QImage c = pic.copy(); (void)c; });
        Print(QString("## Filters on one %1x%2 picture, in-process").arg(pic.width()).arg(pic.height()));
        Print("");
        Print(QString("Plain copy of the picture (%1 MB): %2 ms into a new buffer (allocation + copy, what every filter's output costs), %3 ms memcpy into a warm buffer.")
                  .arg(Fmt(bytes / 1048576.0)).arg(Fmt(copyFresh, 2), Fmt(memcpyWarm, 2)));
        Print("");
        Print("| filter | ours ms | libvips op | libvips ms | vips/ours | Magick++ op | Magick++ ms | magick/ours | ours/copy |");
        Print("|---|---|---|---|---|---|---|---|---|");
        // Only these filters get an ours/copy figure, because the copy cost is a fair baseline
        // only for work done pixel by pixel.
        const QStringList perPixel{"Monochrome", "Sepia", "Contrast", "Invert", "HueAdjust"};
        for (const QString& name : PhotoFilters::FilterNames()) {
            // With --only tools the filter table is left out and only the tool rows below run.
            if (only == "tools") break;  // the marketplace tools alone
            auto f = PhotoFilters::CreateFilter(name);
            // These filters get their parameters set first so they do real work: a hue shift of
            // 0.5 and a magnifier centred on the picture.
            if (name == "HueAdjust") f->SetFloat("Hue", 0.5);
            if (name.contains("Magnify")) f->SetPoint("Center", QPointF(pic.width() / 2.0, pic.height() / 2.0));
            // The copy is timed next to each filter: on a busy machine a single
            // figure from the start would not be comparable.
            const double copyHere = MedianMs(runs, [&] { QImage c = pic.copy(); (void)c; });
            const double ours = MedianMs(runs, [&] { QImage o = f->Apply(pic); (void)o; });
            // With --ours-only the peer times are 0, and Ratio then shows 0.00x for them.
            const bool peers = !cl.isSet("ours-only");
            const double vips = peers ? MedianMs(runs, [&] { Peers::VipsRun(name); }) : 0;
            const double mag = peers ? MedianMs(runs, [&] { Peers::MagickRun(name); }) : 0;
            Print(QString("| %1 | %2 | %3 | %4 | %5 | %6 | %7 | %8 | %9 |")
                      .arg(name, Fmt(ours, 2), Peers::VipsOpName(name), Fmt(vips, 2), Ratio(vips, ours),
                           Peers::MagickOpName(name), Fmt(mag, 1), Ratio(mag, ours))
                      .arg(perPixel.contains(name) ? Ratio(ours, copyHere) + " (copy " + Fmt(copyHere, 2) + ")" : QString("-")));
        }
        // The marketplace tools: a square of the photo's longer side (white or
        // a blurred copy behind it) and levels with white balance from the
        // histogram. Each peer builds the same result from its own operations.
        for (const QString& name : {QString("SquareWhite"), QString("SquareBlur"), QString("AutoEnhance")}) {
            const double copyHere = MedianMs(runs, [&] { QImage c = pic.copy(); (void)c; });
            // SquareBlur and SquareWhite share SquarePad and differ only in its second argument.
            const double ours = MedianMs(runs, [&] {
                QImage o = name == "AutoEnhance" ? PhotoKernels::AutoEnhance(pic) : PhotoKernels::SquarePad(pic, name == "SquareBlur");
                (void)o;
            });
            const bool peers = !cl.isSet("ours-only");
            const double vips = peers ? MedianMs(runs, [&] { Peers::VipsRun(name); }) : 0;
            const double mag = peers ? MedianMs(runs, [&] { Peers::MagickRun(name); }) : 0;
            Print(QString("| %1 | %2 | %3 | %4 | %5 | %6 | %7 | %8 | %9 |")
                      .arg(name, Fmt(ours, 2), Peers::VipsOpName(name), Fmt(vips, 2), Ratio(vips, ours),
                           Peers::MagickOpName(name), Fmt(mag, 1), Ratio(mag, ours))
                      .arg(name == "AutoEnhance" ? Ratio(ours, copyHere) + " (copy " + Fmt(copyHere, 2) + ")" : QString("-")));
        }
        Print("");
        Print("Goals: vips/ours >= 1 and magick/ours >= 3 for every filter; ours/copy <= 3 for the per-pixel filters.");
    }

    // The report is written only after every selected part has finished, and any earlier contents
    // of the file are replaced.
    if (cl.isSet("md")) {
        QFile f(cl.value("md"));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(Out.toUtf8());
    }
    return 0;
}
