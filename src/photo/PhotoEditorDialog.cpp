/*
 * Runs the photo editor panel. Build lays out the picture area with its crop shade, a column of
 * five accordion sections, a Save button and a floating text-style callout, and wires each control
 * to a handler. OpenForStrip loads a strip picture upright, creates a fresh viewer and a neutral
 * filter, and fades the panel in. Every filter run starts from EditorBaseBitmap, the unfiltered
 * original, and the viewer shows the result; a slider is built for each float parameter of the
 * chosen filter. Saving writes the shown picture to a new JPEG, passes it to OnSaved, deletes the
 * old file and closes through ResetImageEditor.
 */
#include "photo/PhotoEditorDialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QUuid>
#include <QVBoxLayout>

#include "app/Unit1.h"
#include "config/Config.h"
#include "photo/EditorWidgets.h"
#include "photo/PhotoIntake.h"
#include "config/Paths.h"

namespace {

// Filter choice items: registry names, item 0 is "no filter".
const char* const kFilterItems[13] = {"",        "Monochrome", "Sepia",   "PaperSketch",   "Pixelate",
                                      "Emboss",  "Sharpen",    "Contrast", "Crop",         "Magnify",
                                      "SmoothMagnify", "Invert", "HueAdjust"};
// Index k here matches kFilterItems[k], which ComboBox15Change looks up, and ApplyTexts assumes 13
// items, so both arrays and that count must stay aligned.
const char* const kFilterCaptions[13] = {"No filter", "Monochrome", "Sepia",   "Paper sketch", "Pixelate",
                                         "Emboss",    "Sharpen",    "Contrast", "Crop 150 x 150", "Magnifier",
                                         "Soft magnifier", "Negative", "Hue"};
// ComboBox17 items in this order; ApplyTexts fills exactly these 5 by index.
const char* const kPresetCaptions[5] = {"Free position", "Centred", "Diagonal from the left edge",
                                        "Diagonal through the centre", "Down the left edge"};

// A fresh uppercase UUID without braces as the file name, so a save never lands on the file it
// replaces.
QString NewPhotoName() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

}  // namespace

// Build must run before the hooks and ApplyTexts, which use its widgets; hook 2 (the panel's Tag)
// asks for confirmation, hook 22 closes without asking.
TPhotoEditorDialog::TPhotoEditorDialog(TForm1* form) : QObject(form), Form(form) {
    Build();
    Form->DialogCloseHooks[2] = [this] { return CloseEditor(true); };
    Form->DialogCloseHooks[22] = [this] { return CloseEditor(false); };
    // Item captions are rebuilt after every change of language.
    Form->AfterTranslationHooks.append([this] { ApplyTexts(); });
    ApplyTexts();
}

TPhotoEditorDialog::~TPhotoEditorDialog() = default;

// Panel width is the picture area plus 20 px of margin plus 240 px for the tool column; it stays
// hidden until OpenForStrip shows it.
void TPhotoEditorDialog::Build() {
    PanelImageEditor = Make<TPanel>(Form, QStringLiteral("PanelImageEditor"));
    PanelImageEditor->setProperty("Tag", 2);
    PanelImageEditor->setFixedSize(AreaWidth + 20 + 240, AreaHeight + 20);
    PanelImageEditor->setAutoFillBackground(true);
    PanelImageEditor->setStyleSheet(QStringLiteral("#PanelImageEditor { background: #f4f5f7; border: 1px solid #c8ccd2; border-radius: 6px; }"));
    PanelImageEditor->hide();

    Layout2 = Make<TLayout>(PanelImageEditor, QStringLiteral("Layout2"));
    Layout2->setGeometry(10, 10, AreaWidth, AreaHeight);

    // The crop shade sits over the picture area; while it is visible, Save commits the crop
    // instead of saving.
    Rectangle5 = new TCropShade(Layout2, QStringLiteral("Rectangle5"));
    Rectangle5->hide();
    Selection1 = new TSelection(Rectangle5, QStringLiteral("Selection1"));
    Selection1->GripSize = 10;

    auto* column = Make<TLayout>(PanelImageEditor, QStringLiteral("LayoutEditorTools"));
    // The column starts 10 px after the picture area and is 230 px wide, leaving 10 px of the 240
    // as a right margin.
    column->setGeometry(AreaWidth + 20, 10, 230, AreaHeight);
    BuildTools(column);
}

