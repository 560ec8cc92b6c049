#pragma once
// The photo strip of the ad editor: thumbnails two per row, each photo kept
// in its own temporary JPEG file (Strip::TempPath), listed in photo order.
#include <QImage>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QStringList>
#include <functional>

#include "app/Controls.h"

#include <QTimer>

class QIODevice;

// A small spinning arc: a busy indicator.
class TBusySpinner : public QWidget {
    Q_OBJECT
public:
    explicit TBusySpinner(QWidget* parent);
    bool IsSpinning() const { return Timer.isActive(); }
    void Start();
    void Stop();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QTimer Timer;
    int Angle = 0;
};

// One photo slot. Tag is its number (1-based), TagString the base name of
// its temporary file (empty until a picture is loaded).
class TStripImage : public TImage {
    Q_OBJECT
    // Readable as properties too: the photo editor reads "Tag" and "TagString".
    Q_PROPERTY(int Tag MEMBER Tag)
    Q_PROPERTY(QString TagString MEMBER TagString)
public:
    TStripImage(QWidget* parent, const QString& name);
    ~TStripImage() override;
    int Tag = 0;
    QString TagString;
    bool Failed = false;                  // the picture could not be decoded
    TBusySpinner* Spinner = nullptr;      // shown until a picture is loaded
    QPointer<TSpeedButton> RemoveButton;  // over the top right corner

    void ShowFailed(const QString& tip);
    void PlaceRemoveButton();

protected:
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
};

class TVertScrollBox2 : public QScrollArea {
    Q_OBJECT
public:
    TVertScrollBox2(QWidget* parent, const QString& name);
    ~TVertScrollBox2() override;

    using ClickHandler = std::function<void(TStripImage*)>;
    ClickHandler ImageClickHandler;
    int ImageCount = 0;
    // Told when the person removes a photo (not when the program empties the strip).
    std::function<void()> OnUserChange;
    // Told once a photo the person removed can still be put back (UndoRemove).
    std::function<void()> OnUndoableRemove;
    int ImageWidth = 114;
    int ImageHeight = 106;
    int ColumnStep = 141;
    int Columns = 2;
    QStringList Files;  // file of slot n at index n - 1

    void AddNewImageChildren(int n);
    // Stores the picture held by the stream as slot n's file and shows it.
    bool LoadBitmapToImage(int n, QIODevice* stream);
    // Same for a picture already decoded; the thumbnail may be given (made off
    // the interface thread) and the file may already be written (fileName).
    // picture may be null when writtenName, thumbnail and storedSize are given.
    bool LoadPictureToImage(int n, const QImage& picture, const QImage& thumbnail = QImage(),
                            const QString& writtenName = QString(), QSize storedSize = QSize());
    void RemoveImage(int n);
    void RemoveAllImages();
    // The photo the person removed last keeps its file until the chance to
    // undo is over: any other change to the strip ends it (EndUndo), and so
    // does the page that owns the strip when the person leaves it.
    bool CanUndoRemove() const { return !Removed.File.isEmpty(); }
    // Puts that photo back at its place in the order; false when the chance is over.
    bool UndoRemove();
    // Ends the chance to undo and deletes the kept file.
    void EndUndo();
    void RealignImages(int n);
    // The files of the slots holding a picture, in photo order.
    QStringList GetFilesList() const;
    void OnClickOnImage(ClickHandler handler) { ImageClickHandler = std::move(handler); }

    TStripImage* Slot(int n) const;       // nullptr when there is no slot n
    int IndexOf(const TStripImage* s) const;  // 1-based, 0 when not in the strip
    int PendingCount() const;             // slots still waiting for their picture
    void MarkFailed(int n, const QString& tip);
    QWidget* Content() const { return Inner; }

signals:
    void SlotRemoved();

private:
    QWidget* Inner;
    QList<TStripImage*> Slots;
    struct RemovedPhoto {
        QString File;     // the kept temporary file
        int Position = 0; // its place in the order when it was removed
        QImage Thumbnail;
    } Removed;
    void RemoveSlot(int n, bool keepForUndo);
    void ClickOnImage(TStripImage* s);
    void ClickOnRemoveImage(TStripImage* s);
    void UpdateContentSize();
};
