/*
 * Takes photo files into the editor's strip on pool threads and applies the results on the GUI
 * thread in the order the files were given. AddFiles reserves a slot and starts one watcher per
 * file, grouping one call's files into a batch. ApplyReady pops finished jobs from the head of
 * Jobs, fills or removes their slots, and reports a batch's failed files once its last job leaves.
 * A temporary JPEG is deleted whenever its result is not kept.
 */
#include "editor/PhotoIntakeQueue.h"

#include <QCoreApplication>
#include <algorithm>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include "app/Unit1.h"
#include "editor/EditorCore.h"
#include "editor/EditorPage.h"
#include "editor/VertScrollBox2.h"
#include "photo/PhotoIntake.h"

namespace PhotoTake {

static Result Store(const QImage& img) {
    Result r;
    r.size = img.size();
    r.name = Strip::NewTempName();
    // On a failed write the name is cleared and ok stays false, so no caller tries to load or
    // delete a file that was never written.
    if (!PhotoIntake::SaveJpeg(img, Strip::TempPath(r.name), Strip::JpegQuality)) {
        r.error = QStringLiteral("cannot write ") + Strip::TempPath(r.name);
        r.name.clear();
        return r;
    }
    r.thumbnail = PhotoIntake::Thumbnail(img, Strip::SlotSizeFor(img.size()));
    r.ok = true;
    return r;
}

Result TakeFile(const QString& path) {
    Result r;
    const QImage img = PhotoIntake::LoadUpright(path, QSize(Strip::MaxPhotoWidth, Strip::MaxPhotoHeight), &r.error);
    if (img.isNull()) {
        if (r.error.isEmpty()) r.error = QStringLiteral("cannot read ") + path;
        return r;
    }
    return Store(img);
}

Result TakePicture(const QImage& picture) {
    if (picture.isNull()) return Result();
    const QSize s = Strip::ShrinkSize(picture.size());
    return Store(s == picture.size() ? picture : PhotoIntake::Resize(picture, s));
}

} // namespace PhotoTake

TPhotoIntakeQueue::TPhotoIntakeQueue(TEditorPage* page) : QObject(page), Page(page) {}

TPhotoIntakeQueue::~TPhotoIntakeQueue() {
    for (Job* j : Jobs) {
        // Waiting first ensures no pool thread is still writing a temporary file after Discard has
        // decided whether to delete it.
        j->watcher->waitForFinished();
        Discard(j->watcher);
        delete j;
    }
}

void TPhotoIntakeQueue::AddFiles(const QStringList& paths, bool report) {
    const int batch = NextBatch++;
    BatchReport[batch] = report;
    TVertScrollBox2* strip = Page->VertScrollBox21;
    Page->InstallPhotoEditorHandler();
    for (const QString& path : paths) {
        if (path.isEmpty()) continue;
        const int n = strip->ImageCount + 1;
        strip->AddNewImageChildren(n);
        auto* job = new Job;
        job->slot = strip->Slot(n);
        job->path = path;
        job->batch = batch;
        // Connecting before setFuture ensures the finished signal of a file that completes at once
        // is not missed.
        job->watcher = new QFutureWatcher<PhotoTake::Result>(this);
        connect(job->watcher, &QFutureWatcherBase::finished, this, &TPhotoIntakeQueue::ApplyReady);
        Jobs.append(job);
        job->watcher->setFuture(QtConcurrent::run(&PhotoTake::TakeFile, path));
    }
    // This covers a call made only of empty paths while nothing else is pending, so listeners
    // still receive Idle.
    if (Jobs.isEmpty()) emit Idle();
}

void TPhotoIntakeQueue::Discard(QFutureWatcher<PhotoTake::Result>* w) {
    if (w->isFinished() && !w->isCanceled()) {
        const PhotoTake::Result r = w->result();
        if (r.ok) QFile::remove(Strip::TempPath(r.name));
    }
    w->deleteLater();
}

void TPhotoIntakeQueue::ApplyReady() {
    TVertScrollBox2* strip = Page->VertScrollBox21;
    // Results are applied in the order the files were given.
    while (!Jobs.isEmpty() && Jobs.first()->watcher->isFinished()) {
        Job* j = Jobs.takeFirst();
        const PhotoTake::Result r = j->watcher->result();
        // The QPointer reads null once the slot widget has been deleted or CancelAll has cleared
        // it; that maps to 0 and leads to the discarding branch.
        const int n = j->slot ? strip->IndexOf(j->slot) : 0;
        if (n <= 0) {
            // The slot was removed meanwhile: nothing to show, drop the file.
            if (r.ok) QFile::remove(Strip::TempPath(r.name));
        } else if (!r.ok || !strip->LoadPictureToImage(n, QImage(), r.thumbnail, r.name, r.size)) {
            if (r.ok) QFile::remove(Strip::TempPath(r.name));
            strip->RemoveImage(n);
            BatchFailures[j->batch] << QFileInfo(j->path).fileName();
        }
        j->watcher->deleteLater();
        const int batch = j->batch;
        delete j;
        // For example, take files A and B of batch 3: after A is applied, B still keeps batch 3
        // open; after B the batch closes, and its failures, if reporting was asked for, appear in
        // one message bar.
        const bool batchOpen = std::any_of(Jobs.cbegin(), Jobs.cend(), [batch](Job* o) { return o->batch == batch; });
        if (!batchOpen) {
            const QStringList failed = BatchFailures.take(batch);
            if (!failed.isEmpty() && BatchReport.value(batch))
                Page->Form->ShowMessageBar(QStringLiteral("alert"), Page->Form->MessageText(QStringLiteral("addimgser1")) +
                                                                        QStringLiteral(" ") + failed.join(QStringLiteral(", ")));
            BatchReport.remove(batch);
        }
    }
    if (Jobs.isEmpty()) emit Idle();
}

void TPhotoIntakeQueue::CancelAll() {
    for (Job* j : Jobs) {
        j->slot = nullptr;
    }
    // The results still arrive in order and, with no slot, only delete their files.
}

bool TPhotoIntakeQueue::WaitIdle(int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!Jobs.isEmpty() && t.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return Jobs.isEmpty();
}