void TPhotoEditorDialog::BuildTools(QWidget* column) {
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(-1);  // each section overlaps the previous one by one unit

    // Creates section i as Expander(i+1) with a hidden content widget named ExpanderContent(i+1);
    // SetExpanded finds the content by that exact name, so the two must match.
    auto section = [&](int i) {
        auto* e = Make<TExpander>(column, QStringLiteral("Expander%1").arg(i + 1));
        e->setCheckable(true);
        e->setChecked(false);
        auto* content = new QWidget(e);
        content->setObjectName(QStringLiteral("ExpanderContent%1").arg(i + 1));
        auto* l = new QVBoxLayout(e);
        l->setContentsMargins(6, 4, 6, 4);
        l->addWidget(content);
        content->hide();
        connect(e, &QGroupBox::toggled, this, [this, i](bool on) { SetExpanded(i, on); });
        Expanders[i] = e;
        v->addWidget(e);
        return content;
    };
    auto button = [](QWidget* parent, const char* name, const char* text) {
        auto* b = Make<TButton>(parent, QLatin1String(name));
        b->setText(QLatin1String(text));
        return b;
    };

    // 1: turn
    {
        QWidget* c = section(0);
        auto* h = new QHBoxLayout(c);
        h->setContentsMargins(0, 0, 0, 0);
        auto* b21 = button(c, "Button21", "+90°");
        auto* b22 = button(c, "Button22", "-90°");
        h->addWidget(b21);
        h->addWidget(b22);
        connect(b21, &QPushButton::clicked, this, [this] { Button21Click(); });
        connect(b22, &QPushButton::clicked, this, [this] { Button22Click(); });
    }
    // 2: mirror
    {
        QWidget* c = section(1);
        auto* h = new QHBoxLayout(c);
        h->setContentsMargins(0, 0, 0, 0);
        auto* b25 = button(c, "Button25", "Left-right");
        auto* b26 = button(c, "Button26", "Top-bottom");
        h->addWidget(b25);
        h->addWidget(b26);
        connect(b25, &QPushButton::clicked, this, [this] { Button25Click(); });
        connect(b26, &QPushButton::clicked, this, [this] { Button26Click(); });
    }
    // 3: filters
    {
        QWidget* c = section(2);
        auto* l = new QVBoxLayout(c);
        l->setContentsMargins(0, 0, 0, 0);
        // Item order follows kFilterCaptions; any index change runs ComboBox15Change.
        ComboBox15 = Make<TComboBox>(c, QStringLiteral("ComboBox15"));
        for (const char* cap : kFilterCaptions) ComboBox15->addItem(QLatin1String(cap));
        l->addWidget(ComboBox15);
        LayoutFilterSettings = Make<TLayout>(c, QStringLiteral("LayoutFilterSettings"));
        // FilterGrid is emptied and refilled by LoadFilterSettings on each filter change.
        FilterGrid = new QGridLayout(LayoutFilterSettings);
        FilterGrid->setContentsMargins(0, 0, 0, 0);
        FilterGrid->setSpacing(0);
        l->addWidget(LayoutFilterSettings);
        connect(ComboBox15, &QComboBox::currentIndexChanged, this, [this] { ComboBox15Change(); });
    }
    // 4: crop and zoom
    {
        QWidget* c = section(3);
        auto* g = new QGridLayout(c);
        g->setContentsMargins(0, 0, 0, 0);
        // Zoom is a toggle; its + and - buttons start hidden, and ResetImageEditor unchecks the
        // toggle and hides them again.
        Button24 = button(c, "Button24", "Zoom");
        Button24->setCheckable(true);
        SpeedButton3 = Make<TSpeedButton>(c, QStringLiteral("SpeedButton3"));
        SpeedButton3->setText(QStringLiteral("+"));
        SpeedButton10 = Make<TSpeedButton>(c, QStringLiteral("SpeedButton10"));
        SpeedButton10->setText(QStringLiteral("-"));
        SpeedButton3->hide();
        SpeedButton10->hide();
        auto* b23 = button(c, "Button23", "Crop");
        g->addWidget(Button24, 0, 0);
        g->addWidget(SpeedButton3, 0, 1);
        g->addWidget(SpeedButton10, 0, 2);
        g->addWidget(b23, 1, 0, 1, 3);
        connect(Button24, &QPushButton::clicked, this, [this] { Button24Click(); });
        connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
        connect(SpeedButton10, &QToolButton::clicked, this, [this] { SpeedButton10Click(); });
        connect(b23, &QPushButton::clicked, this, [this] { Button23Click(); });
    }
    // 5: text
    {
        QWidget* c = section(4);
        auto* g = new QGridLayout(c);
        g->setContentsMargins(0, 0, 0, 0);
        Edit4 = Make<TEdit>(c, QStringLiteral("Edit4"));
        ComboBox17 = Make<TComboBox>(c, QStringLiteral("ComboBox17"));
        for (const char* cap : kPresetCaptions) ComboBox17->addItem(QLatin1String(cap));
        // Each spin box gets a label named Label<name>Caption; a value change redraws the text
        // only when the editor is open and Applying is false, so values set by code draw nothing.
        auto spin = [&](const char* name, const char* label, int min, int max, int row) {
            auto* lab = Make<TLabel>(c, QStringLiteral("Label%1Caption").arg(QLatin1String(name)));
            lab->setText(QLatin1String(label));
            auto* s = Make<TSpinBox>(c, QLatin1String(name));
            s->setRange(min, max);
            s->setValue(0);
            g->addWidget(lab, row, 0);
            g->addWidget(s, row, 1, 1, 2);
            connect(s, &QSpinBox::valueChanged, this, [this] {
                if (!Applying && IsOpen()) Button29Click();
            });
            return s;
        };
        g->addWidget(Edit4, 0, 0, 1, 3);
        g->addWidget(ComboBox17, 1, 0, 1, 3);
        // X and Y may start up to 500 px left of or above the picture; R is an angle from 0 to
        // 359.
        SpinBox3 = spin("SpinBox3", "X:", -500, 10000, 2);
        SpinBox4 = spin("SpinBox4", "Y:", -500, 10000, 3);
        SpinBox5 = spin("SpinBox5", "R:", 0, 359, 4);
        auto* sb11 = Make<TSpeedButton>(c, QStringLiteral("SpeedButton11"));
        sb11->setText(QStringLiteral("Aa"));
        auto* b29 = button(c, "Button29", "Write");
        auto* b27 = button(c, "Button27", "Remove");
        g->addWidget(sb11, 5, 0);
        g->addWidget(b29, 5, 1, 1, 2);
        g->addWidget(b27, 6, 0, 1, 3);
        connect(sb11, &QToolButton::clicked, this, [this] { SpeedButton11Click(); });
        connect(b29, &QPushButton::clicked, this, [this] { Button29Click(); });
        connect(b27, &QPushButton::clicked, this, [this] { Button27Click(); });
        connect(ComboBox17, &QComboBox::currentIndexChanged, this, [this] { ComboBox17Change(); });
        // Editing the text re-applies the chosen position preset.
        connect(Edit4, &QLineEdit::textChanged, this, [this] {
            if (IsOpen() && !Applying) ComboBox17Change();
        });
    }
    // The stretch pushes Save to the bottom of the column.
    v->addStretch(1);
    auto* save = button(column, "Button19", "Save");
    save->setMinimumHeight(34);
    v->addWidget(save);
    connect(save, &QPushButton::clicked, this, [this] { Button19Click(); });

    // Text style callout, floating beside the tool column.
    Panel1 = Make<TPanel>(PanelImageEditor, QStringLiteral("Panel1"));
    Panel1->setAutoFillBackground(true);
    Panel1->setStyleSheet(QStringLiteral("#Panel1 { background: white; border: 1px solid #9aa0a6; border-radius: 4px; }"));
    // The callout's right edge sits at x = AreaWidth, inside the picture area, 250 px down.
    Panel1->setGeometry(AreaWidth - 230, 250, 230, 200);
    Panel1->hide();
    auto* g = new QGridLayout(Panel1);
    ColorComboBox1 = new TColorComboBox(Panel1, QStringLiteral("ColorComboBox1"));
    // Default colour until LoadTextSettings restores the saved one.
    ColorComboBox1->SelectName(QStringLiteral("goldenrod"));
    ComboBox16 = Make<TComboBox>(Panel1, QStringLiteral("ComboBox16"));
    ComboTrackBar1 = new TComboTrackBar(Panel1, QStringLiteral("ComboTrackBar1"));
    // Same 3..40 range that LoadTextSettings clamps the saved size to.
    ComboTrackBar1->setRange(3, 40);
    ComboTrackBar1->setValue(12);
    CheckBox17 = Make<TCheckBox>(Panel1, QStringLiteral("CheckBox17"));
    CheckBox17->setText(QStringLiteral("Bold"));
    CheckBox16 = Make<TCheckBox>(Panel1, QStringLiteral("CheckBox16"));
    CheckBox16->setText(QStringLiteral("Shadow"));
    auto* b30 = button(Panel1, "Button30", "Apply");
    g->addWidget(ColorComboBox1, 0, 0, 1, 2);
    g->addWidget(ComboBox16, 1, 0, 1, 2);
    g->addWidget(ComboTrackBar1, 2, 0, 1, 2);
    g->addWidget(CheckBox17, 3, 0);
    g->addWidget(CheckBox16, 3, 1);
    g->addWidget(b30, 4, 0, 1, 2);
    connect(b30, &QPushButton::clicked, this, [this] { Button30Click(); });
    // Colour, bold and shadow only redraw; font and size go through the preset, since the text's
    // position depends on its size.
    connect(ColorComboBox1, &QComboBox::currentIndexChanged, this, [this] { DrawTextIfExpanded(); });
    connect(CheckBox16, &QCheckBox::toggled, this, [this] { DrawTextIfExpanded(); });
    connect(CheckBox17, &QCheckBox::toggled, this, [this] { DrawTextIfExpanded(); });
    connect(ComboBox16, &QComboBox::currentIndexChanged, this, [this] { PresetIfExpanded(); });
    connect(ComboTrackBar1, &QSpinBox::valueChanged, this, [this] { PresetIfExpanded(); });
}

