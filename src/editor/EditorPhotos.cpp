// Photos into the strip: the file dialog, files dropped on the window, the
// map picture and the photos of a plug loaded for modifying.
#include <QDragEnterEvent>
#include <QFile>
#include <QKeyEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QGraphicsOpacityEffect>
#include <QMimeData>
#include <QPropertyAnimation>
#include <QTimer>
#include <QUrl>

#include "api/PlugThread.h"
#include "app/Unit1.h"
#include "editor/EditDesc.h"
#include "editor/EditorCore.h"
#include "editor/EditorPage.h"
#include "editor/PhotoIntakeQueue.h"
#include "editor/VertScrollBox2.h"
#include "photo/PhotoEditorDialog.h"

void TEditorPage::InstallPhotoEditorHandler() {
    // Nothing is connected without a photo editor. Otherwise it is called again before each
    // picture goes into the strip, so strip slots route their clicks to the editor.
    if (!Form->PhotoEditor) return;
    VertScrollBox21->OnClickOnImage([this](TStripImage* s) {
        if (Form->PhotoEditor) Form->PhotoEditor->OnClickOnImage(s);
    });
    // The edited picture comes back as a new file for the same slot.
    // The strip deletes the slot's old file once it holds the new one; false
    // when it could not take it (the editor then keeps the old file).
    Form->PhotoEditor->OnSaved = [this](int position, const QString& newFile) {
        // Only the header is read first, to get the full size. The decode is then scaled straight
        // to the slot size, so for example a 2000 x 1000 picture keeps the slot width of 114 and
        // decodes at about 114 x 57.
        QImageReader reader(newFile);
        const QSize size = reader.size();
        if (!size.isValid()) return false;
        reader.setScaledSize(Strip::SlotSizeFor(size));
        const QImage thumb = reader.read();
        if (thumb.isNull()) return false;
        // The strip gets the thumbnail, the file name without its extension as the photo name, and
        // the full size; an empty QImage is passed as the full picture.
        return VertScrollBox21->LoadPictureToImage(position, QImage(), thumb, QFileInfo(newFile).completeBaseName(), size);
    };
}

void TEditorPage::OfferPhotoUndo() {
    // The message carries the bar action "undophoto", which the constructor wires to
    // UndoPhotoRemoval.
    Form->ShowTimedMessage(QStringLiteral("default"), Form->MessageText(QStringLiteral("PhotoRemovedUndo")), PhotoUndoSeconds,
                           QStringLiteral("undophoto"));
    // The timer runs as long as the message is shown: 8 seconds give 8000 ms.
    PhotoUndoTimer->start(PhotoUndoSeconds * 1000);
}

void TEditorPage::UndoPhotoRemoval() {
    // The timer is stopped first, so a timeout cannot end the undo while the photo is being put
    // back.
    PhotoUndoTimer->stop();
    if (!VertScrollBox21->UndoRemove()) return;
    // The removal counted as the person's change; putting it back cancels it.
    if (UserPhotoChanges > 0) --UserPhotoChanges;
}

int TEditorPage::PendingPhotos() const { return Intake->Pending(); }

bool TEditorPage::AddImageFromFile(const QString& path) {
    const PhotoTake::Result r = PhotoTake::TakeFile(path);
    if (!r.ok) return false;
    // A slot is appended at ImageCount + 1 before loading; if the strip cannot take the picture,
    // that new slot is removed again.
    const int n = VertScrollBox21->ImageCount + 1;
    VertScrollBox21->AddNewImageChildren(n);
    InstallPhotoEditorHandler();
    if (!VertScrollBox21->LoadPictureToImage(n, QImage(), r.thumbnail, r.name, r.size)) {
        VertScrollBox21->RemoveImage(n);
        return false;
    }
    return true;
}

