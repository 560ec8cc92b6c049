/*
 * Builds every account page in the constructor and drives the session. RequestAccount leads to
 * OnAccountLoaded, and ReadUserInfo fills the form's CurrentUser and fields through
 * AccountCore::ReadAccount. EnterUserArea then opens auto-setup or home according to EnterMode,
 * remembers the token or user name, and may start the version check. ShowLoginPage and
 * Button32Click lead back out. State is shared through the form's CurrentUser, LoggedIn and
 * CurrentPage, and the address methods prefix SiteBaseUrl to AccountCore's paths.
 */
#include "account/AccountPages.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "account/AccountCore.h"
#include "account/AccountUi.h"
#include "account/HomeFigures.h"
#include "api/CpanelThread.h"
#include "api/UserThread.h"
#include "app/Globals.h"
#include "app/Unit1.h"
#include "config/Config.h"
#include "editor/Validation.h"

TAccountPages::TAccountPages(TForm1* form) : QObject(form), Form(form) {
    // Workers run their handlers only while their window exists.
    TWorkerThread::FormObject = [](TForm1* f) -> QObject* { return f; };
    BuildLoginPage();
    BuildResetPage();
    BuildHomePage();
    BuildContactPage();
    BuildRegisterPage();
    BuildAutoSetupPage();
    BuildAccountTab();
    BuildSideMenu();
    // Runs after the pages are built, because it uses Panel20, Image74 and MultiView1 without null
    // checks.
    SetLoggedInControls(false);
    // The account's country is a language-file text too.
    Form->AfterTranslationHooks.append([this] {
        // Each item's data is the country id, so its text is looked up again as "country<id>" in
        // the new language.
        for (int i = 0; i < ComboBox4->count(); ++i)
            ComboBox4->setItemText(i, Form->MessageText(QStringLiteral("country") + ComboBox4->itemData(i).toString()));
    });
}

bool TAccountPages::Validate(const QString& pageKey) { return CheckConditions(Form, pageKey); }

void TAccountPages::OpenLink(const QString& url) {
    // TolerantMode accepts loosely written addresses. OpenUrlHook, when set, replaces the desktop
    // call.
    const QUrl u(url, QUrl::TolerantMode);
    if (OpenUrlHook) OpenUrlHook(u);
    else QDesktopServices::openUrl(u);
}

// ---- reading the account ----

void TAccountPages::RequestAccount(const QString& token, bool stay) {
    // stay is captured for the handler, which decides with it whether to change the page.
    auto* t = new TUserThread(ApiBaseUrl, [this, stay](TWorkerThread* w) { OnAccountLoaded(w, stay); }, Form, token);
    t->GetAccount();
}

void TAccountPages::OnAccountLoaded(TWorkerThread* t, bool stay) {
    const TRESTResponse& r = t->GetResponse();
    // 401 means the token was refused, so the user goes back to the login page with a message.
    if (r.StatusCode == 401) {
        ShowLoginPage();
        Form->ShowMessageBar(QStringLiteral("alert"), Form->MessageText(QStringLiteral("actauthertoken")));
    } else if (r.StatusCode == 200) {
        if (ReadUserInfo(r)) {
            // With stay set, a user who is already signed in stays on the current page; otherwise
            // the user area is entered with the mode from the record.
            if (!stay || !Form->LoggedIn) EnterUserArea(AccountCore::EnterMode(Form->CurrentUser));
            Label3->setText(Form->CurrentUser.user);
            Label176->setText(Form->CurrentUser.type);
            Label178->setText(Form->CurrentUser.credits);
        } else {
            Form->ShowMessageBar(QStringLiteral("alert"), Form->MessageText(QStringLiteral("ERRORCONNECTAPI")));
        }
    } else {
        // No answer, a server error or an unexpected status: say so rather than
        // leave the user on the login page without a word.
        Form->ShowMessageBar(QStringLiteral("alert"), Form->MessageText(QStringLiteral("actnewer6")));
    }
    Form->HideBusy();
}

bool TAccountPages::ReadUserInfo(const TRESTResponse& response) {
    AccountCore::AccountDefaults d;
    // A false result leaves CurrentUser unchanged, as ReadAccount guarantees.
    if (!AccountCore::ReadAccount(response, Form->CurrentUser, d)) return false;
    auto set = [this](const char* name, const std::optional<QString>& v) {
        if (!v) return;
        if (auto* e = Form->Ctl<QLineEdit>(QLatin1String(name))) e->setText(*v);
    };
    set("CEdit11", d.dfuser);
    set("CEdit12", d.dfpass);
    // Without a usable "dfcountry" the country shown stays as it was.
    if (d.country) {
        // The combo then holds only the account's own country, with its id as item data.
        ComboBox4->clear();
        ComboBox4->addItem(Form->MessageText(QStringLiteral("country") + QString::number(*d.country)), *d.country);
        ComboBox4->setCurrentIndex(0);
    }
    set("CEdit13", d.dfphone);
    set("CEdit14", d.dfwww);
    return true;
}

// ---- entering and leaving the user area ----

