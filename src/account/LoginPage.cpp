// The login page (tab 0) and signing in with a password.
#include <QLabel>

#include "account/AccountPages.h"
#include "account/AccountUi.h"
#include "api/UserThread.h"
#include "app/Globals.h"
#include "app/Unit1.h"

void TAccountPages::BuildLoginPage() {
    // Placed by hand: the shell's intro moves the logo up to y = 220 and then
    // reveals the fields under it.
    QWidget* page = Form->Page(0);
    const int w = 320, x = (1019 - w) / 2;
    Image19 = Make<TImage>(page, QStringLiteral("Image19"));
    Image19->setText(QStringLiteral("ZANTIRO"));
    Image19->setAlignment(Qt::AlignCenter);
    Image19->setStyleSheet(QStringLiteral("font-size: 44px; font-weight: bold; color: #1f6fb2; letter-spacing: 6px;"));
    Image19->setGeometry(x, 300, w, 80);
    Edit9 = Make<TEdit>(page, QStringLiteral("Edit9"));
    Edit9->setGeometry(x, 320, w, 34);
    Edit10 = Make<TEdit>(page, QStringLiteral("Edit10"));
    Edit10->setEchoMode(QLineEdit::Password);
    Edit10->setGeometry(x, 364, w, 34);
    Button1 = Make<TButton>(page, QStringLiteral("Button1"));
    Button1->setText(QStringLiteral("Login"));
    Button1->setGeometry(x, 414, w, 38);
    Label144 = Make<TLabel>(page, QStringLiteral("Label144"));
    Label144->setText(QStringLiteral("Create a new account"));
    Label144->setAlignment(Qt::AlignCenter);
    Label144->setStyleSheet(QStringLiteral("color: #1f6fb2; text-decoration: underline;"));
    Label144->setGeometry(x, 462, w, 26);
    Image19->raise();
    QWidget::setTabOrder(Edit9, Edit10);
    QWidget::setTabOrder(Edit10, Button1);

    connect(Button1, &QPushButton::clicked, this, &TAccountPages::Button1Click);
    connect(Label144, &TLabel::clicked, this, &TAccountPages::Label144Click);
}

void TAccountPages::Button1Click() {
    Form->ShowBusy(QStringLiteral("Loading ..."));
    auto* t = new TUserThread(ApiBaseUrl, [this](TWorkerThread* w) { OnLoginDone(w); }, Form, QString());
    t->Login(Edit9->text(), Edit10->text());
}

void TAccountPages::OnLoginDone(TWorkerThread* t) {
    const TRESTResponse& r = t->GetResponse();
    if (r.StatusCode == 401 || r.StatusCode == 422) {
        ShowLoginPage();
        Form->ShowTimedMessage(QStringLiteral("alert"), Form->MessageText(QStringLiteral("actauther1")), 7,
                               QStringLiteral("resetpass"));
        return;
    }
    QString token;
    if (!r.GetSimpleValue(QStringLiteral("api_token"), token)) {
        // No token in the answer, or no answer at all: the sign-in failed; the
        // busy overlay must not stay up without a word.
        Form->HideBusy();
        Form->ShowMessageBar(QStringLiteral("alert"), Form->MessageText(QStringLiteral("actnewer6")));
        return;
    }
    Form->CurrentUser.api_token = token;
    if (!token.isEmpty()) {
        RequestAccount(token);  // the busy overlay stays until the account is read
    } else {
        // The login page first: switching pages hides the message bar.
        ShowLoginPage();
        Form->ShowMessageBar(QStringLiteral("alert"), Form->MessageText(QStringLiteral("actnewer6")));
    }
}