// Captions of the list items come from message keys (combo boxes have no
// component text of their own).
void TPhotoEditorDialog::ApplyTexts() {
    // The blocker keeps renaming items from firing currentIndexChanged; message key is prefix plus
    // index, e.g. "photofilter3" for item 3, and an empty message falls back to the built-in
    // caption.
    auto fill = [this](QComboBox* box, const QString& prefix, const char* const* fallback, int n) {
        const QSignalBlocker b(box);
        for (int i = 0; i < n; ++i) {
            const QString t = Form->MessageText(prefix + QString::number(i));
            box->setItemText(i, t.isEmpty() ? QLatin1String(fallback[i]) : t);
        }
    };
    fill(ComboBox15, QStringLiteral("photofilter"), kFilterCaptions, 13);
    fill(ComboBox17, QStringLiteral("phototextpos"), kPresetCaptions, 5);
}

// Accordion: opening section i unchecks the others, and each uncheck re-enters here with on false
// to hide that section's content; closing returns early.
void TPhotoEditorDialog::SetExpanded(int index, bool on) {
    TExpander* e = Expanders[index];
    if (QWidget* content = e->findChild<QWidget*>(QStringLiteral("ExpanderContent%1").arg(index + 1)))
        content->setVisible(on);
    if (!on) return;
    for (int i = 0; i < 5; ++i)
        if (i != index && Expanders[i]->isChecked()) Expanders[i]->setChecked(false);
}

