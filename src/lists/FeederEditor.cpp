/*
 * Builds two pages of the main form and runs the network calls behind them. The first is the
 * feeder form: site title, name, user and password fields, and a save button. The second is a memo
 * of site links to send. Saving adds a feeder, or updates one when the current page is
 * "edit_website". ChooseSite and EditFeeder fill the form before it is shown. Each call creates a
 * worker thread whose callback runs the matching On... handler, which reads the status code,
 * updates the form's shared datasets and hides the busy indicator.
 */
#include "lists/FeederEditor.h"

#include <QDesktopServices>
#include <QEvent>
#include <QUrl>
#include <QVBoxLayout>

#include "api/FeederThread.h"
#include "api/WebsiteThread.h"
#include "app/Globals.h"
#include "app/Unit1.h"
#include "editor/EditDesc.h"
#include "editor/Validation.h"
#include "lists/ClientDataSet1.h"
#include "lists/ListPages.h"
#include "lists/ListTables.h"
#include "lists/SiteCatalogue.h"
#include "posting/PostingPages.h"

namespace {
// Alert puts the looked-up text of a message key in the "alert" message bar; Info shows it as a
// timed "default" message with a duration argument of 4.
void Alert(TForm1* f, const char* key) { f->ShowMessageBar(QStringLiteral("alert"), f->MessageText(QLatin1String(key))); }
void Info(TForm1* f, const char* key) { f->ShowTimedMessage(QStringLiteral("default"), f->MessageText(QLatin1String(key)), 4); }
} // namespace

// Both pages are built before the hooks are stored, since the hook lambdas dereference Button2.
// Each hook, stored under its page name, returns to where that form is opened from (the new-sites
// tab for "addw", the "flist" list page for "edit_website") and restores the "addp" caption.
TFeederEditor::TFeederEditor(TForm1* form) : QObject(form), Form(form) {
    BuildFeederPage();
    BuildSendLinksPage();
    Form->ClearPageHooks.insert(QStringLiteral("addw"), [this] {
        Form->ShowPage(QStringLiteral("cpanel"));
        Form->Posting->SiteCatalogue->OpenNewSitesTab(false);
        Button2->setText(Form->MessageText(QStringLiteral("addp")));
    });
    Form->ClearPageHooks.insert(QStringLiteral("edit_website"), [this] {
        Form->Lists->OpenListPage(QStringLiteral("flist"));
        Button2->setText(Form->MessageText(QStringLiteral("addp")));
    });
}

void TFeederEditor::BuildFeederPage() {
    // Top row: a back button, the site title label (clickable, taking the spare width) and a
    // button leading to the "sendlinks" page.
    QWidget* page = Form->Page(2);
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(60, 30, 60, 30);
    v->setSpacing(16);
    auto* top = new QHBoxLayout;
    auto* back = Make<TSpeedButton>(page, "SpeedButton42");
    back->setText(QStringLiteral("←"));
    Label6 = Make<TLabel>(page, "Label6");
    Label6->setProperty("role", "title");
    connect(Label6, &TLabel::clicked, this, &TFeederEditor::Label6Click);
    auto* suggest = Make<TSpeedButton>(page, "SpeedButton22");
    top->addWidget(back);
    top->addWidget(Label6, 1);
    top->addWidget(suggest);
    v->addLayout(top);
    // Button2Click reads CEdit1 as the feeder name, CEdit3 as the user and CEdit4 as the password.
    CEdit1 = new TEditDesc(page, QStringLiteral("CEdit1"));
    CEdit3 = new TEditDesc(page, QStringLiteral("CEdit3"));
    CEdit4 = new TEditDesc(page, QStringLiteral("CEdit4"));
    CEdit4->setEchoMode(QLineEdit::PasswordEchoOnEdit);  // the site password is not shown to onlookers
    for (auto* e : {CEdit1, CEdit3, CEdit4}) v->addWidget(e);
    Button2 = Make<TButton>(page, "Button2");
    Button2->setProperty("role", "primary");
    v->addWidget(Button2, 0, Qt::AlignLeft);
    v->addStretch(1);
    // The back button goes to the new-sites tab in both add and edit mode.
    connect(back, &QToolButton::clicked, this, [this] { Form->Posting->SiteCatalogue->OpenNewSitesTab(false); });
    connect(suggest, &QToolButton::clicked, this, [this] { Form->ShowPage(QStringLiteral("sendlinks")); });
    connect(Button2, &QPushButton::clicked, this, &TFeederEditor::Button2Click);
}

