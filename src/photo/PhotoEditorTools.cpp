// The photo editor's tools: turning, mirroring, zoom, crop, the magnifier's
// centre and the text overlay.
#include <QFontDatabase>
#include <QTransform>

#include <algorithm>
#include <cmath>

#include "app/Unit1.h"
#include "config/Config.h"
#include "photo/EditorWidgets.h"
#include "photo/PhotoEditorDialog.h"

// --- turn and mirror -----------------------------------------------------------

// The viewer box has the area's proportions, swapped while the picture is
// turned a quarter (an odd number of turns).
void TPhotoEditorDialog::PlaceViewer() {
    if (!ImageViewer1) return;
    int turns = 0;
    for (int i = 0; i < Edits.Count(); ++i)
        if (Edits.At(i).What == PhotoEdits::Kind::Turn) ++turns;
    const int aw = Layout2->width(), ah = Layout2->height();
    int w = aw, h = ah;
    if (turns % 2) {
        if (aw > ah) w = int(double(ah) * ah / std::max(1, aw));
        else if (ah > aw) h = int(double(aw) * aw / std::max(1, ah));
    }
    const QRect box((aw - w) / 2, (ah - h) / 2, w, h);
    if (ImageViewer1->geometry() != box) ImageViewer1->setGeometry(box);
}

void TPhotoEditorDialog::RotateShownPicture(int angle) {
    if (!IsOpen()) return;
    PushEdit(PhotoEdits::Edit::Turn(angle));
    if (Rectangle5->isVisible()) InitCropSelection();
}

void TPhotoEditorDialog::Button25Click() {
    if (IsOpen()) PushEdit(PhotoEdits::Edit::Mirror(true));
}

void TPhotoEditorDialog::Button26Click() {
    if (IsOpen()) PushEdit(PhotoEdits::Edit::Mirror(false));
}

// --- zoom ----------------------------------------------------------------------

bool TPhotoEditorDialog::ZoomMode() const { return ImageViewer1 && ImageViewer1->ShowScrollBars(); }

void TPhotoEditorDialog::LeaveZoomMode() {
    if (ImageViewer1) {
        ImageViewer1->MouseScaling = false;
        ImageViewer1->SetShowScrollBars(false);
    }
    Button24->setChecked(false);
    SpeedButton3->hide();
    SpeedButton10->hide();
}

void TPhotoEditorDialog::Button24Click() {
    if (!IsOpen()) return;
    if (ZoomMode()) {
        LeaveZoomMode();
        ImageViewer1->BestFit();
        return;
    }
    ImageViewer1->MouseScaling = true;
    ImageViewer1->SetShowScrollBars(true);
    Button24->setChecked(true);
    SpeedButton3->show();
    SpeedButton10->show();
}

void TPhotoEditorDialog::SpeedButton3Click() {
    if (IsOpen()) ImageViewer1->SetBitmapScale(ImageViewer1->BitmapScale() + 0.08);
}

// Zooming out stops at a small positive scale: a scale of 0 or below would
// make the picture vanish or turn inside out.
void TPhotoEditorDialog::SpeedButton10Click() {
    if (IsOpen()) ImageViewer1->SetBitmapScale(std::max(0.08, ImageViewer1->BitmapScale() - 0.08));
}

// --- crop ----------------------------------------------------------------------

void TPhotoEditorDialog::Button23Click() {
    if (!IsOpen()) return;
    if (Rectangle5->isVisible()) {
        if (Form->AskConfirmation(Form->MessageText(QStringLiteral("dialogcropimg")))) {
            Rectangle5->hide();
            return;
        }
    }
    InitCropSelection();
    Rectangle5->show();
    Rectangle5->raise();
}

