#pragma once
// The map picture and nearby places dialog (PanelGMaps, Tag 4): a static map
// of the ad's address to add to the photos, and the places around it, with
// their distance, to append to the description.
#include <QImage>
#include <QObject>

class QDoubleSpinBox;
class QProgressBar;
class TForm1;
class TWorkerThread;
class TPanel;
class TEdit;
class TSwitch;
class TComboBox;
class TSpinBox;
class TButton;
class TImage;
class TLayout;
class TRectangle;
class TSpeedButton;
class TCheckBox;
class TDescTools;

class TMapDialog : public QObject {
    Q_OBJECT
public:
    explicit TMapDialog(TForm1* form);

    // --- controls (designer names) ---
    TPanel* PanelGMaps = nullptr;
    TEdit* Edit2 = nullptr;           // centre text, also the geocoded address
    TSwitch* Switch1 = nullptr;       // marker
    TComboBox* ComboBox18 = nullptr;  // marker icon
    TSpinBox* SpinBox1 = nullptr;     // zoom 1..17
    TButton* Button16 = nullptr;      // preview
    TImage* Image93 = nullptr;        // preview picture
    QProgressBar* AniIndicator1 = nullptr;
    TSwitch* Switch3 = nullptr;       // add the map to the photos
    TSwitch* Switch2 = nullptr;       // append nearby places; property "TagString": the type list
    TSpeedButton* SpeedButton29 = nullptr;  // options
    TButton* Button17 = nullptr;      // apply
    TPanel* CalloutPanel1 = nullptr;
    QDoubleSpinBox* SpinBox7 = nullptr;  // radius in km
    TComboBox* ComboBox19 = nullptr;  // distance wording
    TLayout* GridLayout1 = nullptr;   // one check box per place type
    TRectangle* CalloutShade = nullptr;

    // The description tools (built here, after the editor page exists).
    TDescTools* DescTools = nullptr;

    // --- handlers ---
    void SpeedButton23Click();
    void Button16Click();
    void DownloadThreadFinished(TWorkerThread* t);
    void Button17Click();
    void GeocodeThreadFinished(TWorkerThread* t);
    void NearbyThreadFinished(TWorkerThread* t);
    void SpeedButton29Click();
    void ApplyCodeNames();
    void CalloutShadeClick();
    void CloseDialog();     // hide, drop the picture (the shade's close action for Tag 4)

    // The full picture of the last preview (Image93 shows it scaled).
    QImage Preview;
    // Place-type list used by the next search.
    QString PlaceTypeList() const;
    // True while a place search (geocoding and its pages) is under way.
    bool SearchRunning() const { return Searching; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TForm1* Form;
    int PreviewSerial = 0;     // only the answer of the last preview request is shown
    int SearchSerial = 0;      // a new search abandons the pages of an older one
    bool Searching = false;
    QList<TCheckBox*> TypeBoxes;

    void BuildDialog();
    void ApplySettings();
    void StartNearby(const QString& lat, const QString& lng, int offset, const QString& token,
                     const QString& types, const QString& location, int serial);
    void EndSearch();
    void AppendDescriptionLine(const QString& line);
};