bool TEditorPage::AddImageFromBitmap(const QImage& picture, int n) {
    if (picture.isNull() || Saving) return false;
    // Only a new photo counts against the limit. With 20 photos, n = 0 is refused, but n = 3 still
    // replaces the existing photo in slot 3.
    if ((n == 0 || !VertScrollBox21->Slot(n)) && VertScrollBox21->ImageCount >= MaxPhotos) return false;
    const PhotoTake::Result r = PhotoTake::TakePicture(picture);
    if (!r.ok) return false;
    if (n == 0) n = VertScrollBox21->ImageCount + 1;
    const bool fresh = !VertScrollBox21->Slot(n);
    if (fresh) {
        // A requested slot that does not exist becomes the next free one, so slots stay
        // contiguous: with 4 photos, n = 9 goes to slot 5.
        n = VertScrollBox21->ImageCount + 1;
        VertScrollBox21->AddNewImageChildren(n);
    }
    InstallPhotoEditorHandler();
    if (!VertScrollBox21->LoadPictureToImage(n, QImage(), r.thumbnail, r.name, r.size)) {
        // The picture's temporary file is removed, and the slot only if it was created here; an
        // existing slot keeps its photo.
        QFile::remove(Strip::TempPath(r.name));
        if (fresh) VertScrollBox21->RemoveImage(n);
        return false;
    }
    return true;
}

void TEditorPage::AddImagesFromFiles(const QStringList& paths) {
    if (RefuseWhileSaving()) return;
    // Files are taken in off the interface thread by the queue. Unlike the dialog and drop paths,
    // this entry does not count a photo change by the person.
    Intake->AddFiles(paths, true);
}

// Tells the person with the "addpsaving" alert and returns true while a save runs; callers then
// drop the photos.
bool TEditorPage::RefuseWhileSaving() {
    if (!Saving) return false;
    Form->ShowMessageBar(QStringLiteral("alert"), Form->MessageText(QStringLiteral("addpsaving")));
    return true;
}

void TEditorPage::Image45Click() {
    QStringList files;
    // A test hook replaces the file dialog when set. The filter lists both letter cases of each
    // extension.
    if (OpenDialogHook) {
        files = OpenDialogHook();
    } else {
        QString title = Form->MessageText(QStringLiteral("OpenDialog1"));
        if (title.isEmpty()) title = QStringLiteral("Selectati imaginile");
        files = QFileDialog::getOpenFileNames(Form->DialogParent(), title, QString(),
                                              QStringLiteral("Images (*.jpeg *.jpg *.png *.JPEG *.JPG *.PNG)"));
    }
    OpenDialog1Close(files);
}

void TEditorPage::OpenDialog1Close(const QStringList& files) {
    QStringList chosen;
    // Empty names are dropped; a cancelled dialog gives an empty list and nothing happens. A batch
    // counts as a single photo change, however many files it holds.
    for (const QString& f : files)
        if (!f.isEmpty()) chosen << f;
    if (chosen.isEmpty() || RefuseWhileSaving()) return;
    ++UserPhotoChanges;
    Intake->AddFiles(chosen, true);
}

static bool IsPhotoFile(const QString& path) {
    // The extension is compared in lower case, so "IMG.JPG" is accepted and "photo.gif" is not.
    const QString ext = QFileInfo(path).suffix().toLower();
    return ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") || ext == QLatin1String("png");
}