// Section index 4 is the text section.
bool TPhotoEditorDialog::TextSectionExpanded() const { return Expanders[4]->isChecked(); }

// This is the filtered result on screen, not EditorBaseBitmap; Save writes this image.
QImage TPhotoEditorDialog::ShownPicture() const { return ImageViewer1 ? ImageViewer1->Bitmap() : QImage(); }

void TPhotoEditorDialog::ShowPicture(const QImage& img) {
    if (!ImageViewer1) return;
    ImageViewer1->SetBitmap(img);
    // In zoom mode the current scale is kept instead of fitting the picture again.
    if (!ZoomMode()) ImageViewer1->BestFit();
}

// --- opening -----------------------------------------------------------------

void TPhotoEditorDialog::OnClickOnImage(QWidget* control) {
    // Picture controls only (the strip's own image class derives from TImage).
    if (!control || !control->inherits("TImage")) return;
    // TagString holds the slot's file name and Tag its strip position.
    const QString name = control->property("TagString").toString();
    if (name.isEmpty()) return;  // slot still loading
    OpenForStrip(control->property("Tag").toInt(), Paths::TempFile(name));
}

// An editor already open is released but not hidden first, so a failed load leaves the panel open
// with no picture.
bool TPhotoEditorDialog::OpenForStrip(int position, const QString& file) {
    if (IsOpen()) ResetImageEditor(true, false);
    QString err;
    const QImage img = PhotoIntake::LoadUpright(file, QSize(), &err);
    if (img.isNull()) {
        Form->ShowMessageBar(QStringLiteral("alert"), Form->MessageText(QStringLiteral("photoopenfail")));
        return false;
    }
    // A new viewer is made on each open and deleted in ResetImageEditor; lower() keeps it below
    // the crop shade.
    ImageViewer1 = new TImageViewer(Layout2, QStringLiteral("ImageViewer1"));
    ImageViewer1->setProperty("StyleLookup", QStringLiteral("ImageViewer1Style1"));
    ImageViewer1->setGeometry(0, 0, AreaWidth, AreaHeight);
    ImageViewer1->OnMouseUp = [this](QPointF p) { ImageViewer1MouseUp(p); };
    ImageViewer1->lower();
    ImageViewer1->show();
    // A neutral filter from the start gives UpdateEffect something to run before any filter is
    // chosen.
    EditorFilter = PhotoFilters::CreateNeutralFilter();
    ImageViewer1->Tag = position;
    // completeBaseName drops only the last suffix: "A.b.jpg" gives "A.b".
    ImageViewer1->TagString = QFileInfo(file).completeBaseName();
    OpenFile = file;
    {
        // Blocked so setting the default text does not fire ComboBox17Change through textChanged.
        const QSignalBlocker b(Edit4);
        QString contact;
        if (auto* c = Form->Ctl<QLineEdit>(QStringLiteral("CEdit8"))) contact = c->text();
        // Default text is the "Edit4" message followed by the contents of CEdit8, if that control
        // exists.
        Edit4->setText(Form->MessageText(QStringLiteral("Edit4")) + contact);
    }
    ImageViewer1->SetBitmap(img);
    // The unfiltered original that every filter run starts from.
    EditorBaseBitmap = img;
    ImageViewer1->BestFit();

    // Centres the panel on the form, clamped at 0: a 900 px panel on an 800 px form gives x =
    // max(0, -50) = 0.
    PanelImageEditor->move(std::max(0, (Form->width() - PanelImageEditor->width()) / 2),
                           std::max(0, (Form->height() - PanelImageEditor->height()) / 2));
    Form->OpenDialogPanel(PanelImageEditor, 2);
    PanelImageEditor->show();
    PanelImageEditor->raise();
    // Opacity goes from 0 to 1 over 200 ms; the effect is removed when done and the animation
    // deletes itself when stopped.
    auto* fade = new QGraphicsOpacityEffect(PanelImageEditor);
    PanelImageEditor->setGraphicsEffect(fade);
    auto* anim = new QPropertyAnimation(fade, "opacity", PanelImageEditor);
    anim->setDuration(200);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    connect(anim, &QPropertyAnimation::finished, PanelImageEditor, [this] { PanelImageEditor->setGraphicsEffect(nullptr); });
    anim->start(QAbstractAnimation::DeleteWhenStopped);

    LoadTextSettings();
    return true;
}