void TPhotoEditorDialog::InitCropSelection() {
    if (!IsOpen()) return;
    const QSizeF content = ImageViewer1->ContentSize();
    const double aw = Layout2->width(), ah = Layout2->height();
    double x = (aw - content.width()) / 2, y = (ah - content.height()) / 2;
    double w = aw - 2 * x, h = ah - 2 * y;
    if (int(w) == 0) w = 150;
    const QRect vp = ImageViewer1->viewport()->geometry().translated(ImageViewer1->pos());
    if (vp.width() < content.width()) {
        x = vp.x();
        w = vp.width();
    }
    if (vp.height() < content.height()) {
        y = vp.y();
        h = vp.height();
    }
    Rectangle5->setGeometry(int(std::lround(x)), int(std::lround(y)), int(std::lround(w)), int(std::lround(h)));
    const int sw = int(Rectangle5->width() * 0.3), sh = int(Rectangle5->height() * 0.3);
    Selection1->setGeometry((Rectangle5->width() - sw) / 2, (Rectangle5->height() - sh) / 2, sw, sh);
    Selection1->OnMouseDown = [this] { Selection1->setCursor(Qt::SizeAllCursor); };
    Selection1->OnMouseUp = [this] { Selection1->setCursor(Qt::SizeFDiagCursor); };
}

void TPhotoEditorDialog::CommitCrop() {
    const QImage shown = ShownPicture();
    const QSizeF content = ImageViewer1->ContentSize();
    if (shown.isNull() || content.isEmpty()) return;
    const double sx = shown.width() / content.width(), sy = shown.height() / content.height();
    const QPointF v = ImageViewer1->ViewportPosition();
    const QRect sel = Selection1->geometry();
    const double px = sel.x(), py = sel.y(), pw = sel.width(), ph = sel.height();
    const int left = int(std::trunc(std::trunc(v.x() + px) * sx));
    const int top = int(std::trunc(std::trunc(v.y() + py) * sy));
    const int right = int(std::trunc((pw + px + v.x()) * sx));
    const int bottom = int(std::trunc((ph + py + v.y()) * sy));
    // Held inside the picture: a selection reaching past it gives what there is.
    const QRect r = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).intersected(shown.rect());
    if (r.isEmpty()) return;
    // The shown picture is the preview: the crop keeps full-size pixels.
    const QPointF s = Edits.Scale();
    const QSize full = Edits.FullSize();
    const int fx0 = int(std::lround(r.x() / s.x())), fy0 = int(std::lround(r.y() / s.y()));
    const int fx1 = std::min(full.width(), int(std::lround((r.x() + r.width()) / s.x())));
    const int fy1 = std::min(full.height(), int(std::lround((r.y() + r.height()) / s.y())));
    LeaveZoomMode();
    Rectangle5->hide();
    PushEdit(PhotoEdits::Edit::Crop(QRect(fx0, fy0, std::max(1, fx1 - fx0), std::max(1, fy1 - fy0))));
    Applying = true;
    ComboBox17->setCurrentIndex(0);
    Applying = false;
}

// --- magnifier centre and text position by click ---------------------------------

// A click puts the magnifier's centre, or else the text's corner, on the
// picture point under the pointer (full-size pixels of the current picture).
void TPhotoEditorDialog::ImageViewer1MouseUp(QPointF pos) {
    if (!IsOpen()) return;
    const QPointF at = PicturePointAt(pos);
    const QString cls = EditorFilter ? EditorFilter->ClassName() : QString();
    if (FilterEditOpen && (cls == QLatin1String("TMagnifyFilter") || cls == QLatin1String("TSmoothMagnifyFilter"))) {
        EditorFilter->SetPoint(QStringLiteral("Center"), at);
        UpdateEffect();
        return;
    }
    if (TextSectionExpanded()) {
        Applying = true;
        ComboBox17->setCurrentIndex(0);
        PresetPixelSize = 0;
        SpinBox3->setValue(int(std::floor(at.x())));
        SpinBox4->setValue(int(std::floor(at.y())));
        Applying = false;
        Button29Click();
    }
}

// --- text ----------------------------------------------------------------------