void TFeederEditor::BuildSendLinksPage() {
    // Memo6 takes one link per line; the "sendlinks" hook puts the focus in it.
    QWidget* page = Form->Page(12);
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(60, 30, 60, 30);
    v->addWidget(Make<TLabel>(page, "Label62"));
    Memo6 = Make<TMemo>(page, "Memo6");
    Memo6->setPlainText(QStringLiteral("www.anunturi-exemplu.ro\nwww.piata-exemplu.ro\nhttps://www.kleinanzeigen-beispiel.de\nwww.annonces-exemple.fr"));
    v->addWidget(Memo6, 1);
    auto* send = Make<TButton>(page, "Button38");
    send->setProperty("role", "primary");
    v->addWidget(send, 0, Qt::AlignLeft);
    connect(send, &QPushButton::clicked, this, &TFeederEditor::Button38Click);
    Form->ClearPageHooks.insert(QStringLiteral("sendlinks"), [this] { Memo6->setFocus(); });
}

void TFeederEditor::Label6Click() {
    if (!Label6->text().isEmpty()) QDesktopServices::openUrl(QUrl(QStringLiteral("http://") + Label6->text()));
}

void TFeederEditor::ChooseSite(const QString& domain, const QString& type, const QString& auth) {
    // An empty auth adds the feeder at once, without the form. It uses the text of the CEdit11 and
    // CEdit12 controls as user and password, or empty strings when a control is not found.
    if (auth.isEmpty()) {
        // The site needs no account of its own: the account's defaults serve.
        Models::Feeder f;
        f.type = type;
        f.name = domain;
        f.fuser = Form->Ctl<QLineEdit>(QStringLiteral("CEdit11")) ? Form->Ctl<QLineEdit>(QStringLiteral("CEdit11"))->text() : QString();
        f.fpass = Form->Ctl<QLineEdit>(QStringLiteral("CEdit12")) ? Form->Ctl<QLineEdit>(QStringLiteral("CEdit12"))->text() : QString();
        // The type is captured so that OnFeederAdded can fall back to it when the answer names
        // none.
        auto* t = new TFeederThread(ApiBaseUrl, [this, type](TWorkerThread* w) { OnFeederAdded(w, type); }, Form,
                                    Form->CurrentUser.api_token);
        t->AddFeeder(f);
        return;
    }
    // Otherwise the form is filled. Tag 0 marks that no feeder id exists yet, and TagString
    // carries the type that Button2Click will send.
    Label6->setText(domain);
    Label6->setProperty("TagString", type);
    Label6->setProperty("Tag", 0);
    CEdit1->setText(domain);
    Form->ShowPage(QStringLiteral("addw"));
}

void TFeederEditor::EditFeeder(int id) {
    // OnFeederLoaded hides this busy indicator whatever the status code.
    Form->ShowBusy(QStringLiteral("Loading ..."));
    auto* t = new TFeederThread(ApiBaseUrl, [this](TWorkerThread* w) { OnFeederLoaded(w); }, Form,
                                Form->CurrentUser.api_token);
    t->GetFeeder(id);
}

void TFeederEditor::OnFeederLoaded(TWorkerThread* t) {
    const TRESTResponse& r = t->GetResponse();
    // On 200 the server's id goes into Label6's Tag, where Button2Click reads it when saving from
    // "edit_website". A 404 shows a different alert from other failures.
    if (r.StatusCode == 200) {
        Models::Feeder f;
        TFeederThread::ReadFeeder(r, f);
        Label6->setProperty("Tag", f.id);
        Label6->setText(f.name);
        CEdit1->setText(f.name);
        Label6->setProperty("TagString", f.type);
        CEdit3->setText(f.fuser);
        CEdit4->setText(f.fpass);
        Form->ShowPage(QStringLiteral("edit_website"));
    } else if (r.StatusCode == 404) {
        Alert(Form, "webdeler2");
    } else {
        Alert(Form, "actnewer6");
    }
    Form->HideBusy();
}

void TFeederEditor::Button2Click() {
    // A failed CheckConditions returns before the busy indicator is shown, so nothing has to be
    // hidden.
    if (!CheckConditions(Form, QStringLiteral("addw"))) return;
    Form->ShowBusy(QStringLiteral("Loading ..."));
    Models::Feeder f;
    f.type = Label6->property("TagString").toString();
    f.name = CEdit1->text();
    f.fuser = CEdit3->text();
    f.fpass = CEdit4->text();
    // Only "edit_website" updates; any other current page, including "addw", adds. f is captured
    // by value so that OnFeederUpdated knows which id was sent.
    if (Form->CurrentPage == QLatin1String("edit_website")) {
        f.id = Label6->property("Tag").toInt();
        auto* t = new TFeederThread(ApiBaseUrl, [this, f](TWorkerThread* w) { OnFeederUpdated(w, f); }, Form,
                                    Form->CurrentUser.api_token);
        t->UpdateFeeder(f);
    } else {
        const QString type = f.type;
        auto* t = new TFeederThread(ApiBaseUrl, [this, type](TWorkerThread* w) { OnFeederAdded(w, type); }, Form,
                                    Form->CurrentUser.api_token);
        t->AddFeeder(f);
    }
}

