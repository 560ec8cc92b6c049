// The account's default site-account data: the first tab of the control panel
// and the first-time auto-setup page (tab 11), with the country chooser.
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

#include "account/AccountPages.h"
#include "account/AccountUi.h"
#include "api/UserThread.h"
#include "app/Globals.h"
#include "app/Unit1.h"
#include "i18n/Translater.h"

namespace {
// Thin wrapper; password set to true makes a masked field.
QWidget* field(QWidget* parent, QVBoxLayout* col, const QString& name, bool password = false) {
    return AccountUi::AddEditDesc(parent, col, name, password);
}

// Indents by TitleRoom so a control without a title lines up with the titled fields above it.
QHBoxLayout* indented(QWidget* w) {
    auto* row = new QHBoxLayout;
    row->addSpacing(AccountUi::TitleRoom);
    row->addWidget(w, 1);
    return row;
}

// Looks the field up by object name and dereferences it straight away, so the name must be one of
// the fields built in this file.
QString text(TForm1* f, const char* name) { return f->Ctl<QLineEdit>(QLatin1String(name))->text(); }
} // namespace

QWidget* TAccountPages::AccountTab() const { return AccountTabWidget; }

void TAccountPages::BuildAccountTab() {
    // Until the control panel takes it into its first tab, it lives on page 7.
    QWidget* page = Form->Page(7);
    // Kept in AccountTabWidget so AccountTab() can hand the same widget to the control panel.
    auto* tab = Make<TLayout>(page, QStringLiteral("LayoutAccountData"));
    AccountTabWidget = tab;
    auto* outer = new QVBoxLayout(tab);
    auto* col = new QVBoxLayout;
    col->setContentsMargins(10, 20, 20, 0);
    col->setSpacing(10);
    outer->addLayout(col);
    outer->addStretch(1);
    field(tab, col, QStringLiteral("CEdit11"));
    field(tab, col, QStringLiteral("CEdit12"), true);
    ComboBox4 = Make<TComboBox>(tab, QStringLiteral("ComboBox4"));
    ComboBox4->setMinimumHeight(30);
    AccountUi::AddTitled(tab, col, ComboBox4, QStringLiteral("Label129"), QStringLiteral("Country"));
    col->addSpacing(22);
    field(tab, col, QStringLiteral("CEdit13"));
    field(tab, col, QStringLiteral("CEdit14"));
    CheckBox2 = Make<TCheckBox>(tab, QStringLiteral("CheckBox2"));
    CheckBox2->setText(QStringLiteral("Apply to all my site accounts"));
    col->addLayout(indented(CheckBox2));
    auto* Button5 = Make<TButton>(tab, QStringLiteral("Button5"));
    Button5->setText(QStringLiteral("Save"));
    Button5->setMinimumHeight(34);
    col->addLayout(indented(Button5));
    connect(Button5, &QPushButton::clicked, this, &TAccountPages::Button5Click);

    // Page 7 lays the tab out itself only when no TabControl2 exists; otherwise the tab is left
    // for the control panel to take.
    if (!Form->Ctl<QTabWidget>(QStringLiteral("TabControl2"))) {
        auto* lay = page->layout() ? page->layout() : new QVBoxLayout(page);
        lay->addWidget(tab);
    }
}

