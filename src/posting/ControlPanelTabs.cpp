// The mail-verification, posting-process and transfer tabs of the control panel.
#include <QFormLayout>
#include <QJsonObject>
#include <QLineEdit>
#include <QVBoxLayout>

#include "api/CpanelThread.h"
#include "app/Unit1.h"
#include "lists/ListTables.h"
#include "editor/EditDesc.h"
#include "editor/Validation.h"
#include "posting/ControlPanel.h"
#include "posting/JobMessages.h"
#include "posting/MailVerifyCore.h"
#include "posting/PostingUi.h"

using PostingUi::Alert;
using PostingUi::Info;

// The widgets are kept in members because MailVerifyToForm and MailVerifyFromForm read and write
// them directly.
QWidget* TControlPanel::BuildMailTab(QWidget* tab) {
    auto* form = new QFormLayout(tab);
    form->setContentsMargins(30, 20, 30, 20);
    form->setVerticalSpacing(10);
    CEdit15 = new TEditDesc(tab, QStringLiteral("CEdit15"));
    CEdit16 = new TEditDesc(tab, QStringLiteral("CEdit16"));
    CEdit16->setEchoMode(QLineEdit::Password);  // a mailbox password is never shown in clear
    ComboBox6 = Make<TComboBox>(tab, "ComboBox6");
    ComboBox6->addItems({QStringLiteral("imap"), QStringLiteral("pop")});
    ComboBox5 = Make<TComboBox>(tab, "ComboBox5");
    for (int secs : {7200, 21600, 43200, 86400})
        ComboBox5->addItem(QStringLiteral("%1 h").arg(secs / 3600), secs);  // the item's data is its tag
    ComboEdit2 = Make<TComboEdit>(tab, "ComboEdit2");
    ComboEdit2->setEditable(true);
    ComboEdit2->addItems(Posting::KnownMailServers());
    // With no current item, the host and port fields stay empty until they are loaded or guessed.
    ComboEdit2->setCurrentIndex(-1);
    ComboEdit3 = Make<TComboEdit>(tab, "ComboEdit3");
    ComboEdit3->setEditable(true);
    ComboEdit3->addItems({QStringLiteral("993"), QStringLiteral("995")});
    ComboEdit3->setCurrentIndex(-1);
    CheckBox3 = Make<TCheckBox>(tab, "CheckBox3");
    CEdit17 = new TEditDesc(tab, QStringLiteral("CEdit17"));
    CEdit17->setText(QStringLiteral("0"));
    CheckBox4 = Make<TCheckBox>(tab, "CheckBox4");
    CheckBox5 = Make<TCheckBox>(tab, "CheckBox5");
    CheckBox6 = Make<TCheckBox>(tab, "CheckBox6");
    CEdit18 = new TEditDesc(tab, QStringLiteral("CEdit18"));
    CEdit18->setText(QStringLiteral("30"));
    CEdit34 = new TEditDesc(tab, QStringLiteral("CEdit34"));
    auto* save = Make<TButton>(tab, "Button6");
    save->setProperty("role", "primary");

    // The titled fields leave room for their titles on the left; the other
    // fields' labels take the same room, so every field starts in one column.
    form->setHorizontalSpacing(10);
    const auto titled = [form](TEditDesc* e) {
        auto* column = new QVBoxLayout;
        column->setContentsMargins(0, 0, 0, 0);
        e->AddToColumn(column);
        form->addRow(column);
    };
    const auto labelled = [form, tab](const char* name, QWidget* field) {
        auto* label = Make<TLabel>(tab, QLatin1String(name));
        // The form's 10 px horizontal spacing makes up the rest of TitleRoom, so these fields line
        // up with the titled ones.
        label->setMinimumWidth(TEditDesc::TitleRoom - 10);
        form->addRow(label, field);
    };
    titled(CEdit15);
    titled(CEdit16);
    labelled("Label54", ComboBox6);
    labelled("Label55M", ComboBox5);
    labelled("Label56", ComboEdit2);
    labelled("Label57", ComboEdit3);
    form->addRow(CheckBox3);
    titled(CEdit17);
    form->addRow(CheckBox4);
    form->addRow(CheckBox5);
    form->addRow(CheckBox6);
    titled(CEdit18);
    titled(CEdit34);
    form->addRow(save);
    // textChanged also fires on programmatic setText, so loading the form can trigger
    // CEdit15Change.
    connect(CEdit15, &QLineEdit::textChanged, this, &TControlPanel::CEdit15Change);
    connect(save, &QPushButton::clicked, this, &TControlPanel::Button6Click);
    return tab;
}