void TEditorPage::DropTarget1DragEnter() {
    auto* fx = static_cast<QGraphicsOpacityEffect*>(DropTarget1->graphicsEffect());
    DropTarget1->show();
    DropTarget1->raise();
    // The fade starts from the current opacity, so entering again while a fade is running does not
    // jump back to transparent.
    auto* a = new QPropertyAnimation(fx, "opacity", DropTarget1);
    a->setStartValue(fx->opacity());
    a->setEndValue(1.0);
    a->setDuration(400);
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

void TEditorPage::DropTarget1DragLeave() {
    // Running fades are stopped before the opacity is set to 0; otherwise one would keep raising
    // it on the hidden layer.
    for (auto* a : DropTarget1->findChildren<QPropertyAnimation*>()) a->stop();
    static_cast<QGraphicsOpacityEffect*>(DropTarget1->graphicsEffect())->setOpacity(0);
    DropTarget1->hide();
}

void TEditorPage::DropTarget1Dropped(const QStringList& files) {
    // The overlay is hidden first, whatever the drop holds.
    DropTarget1DragLeave();
    QStringList photos;
    for (const QString& f : files)
        if (IsPhotoFile(f)) photos << f;  // other files are skipped
    if (photos.isEmpty() || RefuseWhileSaving()) return;
    ++UserPhotoChanges;
    Intake->AddFiles(photos, true);
}

void TEditorPage::OnStripImageLoaded(TWorkerThread* t, TStripImage* slot) {
    const int n = VertScrollBox21->IndexOf(slot);
    // An index of 0 or less means the slot was removed meanwhile, and a non-empty TagString means
    // it was filled meanwhile; in both cases the download is dropped.
    if (n <= 0 || !slot->TagString.isEmpty()) return;  // removed, or filled meanwhile
    InstallPhotoEditorHandler();
    QImage img;
    // Only a status of 200 is decoded. Any other answer leaves the image null and marks the slot
    // as failed.
    if (t->GetResponse().StatusCode == 200) img.loadFromData(t->GetResponse().RawBytes);
    if (img.isNull() || !VertScrollBox21->LoadPictureToImage(n, img)) {
        // Say so instead of leaving the slot spinning: the save would go on without it.
        VertScrollBox21->MarkFailed(n, Form->MessageText(QStringLiteral("addimgdl1")));
        Form->ShowMessageBar(QStringLiteral("alert"), Form->MessageText(QStringLiteral("addimgdl1")));
    }
}

// Watches drags over the whole window, whichever control is under the mouse.
class TDropWatcher : public QObject {
public:
    explicit TDropWatcher(TEditorPage* page, TForm1* form) : QObject(page), Page(page), Form(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop && type != QEvent::DragLeave)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        // Only widgets inside the window are handled; drags elsewhere pass through untouched.
        if (!w || (w != Form && !Form->isAncestorOf(w))) return false;
        if (type == QEvent::DragLeave) {
            // Qt sends DragLeave to a child each time the mouse moves on to another child. Only a
            // leave from the window itself hides the overlay.
            if (w == Form) Page->DropTarget1DragLeave();
            return false;
        }
        auto* de = static_cast<QDropEvent*>(event);
        if (!de->mimeData() || !de->mimeData()->hasUrls()) return false;  // only files, not our own controls
        // Accepting DragMove as well as DragEnter keeps the drop allowed over any control.
        // Returning true keeps the widget under the mouse from handling the event.
        de->setDropAction(Qt::LinkAction);
        de->accept();
        if (type == QEvent::Drop) {
            QStringList files;
            for (const QUrl& u : de->mimeData()->urls())
                if (u.isLocalFile()) files << u.toLocalFile();
            Page->DropTarget1Dropped(files);
        } else if (type == QEvent::DragEnter && !Page->DropTarget1->isVisible()) {
            Page->DropTarget1DragEnter();
        }
        return true;
    }

private:
    TEditorPage* Page;
    TForm1* Form;
};

QObject* TEditorPage::MakeDropWatcher() { return new TDropWatcher(this, Form); }

bool TEditorPage::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyRelease:
        // Key releases in the location edit go to Edit1KeyUp, which runs the location search.
        if (watched == Edit1) Edit1KeyUp(static_cast<QKeyEvent*>(event)->key());
        break;
    case QEvent::Enter:
        if (watched == ComboBox2 || watched == ComboBox3) StartFade(Label55, true);
        else if (watched == CheckBox10) StartFade(Label124, true);
        break;
    case QEvent::Leave:
        if (watched == ComboBox2 || watched == ComboBox3) StartFade(Label55, false);
        else if (watched == CheckBox10) StartFade(Label124, false);
        break;
    default: break;
    }
    // Every event is still passed on to the base filter, so nothing is consumed here.
    return QObject::eventFilter(watched, event);
}