void TAccountPages::EnterUserArea(int mode) {
    // The account was just read: home shows its credits without asking again.
    Home->AccountJustRead = true;
    // Mode 1 goes to auto-setup. Modes 0 and 2 go home, and 2 adds the credit message.
    if (mode == 1) {
        Form->ShowPage(QStringLiteral("autosetup"));
        Form->ShowMessageBar(QStringLiteral("alert"), Form->MessageText(QStringLiteral("actacc")));
    } else {
        ShowHome();
        if (mode == 2) Form->ShowMessageBar(QStringLiteral("alert"), Form->MessageText(QStringLiteral("actcredit")));
    }
    // Cleared right away so later visits to home ask for the figures again.
    Home->AccountJustRead = false;

    // The token is remembered only with save_password. The user name is taken as typed in Edit9.
    if (MainConfig.save_password) MainConfig.apitoken = Form->CurrentUser.api_token;
    if (MainConfig.save_user) MainConfig.user = Edit9->text();
    if (MainConfig.save_password || MainConfig.save_user) Form->SaveConfig(true);

    // Set only after the page switch, so code run by ShowHome above still sees LoggedIn as false
    // on the first sign-in.
    Form->LoggedIn = true;
    SetLoggedInControls(true);
    // Both stay disabled while signed in; ShowLoginPage turns them back on.
    Button1->setEnabled(false);
    Button14->setEnabled(false);

    if (MainConfig.check_update) StartVersionCheck();
}

void TAccountPages::ShowLoginPage() {
    Form->LoggedIn = false;
    Form->HideBusy();
    Form->ShowPage(QStringLiteral("login"));
    Edit9->setPlaceholderText(Form->MessageText(QStringLiteral("Label24")));
    Edit10->setPlaceholderText(Form->MessageText(QStringLiteral("Label25")));
    FocusLoginField();
    Button1->setEnabled(true);
    Button14->setEnabled(true);
    CloseSideMenu();
    SetLoggedInControls(false);
    Form->NewUserLogin();
}

void TAccountPages::FocusLoginField() {
    // When a user name is already filled in, for example a remembered one, the cursor goes to the
    // password.
    if (!Edit9->text().isEmpty()) Edit10->setFocus();
    else Edit9->setFocus();
}

void TAccountPages::SetLoggedInControls(bool in) {
    MenuHasOpener = in;
    Panel20->setVisible(in);
    Image74->setVisible(in);
    if (Panel4) Panel4->setVisible(in);
    // Only hides the menu; MenuHasOpener governs whether it can be opened again.
    if (!in) MultiView1->hide();
}

void TAccountPages::Button31Click() {
    Form->ShowBusy(QStringLiteral("Loading ..."));
    // Reloads the account with the token already held.
    RequestAccount(Form->CurrentUser.api_token);
}

// Signing out forgets the session: the typed password, the token in memory and
// the remembered one, so the next start does not sign this user back in.
void TAccountPages::Button32Click() {
    Edit10->clear();
    // Resets the whole record, api_token included.
    Form->CurrentUser = Models::user_info();
    // The config is written only when a remembered token actually existed.
    if (!MainConfig.apitoken.isEmpty()) {
        MainConfig.apitoken.clear();
        WriteConfig();
    }
    ShowLoginPage();
}

void TAccountPages::HomeClick() {
    if (Form->LoggedIn) ShowHome();
    else ShowLoginPage();
}

void TAccountPages::ShowHome() {
    // Checked before ShowPage so it reflects the page being left.
    const bool already = Form->CurrentPage == QLatin1String("user_home");
    Form->ShowPage(QStringLiteral("user_home"));
    // Coming from another page the figures are asked for as the page appears;
    // shown again in place (home clicked on home, the account refreshed) too.
    if (already) Home->Open();
}

void TAccountPages::Label144Click() { Form->ShowPage(QStringLiteral("register")); }

// ---- version check ----

void TAccountPages::StartVersionCheck() {
    Form->ShowBusy(Form->MessageText(QStringLiteral("loading6")));
    auto* t = new TCpanelThread(ApiBaseUrl, [this](TWorkerThread* w) { OnVersionChecked(w); }, Form,
                                Form->CurrentUser.api_token);
    t->GetVersion();
}

void TAccountPages::OnVersionChecked(TWorkerThread* t) {
    const TRESTResponse& r = t->GetResponse();
    double service = 0;
    // A non-200 status and an unparsable 200 both take the failure branch.
    if (r.StatusCode == 200 && AccountCore::ParseVersion(r.Content(), service)) {
        // Any difference beyond SameVersion's tolerance offers the download page for 10 seconds.
        if (!AccountCore::SameVersion(service, AppVersion))
            Form->ShowTimedMessage(QStringLiteral("alert"), Form->MessageText(QStringLiteral("NewApp")), 10, DownloadUrl());
    } else {
        // Also a 200 whose body is not a version number: the check failed.
        Form->ShowMessageBar(QStringLiteral("alert"), Form->MessageText(QStringLiteral("actnewer6")));
    }
    Form->HideBusy();
}

// ---- addresses ----

QString TAccountPages::CardPaymentUrl(const QString& uid, const QString& email, int amount) {
    return AccountCore::CardPaymentUrl(SiteBaseUrl, uid, email, amount);
}
QString TAccountPages::PayPalUrl(const QString& email, int amount) { return AccountCore::PayPalUrl(SiteBaseUrl, email, amount); }
QString TAccountPages::SmsUrl(const QString& uid) { return AccountCore::SmsUrl(SiteBaseUrl, uid); }
QString TAccountPages::HelpUrl() { return AccountCore::HelpUrl(SiteBaseUrl); }
QString TAccountPages::FaqUrl() { return AccountCore::FaqUrl(SiteBaseUrl); }
QString TAccountPages::ContactUrl() { return AccountCore::ContactUrl(SiteBaseUrl); }
QString TAccountPages::DownloadUrl() { return AccountCore::DownloadUrl(SiteBaseUrl); }
QString TAccountPages::SocialUrl() {
    // A configured address wins; an empty setting falls back to social/ under the site base.
    const QString configured = ServiceSetting(QStringLiteral("social_url"));
    return configured.isEmpty() ? SiteBaseUrl + QStringLiteral("social/") : configured;
}