void TPhotoEditorDialog::LoadTextSettings() {
    // Applying is raised while the saved style is restored, so handlers that check it skip
    // drawing.
    Applying = true;
    ColorComboBox1->SelectName(MainConfig.PhotoEditorColor);  // unchanged when not listed
    // A saved size of 50 becomes 40, and 0 becomes 3.
    ComboTrackBar1->setValue(std::clamp(MainConfig.PhotoEditorFontSize, 3, 40));
    CheckBox17->setChecked(MainConfig.PhotoEditorFontBold != 0);
    CheckBox16->setChecked(MainConfig.PhotoEditorFontShadow != 0);
    Applying = false;
}

// --- filter pipeline ---------------------------------------------------------

void TPhotoEditorDialog::ComboBox15Change() {
    // Indexes 1 to 12 create a filter by registry name; if that yields none, a message shows and
    // the previous filter stays while the combo shows the new item. Index 0 installs the neutral
    // filter and shows the original at once.
    if (!IsOpen()) return;
    const int k = ComboBox15->currentIndex();
    if (k >= 1 && k <= 12) {
        auto f = PhotoFilters::CreateFilter(QLatin1String(kFilterItems[k]));
        if (!f) {
            Form->ShowModalMessage(QStringLiteral("ist null"));
            return;
        }
        EditorFilter = std::move(f);
    } else if (k == 0) {
        EditorFilter = PhotoFilters::CreateNeutralFilter();
        ShowPicture(EditorBaseBitmap);
    }
    // Whatever filter is current is run again and its sliders rebuilt.
    if (EditorFilter) {
        const PhotoFilters::TFilterRec rec = EditorFilter->FilterClass();
        UpdateEffect();
        LoadFilterSettings(rec.Name, rec.Desc, rec.Values);
    }
}

