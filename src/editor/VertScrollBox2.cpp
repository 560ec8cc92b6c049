/*
 * Shows a scrolling column of photo slots, two per row by default, each with a thumbnail and a
 * small remove button over its top right corner. Slots are added empty with a busy spinner.
 * LoadBitmapToImage or LoadPictureToImage then fills a slot, writing the picture as a temporary
 * JPEG whose path goes into Files at the slot's 1-based number minus one. Slots and Files are kept
 * in step by position: removing a slot shifts both, and RealignImages renumbers and moves the
 * slots after it. A removal by the person keeps the file in Removed so UndoRemove can put it back,
 * and any other change to the strip calls EndUndo first, which deletes that kept file.
 */
#include "editor/VertScrollBox2.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <utility>

#include "editor/EditorCore.h"
#include "photo/PhotoIntake.h"

// The spinner ignores the mouse so clicks reach the slot beneath it. Each 80 ms tick turns the arc
// 30 degrees, a full turn every 12 ticks (960 ms), and it starts spinning at once.
TBusySpinner::TBusySpinner(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    Timer.setInterval(80);
    QObject::connect(&Timer, &QTimer::timeout, this, [this] {
        Angle = (Angle + 30) % 360;
        update();
    });
    Timer.start();
}

void TBusySpinner::Start() {
    show();
    Timer.start();
}

void TBusySpinner::Stop() {
    Timer.stop();
    hide();
}

// Qt arc angles are in sixteenths of a degree and positive values turn counterclockwise, so
// negating Angle makes the 270-degree arc move clockwise as Angle grows. The 4-pixel inset keeps
// the 3-pixel round-capped pen inside the widget.
void TBusySpinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(0x2d, 0x7f, 0xd3), 3);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.drawArc(rect().adjusted(4, 4, -4, -4), -Angle * 16, 270 * 16);
}

TStripImage::TStripImage(QWidget* parent, const QString& name) : TImage(parent, name) {
    setAlignment(Qt::AlignCenter);
    setStyleSheet(QStringLiteral("background: #f1f3f5; border: 1px solid #d5d9de;"));
}

// The remove button is a sibling in the strip's content widget, not a child, so it would outlive
// the slot unless deleted here. The QPointer is null if the button is already gone.
TStripImage::~TStripImage() { delete RemoveButton.data(); }

// Marking the slot failed stops PendingCount from waiting for it, and the spinner gives way to a
// red cross with the reason as tooltip.
void TStripImage::ShowFailed(const QString& tip) {
    Failed = true;
    if (Spinner) {
        delete Spinner;
        Spinner = nullptr;
    }
    setStyleSheet(QStringLiteral("background: #fdecea; border: 1px solid #da242c; color: #da242c; font-size: 26px;"));
    setText(QStringLiteral("\u2716"));
    setToolTip(tip);
}

// Uses the slot's geometry in the shared parent because the button is a sibling. With a 16-pixel
// button at x + width - 10 and y - 6, it overhangs the corner by 6 pixels to the right and 6
// above. raise keeps it above slots created or moved later.
void TStripImage::PlaceRemoveButton() {
    if (!RemoveButton) return;
    // 35 x 35 shown at 0.4: a 14 x 14 button over the top right corner.
    RemoveButton->setGeometry(x() + width() - 10, y() - 6, 16, 16);
    RemoveButton->raise();
}

void TStripImage::moveEvent(QMoveEvent* e) {
    TImage::moveEvent(e);
    PlaceRemoveButton();
}

void TStripImage::resizeEvent(QResizeEvent* e) {
    TImage::resizeEvent(e);
    PlaceRemoveButton();
}

// The content widget is sized by hand, not by the scroll area, and only vertical scrolling is
// offered, so UpdateContentSize must run after each change to the slot count.
TVertScrollBox2::TVertScrollBox2(QWidget* parent, const QString& name) : QScrollArea(parent), Inner(new QWidget) {
    setObjectName(name);
    Inner->setObjectName(name + QStringLiteral("Content"));
    setWidget(Inner);
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setContentsMargins(0, 0, 0, 0);
    resize(Strip::StripWidth, 400);
    ColumnStep = Strip::ColumnStep(Strip::StripWidth);
    UpdateContentSize();
}

TVertScrollBox2::~TVertScrollBox2() {
    // The files belong to the strip; the working folder is emptied at shutdown anyway.
}

void TVertScrollBox2::UpdateContentSize() {
    // Rounds the slot count up to whole rows: 3 slots in 2 columns give (3 + 1) / 2 = 2 rows. The
    // content is never shorter than the scroll area itself.
    const int rows = (ImageCount + Columns - 1) / Columns;
    Inner->resize(Strip::StripWidth, qMax(height(), rows * Strip::RowStep + Strip::FirstRowY + 10));
}

