/*
 * Builds page 7 as the control panel: a refresh button and six tabs whose titles follow each
 * TTabItem's text. The first tab holds the account pages' widget, and tabs 2, 3 and 5 are built by
 * the Build…Tab methods. Selecting a tab, or pressing refresh, starts that tab's fetch. Send
 * creates a TCpanelThread with the user's token and a completion callback, then lets the caller
 * start the call on it. Each callback hides the busy indicator that Refresh shows.
 */
#include "posting/ControlPanel.h"

#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "account/AccountPages.h"
#include "api/CpanelThread.h"
#include "app/Globals.h"
#include "app/Unit1.h"
#include "lists/SiteCatalogue.h"
#include "posting/PostingPages.h"
#include "posting/PostingUi.h"

TControlPanel::TControlPanel(TForm1* form) : QObject(form), Form(form) {
    QWidget* page = Form->Page(7);
    // A page whose layout is not vertical keeps it, and the panel's rows then go into a layout
    // that is attached to nothing.
    auto* root = page->layout() ? qobject_cast<QVBoxLayout*>(page->layout()) : new QVBoxLayout(page);
    if (!root) root = new QVBoxLayout;  // a page laid out by someone else keeps its layout
    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    auto* refresh = Make<TSpeedButton>(page, "SpeedButton27");
    refresh->setText(QStringLiteral("⟳"));
    bar->addWidget(refresh);
    root->addLayout(bar);

    TabControl2 = new QTabWidget(page);
    TabControl2->setObjectName(QStringLiteral("TabControl2"));
    root->addWidget(TabControl2, 1);
    for (int i = 0; i < 6; ++i) {
        auto* tab = new TTabItem(TabControl2, QStringLiteral("TabItemCP%1").arg(i + 1));
        TabControl2->addTab(tab, QString());
        connect(tab, &TTabItem::TextChanged, this, [this, tab](const QString& t) {
            // The tab's index is looked up on each change, so the title stays correct even if tabs
            // move.
            TabControl2->setTabText(TabControl2->indexOf(tab), t);
        });
    }
    // The account's default data is built by the account pages.
    if (QWidget* account = Form->Account->AccountTab()) {
        auto* l = new QVBoxLayout(TabControl2->widget(0));
        account->setParent(TabControl2->widget(0));
        l->addWidget(account);
        account->show();
    }
    BuildMailTab(TabControl2->widget(2));
    BuildDaemonTab(TabControl2->widget(3));
    BuildTransferTab(TabControl2->widget(5));
    connect(TabControl2, &QTabWidget::currentChanged, this, &TControlPanel::TabControl2Change);
    connect(refresh, &QToolButton::clicked, this, &TControlPanel::Refresh);
}

void TControlPanel::Open() {
    PostingUi::CloseSideMenu(Form);
    Form->ShowPage(QStringLiteral("cpanel"));
}

void TControlPanel::ShowTab(int index) {
    // QTabWidget emits currentChanged only when the index actually changes, so reselecting the
    // current tab runs the handler directly.
    if (TabControl2->currentIndex() == index) TabControl2Change();
    else TabControl2->setCurrentIndex(index);
}

void TControlPanel::TabControl2Change() {
    switch (TabControl2->currentIndex()) {
    case 1: Refresh(); break;
    // Tabs 2 and 3 fetch only until a successful load sets their ListLoaded flag, while tab 1
    // fetches on every selection.
    case 2: if (!Form->ListLoaded.value(QStringLiteral("emailverify"))) Refresh(); break;
    case 3: if (!Form->ListLoaded.value(QStringLiteral("daemon"))) Refresh(); break;
    default: break;
    }
}

void TControlPanel::Send(std::function<void(TWorkerThread*)> done, const std::function<void(TCpanelThread*)>& op) {
    auto* t = new TCpanelThread(ApiBaseUrl, std::move(done), Form, Form->CurrentUser.api_token);
    op(t);
}

void TControlPanel::Refresh() {
    Form->ShowBusy(QStringLiteral("Loading ..."));
    switch (TabControl2->currentIndex()) {
    case 0: Form->Account->RequestAccount(Form->CurrentUser.api_token, true); break;
    case 1: Form->Posting->SiteCatalogue->RefreshNewSites(); break;
    case 2:
        Send([this](TWorkerThread* t) { OnMailVerifyLoaded(t); }, [](TCpanelThread* t) { t->GetMailVerify(); });
        break;
    case 3:
        Send([this](TWorkerThread* t) { OnDaemonLoaded(t); }, [](TCpanelThread* t) { t->GetDaemon(); });
        break;
    // Tabs without a fetch have no callback to hide the busy indicator, so it is hidden here.
    default: Form->HideBusy(); break;
    }
}