// Input is always EditorBaseBitmap, so filters never stack: each change recomputes from the
// original, and a null output shows the original.
void TPhotoEditorDialog::UpdateEffect() {
    if (!EditorFilter || !ImageViewer1) return;
    EditorFilter->SetBitmap(QStringLiteral("Input"), EditorBaseBitmap);
    const QImage out = EditorFilter->GetBitmap(QStringLiteral("Output"));
    ShowPicture(out.isNull() ? EditorBaseBitmap : out);
}

// With a scale of 100, a bar value of 150 gives a parameter of 1.5.
double TPhotoEditorDialog::TrackValue(const TTrackBar* bar) { return bar->value() / TrackScale; }

void TPhotoEditorDialog::LoadFilterSettings(const QString&, const QString&,
                                            const QList<PhotoFilters::TFilterValueRec>& values) {
    // takeAt(0) until it returns null, deleting each widget, so old sliders and their connections
    // go before new ones are added.
    while (QLayoutItem* it = FilterGrid->takeAt(0)) {
        if (QWidget* w = it->widget()) delete w;
        delete it;
    }
    int row = 0;
    for (const auto& v : values) {
        // Only float parameters get a slider; others keep the filter's own values.
        if (v.ValueType != PhotoFilters::TFilterValueType::Float) continue;
        auto* label = new TLabel(LayoutFilterSettings);
        label->setText(v.Name + QLatin1Char(':'));
        label->setProperty("StyleLookup", QStringLiteral("Label11Style1"));
        label->setFixedSize(148, 40);
        auto* bar = new TTrackBar(LayoutFilterSettings);
        bar->setOrientation(Qt::Horizontal);
        bar->setFixedSize(148, 35);
        // Min 0.0, Max 1.0 and Value 0.5 at scale 100 give a range of 0..100 with the thumb at 50.
        bar->setRange(int(std::lround(v.Min.toDouble() * TrackScale)), int(std::lround(v.Max.toDouble() * TrackScale)));
        bar->setValue(int(std::lround(v.Value.toDouble() * TrackScale)));
        bar->setToolTip(v.Name);
        // The parameter name rides on the bar for DoOnChangedEffectParam.
        bar->setProperty("TagString", v.Name);
        bar->setTracking(false);  // one change when the thumb is released
        connect(bar, &QSlider::valueChanged, this, [this, bar] { DoOnChangedEffectParam(bar); });
        // Two grid rows per parameter: label, then bar.
        FilterGrid->addWidget(label, row++, 0);
        FilterGrid->addWidget(bar, row++, 0);
    }
}