// n is the 1-based place for a new empty slot. As an index it is clamped to 0..Slots.size(), so a
// number past the end appends. Files is not touched, and later slots keep their old places and
// Tags until RealignImages runs, as UndoRemove does. The empty TagString keeps the slot pending
// until a picture arrives or it is marked failed.
void TVertScrollBox2::AddNewImageChildren(int n) {
    EndUndo();
    auto* s = new TStripImage(Inner, QStringLiteral("StripImage%1").arg(n));
    s->Tag = n;
    s->resize(ImageWidth, ImageHeight);
    s->Spinner = new TBusySpinner(s);
    s->Spinner->setObjectName(QStringLiteral("AniIndicatorSlot"));
    s->Spinner->setGeometry(40, 43, 30, 30);
    auto* rb = Make<TSpeedButton>(Inner, QStringLiteral("StripRemove%1").arg(n));
    rb->setProperty("StyleLookup", QStringLiteral("cancelbutton"));
    rb->setText(QStringLiteral("\u00d7"));
    rb->setCursor(Qt::PointingHandCursor);
    rb->setStyleSheet(QStringLiteral("QToolButton{background:#da242c;color:white;border-radius:8px;font-weight:bold;"
                                     "padding:0;font-size:11px;}"));
    s->RemoveButton = rb;
    connect(rb, &QToolButton::clicked, this, [this, s] { ClickOnRemoveImage(s); });
    connect(s, &TImage::clicked, this, [this, s] { ClickOnImage(s); });
    const int at = qBound(0, n - 1, int(Slots.size()));
    Slots.insert(at, s);
    ++ImageCount;
    s->move(Strip::SlotPosition(at + 1, Strip::StripWidth));
    s->show();
    rb->show();
    s->PlaceRemoveButton();
    UpdateContentSize();
}

// Returns null for 0, negatives and numbers past the last slot, so callers may pass unchecked
// numbers.
TStripImage* TVertScrollBox2::Slot(int n) const { return (n >= 1 && n <= Slots.size()) ? Slots[n - 1] : nullptr; }

// indexOf gives -1 when absent, which the + 1 turns into 0.
int TVertScrollBox2::IndexOf(const TStripImage* s) const { return int(Slots.indexOf(const_cast<TStripImage*>(s))) + 1; }

int TVertScrollBox2::PendingCount() const {
    int n = 0;
    for (auto* s : Slots)
        if (s->TagString.isEmpty() && !s->Failed) ++n;
    return n;
}

void TVertScrollBox2::MarkFailed(int n, const QString& tip) {
    if (auto* s = Slot(n)) s->ShowFailed(tip);
}

// setAutoTransform applies the image's stored orientation before it is saved and shown. A null
// stream, an unknown slot or undecodable data returns false without marking the slot failed.
bool TVertScrollBox2::LoadBitmapToImage(int n, QIODevice* stream) {
    if (!stream || !Slot(n)) return false;
    QImageReader reader(stream);
    reader.setAutoTransform(true);
    const QImage img = reader.read();
    if (img.isNull()) return false;
    return LoadPictureToImage(n, img);
}

// Takes either a decoded picture, or, with picture null, an already written file name with its
// thumbnail and pixel size, as UndoRemove passes. Without a file name the picture is first saved
// as a new JPEG, and if that save fails the slot is left as it was.
bool TVertScrollBox2::LoadPictureToImage(int n, const QImage& picture, const QImage& thumbnail, const QString& writtenName,
                                         QSize storedSize) {
    TStripImage* s = Slot(n);
    if (!s) return false;
    if (picture.isNull() && (writtenName.isEmpty() || thumbnail.isNull() || storedSize.isEmpty())) return false;
    if (!s->TagString.isEmpty()) EndUndo();   // a picture replaced (not a slot filled)
    const QSize picSize = picture.isNull() ? storedSize : picture.size();
    QString name = writtenName;
    if (name.isEmpty()) {
        name = Strip::NewTempName();
        if (!PhotoIntake::SaveJpeg(picture, Strip::TempPath(name), Strip::JpegQuality)) return false;
    }
    // The slot's old file goes once the new one is safely written.
    if (!s->TagString.isEmpty() && s->TagString != name) QFile::remove(Strip::TempPath(s->TagString));
    while (Files.size() < n) Files.append(QString());
    // Files is padded with empty entries until index n - 1 exists: filling slot 3 of an empty list
    // leaves two empty paths before it, which GetFilesList skips.
    Files[n - 1] = Strip::TempPath(name);

    const QSize slotSize = Strip::SlotSizeFor(picSize, QSize(ImageWidth, ImageHeight));
    s->resize(slotSize);
    // A given thumbnail is still scaled, keeping its aspect ratio, when its size differs from the
    // slot's.
    const QImage thumb = thumbnail.isNull() ? PhotoIntake::Thumbnail(picture, slotSize) : thumbnail;
    s->setText(QString());
    s->setToolTip(QString());
    s->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    s->setPixmap(QPixmap::fromImage(thumb.size() == slotSize ? thumb : thumb.scaled(slotSize, Qt::KeepAspectRatio,
                                                                                    Qt::SmoothTransformation)));
    // A non-empty TagString is what makes the slot count as loaded. The spinner is deleted, not
    // just stopped.
    s->TagString = name;
    s->Tag = n;
    s->Failed = false;
    delete s->Spinner;
    s->Spinner = nullptr;
    return true;
}

