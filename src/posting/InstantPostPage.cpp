/*
 * Builds and runs the instant-posting page. Three tile buttons choose a mode by checking hidden
 * radio buttons, and the radio buttons' toggled signal runs ModeChosen, which shows the panels
 * that mode needs. The plug and the target are chosen on the list pages, and the picked ids are
 * kept as text in the "TagString" property of Label30 and Label31. Button8Click reads those ids
 * back, checks them and starts a TSubmitterThread; its callback reports through ShowSubmitResult,
 * resets the form and enables the send button again. PostAfterSave uses the same result display
 * for a posting that follows a plug save, always to all sites.
 */
#include "posting/InstantPostPage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "api/SubmitterThread.h"
#include "app/Globals.h"
#include "app/Unit1.h"
#include "editor/EditDesc.h"
#include "editor/PlugView.h"
#include "lists/ListTables.h"
#include "lists/ListPages.h"
#include "posting/PostingPages.h"
#include "posting/PostingUi.h"

TInstantPostPage::TInstantPostPage(TForm1* form) : QObject(form), Form(form) { Build(); }

void TInstantPostPage::Build() {
    QWidget* page = Form->Page(8);
    auto* root = new QVBoxLayout(page);
    root->setContentsMargins(40, 20, 40, 20);
    root->setSpacing(14);

    // Label101 is the page title; the site and list tiles replace its text when they choose their
    // mode.
    Label101 = Make<TLabel>(page, "Label101");
    Label101->setProperty("role", "title");
    root->addWidget(Label101);

    // The mode radio buttons are never shown: the mode buttons check them.
    GroupBox4 = Make<TGroupBox>(page, "GroupBox4");
    auto* gbl = new QHBoxLayout(GroupBox4);
    RadioButton4 = Make<TRadioButton>(GroupBox4, "RadioButton4");
    RadioButton6 = Make<TRadioButton>(GroupBox4, "RadioButton6");
    RadioButton7 = Make<TRadioButton>(GroupBox4, "RadioButton7");
    for (auto* r : {RadioButton4, RadioButton6, RadioButton7}) {
        gbl->addWidget(r);
        // Only the button being checked calls ModeChosen. The toggled(false) of the button losing
        // its check is ignored, and so is the unchecking done by ResetForm.
        connect(r, &QRadioButton::toggled, this, [this](bool on) { if (on) ModeChosen(); });
    }
    GroupBox4->hide();
    root->addWidget(GroupBox4);

    Panel8 = Make<TPanel>(page, "Panel8");
    auto* p8 = new QHBoxLayout(Panel8);
    auto* sb8 = Make<TSpeedButton>(Panel8, "SpeedButton8");
    auto* sb12 = Make<TSpeedButton>(Panel8, "SpeedButton12");
    auto* sb13 = Make<TSpeedButton>(Panel8, "SpeedButton13");
    for (auto* b : {sb8, sb12, sb13}) {
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumSize(250, 90);
        b->setProperty("role", "tile");
        p8->addWidget(b);
    }
    connect(sb8, &QToolButton::clicked, this, &TInstantPostPage::SpeedButton8Click);
    connect(sb12, &QToolButton::clicked, this, &TInstantPostPage::SpeedButton12Click);
    connect(sb13, &QToolButton::clicked, this, &TInstantPostPage::SpeedButton13Click);
    root->addWidget(Panel8);

    // Panel7 holds the picks. Row 0 is the plug: Label30, with SpeedButton17 to choose it. Row 1
    // is the target: Label31, with SpeedButton41 to choose one and SpeedButton40 for all feeders.
    Panel7 = Make<TPanel>(page, "Panel7");
    auto* p7 = new QGridLayout(Panel7);
    Label30 = Make<TLabel>(Panel7, "Label30");
    connect(Label30, &TLabel::clicked, this, &TInstantPostPage::Label30Click);
    Label31 = Make<TLabel>(Panel7, "Label31");
    auto* sb17 = Make<TSpeedButton>(Panel7, "SpeedButton17");
    auto* sb41 = Make<TSpeedButton>(Panel7, "SpeedButton41");
    auto* sb40 = Make<TSpeedButton>(Panel7, "SpeedButton40");
    p7->addWidget(Make<TLabel>(Panel7, "Label32"), 0, 0);
    p7->addWidget(Label30, 0, 1);
    p7->addWidget(sb17, 0, 2);
    p7->addWidget(Make<TLabel>(Panel7, "Label34"), 1, 0);
    p7->addWidget(Label31, 1, 1);
    p7->addWidget(sb41, 1, 2);
    p7->addWidget(sb40, 1, 3);
    p7->setColumnStretch(1, 1);
    connect(sb17, &QToolButton::clicked, this, &TInstantPostPage::SpeedButton17Click);
    connect(sb41, &QToolButton::clicked, this, &TInstantPostPage::SpeedButton41Click);
    connect(sb40, &QToolButton::clicked, this, &TInstantPostPage::SpeedButton40Click);
    root->addWidget(Panel7);

    Panel14 = Make<TPanel>(page, "Panel14");
    auto* p14 = new QVBoxLayout(Panel14);
    // CheckBox8 does two things: it shows or hides the report name CEdit19, and while it is on,
    // PlugPicked copies the plug's name into that field.
    CheckBox8 = Make<TCheckBox>(Panel14, "CheckBox8");
    CEdit19 = new TEditDesc(Panel14, QStringLiteral("CEdit19"));
    CheckBox18 = Make<TCheckBox>(Panel14, "CheckBox18");
    CEdit22 = new TEditDesc(Panel14, QStringLiteral("CEdit22"));
    CEdit23 = new TEditDesc(Panel14, QStringLiteral("CEdit23"));
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox8, CEdit19, CheckBox18, CEdit22, CEdit23}) p14->addWidget(w);
    connect(CheckBox8, &QCheckBox::toggled, CEdit19, &QWidget::setVisible);
    // Unchecking also empties the notification fields, so Button8Click and PostAfterSave then read
    // empty texts from them.
    connect(CheckBox18, &QCheckBox::toggled, this, [this](bool on) {
        CEdit22->setVisible(on);
        CEdit23->setVisible(on);
        if (!on) {
            CEdit22->clear();
            CEdit23->clear();
        }
    });
    root->addWidget(Panel14);

    // Layout9 holds the hint text (Label61) beside the reset and send buttons.
    Layout9 = Make<TLayout>(page, "Layout9");
    auto* l9 = new QHBoxLayout(Layout9);
    Label61 = Make<TLabel>(Layout9, "Label61");
    Label61->setWordWrap(true);
    Button41 = Make<TButton>(Layout9, "Button41");
    Button8 = Make<TButton>(Layout9, "Button8");
    Button8->setProperty("role", "primary");
    l9->addWidget(Label61, 1);
    l9->addWidget(Button41);
    l9->addWidget(Button8);
    connect(Button41, &QPushButton::clicked, this, &TInstantPostPage::ResetForm);
    connect(Button8, &QPushButton::clicked, this, &TInstantPostPage::Button8Click);
    root->addWidget(Layout9);
    root->addStretch(1);

    // The page starts in the state ResetForm leaves: only the title and the mode tiles are
    // visible, and the report name follows the picked plug.
    CheckBox8->setChecked(true);
    CEdit22->hide();
    CEdit23->hide();
    Panel7->hide();
    Panel14->hide();
    Layout9->hide();
    // Clearing the "instantpost" page from the window runs ResetForm.
    Form->ClearPageHooks.insert(QStringLiteral("instantpost"), [this] { ResetForm(); });
}