QWidget* TControlPanel::BuildDaemonTab(QWidget* tab) {
    auto* form = new QFormLayout(tab);
    form->setContentsMargins(30, 20, 30, 20);
    ComboBox7 = Make<TComboBox>(tab, "ComboBox7");
    ComboBox7->addItems({QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30"), QStringLiteral("50"),
                         QStringLiteral("150"), QStringLiteral("200"), QStringLiteral("300")});
    auto* restart = Make<TButton>(tab, "Button7");
    form->addRow(Make<TLabel>(tab, "Label58"), ComboBox7);
    form->addRow(restart);
    // Choosing from the list sends the speed, even when the same one is chosen again.
    connect(ComboBox7, &QComboBox::activated, this, &TControlPanel::ComboBox7ClosePopup);
    connect(restart, &QPushButton::clicked, this, &TControlPanel::RestartDaemon);
    return tab;
}

QWidget* TControlPanel::BuildTransferTab(QWidget* tab) {
    auto* form = new QFormLayout(tab);
    form->setContentsMargins(30, 20, 30, 20);
    SpinBox6 = Make<TSpinBox>(tab, "SpinBox6");
    // Transfers start at 300 plugs, and 300 is also the default.
    SpinBox6->setRange(300, 99999);
    SpinBox6->setValue(300);
    Edit12 = Make<TEdit>(tab, "Edit12");
    CheckBox19 = Make<TCheckBox>(tab, "CheckBox19");
    Panel9 = Make<TPanel>(tab, "Panel9");
    auto* p9 = new QFormLayout(Panel9);
    Edit13 = Make<TEdit>(Panel9, "Edit13");
    Edit14 = Make<TEdit>(Panel9, "Edit14");
    Edit14->setEchoMode(QLineEdit::Password);
    CheckBox20 = Make<TCheckBox>(Panel9, "CheckBox20");
    p9->addRow(Make<TLabel>(Panel9, "Label63"), Edit13);
    p9->addRow(Make<TLabel>(Panel9, "Label64"), Edit14);
    p9->addRow(CheckBox20);
    // The panel is shown only while CheckBox19 is checked, but Button34Click reads its fields
    // either way.
    Panel9->hide();
    auto* send = Make<TButton>(tab, "Button34");
    form->addRow(Make<TLabel>(tab, "Label59"), SpinBox6);
    form->addRow(Make<TLabel>(tab, "Label60"), Edit12);
    form->addRow(CheckBox19);
    form->addRow(Panel9);
    form->addRow(send);
    connect(CheckBox19, &QCheckBox::toggled, Panel9, &QWidget::setVisible);
    connect(send, &QPushButton::clicked, this, &TControlPanel::Button34Click);
    return tab;
}

// --- mail verification ---

void TControlPanel::OnMailVerifyLoaded(TWorkerThread* t) {
    const TRESTResponse& r = t->GetResponse();
    switch (r.StatusCode) {
    case 200:
        // The flag is set only on success, so any failure makes the next selection of the tab
        // fetch again.
        Form->ListLoaded[QStringLiteral("emailverify")] = true;
        MailVerifyToForm(Posting::ReadMailVerify(r.JSONValue().object()));
        break;
    case 422: Alert(Form, QStringLiteral("T_MSG_V_ERROR")); break;
    case 403: Alert(Form, QStringLiteral("actemailer1")); break;
    default: Alert(Form, QStringLiteral("actnewer6")); break;
    }
    Form->HideBusy();
}