void TAccountPages::BuildAutoSetupPage() {
    QWidget* page = Form->Page(11);
    // The fields inside are 340 wide. The box adds TitleRoom so the titles fit to their left.
    QVBoxLayout* col = AccountUi::CentredColumn(page, 340, QStringLiteral("AutoSetupLayout"));
    QWidget* box = col->parentWidget();
    box->setFixedWidth(340 + AccountUi::TitleRoom);
    field(box, col, QStringLiteral("CEdit30"));
    field(box, col, QStringLiteral("CEdit31"), true);
    SpeedButton9 = Make<TSpeedButton>(box, QStringLiteral("SpeedButton9"));
    SpeedButton9->setToolButtonStyle(Qt::ToolButtonTextOnly);
    SpeedButton9->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    SpeedButton9->setMinimumHeight(30);
    SpeedButton9->setText(QStringLiteral("Romania"));
    // "Tag" holds the chosen country id. It starts at 1 to match the "Romania" caption and is read
    // by SendAccountInfo and FillCountryList; ListBox2ItemClick writes it.
    SpeedButton9->setProperty("Tag", 1);
    AccountUi::AddTitled(box, col, SpeedButton9, QStringLiteral("Label130"), QStringLiteral("Country"));
    col->addSpacing(16);
    Label171 = Make<TLabel>(box, QStringLiteral("Label171"));
    Label171->setWordWrap(true);
    Label171->setStyleSheet(QStringLiteral("color: #6b6b6b; font-size: 11px;"));
    // Hidden until the pointer is over SpeedButton9 (see the hover hook below).
    Label171->setVisible(false);
    col->addLayout(indented(Label171));
    ListBox2 = Make<TListBox>(box, QStringLiteral("ListBox2"));
    ListBox2->setMaximumHeight(140);
    // Stays hidden until SpeedButton9 is clicked, and hides again once a country is picked.
    ListBox2->setVisible(false);
    col->addLayout(indented(ListBox2));
    field(box, col, QStringLiteral("CEdit32"));
    field(box, col, QStringLiteral("CEdit33"));
    auto* Button15 = Make<TButton>(box, QStringLiteral("Button15"));
    Button15->setText(QStringLiteral("Save"));
    Button15->setMinimumHeight(34);
    col->addLayout(indented(Button15));
    // Filled once here; the after-translation hook refills it whenever the language changes.
    FillCountryList();

    connect(Button15, &QPushButton::clicked, this, &TAccountPages::Button15Click);
    connect(SpeedButton9, &QToolButton::clicked, this, &TAccountPages::SpeedButton9Click);
    // itemClicked gives an item, so it is turned into a row index for ListBox2ItemClick.
    connect(ListBox2, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) { ListBox2ItemClick(ListBox2->row(it)); });
    AccountUi::OnHover(SpeedButton9, [this](bool in) { Label171->setVisible(in); });
    // Country names follow the interface language.
    Form->AfterTranslationHooks.append([this] { FillCountryList(); });
    // Clearing the page puts the chooser's caption back (its id stays).
    Form->ClearPageHooks.insert(QStringLiteral("autosetup"), [this, old = Form->ClearPageHooks.value(QStringLiteral("autosetup"))] {
        // The earlier hook was captured before insert replaced it, so clearing still runs any
        // action registered before this one.
        if (old) old();
        SpeedButton9->setText(QStringLiteral("Romania"));
    });
}

// The countries the catalogue names ("country<id>"); Romania (1) when it names none.
void TAccountPages::FillCountryList() {
    // Only keys that are "country" followed by digits match, so "country" or "country1x" are
    // skipped, as are empty texts. QMap orders by numeric id, so country10 comes after country2.
    static const QRegularExpression key(QStringLiteral("^country(\\d+)$"));
    QMap<int, QString> countries;
    if (Form->Translater)
        for (auto it = Form->Translater->Messages.cbegin(); it != Form->Translater->Messages.cend(); ++it) {
            const auto m = key.match(it.key());
            if (m.hasMatch() && !it.value().isEmpty()) countries.insert(m.captured(1).toInt(), it.value());
        }
    if (countries.isEmpty()) countries.insert(1, QStringLiteral("Romania"));
    // Clearing deletes the old items before the refill.
    ListBox2->clear();
    for (auto it = countries.cbegin(); it != countries.cend(); ++it) {
        auto* item = new QListWidgetItem(it.value(), ListBox2);
        item->setData(Qt::UserRole, it.key());
    }
    // Keep the chooser's caption in the current language for its id.
    const int id = SpeedButton9->property("Tag").toInt();
    // The caption changes only when the catalogue has a text for that id. With only the fallback
    // list, the caption keeps its current text.
    if (countries.contains(id) && Form->Translater && Form->Translater->Messages.contains(QStringLiteral("country%1").arg(id)))
        SpeedButton9->setText(countries.value(id));
}

void TAccountPages::SpeedButton9Click() { ListBox2->setVisible(true); }