// The buttons are tested in a fixed order. NoMode comes back only when none is checked, which is
// the state after ResetForm.
TInstantPostPage::Mode TInstantPostPage::CurrentMode() const {
    if (RadioButton4->isChecked()) return SiteMode;
    if (RadioButton6->isChecked()) return AllMode;
    if (RadioButton7->isChecked()) return ListMode;
    return NoMode;
}

void TInstantPostPage::Open() {
    PostingUi::CloseSideMenu(Form);
    Form->ShowPage(QStringLiteral("instantpost"));
    // A hidden Panel8 means a mode was already chosen and the form may hold picks, so only then is
    // the user asked before it is reset. If the user declines, the form is kept.
    if (Panel8->isHidden() && Form->AskConfirmation(Form->MessageText(QStringLiteral("ASKCLEARFORM")), TForm1::Ask::Destructive)) ResetForm();
}

void TInstantPostPage::ResetForm() {
    Panel7->hide();
    Panel14->hide();
    Layout9->hide();
    // The hint goes back to its neutral text; each tile later sets its own.
    Label61->setText(Form->MessageText(QStringLiteral("Label61")));
    // Exclusive radio buttons cannot all be unchecked one by one.
    for (auto* r : {RadioButton4, RadioButton6, RadioButton7}) r->setAutoExclusive(false);
    // setChecked(false) emits toggled(false), which the radio handler ignores, so ModeChosen does
    // not run here.
    for (auto* r : {RadioButton4, RadioButton6, RadioButton7}) r->setChecked(false);
    for (auto* r : {RadioButton4, RadioButton6, RadioButton7}) r->setAutoExclusive(true);
    // The toggled handler clears and hides the notification fields only when this actually changes
    // the state, that is when CheckBox18 was on.
    CheckBox18->setChecked(false);
    CheckBox8->setChecked(true);
    Panel8->show();
}

