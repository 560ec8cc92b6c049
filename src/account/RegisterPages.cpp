// Registration (tab 10) and password reset (tab 3).
#include <QLineEdit>
#include <QVBoxLayout>

#include "account/AccountPages.h"
#include "account/AccountUi.h"
#include "api/UserThread.h"
#include "app/Globals.h"
#include "app/Unit1.h"

namespace {
// The first argument is ignored. Each edit is parented to the column's own widget and added to
// col.
QWidget* field(QWidget*, QVBoxLayout* col, const QString& name, bool password = false) {
    return AccountUi::AddEditDesc(col->parentWidget(), col, name, password);
}
} // namespace

// Builds four edits named CEdit25 to CEdit28, with the second and third as password fields.
// Button14Click reads them back by these names through Form->Ctl, so the names must stay in step.
void TAccountPages::BuildRegisterPage() {
    QWidget* page = Form->Page(10);
    QVBoxLayout* col = AccountUi::CentredColumn(page, 340, QStringLiteral("RegisterLayout"));
    // The column widget is TitleRoom wider than 340. The button rows below open with a TitleRoom
    // spacer to match.
    col->parentWidget()->setFixedWidth(340 + AccountUi::TitleRoom);
    field(page, col, QStringLiteral("CEdit25"));
    field(page, col, QStringLiteral("CEdit26"), true);
    field(page, col, QStringLiteral("CEdit27"), true);
    field(page, col, QStringLiteral("CEdit28"));
    auto* buttons = new QHBoxLayout;
    Button18 = Make<TButton>(page, QStringLiteral("Button18"));
    Button18->setText(QStringLiteral("Home"));
    Button14 = Make<TButton>(page, QStringLiteral("Button14"));
    Button14->setText(QStringLiteral("Create account"));
    Button14->setMinimumHeight(34);
    Button18->setMinimumHeight(34);
    buttons->addSpacing(AccountUi::TitleRoom);
    buttons->addWidget(Button18);
    // Create account takes the spare width; Home keeps its own size.
    buttons->addWidget(Button14, 1);
    col->addLayout(buttons);
    connect(Button14, &QPushButton::clicked, this, &TAccountPages::Button14Click);
    connect(Button18, &QPushButton::clicked, this, &TAccountPages::HomeClick);
}

void TAccountPages::BuildResetPage() {
    QWidget* page = Form->Page(3);
    QVBoxLayout* col = AccountUi::CentredColumn(page, 340, QStringLiteral("ResetLayout"));
    col->parentWidget()->setFixedWidth(340 + AccountUi::TitleRoom);
    field(page, col, QStringLiteral("EditDesc1"));
    Button3 = Make<TButton>(page, QStringLiteral("Button3"));
    Button3->setText(QStringLiteral("Send"));
    Button3->setMinimumHeight(34);
    auto* row = new QHBoxLayout;
    row->addSpacing(AccountUi::TitleRoom);
    row->addWidget(Button3, 1);
    col->addLayout(row);
    connect(Button3, &QPushButton::clicked, this, &TAccountPages::Button3Click);
}

void TAccountPages::Button14Click() {
    // Nothing is sent unless Validate passes for "newac". The two password fields must then match
    // exactly.
    if (!Validate(QStringLiteral("newac"))) return;
    auto text = [this](const char* n) { return Form->Ctl<QLineEdit>(QLatin1String(n))->text(); };
    if (text("CEdit26") != text("CEdit27")) {
        Form->ShowMessageBar(QStringLiteral("alert"), Form->MessageText(QStringLiteral("PassordNotEqual")));
        return;
    }
    Form->ShowBusy(Form->MessageText(QStringLiteral("loading8")));
    // The current token is passed even though no one is signed in yet, so it may be empty.
    auto* t = new TUserThread(ApiBaseUrl, [this](TWorkerThread* w) { OnRegisterDone(w); }, Form,
                              Form->CurrentUser.api_token);
    // The argument order differs from the field order: CEdit25, then CEdit28, then the password
    // from CEdit26.
    t->Register(text("CEdit25"), text("CEdit28"), text("CEdit26"));
}

// Status 409 and any status other than 201 leave the form as it is with an alert. Only 201 moves
// on to the login page.
void TAccountPages::OnRegisterDone(TWorkerThread* t) {
    const int status = t->GetResponse().StatusCode;
    if (status == 409) {
        Form->ShowMessageBar(QStringLiteral("alert"), Form->MessageText(QStringLiteral("actnewer1")));
    } else if (status == 201) {
        // Home first (the login page): a page switch hides the message bar.
        HomeClick();
        Form->ShowTimedMessage(QStringLiteral("default"), Form->MessageText(QStringLiteral("actnew")), 4);
        // Copies the new credentials into the login edits, so Button1Click signs in straight away
        // with the account just created.
        Edit9->setText(Form->Ctl<QLineEdit>(QStringLiteral("CEdit25"))->text());
        Edit10->setText(Form->Ctl<QLineEdit>(QStringLiteral("CEdit26"))->text());
        Button1Click();
    } else {
        // Rejected data (422), no answer or a server error: the account was not created.
        Form->ShowMessageBar(QStringLiteral("alert"), Form->MessageText(QStringLiteral("actnewer6")));
    }
    // Runs on every branch, so the busy overlay from Button14Click never stays up.
    Form->HideBusy();
}

void TAccountPages::Button3Click() {
    Form->ShowBusy(QStringLiteral("Loading ..."));
    auto* t = new TUserThread(ApiBaseUrl, [this](TWorkerThread* w) { OnResetPasswordDone(w); }, Form,
                              Form->CurrentUser.api_token);
    // The reset request carries only the text of EditDesc1.
    t->ResetPassword(Form->Ctl<QLineEdit>(QStringLiteral("EditDesc1"))->text());
}

// Status 422 or 404 means the address was refused. Status 200 clears the field and shows a
// four-second note. Anything else gets the general alert.
void TAccountPages::OnResetPasswordDone(TWorkerThread* t) {
    const int status = t->GetResponse().StatusCode;
    if (status == 422 || status == 404) {
        Form->ShowMessageBar(QStringLiteral("alert"), Form->MessageText(QStringLiteral("ResetPassError")));
    } else if (status == 200) {
        Form->Ctl<QLineEdit>(QStringLiteral("EditDesc1"))->clear();
        Form->ShowTimedMessage(QStringLiteral("default"), Form->MessageText(QStringLiteral("ResetPass")), 4);
    } else {
        Form->ShowMessageBar(QStringLiteral("alert"), Form->MessageText(QStringLiteral("actnewer6")));
    }
    Form->HideBusy();
}
