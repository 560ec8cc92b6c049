#pragma once
// The ad editor page (tab 5, keys "addp" and "modp"): the plug's fields, the
// category and location pickers, the optional-fields form, the photo strip
// and the save flow. The work is split over several files:
//   EditorPage.cpp     building the page, clearing it, texts
//   EditorSave.cpp     save, loading a plug for modifying, new-plug menu entry
//   EditorPickers.cpp  category/subcategory, optional-fields form, location search
//   EditorPhotos.cpp   adding photos (file dialog, drop, map picture, downloads)
//   EditorTemplates.cpp  the templates menu and the template name dialog
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

#include "api/RequestScope.h"
#include "models/Plug.h"

class QTimer;
class QPropertyAnimation;
class QGraphicsOpacityEffect;
class TForm1;
class TWorkerThread;
class TLocationThread;
class TEditDesc;
class TMemo;
class TEdit;
class TButton;
class TLabel;
class TPanel;
class TImage;
class TLayout;
class TComboBox;
class TCheckBox;
class TRadioButton;
class TSpeedButton;
class TListBox;
class TVertScrollBox1;
class TVertScrollBox2;
class TStripImage;
class TPhotoIntakeQueue;
class TEditorTemplates;

class TEditorPage : public QObject {
    Q_OBJECT
public:
    explicit TEditorPage(TForm1* form);
    ~TEditorPage() override;

    // Fills the category selector (the shell calls it at start and the texts
    // are refreshed after every language change).
    void InitCategorySelector();

    // --- entry points for other parts ---
    // Reads a plug and opens it for modifying ("modp"). Unsaved work on the
    // page is asked about first.
    void LoadPlugForEdit(int plugId);
    // Reads a plug and opens a copy of it as a new ad ("addp"): its fields,
    // optional fields and photos (downloaded); saving makes a second ad.
    void DuplicatePlug(int plugId);
    // Adds a picture to the strip (n = 0: the next free slot); the map picture uses it.
    bool AddImageFromBitmap(const QImage& picture, int n = 0);
    // Adds a photo file to the strip synchronously (decode, shrink, store).
    bool AddImageFromFile(const QString& path);
    // Adds photo files in order; decoding runs off the interface thread. A file
    // that cannot be read is left out and reported with "addimgser1".
    void AddImagesFromFiles(const QStringList& paths);
    // Photos still being taken in (decoded and stored).
    int PendingPhotos() const;
    // Starts the post of the saved plug to all sites. The posting part installs
    // PostAfterSaveHandler(plugId, reportName, notifyMail, notifyName); without it
    // the busy overlay is just hidden.
    void PostAfterSave();
    std::function<void(const QString&, const QString&, const QString&, const QString&)> PostAfterSaveHandler;

    // --- controls (designer names) ---
    TRadioButton* RadioButton1 = nullptr;
    TRadioButton* RadioButton2 = nullptr;
    TRadioButton* RadioButton3 = nullptr;
    TEditDesc* CEdit5 = nullptr;   // title
    TMemo* Memo2 = nullptr;        // description
    TEditDesc* CEdit6 = nullptr;   // price
    TComboBox* ComboBox1 = nullptr;   // currency
    TComboBox* ComboBox14 = nullptr;  // price kind
    TComboBox* ComboBox2 = nullptr;   // category
    TComboBox* ComboBox3 = nullptr;   // subcategory
    TEditDesc* Edit1 = nullptr;    // location; property "TagString" holds the choice
    TListBox* ListBox1 = nullptr;  // location suggestions
    QWidget* AniIndicator2 = nullptr;
    TEditDesc* CEdit7 = nullptr;   // postal code
    TEditDesc* CEdit8 = nullptr;   // contact
    TEditDesc* CEdit9 = nullptr;   // www
    TEditDesc* CEdit10 = nullptr;  // wwwname
    TSpeedButton* SpeedButton24 = nullptr;  // opens the optional-fields form
    TPanel* PanelAdditionals = nullptr;
    TVertScrollBox1* VertScrollBox1 = nullptr;
    TVertScrollBox2* VertScrollBox21 = nullptr;
    TImage* Image45 = nullptr;     // add photos
    TCheckBox* CheckBox10 = nullptr;  // post right after saving
    TEditDesc* CEdit24 = nullptr;  // report name of that post
    TButton* Button4 = nullptr;    // save
    TLabel* Label55 = nullptr;     // category hint
    TLabel* Label124 = nullptr;    // post-after-save hint
    TLayout* DropTarget1 = nullptr;
    TLabel* LabelMemo2 = nullptr;  // title of the description
    TLabel* LabelCategory = nullptr;
    TSpeedButton* SpeedButtonDuplicate = nullptr;  // a new ad from the ad open for modifying
    TSpeedButton* SpeedButtonTemplates = nullptr;  // the templates menu