// Runs from the radio button's toggled handler, inside the tile's click handler and before that
// handler's remaining steps. Site mode resets the target to all feeders. All mode hides the picks,
// because SubmitAllPlugs needs neither a plug nor a target.
void TInstantPostPage::ModeChosen() {
    Panel8->hide();
    switch (CurrentMode()) {
    case SiteMode:
        SpeedButton40Click();
        Panel7->show();
        Panel14->show();
        break;
    case AllMode:
        Panel7->hide();
        Panel14->show();
        break;
    case ListMode:
        Panel7->show();
        Panel14->show();
        break;
    case NoMode: break;
    }
    Layout9->show();
}

// Order matters. The title is set first, then checking RadioButton4 runs ModeChosen, which shows
// the panels and sets the target to "0". Then the hint is set, and finally plug selection starts.
void TInstantPostPage::SpeedButton8Click() {
    Label101->setText(Form->MessageText(QStringLiteral("WebsitePost")));
    RadioButton4->setChecked(true);
    Label61->setText(Form->MessageText(QStringLiteral("Label61U")));
    SpeedButton17Click();
}

// All-plugs mode needs no picks, so this tile only checks the mode and sets the hint; the title is
// left as it is.
void TInstantPostPage::SpeedButton12Click() {
    RadioButton6->setChecked(true);
    Label61->setText(Form->MessageText(QStringLiteral("Label61T")));
}

// RadioButton7 is checked before SpeedButton41Click runs, so CurrentMode is already ListMode there
// and the feeder-list branch is taken. List mode therefore picks the list first, and
// FeederListPicked then moves on to the plug.
void TInstantPostPage::SpeedButton13Click() {
    Label101->setText(Form->MessageText(QStringLiteral("ListPost")));
    RadioButton7->setChecked(true);
    Label61->setText(Form->MessageText(QStringLiteral("Label61L")));
    SpeedButton41Click();
}

void TInstantPostPage::SpeedButton17Click() {
    Form->Lists->BeginSelection(1);
    Form->ShowTimedMessage(QStringLiteral("default"), Form->MessageText(QStringLiteral("SelectPlug")), 4);
}

// The branch follows the mode: site mode picks a single feeder, and every other mode picks a
// feeder list.
void TInstantPostPage::SpeedButton41Click() {
    if (CurrentMode() == SiteMode) {
        Form->Lists->BeginSelection(2);
        Form->ShowTimedMessage(QStringLiteral("default"), Form->MessageText(QStringLiteral("SelectFeeder")), 4);
    } else {
        Form->Lists->BeginSelection(3);
        Form->ShowTimedMessage(QStringLiteral("default"), Form->MessageText(QStringLiteral("SelectFeederList")), 4);
    }
}

// A TagString of "0" stands for all feeders. Button8Click turns site mode with "0" into
// SubmitToAllSites, and it refuses "0" in list mode.
void TInstantPostPage::SpeedButton40Click() {
    Label31->setText(Form->MessageText(QStringLiteral("Label31A")));
    Label31->setProperty("TagString", QStringLiteral("0"));
}

// The id is stored as text and read back by Button8Click and Label30Click. The report name follows
// the plug's name only while CheckBox8 is on.
void TInstantPostPage::PlugPicked(int id, const QString& name) {
    Label30->setText(name);
    if (CheckBox8->isChecked()) CEdit19->setText(name);
    Label30->setProperty("TagString", QString::number(id));
    Form->ShowPage(QStringLiteral("instantpost"));
}

void TInstantPostPage::TargetPicked(int id, const QString& name) {
    Label31->setText(name);
    Label31->setProperty("TagString", QString::number(id));
    Form->ShowPage(QStringLiteral("instantpost"));
}

// Unlike the other two pick handlers, this one does not show the page again; it goes straight on
// to choosing the plug.
void TInstantPostPage::FeederListPicked(int id, const QString& name) {
    Label31->setText(name);
    Label31->setProperty("TagString", QString::number(id));
    SpeedButton17Click();
}