void TControlPanel::MailVerifyToForm(const Models::MailVerify& m) {
    // The address is set before the server and port, so the guess that CEdit15Change makes from it
    // is overwritten by the loaded values.
    CEdit15->setText(m.verifymail);
    CEdit16->setText(m.verifymailpass);
    // A server stored as the text "null" shows as an empty field.
    ComboEdit2->setEditText(m.server == QLatin1String("null") ? QString() : m.server);
    ComboEdit3->setEditText(QString::number(m.port));
    bool ok = false;
    const int every = m.verifyevery.toInt(&ok);
    // A value that is not a number, or not among the items, leaves ComboBox5's selection as it
    // was.
    if (ok)
        for (int i = 0; i < ComboBox5->count(); ++i)
            if (ComboBox5->itemData(i).toInt() == every) {
                ComboBox5->setCurrentIndex(i);
                break;
            }
    const int type = ComboBox6->findText(m.verifytype, Qt::MatchExactly);
    if (type >= 0) ComboBox6->setCurrentIndex(type);
    CheckBox3->setChecked(m.auto_offset);
    CEdit17->setText(m.mail_offset);
    CheckBox4->setChecked(m.mail_unknown_st);
    CheckBox5->setChecked(m.mail_imposible_st);
    CheckBox6->setChecked(m.oldmail_delete);
    CEdit18->setText(QString::number(m.oldmail_days));
    CEdit34->setText(m.activated_moveto);
}

Models::MailVerify TControlPanel::MailVerifyFromForm() const {
    Models::MailVerify m;
    m.verifymail = CEdit15->text();
    m.verifymailpass = CEdit16->text();
    m.server = ComboEdit2->currentText();
    m.mail_offset = CEdit17->text();
    m.activated_moveto = CEdit34->text();
    // Both an empty field and non-numeric text give port 0.
    m.port = ComboEdit3->currentText().isEmpty() ? 0 : ComboEdit3->currentText().trimmed().toInt();
    m.oldmail_days = CEdit18->text().isEmpty() ? 0 : CEdit18->text().trimmed().toInt();
    m.verifytype = ComboBox6->currentText();
    // With no current item, the data is invalid and the value sent is "0".
    m.verifyevery = QString::number(ComboBox5->currentData().toInt());
    m.auto_offset = CheckBox3->isChecked();
    m.mail_unknown_st = CheckBox4->isChecked();
    m.mail_imposible_st = CheckBox5->isChecked();
    m.oldmail_delete = CheckBox6->isChecked();
    return m;
}

void TControlPanel::Button6Click() {
    // When the check fails, the method returns before the busy indicator is shown.
    if (!CheckConditions(Form, QStringLiteral("updatemailv"))) return;
    Form->ShowBusy(QStringLiteral("Loading ..."));
    const Models::MailVerify m = MailVerifyFromForm();
    // The form's values are captured at click time, so edits made while the request runs do not
    // change it.
    Send([this](TWorkerThread* t) { OnMailVerifySaved(t); }, [m](TCpanelThread* t) { t->UpdateMailVerify(m); });
}

void TControlPanel::OnMailVerifySaved(TWorkerThread* t) {
    switch (t->GetResponse().StatusCode) {
    case 200:
    // Both 200 and 201 count as a successful save.
    case 201: Info(Form, QStringLiteral("infosv")); break;
    case 422: Alert(Form, QStringLiteral("T_MSG_V_ERROR")); break;
    case 403: Alert(Form, QStringLiteral("actemailer1")); break;
    default: Alert(Form, QStringLiteral("actnewer6")); break;
    }
    Form->HideBusy();
}

void TControlPanel::CEdit15Change() {
    const QString host = Posting::GuessMailServer(CEdit15->text());
    if (host.isEmpty()) return;
    ComboEdit2->setEditText(host);
    // Every guessed host sets the port to 993, whatever port was there.
    ComboEdit3->setEditText(QStringLiteral("993"));
}

// --- posting process ---

