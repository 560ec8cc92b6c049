// An ad with 20 photos of 2560 x 1920 kept as a draft, in the real window
// (offscreen): the longest stall of the interface thread while the draft is
// written (ours: photo copies on the copier's thread, then one small
// transaction) against the same write with the copies made on the interface
// thread, in the same run, and the time from opening the draft to the ad
// shown in the editor with all its photos.
//
//   zt-drafts-bench [--runs N] [--res PATH/res]
//
// Stall = the longest gap between ticks of a 1 ms timer on the interface
// thread, minus 1 ms. The same timer with nothing else running gives the
// machine's own floor.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsView>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/Globals.h"
#include "app/Unit1.h"
#include "config/Config.h"
#include "editor/DraftKeeper.h"
#include "editor/DraftStore.h"
#include "editor/EditDesc.h"
#include "editor/EditorPage.h"
#include "editor/VertScrollBox2.h"

namespace {

constexpr int kPhotos = 20;

void CopyTree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        const QString dst = to + f.mid(from.size());
        QDir().mkpath(QFileInfo(dst).path());
        QFile::copy(f, dst);
    }
}

// A 2560 x 1920 picture with a camera's entropy (smooth colour plus noise).
QString MakePhoto(const QString& folder, int i) {
    QImage img(2560, 1920, QImage::Format_RGB32);
    QRandomGenerator rng(quint32(i + 1));
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int n = int(rng.generate() & 31);
            line[x] = qRgb((x / 10 + i * 30 + n) & 255, (y / 8 + n) & 255, ((x + y) / 20 + n) & 255);
        }
    }
    const QString path = folder + QStringLiteral("/photo%1.jpg").arg(i + 1, 2, 10, QLatin1Char('0'));
    img.save(path, "JPG", 85);
    return path;
}

// The longest gap between ticks of a 1 ms timer while work() runs and until done() holds.
template <class Work, class Done>
double LongestStall(Work work, Done done, int timeoutMs = 60000) {
    QElapsedTimer clock;
    qint64 last = 0, worst = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        worst = std::max(worst, now - last);
        last = now;
    });
    clock.start();
    tick.start();
    QTimer::singleShot(5, [&] { work(); });
    QElapsedTimer limit;
    limit.start();
    while ((!done() || limit.elapsed() < 10) && limit.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    // One more tick after the end, so a stall at the very end counts.
    QElapsedTimer tail;
    tail.start();
    while (tail.elapsed() < 20) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    tick.stop();
    return std::max<qint64>(0, worst - 1000000) / 1e6;
}

