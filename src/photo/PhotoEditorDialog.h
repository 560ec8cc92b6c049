#pragma once
// The photo editor: a dialog panel over the main window (Tag 2; Tag 22 closes
// it after a save) that retouches one photo of the ad's image strip.
//
// The strip opens it with OpenForStrip(position, file) — or through
// OnClickOnImage with the clicked TImage, whose "Tag"/"TagString" properties
// carry the position and the temporary file's base name. On "save" the edited
// picture is written as a new temporary JPEG beside the old one (new GUID
// name, quality 70), OnSaved(position, newFile) tells the strip to take it,
// and the old file is deleted.
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

#include "photo/PhotoFilters.h"
#include "photo/TextOverlay.h"

class TForm1;
class QWidget;
class QGridLayout;
class TImageViewer;
class TSelection;
class TCropShade;
class TColorComboBox;
class TComboTrackBar;
class TPanel;
class TLayout;
class TComboBox;
class TButton;
class TSpeedButton;
class TSpinBox;
class TCheckBox;
class TEdit;
class TExpander;
class TTrackBar;

class TPhotoEditorDialog : public QObject {
    Q_OBJECT
public:
    explicit TPhotoEditorDialog(TForm1* form);
    ~TPhotoEditorDialog() override;

    // --- opening, saving, closing ---
    // Opens the editor on the strip photo at position (1-based) held in file
    // (Paths::TempFile(<GUID>)). False when the file cannot be read.
    bool OpenForStrip(int position, const QString& file);
    // The strip's click handler: ignores controls that are not a TImage.
    void OnClickOnImage(QWidget* control);
    // Called after a save with the strip position and the new file's path.
    std::function<void(int position, const QString& newFile)> OnSaved;
    bool IsOpen() const { return ImageViewer1 != nullptr; }

    // --- editor state ---
    TImageViewer* ImageViewer1 = nullptr;
    QImage EditorBaseBitmap;
    std::unique_ptr<PhotoFilters::TFilter> EditorFilter;
    QImage ShownPicture() const;

    // --- filter pipeline ---
    void ComboBox15Change();
    void UpdateEffect();
    void DoOnChangedEffectParam(TTrackBar* bar);
    void LoadFilterSettings(const QString& name, const QString& desc, const QList<PhotoFilters::TFilterValueRec>& values);
    void ResetImageEditor(bool release, bool hide);
    void Button19Click();
    // Track bars hold values in thousandths.
    static constexpr double TrackScale = 1000.0;
    static double TrackValue(const TTrackBar* bar);

    // --- tools ---
    void RotateShownPicture(int angle);
    void Button21Click() { RotateShownPicture(90); }
    void Button22Click() { RotateShownPicture(-90); }
    void Button25Click();
    void Button26Click();
    void Button24Click();
    void SpeedButton3Click();
    void SpeedButton10Click();
    void Button23Click();
    void InitCropSelection();
    void CommitCrop();
    void SpeedButton11Click();
    void Button30Click();
    void Button29Click();
    void Button27Click();
    void ComboBox17Change();
    void ImageViewer1MouseUp(QPointF pos);
    void FillFontList();
    // The magnifier centre multiplier for a click: trunc(0.01 / radius) + 1.15
    // (1.15 for a radius of 0: no division by zero).
    static double MagnifierFactor(double radius);
    TextOverlay::Style CurrentTextStyle() const;

    // --- controls (designer names) ---
    TPanel* PanelImageEditor = nullptr;
    TLayout* Layout2 = nullptr;           // the picture area, 745 x 521
    TComboBox* ComboBox15 = nullptr;
    QWidget* LayoutFilterSettings = nullptr;
    QGridLayout* FilterGrid = nullptr;
    TExpander* Expanders[5] = {};
    TCropShade* Rectangle5 = nullptr;
    TSelection* Selection1 = nullptr;
    TEdit* Edit4 = nullptr;
    TComboBox* ComboBox17 = nullptr;
    TComboBox* ComboBox16 = nullptr;
    TSpinBox* SpinBox3 = nullptr;
    TSpinBox* SpinBox4 = nullptr;
    TSpinBox* SpinBox5 = nullptr;
    TPanel* Panel1 = nullptr;
    TColorComboBox* ColorComboBox1 = nullptr;
    TComboTrackBar* ComboTrackBar1 = nullptr;
    TCheckBox* CheckBox16 = nullptr;
    TCheckBox* CheckBox17 = nullptr;
    TButton* Button24 = nullptr;
    TSpeedButton* SpeedButton3 = nullptr;
    TSpeedButton* SpeedButton10 = nullptr;

    static constexpr int AreaWidth = 745;
    static constexpr int AreaHeight = 521;

private:
    void Build();
    void BuildTools(QWidget* column);
    void ApplyTexts();
    void ShowPicture(const QImage& img);
    void LoadTextSettings();
    bool TextSectionExpanded() const;
    void SetExpanded(int index, bool on);
    bool CloseEditor(bool ask);
    void DrawTextIfExpanded();
    void PresetIfExpanded();
    bool ZoomMode() const;
    void LeaveZoomMode();

    TForm1* Form;
    QString OpenFile;
    bool Applying = false;
};