void TFeederEditor::OnFeederAdded(TWorkerThread* t, const QString& sentType) {
    const TRESTResponse& r = t->GetResponse();
    // Only 201 counts as added: that site's row is removed from the new-sites dataset by type.
    if (r.StatusCode == 201) {
        QString type;
        // The site added is the one sent; an answer without "type" must not
        // remove some other row of the new-sites list.
        if (!r.GetSimpleValue(QStringLiteral("type"), type) || type.isEmpty()) type = sentType;
        Form->NewWebsitesDS->DeleteRowBy(QStringLiteral("type"), type);
        Form->ListLoaded[QStringLiteral("flist")] = false;   // the site-account list is fetched again when opened
        ResetAddForm();
        Info(Form, "webadd");
    } else if (r.StatusCode == 409 || r.StatusCode == 422) {
        Alert(Form, "webadderr");
    } else {
        Alert(Form, "actnewer6");
    }
    Form->HideBusy();
}

// Clears the three fields and goes back to the new-sites tab, the same steps as the "addw" hook.
// ResetEditForm differs only in going to "flist".
void TFeederEditor::ResetAddForm() {
    CEdit1->clear();
    CEdit3->clear();
    CEdit4->clear();
    Form->Posting->SiteCatalogue->OpenNewSitesTab(false);
    Button2->setText(Form->MessageText(QStringLiteral("addp")));
}

void TFeederEditor::ResetEditForm() {
    CEdit1->clear();
    CEdit3->clear();
    CEdit4->clear();
    Form->Lists->OpenListPage(QStringLiteral("flist"));
    Button2->setText(Form->MessageText(QStringLiteral("addp")));
}

void TFeederEditor::OnFeederUpdated(TWorkerThread* t, const Models::Feeder& sent) {
    const TRESTResponse& r = t->GetResponse();
    // f starts as a copy of what was sent, and ReadFeeder then reads the answer into it.
    if (r.StatusCode == 200) {
        ResetEditForm();
        Info(Form, "webedit");
        Models::Feeder f = sent;
        TFeederThread::ReadFeeder(r, f);
        // The row to change is the feeder that was saved, whatever id the answer names.
        Form->FeedersDS->UpdateRowByID(sent.id, QStringLiteral("name"), f.name);
        Form->FeedersDS->UpdateRowByID(sent.id, QStringLiteral("fuser"), f.fuser);
        Form->FeedersDS->UpdateRowByID(sent.id, QStringLiteral("fpass"), f.fpass);
    } else {
        Alert(Form, "actnewer6");
    }
    Form->HideBusy();
}

QString TFeederEditor::LinksText(const QStringList& lines) {
    QString out;
    for (const QString& raw : lines) {
        const QString line = raw.toLower();
        if (!line.startsWith(QLatin1String("http://")) && !line.startsWith(QLatin1String("https://")))
            out += QStringLiteral("http://");
        out += line + QLatin1Char('\n');
    }
    return out;
}

void TFeederEditor::Button38Click() {
    // Lines are split on line feeds only.
    const QString text = LinksText(Memo6->toPlainText().split(QLatin1Char('\n')));
    Form->ShowBusy(QStringLiteral("Loading ..."));
    auto* t = new TWebsiteThread(ApiBaseUrl, [this](TWorkerThread* w) { OnLinksSent(w); }, Form,
                                 Form->CurrentUser.api_token);
    t->SendLinks(text);
}

void TFeederEditor::OnLinksSent(TWorkerThread* t) {
    const TRESTResponse& r = t->GetResponse();
    // "total" is read as text; when the member is missing it stays empty and both conversions give
    // 0. The number picks the plural form and fills the text's placeholder. The memo is then
    // cleared and focused for the next batch.
    if (r.StatusCode == 201) {
        QString total;
        r.GetSimpleValue(QStringLiteral("total"), total);
        Form->ShowTimedMessage(QStringLiteral("default"),
                               FormatText(Form->PluralText(QStringLiteral("PROCNEWSITES"), total.toLongLong()), {total.toInt()}), 4);
        Memo6->clear();
        Memo6->setFocus();
    } else if (r.StatusCode == 409) {
        Alert(Form, "PROCNEWSITESZERO");
    } else {
        Alert(Form, "actnewer6");
    }
    Form->HideBusy();
}