double Median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser cli;
    const QCommandLineOption runsOpt(QStringLiteral("runs"), QStringLiteral("Timed runs (default 5)."), QStringLiteral("n"),
                                     QStringLiteral("5"));
    const QCommandLineOption resOpt(QStringLiteral("res"), QStringLiteral("The res/ folder (default: beside the program)."),
                                    QStringLiteral("path"));
    cli.addOptions({runsOpt, resOpt});
    cli.addHelpOption();
    cli.process(app);
    const int runs = std::max(1, cli.value(runsOpt).toInt());
    const QString res = cli.isSet(resOpt) ? cli.value(resOpt) : QCoreApplication::applicationDirPath() + QStringLiteral("/res");

    QTemporaryDir dir;
    CopyTree(res, dir.filePath(QStringLiteral("res")));
    QDir::setCurrent(dir.path());
    QDir().mkpath(QStringLiteral("tmp"));
    {
        QFile c(dir.filePath(QStringLiteral("main_conf.ini")));
        c.open(QIODevice::WriteOnly);
        c.write("[mainconfig]\nlanguage=EN\nauto_login=0\nauto_scalling=0\nscalling=10\ncheck_update=0\n");
    }
    SetConfigPath(dir.filePath(QStringLiteral("main_conf.ini")));
    ApiBaseUrl = QStringLiteral("http://127.0.0.1:9/api/");   // nothing answers: no request matters here

    std::printf("Making %d photos of 2560x1920 ...\n", kPhotos);
    std::fflush(stdout);
    QStringList photos;
    qint64 bytes = 0;
    for (int i = 0; i < kPhotos; ++i) {
        photos << MakePhoto(dir.path(), i);
        bytes += QFileInfo(photos.last()).size();
    }

    auto form = std::make_unique<TForm1>();
    form->FinishIntro();
    form->ConfirmationHook = [](const QString&) { return false; };
    form->MessageBoxHook = [](const QString&) {};
    form->CurrentUser.id = QStringLiteral("1");
    form->CurrentUser.api_token = QStringLiteral("T");
    form->Host->show();
    form->ShowPage(QStringLiteral("addp"));
    TEditorPage* ed = form->Editor;
    TDraftKeeper* drafts = ed->Drafts;

    QList<double> startMs, updateMs, oursStall, peerStall, floorStall, restoreFields, restoreAll;
    for (int run = 0; run <= runs; ++run) {   // run 0 warms up
        form->ClearPage(QStringLiteral("addp"));
        // Nobody signed in while the page fills: the whole write is measured below.
        form->CurrentUser.id.clear();
        ed->CEdit5->setText(QStringLiteral("Casa cu gradina %1").arg(run));
        ed->AddImagesFromFiles(photos);
        QElapsedTimer wait;
        wait.start();
        while ((ed->PendingPhotos() > 0 || ed->VertScrollBox21->ImageCount < kPhotos) && wait.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);

        // Ours: the keeper's write, photos copied on its thread.
        form->CurrentUser.id = QStringLiteral("1");
        double start = 0;
        const double ours = LongestStall([&] {
            QElapsedTimer t;
            t.start();
            drafts->CheckNow();
            start = t.nsecsElapsed() / 1e6;
        },
                                         [&] { return drafts->CurrentDraft() && drafts->UpToDate(); });
        const qint64 id = drafts->CurrentDraft();
        const TDraft keptDraft = drafts->Store()->Get(id);
        const int kept = int(keptDraft.photos.size());
        // The write that ends ours (one transaction naming the 20 copies), alone.
        QElapsedTimer tx;
        tx.start();
        drafts->Store()->Update(id, 0, keptDraft.fields, keptDraft.photos);
        const double update = tx.nsecsElapsed() / 1e6;

        // The peer: the same draft written with the copies made on the interface thread.
        TDraftStore peerStore(dir.filePath(QStringLiteral("peer/drafts.sqlite")));
        const QStringList files = ed->VertScrollBox21->GetFilesList();
        bool peerDone = false;
        const double peer = LongestStall([&] {
            const qint64 pid = peerStore.Create(QStringLiteral("id:1"), 0, QJsonObject{{"title", ed->CEdit5->text()}});
            QStringList names;
            for (const QString& f : files) names << TDraftPhotoCopier::CopyOne(f, peerStore.PhotoFolder(pid));
            peerStore.Update(pid, 0, QJsonObject{{"title", ed->CEdit5->text()}}, names);
            peerDone = true;
        }, [&] { return peerDone; });
        QDir(dir.filePath(QStringLiteral("peer"))).removeRecursively();

        // The machine's floor: the same timer, nothing to do.
        QElapsedTimer idle;
        const double floor = LongestStall([&] { idle.start(); }, [&] { return idle.isValid() && idle.elapsed() > 400; });

        // Restoring: from the person's yes to the ad on the page, then with all photos.
        form->ClearPage(QStringLiteral("addp"));   // the draft stays in the store
        QElapsedTimer shown;
        shown.start();
        drafts->Restore(id);
        const double fields = shown.nsecsElapsed() / 1e6;
        wait.start();
        while ((drafts->RestoringPhotos() > 0 || ed->VertScrollBox21->PendingCount() > 0) && wait.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
        const double all = shown.nsecsElapsed() / 1e6;
        const bool whole = ed->VertScrollBox21->GetFilesList().size() == kPhotos && ed->CEdit5->text().endsWith(QString::number(run));
        drafts->Store()->Remove(id);
        form->ClearPage(QStringLiteral("addp"));

        std::printf("run %d: ours %.1f ms (photos kept %d; its own interface-thread work: start %.2f ms, "
                    "final transaction %.2f ms), peer %.1f ms, floor %.1f ms, restore %.1f ms fields / %.1f ms all%s\n",
                    run, ours, kept, start, update, peer, floor, fields, all, whole ? "" : " (INCOMPLETE)");
        std::fflush(stdout);
        if (run == 0) continue;
        oursStall << ours;
        startMs << start;
        updateMs << update;
        peerStall << peer;
        floorStall << floor;
        restoreFields << fields;
        restoreAll << all;
    }

    const double o = Median(oursStall), p = Median(peerStall);
    std::printf("\n%d photos of 2560x1920, %.1f MB of JPEG; medians of %d runs\n", kPhotos, bytes / 1048576.0, runs);
    std::printf("| | longest interface-thread stall ms |\n|---|---|\n");
    std::printf("| ours: copies on the copier's thread, one transaction | %.1f |\n", o);
    std::printf("| peer: copies on the interface thread | %.1f |\n", p);
    std::printf("| nothing running (the machine's floor) | %.1f |\n", Median(floorStall));
    std::printf("our interface-thread work: %.2f ms to start the write, %.2f ms for its final transaction\n",
                Median(startMs), Median(updateMs));
    std::printf("peer/ours stall ratio: %.1fx\n", o > 0 ? p / o : 0.0);
    std::printf("restore: ad shown in %.1f ms, with all %d photos in %.1f ms\n", Median(restoreFields), kPhotos,
                Median(restoreAll));
    form.reset();
    SetConfigPath(QString());
    return 0;
}