void TPhotoEditorDialog::DoOnChangedEffectParam(TTrackBar* bar) {
    if (!bar || !EditorFilter) return;
    // The changed parameter is set on the filter, then the whole filter runs again on the
    // original.
    EditorFilter->SetFloat(bar->property("TagString").toString(), TrackValue(bar));
    UpdateEffect();
}

void TPhotoEditorDialog::ResetImageEditor(bool release, bool hide) {
    // If index 0 is new and the editor is open, ComboBox15Change runs and shows the original
    // again.
    ComboBox15->setCurrentIndex(0);
    ComboBox17->setCurrentIndex(0);
    LoadFilterSettings(QString(), QString(), {});
    // Release drops the viewer, the filter, the original and the file name, and resets the zoom
    // controls; hide closes the panel, crop shade and callout.
    if (release) {
        delete ImageViewer1;
        ImageViewer1 = nullptr;
        EditorFilter.reset();
        EditorBaseBitmap = QImage();
        OpenFile.clear();
        Button24->setChecked(false);
        SpeedButton3->hide();
        SpeedButton10->hide();
    }
    if (hide) {
        PanelImageEditor->hide();
        Rectangle5->hide();
        Panel1->hide();
    }
}

// --- saving and closing --------------------------------------------------------

void TPhotoEditorDialog::Button19Click() {
    if (!IsOpen()) return;
    // While a crop is being framed, Save only commits the crop and the editor stays open.
    if (Rectangle5->isVisible()) {
        CommitCrop();
        return;
    }
    // The edited picture becomes a new temporary file beside the old one; the
    // old file goes only once the strip has taken the new one.
    const QString dir = QFileInfo(OpenFile).path();
    // A path without a directory gives "." and a bare name; "/tmp/x/A.jpg" becomes
    // "/tmp/x/<UUID>.jpg".
    const QString newFile = (dir == QLatin1String(".") ? QString() : dir + QLatin1Char('/')) + NewPhotoName() + QStringLiteral(".jpg");
    QDir().mkpath(dir);
    // JPEG quality 70.
    if (!PhotoIntake::SaveJpeg(ShownPicture(), newFile, 70)) {
        Form->ShowMessageBar(QStringLiteral("alert"), Form->MessageText(QStringLiteral("photosavefail")));
        return;  // the editor stays open with the work on screen
    }
    // Position and old file are taken before closing clears them.
    const int position = ImageViewer1->Tag;
    const QString oldFile = OpenFile;
    // The old file is deleted only when OnSaved is set and the two paths differ; without OnSaved
    // it is kept.
    if (OnSaved) {
        OnSaved(position, newFile);
        if (QFileInfo(oldFile).absoluteFilePath() != QFileInfo(newFile).absoluteFilePath()) QFile::remove(oldFile);
    }
    if (auto* shade = Form->Ctl<QWidget>(QStringLiteral("Panel6"))) {
        // Tag 22 is the key under which the constructor registered the close that does not ask.
        shade->setProperty("Tag", 22);
        Form->Panel6Click();
    }
    // If the editor is still open after that, it is closed without asking.
    if (IsOpen()) CloseEditor(false);
}

// If the user refuses the confirmation, false is returned and nothing changes; otherwise
// everything is released and hidden and true is returned.
bool TPhotoEditorDialog::CloseEditor(bool ask) {
    if (ask && IsOpen() && !Form->AskConfirmation(Form->MessageText(QStringLiteral("dialogcloseeditor")), TForm1::Ask::Destructive)) return false;
    ResetImageEditor(true, true);
    return true;
}
