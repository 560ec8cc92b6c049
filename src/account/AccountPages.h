#pragma once
// Sign-in, registration, password reset, the home and contact pages, the
// account data (control-panel tab and first-time auto-setup), the version
// check and the side menu. The pages are built by the constructor:
//   LoginPage.cpp     login page (tab 0), sign-in
//   RegisterPages.cpp registration (tab 10) and password reset (tab 3)
//   AccountData.cpp   account tab of the control panel, auto-setup (tab 11)
//   HomePages.cpp     home (tab 4), contact (tab 9), version check
//   HomeFigures.cpp   the day's work at the top of the home page
//   SideMenu.cpp      MultiView1 with the user labels and MMenu1..MMenu9
//   AccountPages.cpp  reading the account, entering and leaving the user area
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QUrl;
class QWidget;
class TForm1;
class TWorkerThread;
struct TRESTResponse;
class TEdit;
class TButton;
class TLabel;
class TPanel;
class TImage;
class TComboBox;
class TCheckBox;
class TSpeedButton;
class TListBox;
class TTrackBar;
class TEditDesc;
class THomeFigures;

class TAccountPages : public QObject {
    Q_OBJECT
public:
    explicit TAccountPages(TForm1* form);

    // --- entry points used by the shell and other parts ---
    // Sends the account request with the given token (automatic sign-in, refresh).
    // Reads the account. Signing in enters the user area; a refresh (stay set)
    // only updates the shown figures and stays on the page.
    void RequestAccount(const QString& token, bool stay = false);
    // Leaves the signed-in area and shows the login page.
    void ShowLoginPage();
    // The keyboard into the user name field, or the password field when a
    // name is already there (also when the fields appear after the intro).
    void FocusLoginField();
    // Fills CurrentUser and the account page from an account answer; false when
    // the answer is unreadable (not a JSON object, or no "id" or "user").
    bool ReadUserInfo(const TRESTResponse& response);
    // Opens the signed-in area: 0 normal, 1 account not set up, 2 new account.
    void EnterUserArea(int mode);
    // The account-data page of the control panel (its first tab). The control
    // panel re-parents it into its tab; until then it sits on page 7.
    QWidget* AccountTab() const;
    // Side menu (MultiView1).
    void OpenSideMenu();
    void CloseSideMenu();
    bool SideMenuOpen() const;

    // --- handlers ---
    void Button1Click();                      // sign in
    void OnLoginDone(TWorkerThread* t);
    void OnAccountLoaded(TWorkerThread* t, bool stay = false);
    void Button14Click();                     // register
    void OnRegisterDone(TWorkerThread* t);
    void Button3Click();                      // password reset
    void OnResetPasswordDone(TWorkerThread* t);
    void Button5Click();                      // save the account data
    void OnUserInfoSaved(TWorkerThread* t);
    void Button15Click();                     // save the auto-setup data
    void OnAutoSetupDone(TWorkerThread* t);
    void OnVersionChecked(TWorkerThread* t);
    void Button31Click();                     // refresh the account
    void Button32Click();                     // sign out
    void HomeClick();                         // top-bar logo and Button18
    // Shows the home page; when it is shown already its figures are asked for again.
    void ShowHome();
    void Label144Click();                     // to registration
    void SpeedButton9Click();                 // country chooser
    void ListBox2ItemClick(int row);
    void TrackBar1Change();
    void TrackBar2Change();
    void Button10Click();                     // card payment
    void Button11Click();                     // PayPal
    void Button9Click();                      // SMS
    void HelpClick();                         // Button12, Button13

    // The day's work on the home page.
    THomeFigures* Home = nullptr;

    // Links are opened through this (tests replace it); default: the desktop's browser.
    std::function<void(const QUrl&)> OpenUrlHook;
    void OpenLink(const QString& url);

    // Web addresses of the home and contact pages (SiteBaseUrl-relative).
    static QString CardPaymentUrl(const QString& uid, const QString& email, int amount);
    static QString PayPalUrl(const QString& email, int amount);
    static QString SmsUrl(const QString& uid);
    static QString HelpUrl();
    static QString FaqUrl();
    static QString ContactUrl();
    static QString SocialUrl();
    static QString DownloadUrl();

private:
    void BuildLoginPage();
    void BuildRegisterPage();
    void BuildResetPage();
    void BuildAccountTab();
    void BuildAutoSetupPage();
    void BuildHomePage();
    void BuildContactPage();
    void BuildSideMenu();
    void FillCountryList();
    void SetLoggedInControls(bool in);
    void StartVersionCheck();
    void SendAccountInfo(const QString& prefix, bool autosetup);
    // Shared handler body of the two account-data saves.
    bool HandleInfoSaved(TWorkerThread* t);
    bool Validate(const QString& pageKey);

    TForm1* Form;
    // Login
    TEdit* Edit9 = nullptr;
    TEdit* Edit10 = nullptr;
    TButton* Button1 = nullptr;
    TLabel* Label144 = nullptr;
    TImage* Image19 = nullptr;
    // Register / reset
    TButton* Button14 = nullptr;
    TButton* Button18 = nullptr;
    TButton* Button3 = nullptr;
    // Account tab
    QPointer<QWidget> AccountTabWidget;
    TComboBox* ComboBox4 = nullptr;
    TCheckBox* CheckBox2 = nullptr;
    // Auto-setup
    TSpeedButton* SpeedButton9 = nullptr;
    TListBox* ListBox2 = nullptr;
    TLabel* Label171 = nullptr;
    // Home
    TTrackBar* TrackBar1 = nullptr;
    TTrackBar* TrackBar2 = nullptr;
    TLabel* Label136 = nullptr;
    TLabel* Label138 = nullptr;
    // Side menu
    TPanel* MultiView1 = nullptr;
    QWidget* Panel4 = nullptr;             // the window's main menu panel (may be absent)
    TPanel* Panel20 = nullptr;
    TImage* Image74 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label176 = nullptr;
    TLabel* Label178 = nullptr;
    bool MenuHasOpener = false;
};