// Removal by the program: the file is deleted, nothing is kept for undo, and OnUserChange is not
// called.
void TVertScrollBox2::RemoveImage(int n) {
    EndUndo();
    RemoveSlot(n, false);
}

// With keepForUndo, a loaded slot's path, number and shown thumbnail go into Removed, and the
// deletion below skips that file. Callers end the previous undo first, since overwriting Removed
// would otherwise leave the older kept file behind. Files is trimmed even when slot n does not
// exist, but only an existing slot lowers ImageCount, realigns and emits SlotRemoved.
void TVertScrollBox2::RemoveSlot(int n, bool keepForUndo) {
    TStripImage* s = Slot(n);
    QString kept;
    if (s) {
        if (keepForUndo && !s->TagString.isEmpty() && !s->Failed && n <= Files.size() && !Files[n - 1].isEmpty()) {
            kept = Files[n - 1];
            Removed = {kept, n, s->pixmap().toImage()};
        }
        Slots.removeAt(n - 1);
        delete s;
    }
    if (n >= 1 && n <= Files.size()) {
        if (!Files[n - 1].isEmpty() && Files[n - 1] != kept) QFile::remove(Files[n - 1]);
        Files.removeAt(n - 1);
    }
    if (!s) return;
    --ImageCount;
    // After the removal, slot n is the one that used to follow, so renumbering starts there.
    RealignImages(n);
    UpdateContentSize();
    emit SlotRemoved();
}

// Deletes every slot and every temporary file, pending or not. SlotRemoved is emitted, but
// OnUserChange is not called.
void TVertScrollBox2::RemoveAllImages() {
    EndUndo();
    for (TStripImage* s : Slots) delete s;
    Slots.clear();
    for (const QString& f : Files)
        if (!f.isEmpty()) QFile::remove(f);
    Files.clear();
    ImageCount = 0;
    UpdateContentSize();
    emit SlotRemoved();
}

void TVertScrollBox2::EndUndo() {
    if (!Removed.File.isEmpty()) QFile::remove(Removed.File);
    Removed = {};
}

bool TVertScrollBox2::UndoRemove() {
    // Removed is cleared first, so every path out of this method ends the chance to undo, and each
    // failure deletes the kept file.
    const RemovedPhoto r = std::exchange(Removed, RemovedPhoto{});
    if (r.File.isEmpty()) return false;
    // Photos still arriving are placed by their number: the order must not move under them.
    const QSize size = QImageReader(r.File).size();
    // QImageReader reads only the header for the size. An unreadable file gives an invalid size,
    // and the undo is dropped.
    if (PendingCount() > 0 || !size.isValid() || r.Thumbnail.isNull()) {
        QFile::remove(r.File);
        return false;
    }
    // The old place is clamped to the current end: a photo removed at 5 from a strip now holding 3
    // comes back at 4.
    const int n = qBound(1, r.Position, ImageCount + 1);
    AddNewImageChildren(n);
    while (Files.size() < n - 1) Files.append(QString());
    Files.insert(n - 1, QString());
    // The base name of the kept path is passed as writtenName, so the existing file is reused
    // instead of being saved again.
    if (!LoadPictureToImage(n, QImage(), r.Thumbnail, QFileInfo(r.File).completeBaseName(), size)) {
        RemoveSlot(n, false);
        return false;
    }
    // The new slot sits at n, but the slots after it are still at their old places and numbers.
    // This moves them down.
    RealignImages(n);
    return true;
}

// Every slot from n on gets Tag equal to its 1-based place and moves there. An n below 1 counts as
// 1.
void TVertScrollBox2::RealignImages(int n) {
    for (int a = qMax(1, n); a <= Slots.size(); ++a) {
        TStripImage* s = Slots[a - 1];
        s->Tag = a;
        s->move(Strip::SlotPosition(a, Strip::StripWidth));
    }
}

QStringList TVertScrollBox2::GetFilesList() const {
    QStringList out;
    for (const QString& f : Files)
        if (!f.isEmpty()) out << f;
    return out;
}

// Only slots holding a picture react to clicks. Pending and failed ones are ignored.
void TVertScrollBox2::ClickOnImage(TStripImage* s) {
    if (ImageClickHandler && !s->TagString.isEmpty()) ImageClickHandler(s);
}

void TVertScrollBox2::ClickOnRemoveImage(TStripImage* s) {
    // n is 0 when the slot has already left the strip, and then nothing happens.
    const int n = IndexOf(s);
    if (n > 0 && OnUserChange) OnUserChange();
    // Deleting the button from its own click: finish the click first.
    if (n > 0) QTimer::singleShot(0, this, [this, p = QPointer<TStripImage>(s)] {
        // The QPointer is null if the slot was deleted before this queued call runs. Its number is
        // looked up again because it may have shifted.
        if (!p) return;
        EndUndo();
        RemoveSlot(IndexOf(p), true);
        // OnUndoableRemove is told only when something was kept, which needs a loaded, non-failed
        // slot with a file.
        if (CanUndoRemove() && OnUndoableRemove) OnUndoableRemove();
    });
}