void TAccountPages::ListBox2ItemClick(int row) {
    QListWidgetItem* it = ListBox2->item(row);
    // An out-of-range row gives a null item, and then nothing changes.
    if (!it) return;
    ListBox2->setVisible(false);
    SpeedButton9->setText(it->text());
    // The id comes from the item's UserRole data, which SendAccountInfo later sends as the
    // country.
    SpeedButton9->setProperty("Tag", it->data(Qt::UserRole).toInt());
}

void TAccountPages::Button5Click() {
    // Each page has its own validation key; an invalid form sends nothing.
    if (!Validate(QStringLiteral("updateuinfo"))) return;
    SendAccountInfo(QStringLiteral("account"), false);
}

void TAccountPages::Button15Click() {
    if (!Validate(QStringLiteral("autosetup"))) return;
    SendAccountInfo(QStringLiteral("autosetup"), true);
}

void TAccountPages::SendAccountInfo(const QString& which, bool autosetup) {
    Models::UserDefaultInfo info;
    bool updateall = true;
    // The account tab reads CEdit11–14, ComboBox4 and the checkbox. The auto-setup page reads
    // CEdit30–33 and SpeedButton9's id, and always applies the data to every site account.
    if (!autosetup) {
        Form->ShowBusy(QStringLiteral("Loading ..."));
        info.email = text(Form, "CEdit11");
        info.name = text(Form, "CEdit12");
        // With nothing selected in the combo, country 0 is sent.
        info.country = ComboBox4->currentIndex() >= 0 ? ComboBox4->currentData().toInt() : 0;
        info.phone = text(Form, "CEdit13");
        info.website = text(Form, "CEdit14");
        updateall = CheckBox2->isChecked();
    } else {
        Form->ShowBusy(Form->MessageText(QStringLiteral("loading9")));
        info.email = text(Form, "CEdit30");
        info.name = text(Form, "CEdit31");
        info.country = SpeedButton9->property("Tag").toInt();
        info.phone = text(Form, "CEdit32");
        info.website = text(Form, "CEdit33");
    }
    Q_UNUSED(which);
    // The completion handler is chosen by page and run when the request finishes; both handlers
    // end by hiding the busy state.
    auto done = autosetup ? std::function<void(TWorkerThread*)>([this](TWorkerThread* w) { OnAutoSetupDone(w); })
                          : std::function<void(TWorkerThread*)>([this](TWorkerThread* w) { OnUserInfoSaved(w); });
    auto* t = new TUserThread(ApiBaseUrl, std::move(done), Form, Form->CurrentUser.api_token);
    t->UpdateAccountInfo(info, updateall);
}

bool TAccountPages::HandleInfoSaved(TWorkerThread* t) {
    const TRESTResponse& r = t->GetResponse();
    // 422 means the service rejected the values. 200 rereads the account from the answer so the
    // fields show what was stored. Any other status gets the generic failure message.
    if (r.StatusCode == 422) {
        Form->ShowMessageBar(QStringLiteral("alert"), Form->MessageText(QStringLiteral("T_MSG_V_ERROR")));
        return false;
    }
    if (r.StatusCode == 200) {
        Form->ShowTimedMessage(QStringLiteral("default"), Form->MessageText(QStringLiteral("actinfosv")), 4);
        ReadUserInfo(r);
        return true;
    }
    Form->ShowMessageBar(QStringLiteral("alert"), Form->MessageText(QStringLiteral("actnewer6")));
    return false;
}

void TAccountPages::OnUserInfoSaved(TWorkerThread* t) {
    HandleInfoSaved(t);
    Form->HideBusy();
}

void TAccountPages::OnAutoSetupDone(TWorkerThread* t) {
    // Only a successful save moves on to home and starts creating site accounts; a failure leaves
    // the user on the setup page.
    if (HandleInfoSaved(t)) {
        // The page switch hides the bar: show the confirmation again on the home page.
        Form->ShowPage(QStringLiteral("user_home"));
        Form->ShowTimedMessage(QStringLiteral("default"), Form->MessageText(QStringLiteral("actinfosv")), 4);
        // Create the site accounts for the default country (the new-sites tab's button).
        if (auto* b = Form->Ctl<QAbstractButton>(QStringLiteral("CornerButton11"))) b->click();
    }
    // Hidden whatever the outcome.
    Form->HideBusy();
}