void TPhotoEditorDialog::FillFontList() {
    QStringList fams = QFontDatabase::families();
    std::sort(fams.begin(), fams.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QStringList list;
    for (const QString& f : fams)
        if (list.isEmpty() || list.last().compare(f, Qt::CaseInsensitive) != 0) list << f;
    const QSignalBlocker b(ComboBox16);
    ComboBox16->addItems(list);
    const int i = ComboBox16->findText(MainConfig.PhotoEditorFont, Qt::MatchFixedString);
    ComboBox16->setCurrentIndex(MainConfig.PhotoEditorFont.isEmpty() ? -1 : i);
}

void TPhotoEditorDialog::SpeedButton11Click() {
    if (Panel1->isVisible()) {
        Panel1->hide();
        return;
    }
    if (ComboBox16->count() == 0) FillFontList();
    Panel1->show();
    Panel1->raise();
}

void TPhotoEditorDialog::Button30Click() { Panel1->hide(); }

TextOverlay::Style TPhotoEditorDialog::CurrentTextStyle() const {
    TextOverlay::Style s;
    if (ComboBox16->currentIndex() >= 0) s.Family = ComboBox16->currentText();
    s.SizeStep = ComboTrackBar1->value();
    s.PixelSize = PresetPixelSize;
    s.Bold = CheckBox17->isChecked();
    s.Shadow = CheckBox16->isChecked();
    s.Color = ColorComboBox1->Color();
    return s;
}

// Writing again changes the text just written; after another edit the text
// goes on top of that edit.
void TPhotoEditorDialog::Button29Click() {
    if (!IsOpen()) return;
    const PhotoEdits::Edit e = PhotoEdits::Edit::TextAt(Edit4->text(), CurrentTextStyle(),
                                                        QPoint(SpinBox3->value(), SpinBox4->value()), SpinBox5->value());
    if (TextEditOpen) {
        Edits.ReplaceTop(e);
        ShowEdits();
    } else {
        PushEdit(e);
        TextEditOpen = true;
    }
}

// Removes the text written last, wherever it is among the edits.
void TPhotoEditorDialog::Button27Click() {
    if (!IsOpen()) return;
    for (int i = Edits.Count() - 1; i >= 0; --i) {
        if (Edits.At(i).What != PhotoEdits::Kind::Text) continue;
        const bool top = i == Edits.Count() - 1;
        Edits.RemoveAt(i);
        if (top) SyncToolsWithTop();
        ShowEdits();
        return;
    }
}

// The preset measures the picture the text goes on (full size) and makes the
// font smaller when the text would not fit whole.
void TPhotoEditorDialog::ComboBox17Change() {
    const int item = ComboBox17->currentIndex();
    if (!IsOpen() || item <= 0) return;
    const QSize full = Edits.FullSize();
    TextOverlay::Style style = CurrentTextStyle();
    style.PixelSize = 0;
    const TextOverlay::Placement p = TextOverlay::FitPreset(item, Edit4->text(), style, full.width(), full.height());
    PresetPixelSize = p.PixelSize == TextOverlay::FontPixelSize(style.SizeStep, full.width()) ? 0 : p.PixelSize;
    Applying = true;  // one redraw for the three boxes
    SpinBox3->setValue(int(p.X));
    SpinBox4->setValue(int(p.Y));
    SpinBox5->setValue(p.R);
    Applying = false;
    Button29Click();
}

void TPhotoEditorDialog::DrawTextIfExpanded() {
    if (!Applying && IsOpen() && TextSectionExpanded()) Button29Click();
}

// A new font or size: the preset fits the text again; at a free position the
// text is redrawn at the new size.
void TPhotoEditorDialog::PresetIfExpanded() {
    if (Applying || !IsOpen() || !TextSectionExpanded()) return;
    PresetPixelSize = 0;
    if (ComboBox17->currentIndex() > 0) ComboBox17Change();
    else Button29Click();
}
