#pragma once
// Taking photo files into the strip without blocking the window: each file is
// decoded, turned upright, shrunk to 2560 x 1920 at most and stored as a
// temporary JPEG on a pool thread; the slot is made at once (with its busy
// indicator) and the results are applied to the strip in the order the files
// were given.
#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

class TEditorPage;
class TStripImage;

namespace PhotoTake {
struct Result {
    bool ok = false;
    QString name;      // base name of the written temporary file
    QImage thumbnail;  // sized for its slot
    QSize size;        // size stored
    QString error;
    bool tooLarge = false;  // refused for its size before decoding
};
// Decode, shrink and store one file (any thread).
Result TakeFile(const QString& path);
// Shrink and store a picture already in memory (any thread).
Result TakePicture(const QImage& picture);
} // namespace PhotoTake

class TPhotoIntakeQueue : public QObject {
    Q_OBJECT
public:
    explicit TPhotoIntakeQueue(TEditorPage* page);
    ~TPhotoIntakeQueue() override;

    // Adds the files as new slots and starts taking them in. report: tell the
    // user about files that could not be read once the batch is through.
    // Photos refused for their size are always told.
    void AddFiles(const QStringList& paths, bool report);
    int Pending() const { return int(Jobs.size()); }
    // Forgets every job; their files are deleted when they finish.
    void CancelAll();
    // Runs the event loop until nothing is pending (tests, shutdown).
    bool WaitIdle(int timeoutMs);

signals:
    void Idle();

private:
    struct Job {
        QPointer<TStripImage> slot;
        QFutureWatcher<PhotoTake::Result>* watcher = nullptr;
        QString path;
        int batch = 0;
    };
    TEditorPage* Page;
    QList<Job*> Jobs;
    int NextBatch = 1;
    QMap<int, QStringList> BatchFailures;
    QMap<int, QStringList> BatchTooLarge;
    QMap<int, bool> BatchReport;
    void ApplyReady();
    void Discard(QFutureWatcher<PhotoTake::Result>* w);
};
