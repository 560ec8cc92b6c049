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

void TPhotoEditorDialog::RotateShownPicture(int angle) {
    if (!IsOpen()) return;
    // The viewer box swaps its proportions inside the picture area.
    const int aw = Layout2->width(), ah = Layout2->height();
    const int ow = ImageViewer1->width(), oh = ImageViewer1->height();
    int w = aw, h = ah;
    if (aw > ah) {
        h = ah;
        w = int(double(oh) * ah / std::max(1, ow));
    } else if (ah > aw) {
        w = aw;
        h = int(double(ow) * aw / std::max(1, oh));
    }
    w = std::min(w, aw);
    h = std::min(h, ah);
    ImageViewer1->setGeometry((aw - w) / 2, (ah - h) / 2, w, h);
    ShowPicture(ShownPicture().transformed(QTransform().rotate(angle)));
    if (!ZoomMode()) ImageViewer1->BestFit();
    if (Rectangle5->isVisible()) InitCropSelection();
}

void TPhotoEditorDialog::Button25Click() {
    if (IsOpen()) ShowPicture(ShownPicture().mirrored(true, false));
}

void TPhotoEditorDialog::Button26Click() {
    if (IsOpen()) ShowPicture(ShownPicture().mirrored(false, true));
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
    EditorBaseBitmap = shown.copy(r);
    LeaveZoomMode();
    ImageViewer1->SetBitmap(EditorBaseBitmap);
    ImageViewer1->BestFit();
    ResetImageEditor(false, false);
    Rectangle5->hide();
}

// --- magnifier centre and text position by click ---------------------------------

double TPhotoEditorDialog::MagnifierFactor(double radius) {
    if (!(radius > 0)) return 1.15;
    return std::trunc(0.01 / radius) + 1.15;
}

void TPhotoEditorDialog::ImageViewer1MouseUp(QPointF pos) {
    if (!IsOpen()) return;
    const QString cls = EditorFilter ? EditorFilter->ClassName() : QString();
    if (cls == QLatin1String("TMagnifyFilter") || cls == QLatin1String("TSmoothMagnifyFilter")) {
        // The soft magnifier has no single radius: its sharp inner part is the glass.
        double radius = EditorFilter->GetFloat(QStringLiteral("Radius"));
        if (cls == QLatin1String("TSmoothMagnifyFilter")) {
            radius = EditorFilter->GetFloat(QStringLiteral("InnerRadius"));
            if (radius <= 0) radius = EditorFilter->GetFloat(QStringLiteral("OuterRadius"));
        }
        const double k = MagnifierFactor(radius);
        EditorFilter->SetPoint(QStringLiteral("Center"), QPointF(k * pos.x(), k * pos.y()));
        UpdateEffect();
        return;
    }
    if (TextSectionExpanded()) {
        const QImage shown = ShownPicture();
        Applying = true;
        ComboBox17->setCurrentIndex(0);
        SpinBox3->setValue(int(pos.x() * (double(shown.width()) / std::max(1, ImageViewer1->width()))));
        SpinBox4->setValue(int(pos.y() * (double(shown.height()) / std::max(1, ImageViewer1->height()))));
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
    s.Bold = CheckBox17->isChecked();
    s.Shadow = CheckBox16->isChecked();
    s.Color = ColorComboBox1->Color();
    return s;
}

void TPhotoEditorDialog::Button29Click() {
    if (!IsOpen() || EditorBaseBitmap.isNull()) return;
    ShowPicture(TextOverlay::Draw(EditorBaseBitmap, Edit4->text(), CurrentTextStyle(), SpinBox3->value(),
                                  SpinBox4->value(), SpinBox5->value()));
}

void TPhotoEditorDialog::Button27Click() {
    if (IsOpen()) ShowPicture(EditorBaseBitmap);
}

void TPhotoEditorDialog::ComboBox17Change() {
    const int item = ComboBox17->currentIndex();
    if (!IsOpen() || item <= 0) return;
    const QImage shown = ShownPicture();
    const QSize box = TextOverlay::TextBox(Edit4->text(), CurrentTextStyle(), shown.width());
    const TextOverlay::Placement p = TextOverlay::Preset(item, shown.width(), shown.height(), box.width(), box.height());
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

void TPhotoEditorDialog::PresetIfExpanded() {
    if (!Applying && IsOpen() && TextSectionExpanded()) ComboBox17Change();
}