void TControlPanel::OnDaemonLoaded(TWorkerThread* t) {
    const TRESTResponse& r = t->GetResponse();
    QString sleep;
    if (r.StatusCode == 200) {
        // A 200 answer without a "sleep" value shows nothing and leaves the tab unmarked, so the
        // next visit fetches again.
        if (r.GetSimpleValue(QStringLiteral("sleep"), sleep)) {
            PostingUi::InfoText(Form, FormatText(Form->MessageText(QStringLiteral("privdmget")), {sleep}));
            Form->ListLoaded[QStringLiteral("daemon")] = true;
            SelectSpeed(sleep);
        }
    } else if (r.StatusCode == 403) {
        Alert(Form, QStringLiteral("privdmnota"));
    } else {
        Alert(Form, QStringLiteral("actnewer6"));
    }
    Form->HideBusy();
}

void TControlPanel::SelectSpeed(const QString& seconds) {
    const int i = ComboBox7->findText(seconds, Qt::MatchExactly);
    // setCurrentIndex does not emit activated, so showing the loaded speed sends nothing back.
    if (i >= 0) ComboBox7->setCurrentIndex(i);
}

void TControlPanel::ComboBox7ClosePopup() {
    Form->ShowBusy(QStringLiteral("Loading ..."));
    const QString speed = ComboBox7->currentText();
    Send([this](TWorkerThread* t) { OnDaemonSpeedSet(t); }, [speed](TCpanelThread* t) { t->SetDaemonSpeed(speed); });
}

void TControlPanel::OnDaemonSpeedSet(TWorkerThread* t) {
    switch (t->GetResponse().StatusCode) {
    case 200: Info(Form, QStringLiteral("privdmset")); break;
    case 403: Alert(Form, QStringLiteral("privdmnota")); break;
    default: Alert(Form, QStringLiteral("actnewer6")); break;
    }
    Form->HideBusy();
}

void TControlPanel::RestartDaemon() {
    Form->ShowBusy(QStringLiteral("Loading ..."));
    Send([this](TWorkerThread* t) { OnDaemonRestarted(t); }, [](TCpanelThread* t) { t->RestartDaemon(); });
}

void TControlPanel::OnDaemonRestarted(TWorkerThread* t) {
    switch (t->GetResponse().StatusCode) {
    case 200: Info(Form, QStringLiteral("privdm")); break;
    case 403: Alert(Form, QStringLiteral("privdmnota")); break;
    default: Alert(Form, QStringLiteral("actnewer6")); break;
    }
    Form->HideBusy();
}

// --- transfer of plugs ---

void TControlPanel::Button34Click() {
    // The transfer needs both the conditions check and an explicit confirmation naming the count
    // and the recipient.
    if (!CheckConditions(Form, QStringLiteral("transferc"))) return;
    const int count = SpinBox6->value();
    const QString question = FormatText(Form->MessageText(QStringLiteral("ASKTRANSFERCONF")),
                                                 {QString::number(count), Edit12->text()});
    if (!Form->AskConfirmation(question, TForm1::Ask::Destructive)) return;
    Form->ShowBusy(Form->MessageText(QStringLiteral("TRANSFERCLOADING")));
    // Every value is copied now and captured by value, so the request does not read the widgets
    // later.
    const QString to = Edit12->text(), user = Edit13->text(), pass = Edit14->text();
    const bool newAccount = CheckBox19->isChecked(), autoConf = CheckBox20->isChecked();
    Send([this](TWorkerThread* t) { OnPlugsTransferred(t); }, [=](TCpanelThread* t) {
        t->TransferPlugs(to, count, newAccount, user, pass, autoConf);
    });
}

void TControlPanel::OnPlugsTransferred(TWorkerThread* t) {
    // The busy indicator is hidden before any message, so a modal dialog never sits under it.
    Form->HideBusy();
    const TRESTResponse& r = t->GetResponse();
    if (r.StatusCode == 0) {
        // No answer is a failure like any other; the account's welcome text
        // would tell the user nothing here.
        Alert(Form, QStringLiteral("actnewer6"));
        return;
    }
    // Any answer, error codes included, is shown as its status code followed directly by the
    // response body.
    Form->ShowModalMessage(QString::number(r.StatusCode) + r.Content());
}