void TInstantPostPage::Label30Click() {
    // Before any plug is picked the TagString is empty, and the click does nothing.
    const QString id = Label30->property("TagString").toString();
    if (!id.isEmpty()) Form->Posting->PlugView->ShowPlug(id);
}

void TInstantPostPage::Button8Click() {
    const Mode mode = CurrentMode();
    const QString plugId = Label30->property("TagString").toString();
    const QString target = Label31->property("TagString").toString();
    // A plug must be picked for the modes that post one plug; sending without one
    // would only come back as a rejected form.
    if ((mode == SiteMode || mode == ListMode) && plugId.isEmpty()) {
        Form->ShowMessageBar(QStringLiteral("alert"), Form->MessageText(QStringLiteral("SelectPlug")));
        return;
    }
    // List mode needs a real list: an empty TagString, or the "0" that SpeedButton40Click leaves,
    // is rejected.
    if (mode == ListMode && (target.isEmpty() || target == QLatin1String("0"))) {
        Form->ShowMessageBar(QStringLiteral("alert"), Form->MessageText(QStringLiteral("SelectFeederList")));
        return;
    }
    // When no mode is chosen the method returns without sending and without a message.
    if (mode == NoMode) return;

    // The button stays disabled until the thread's callback enables it again, so a second job
    // cannot be started while the first is still being sent.
    Button8->setEnabled(false);
    Form->ShowBusy(QStringLiteral("Loading ..."));
    // The field texts are read here, before the thread starts. Notification fields that are hidden
    // are empty, because CheckBox18's handler cleared them.
    const QString report = CEdit19->text();
    const QString mail = CEdit22->text();
    const QString name = CEdit23->text();
    auto* t = new TSubmitterThread(ApiBaseUrl, [this](TWorkerThread* w) {
        ShowSubmitResult(w);
        ResetForm();
        Button8->setEnabled(true);
    }, Form, Form->CurrentUser.api_token);
    switch (mode) {
    case SiteMode:
        // Example: site mode with plug "17" and target "0" calls SubmitToAllSites("17", ...),
        // while target "5" calls SubmitToFeeders("17", "5", ...).
        if (target.isEmpty() || target == QLatin1String("0")) t->SubmitToAllSites(plugId, report, mail, name);
        else t->SubmitToFeeders(plugId, target, report, mail, name);
        break;
    case AllMode: t->SubmitAllPlugs(report, mail, name); break;
    case ListMode: t->SubmitToFeederList(plugId, target, report, mail, name); break;
    case NoMode: break;
    }
}

// Unlike Button8Click, this leaves the form and the send button as they are. The notification
// address and name come from this page's CEdit22 and CEdit23, which are empty unless CheckBox18 is
// on.
void TInstantPostPage::PostAfterSave(int plugId, const QString& reportName) {
    Form->ShowBusy(QStringLiteral("Loading ..."));
    // The ad was saved just before: the posting's message says that too.
    auto* t = new TSubmitterThread(ApiBaseUrl, [this](TWorkerThread* w) {
        ShowSubmitResult(w, Form->MessageText(QStringLiteral("adadd")) + QLatin1Char(' '));
    }, Form,
                                   Form->CurrentUser.api_token);
    // The target is all sites whatever mode the page is in; the plug id is turned back into text
    // for the request.
    t->SubmitToAllSites(QString::number(plugId), reportName, CEdit22->text(), CEdit23->text());
}

// 201 means the jobs were created. ReadSubmitResult fills count and total, PluralText picks the
// wording by count, and FormatText puts count and then total into it. "before" is prepended on
// every path.
void TInstantPostPage::ShowSubmitResult(TWorkerThread* t, const QString& before) {
    const TRESTResponse& r = t->GetResponse();
    if (r.StatusCode == 201) {
        QString count, total;
        TSubmitterThread::ReadSubmitResult(r, count, total);
        // A new report exists now: the report list is fetched again when opened.
        Form->ListLoaded[QStringLiteral("rlist")] = false;
        Form->ShowMessageBar(QStringLiteral("default"),
                             before + FormatText(Form->PluralText(QStringLiteral("SubmitPlugQueued"), count.toLongLong()), {count, total}));
    } else if (r.StatusCode == 422) {
        // 422 means the service rejected the form's values.
        Form->ShowMessageBar(QStringLiteral("alert"), before + Form->MessageText(QStringLiteral("FORMFATALL")));
    } else {
        Form->ShowMessageBar(QStringLiteral("alert"), before + Form->MessageText(QStringLiteral("actnewer6")));
    }
    // Reached on every path, so the busy indicator shown by the sender always ends here.
    Form->HideBusy();
}
