// The side menu MultiView1: the user's name, account type and credits, the
// menu entries MMenu1..MMenu9 (other parts connect their handlers by name),
// refresh (Button31) and sign out (Button32); the opener Panel20/Image74.
#include "account/SideMenu.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "account/AccountPages.h"
#include "account/AccountUi.h"
#include "app/Unit1.h"

namespace {
constexpr int kTop = 40;     // below the top bar
constexpr int kWidth = 250;
} // namespace

TMultiView::TMultiView(QWidget* parent, const QString& name) : TPanel(parent, name) {
    setProperty("overlay", true);
    setAutoFillBackground(true);
    setFrameShape(QFrame::StyledPanel);
    if (parent) parent->installEventFilter(this);
    Place();
    hide();
}

void TMultiView::ShowMaster() {
    Place();
    show();
    raise();
}

void TMultiView::HideMaster() { hide(); }

bool TMultiView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) Place();
    return TPanel::eventFilter(watched, event);
}

void TMultiView::Place() {
    if (QWidget* p = parentWidget()) setGeometry(0, kTop, kWidth, qMax(200, p->height() - kTop));
}

void TAccountPages::BuildSideMenu() {
    auto* menu = new TMultiView(Form, QStringLiteral("MultiView1"));
    MultiView1 = menu;
    MultiView1->setStyleSheet(QStringLiteral("#MultiView1 { background: #20303f; } #MultiView1 QLabel { color: white; }"
                                             "#MultiView1 TListBoxItem { color: white; text-align: left; padding: 6px 12px; }"
                                             "#MultiView1 TListBoxItem:hover { background: #2e4559; }"));
    auto* lay = new QVBoxLayout(MultiView1);
    lay->setContentsMargins(0, 12, 0, 12);
    lay->setSpacing(2);

    auto* head = new QVBoxLayout;
    head->setContentsMargins(16, 0, 16, 10);
    Label3 = Make<TLabel>(MultiView1, QStringLiteral("Label3"));
    Label3->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    Label176 = Make<TLabel>(MultiView1, QStringLiteral("Label176"));
    Label178 = Make<TLabel>(MultiView1, QStringLiteral("Label178"));
    auto* Label177 = Make<TLabel>(MultiView1, QStringLiteral("Label177"));
    Label177->setText(QStringLiteral("Credits:"));
    auto* credits = new QHBoxLayout;
    credits->addWidget(Label177);
    credits->addWidget(Label178, 1);
    head->addWidget(Label3);
    head->addWidget(Label176);
    head->addLayout(credits);
    lay->addLayout(head);

    auto* menuBox = Make<TLayout>(MultiView1, QStringLiteral("LayoutMenu"));
    auto* entries = new QVBoxLayout(menuBox);
    entries->setContentsMargins(0, 0, 0, 0);
    entries->setSpacing(0);
    static const char* const captions[] = {"New plug", "My plugs", "Add a site account", "My site accounts",
                                           "Instant post", "Posting jobs", "Control panel", "Reports", "Logs"};
    for (int i = 1; i <= 9; ++i) {
        auto* item = Make<TListBoxItem>(menuBox, QStringLiteral("MMenu%1").arg(i));
        item->setText(QLatin1String(captions[i - 1]));
        item->setMinimumHeight(34);
        entries->addWidget(item);
        // Every entry closes the menu first; the entry's own handler (connected by
        // the part that owns its page) runs after this one.
        connect(item, &QPushButton::clicked, this, &TAccountPages::CloseSideMenu);
    }
    lay->addWidget(menuBox);
    // The main menu panel is the window's (the site catalogue fills it); it
    // shows only while a user is signed in.
    Panel4 = Form->Ctl<QWidget>(QStringLiteral("Panel4"));
    lay->addStretch(1);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(12, 0, 12, 0);
    auto* Button31 = Make<TButton>(MultiView1, QStringLiteral("Button31"));
    Button31->setText(QStringLiteral("Refresh"));
    auto* Button32 = Make<TButton>(MultiView1, QStringLiteral("Button32"));
    Button32->setText(QStringLiteral("Sign out"));
    bottom->addWidget(Button31);
    bottom->addWidget(Button32);
    lay->addLayout(bottom);
    connect(Button31, &QPushButton::clicked, this, [this] {
        CloseSideMenu();
        Button31Click();
    });
    connect(Button32, &QPushButton::clicked, this, &TAccountPages::Button32Click);

    // The opener sits at the left of the top bar when there is one.
    QWidget* bar = Form->Ctl<QWidget>(QStringLiteral("TopBar"));
    Panel20 = Make<TPanel>(bar ? bar : Form, QStringLiteral("Panel20"));
    Panel20->setFixedSize(40, 40);
    auto* pl = new QHBoxLayout(Panel20);
    pl->setContentsMargins(0, 0, 0, 0);
    Image74 = Make<TImage>(Panel20, QStringLiteral("Image74"));
    Image74->setText(QString::fromUtf8("\xE2\x98\xB0"));  // the usual three-line menu sign
    Image74->setAlignment(Qt::AlignCenter);
    Image74->setStyleSheet(QStringLiteral("font-size: 22px;"));
    pl->addWidget(Image74);
    if (bar && bar->layout()) {
        if (auto* bl = qobject_cast<QBoxLayout*>(bar->layout())) bl->insertWidget(0, Panel20);
        else bar->layout()->addWidget(Panel20);
    } else {
        // Right of the top bar's logo.
        Panel20->move(bar ? 170 : 0, 0);
        Panel20->raise();
    }
    connect(Image74, &TImage::clicked, this, [this] {
        if (!MenuHasOpener) return;
        if (SideMenuOpen()) CloseSideMenu();
        else OpenSideMenu();
    });
}

void TAccountPages::OpenSideMenu() {
    if (Form->LoggedIn) static_cast<TMultiView*>(MultiView1)->ShowMaster();
}

void TAccountPages::CloseSideMenu() { static_cast<TMultiView*>(MultiView1)->HideMaster(); }

bool TAccountPages::SideMenuOpen() const { return MultiView1->isVisible(); }