    // --- handlers ---
    void Button4Click();
    void FillPlugFromEditor(Models::Plug& plug);
    void OnPlugSaved(TWorkerThread* t);
    void OnOptionalsSaved(TWorkerThread* t);
    void OnImageUploaded(TWorkerThread* t);
    void OnSaveProgressTimer();
    void ShowUploadProgress();
    void OnPlugEditLoaded(TWorkerThread* t, bool asCopy = false);
    void SpeedButtonDuplicateClick();
    void CheckBox10Change();
    void ClearEditorPage();
    QObject* MakeDropWatcher();

    void ComboBox2Change();
    void ComboBox3Change();
    // The form of the category it was asked for (its key, "CAT_" + number).
    void OnOptionalsFormLoaded(TWorkerThread* t, const QString& category);
    void SpeedButton24Click();
    void Edit1KeyUp(int key);
    void OnLocationsLoaded(TWorkerThread* t);
    void ListBox1Click(int row);

    void Image45Click();
    void OpenDialog1Close(const QStringList& files);
    // A downloaded photo for the slot it was asked for (found by identity:
    // removals renumber the slots meanwhile).
    void OnStripImageLoaded(TWorkerThread* t, TStripImage* slot);
    void DropTarget1DragEnter();
    void DropTarget1DragLeave();
    void DropTarget1Dropped(const QStringList& files);
    void InstallPhotoEditorHandler();
    // A removed photo can be put back while its message is shown ("Undo" on the bar).
    int PhotoUndoSeconds = 8;
    void OfferPhotoUndo();
    void UndoPhotoRemoval();

    // Tests replace the file dialog with this when set.
    std::function<QStringList()> OpenDialogHook;

    // --- unsaved work ---
    // True when the ad holds something the person typed, chose or added since
    // the page was last emptied, loaded or saved.
    bool HasUnsavedWork() const;
    // Asks before that work is thrown away; true when it may go.
    bool ConfirmDiscard();
    void MarkClean();

    // --- save state ---
    bool SaveRunning() const { return Saving; }
    // The category form asked for has not come yet (a save waits for it).
    bool FormLoading() const { return FormPending; }
    // The photos of an ad the service takes; the save refuses more.
    static constexpr int MaxPhotos = 20;

    // The plug on the page: opening another plug or clearing the page renews
    // it. Answers asked for the page (photos, the category form, location
    // suggestions, map places, translations) carry its ticket.
    TRequestTicket AdTicket() const { return AdScope.Ticket(); }
    // The templates of the signed-in user (save, apply, default, delete).
    TEditorTemplates* Templates = nullptr;

    // Longest wait for the optional fields once the photos are through (ms).
    int OptionalsWaitLimitMs = 45000;

public slots:
    void MMenu1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TForm1* Form;
    void BuildPage();
    void BuildOptionalsPanel();
    void ApplyTexts();
    void ConnectSideMenu();
    void SetButton4Caption();
    void EndSave(bool clearPage);
    void StartFade(QWidget* label, bool in);
    bool ConfirmOptionalsApostrophes();
    void FinishDropBatch();
    void RequestPlug(int plugId, bool asCopy);
    bool PageBlank() const;       // a new ad with nothing in it
    bool FillingFromPlug = false;  // the page is emptied to take a plug read from the service

    QTimer* SaveTimer = nullptr;
    bool Saving = false;
    QString CleanFields;        // the fields' content when the page was last clean
    int UserPhotoChanges = 0;   // photos added or removed by the person since then
    QString FieldsSignature() const;
    bool OptionalsFailed = false;
    int UploadFailures = 0;
    QElapsedTimer UploadsDoneClock;
    TRequestScope AdScope;
    TRequestScope LoadScope;      // the last plug asked for modifying
    TRequestScope FormScope;      // the last category form asked for
    TRequestScope SearchScope;    // the last location search
    TRequestScope SaveScope;      // the save running
    bool FormPending = false;     // the category form asked for has not come yet
    QList<int> FailedUploads;     // photo numbers the service did not take
    void SetPageLocked(bool locked);
    bool RefuseWhileSaving();           // true (and told) while a save runs
    QObject* DropWatcher = nullptr;
    QPropertyAnimation* SpeedButton24Hint = nullptr;
    TPhotoIntakeQueue* Intake = nullptr;
    QTimer* PhotoUndoTimer = nullptr;
    friend class TPhotoIntakeQueue;
};
