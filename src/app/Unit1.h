#pragma once
// The main window: owns every page, the signed-in user, the list state, the
// catalogue and the subsystem parts. Each subsystem builds its own pages and
// handlers in its folder; this class keeps what the whole program shares.
//
// The window's content is designed at 1019 x 765. TForm1 itself is that
// design surface: every control is a child of it (so findChild/Ctl work in
// tests), and the frameless top-level window (`Host`) shows it through a
// scaled graphics view, which enlarges or shrinks the whole content at once.
#include <QMap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "app/Controls.h"
#include "models/Models.h"

class QAbstractButton;
class QKeyEvent;
class QUrl;
class QGraphicsView;
class QGraphicsProxyWidget;
class QPropertyAnimation;
class QSequentialAnimationGroup;
class QStackedWidget;
class QTimer;
class QVariantAnimation;
class TTranslater;
class TClientDataSet1;
class TAccountPages;
class TEditorPage;
class TListPages;
class TPostingPages;
class TPhotoEditorDialog;
class TMapDialog;
class TExportDialog;
class TAniIndicator;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    static constexpr int DesignWidth = 1019;
    static constexpr int DesignHeight = 765;

    // --- state shared by the whole window ---
    QString CurrentPage;
    bool LoggedIn = false;
    TTranslater* Translater = nullptr;
    Models::user_info CurrentUser;
    Models::Plug CurrentPlug;
    QMap<QString, int> ListPage;
    QMap<QString, QString> ListSearch;
    QMap<QString, bool> ListLoaded;
    TClientDataSet1* ReportsDS = nullptr;
    TClientDataSet1* PlugsDS = nullptr;
    TClientDataSet1* FeedersDS = nullptr;
    TClientDataSet1* FeedersListsDS = nullptr;
    TClientDataSet1* WebsitesDS = nullptr;
    TClientDataSet1* NewWebsitesDS = nullptr;

    // --- subsystem parts (each builds its pages and handlers) ---
    TAccountPages* Account = nullptr;
    TEditorPage* Editor = nullptr;
    TListPages* Lists = nullptr;
    TPostingPages* Posting = nullptr;
    TPhotoEditorDialog* PhotoEditor = nullptr;
    TMapDialog* Maps = nullptr;
    TExportDialog* Exporter = nullptr;

    // --- shell facilities used by every page ---
    QStackedWidget* TabControl1 = nullptr;
    TTabItem* Page(int index) const;                 // page of TabControl1 by tab index
    bool ShowPage(const QString& key);
    QString PageTitle(const QString& key) const;     // the header text of a page, in the current language
    void ClearPage(const QString& key);
    void ShowMessageBar(const QString& kind, const QString& text, const QString& link1 = QStringLiteral("0"),
                        const QString& link2 = QStringLiteral("0"));
    void ShowTimedMessage(const QString& kind, const QString& text, int seconds,
                          const QString& link = QStringLiteral("0"));
    void HideGlobalMsg();
    void ShowBusy(const QString& text);
    void HideBusy();
    // Asks OK / Cancel. A destructive question (deleting, stopping, discarding
    // what the person typed) has Cancel as its default button, so Enter never
    // destroys anything.
    enum class Ask { Plain, Destructive };
    bool AskConfirmation(const QString& text, Ask kind = Ask::Plain);
    QString MessageText(const QString& key);
    // A counted message in the plural form of the current language (i18n/Plural.h).
    QString PluralText(const QString& key, qint64 n);
    void NewUserLogin();
    void MakeAutoScalling(double factor);
    static void ClearFolder(const QString& path);
    // Writes the user settings; a failure is told on the message bar (the
    // settings stay in effect for this run). With onceOnly a failure already
    // told in this run is not told again (sign-ins write without being asked).
    bool SaveConfig(bool onceOnly = false);

    // Dialog panels over the shading panel Panel6, known by Tag. The open
    // dialog's Tag is Panel6's dynamic property "Tag" (DialogTag()). Build a
    // dialog panel as a direct child of the window (or of a window-level
    // container): it and its containers are raised above the shading panel.
    // Opening gives the panel its close button (TDialogCloseButton, named
    // panel name + "Close", in the top-right corner: keep that corner free),
    // which runs Panel6Click().
    // Opening a dialog panel moves the keyboard focus into it; closing it
    // gives the focus back to where it was. While one is open, typing goes
    // only to the dialog, and Escape closes it whatever has the focus inside.
    void OpenDialogPanel(QWidget* panel, int tag);
    void Panel6Click();
    int DialogTag() const;
    // The open dialog panel (the shading panel is up, or the plug view is slid in).
    bool DialogShown() const;
    QWidget* OpenDialog() const { return OpenPanel; }

    // Finds a control by its designer name.
    template <class T = QWidget>
    T* Ctl(const QString& name) const { return findChild<T*>(name); }

    // Tests replace the modal dialogs with these when set. Without a hook,
    // on the "offscreen" platform a message box only goes to the log, so a
    // test can never hang on one.
    std::function<bool(const QString&)> ConfirmationHook;
    std::function<void(const QString&)> MessageBoxHook;
    void ShowModalMessage(const QString& text);

    // --- registration points: other parts plug into shell behaviour here ---
    //
    // Extra steps of ClearPage(key), run after the shell has emptied the
    // page's fields (e.g. "addp": reset the category form, the image strip and
    // CurrentPlug; "autosetup": the country chooser; "addw": the control
    // panel's inner page). Several parts may chain: read the old value first.
    QMap<QString, std::function<void()>> ClearPageHooks;
    // Asked before the person throws a page's content away ("Clear fields") or
    // closes the window while the page is shown, by page key: true lets it go
    // (the part asks the person when there is unsaved work).
    QMap<QString, std::function<bool()>> DiscardGuards;
    bool MayDiscard(const QString& key);
    // Asked before the window closes, in order; any false keeps it open.
    QList<std::function<bool()>> CloseGuards;
    bool MayClose();
    // Close action of a dialog panel, by the Tag it was opened with (1 export,
    // 2 photo editor with confirmation, 3 category form, 4 map, 6 translation,
    // 7 plug view, 22 photo editor without asking). The hook hides its panel
    // and cleans up; returning false means the close was refused and the
    // shading panel stays. Without a hook the panel of the Tag is just hidden.
    // Tag 5 (options) is the shell's own.
    QMap<int, std::function<bool()>> DialogCloseHooks;
    // Escape cases: the enlarged photo of the plug view (Rectangle7) and the
    // enlarged description editor (Panel2). Without a hook the control is hidden.
    std::function<void()> ClosePlugViewPhoto;
    std::function<void()> CloseDescriptionEditor;
    // Ads kept on this machine that the service does not have yet (unsent
    // drafts): the drafts part answers how many there are and opens them (the
    // home page shows the count and offers the opening).
    std::function<int()> UnsentDraftCount;
    std::function<void()> OpenUnsentDrafts;
    // Run after every ApplyTranslations (start-up and language change), for
    // texts a part sets from the catalogue itself.
    QList<std::function<void()>> AfterTranslationHooks;

    // --- window, scale and options (start-up behaviour) ---
    QGraphicsView* Host = nullptr;                   // the frameless top-level window
    double Scale() const { return ScaleFactor; }
    int ClientWidth() const;
    int ClientHeight() const;
    // Where the desktop work area comes from (tests inject a fixed rectangle).
    // Default: the available geometry of the screen the window is on.
    static std::function<QRect()> WorkAreaSource;
    // Parent for top-level dialogs (file choosers, message boxes): the real
    // window, so they are not drawn inside the scaled content.
    QWidget* DialogParent() const;

    void FormKeyUp(int key);                         // Escape handling (key code 27 / Qt::Key_Escape)
    void FormClose();                                // empties this run's temporary photo folder
    void ComboBox12Change();                         // language chosen in the options panel
    void ApplyConfigToOptions();
    void ApplyTranslations();                        // the catalogue's component texts onto the window
    void FinishIntro();                              // ends the intro animation now (tests)
    bool IntroFinished() const { return IntroDone; }
    void TabControl1Change();
    void Rectangle6Click();                          // click on the message bar: follow its link
    // Opens a bar link that is not a page key (default: the desktop's handler).
    std::function<void(const QUrl&)> OpenUrlHook;
    // Actions a message bar link may name instead of a page key or an address
    // (e.g. "Undo"): a click on the bar hides it and runs the action.
    QMap<QString, std::function<void()>> BarActions;
    QString CurrentLanguage;                         // code of the catalogue file loaded last
    // The button clicked by Enter/Return anywhere in the window (login, register, reset pages).
    QAbstractButton* DefaultButton() const { return DefButton; }

    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void BuildShell();
    void BuildTopBar();
    void BuildMessageBar();
    void BuildBusyOverlay();
    void BuildOptionsPanel();
    void BuildLogsPage();
    void BuildHost();
    void FormCreate();
    void StartIntro();
    void EndOfIntro();
    void SetDefaultButton(const QString& name);
    void UpdateClearButton();
    void LogsButtonClick(QAbstractButton* button);
    void CheckBox1Change();
    void TrackBar3Change();
    void TrackBar3Tracking(int value);
    void FadeHint(bool in);
    QRect WorkArea() const;
    bool LoadLanguage(const QString& language, bool startUp);
    bool HostKeyEvent(QKeyEvent* event);
    void FocusIntoDialog();
    void DialogFocusChanged(QWidget* now);

    double ScaleFactor = 1.0;
    bool IntroDone = false;
    bool Closed = false;
    bool Starting = false;                           // inside the creation sequence
    QStringList StartupNotes;                        // diagnostics held until the window is up
    QString BarLink;
    QString PendingNotice;                           // told once the window is up
    bool ConfigFailureTold = false;
    QPointer<QAbstractButton> DefButton;
    QGraphicsProxyWidget* Proxy = nullptr;
    QTimer* Timer4 = nullptr;
    QPropertyAnimation* BarSlide = nullptr;
    QSequentialAnimationGroup* Intro = nullptr;
    QVariantAnimation* HintFade = nullptr;
    QPoint DragOffset;
    bool Dragging = false;
    // Escape acts when it is released, unless a control inside took its press
    // (the find bar closes itself, the list search empties itself).
    enum class EscapeKey { None, Pressed, Reached };
    EscapeKey EscapeState = EscapeKey::None;
    QPointer<QWidget> OpenPanel;                     // the dialog panel on top
    QPointer<QWidget> FocusBeforeDialog;             // where the focus goes back to
    bool MovingFocus = false;
};

// Applies the catalogue's component texts to the window's components, by
// the exact class name of each (see ApplyTranslations.cpp for the rules).
void ApplyTranslations(TForm1* form);
