// The home page (tab 4): the day's work (HomeFigures) above the three ways to
// buy credits; and the contact page (tab 9).
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSlider>
#include <QVBoxLayout>

#include "account/AccountCore.h"
#include "account/AccountPages.h"
#include "account/AccountUi.h"
#include "account/HomeFigures.h"
#include "app/Unit1.h"
#include "i18n/Translater.h"

namespace {
// Builds a framed panel of at least 280×200 with a bold title at the top and hands its vertical
// layout back through body. The layout is installed on the panel, so callers reach the panel as
// body->parentWidget(). Each call overwrites body.
TPanel* paymentPanel(QWidget* parent, const QString& name, const QString& titleName, const QString& title,
                     QVBoxLayout*& body) {
    auto* p = Make<TPanel>(parent, name);
    p->setFrameShape(QFrame::StyledPanel);
    p->setMinimumSize(280, 200);
    body = new QVBoxLayout(p);
    body->setContentsMargins(14, 10, 14, 10);
    body->setSpacing(5);
    auto* t = Make<TLabel>(p, titleName);
    t->setText(title);
    t->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold;"));
    body->addWidget(t);
    return p;
}

// The pay button and its help side by side.
QHBoxLayout* buttonRow(QWidget* pay, QWidget* help) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // The pay button takes stretch 1 and so gets all spare width; the help button keeps its own
    // size.
    row->addWidget(pay, 1);
    row->addWidget(help);
    return row;
}

// The slider runs from 6 to 89 and starts at 12. The position is not an amount: every reader
// passes value() through AccountCore::Amount first.
TTrackBar* amountSlider(QWidget* parent, const QString& name) {
    auto* s = Make<TTrackBar>(parent, name);
    s->setOrientation(Qt::Horizontal);
    s->setRange(6, 89);
    s->setValue(12);
    return s;
}
} // namespace

// Lays out page 4 top to bottom. It creates widgets, connects signals and appends a translation
// hook each time it runs, so it is meant to run once per page.
void TAccountPages::BuildHomePage() {
    QWidget* page = Form->Page(4);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(24, 16, 24, 16);
    outer->setSpacing(6);
    // Built before the heading is added, so anything it places in outer comes above the payment
    // panels.
    Home = new THomeFigures(Form, page, outer);
    outer->addSpacing(14);
    auto* intro = Make<TLabel>(page, QStringLiteral("Label128"));
    intro->setText(QStringLiteral("Buy credits"));
    intro->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    outer->addWidget(intro);
    auto* row = new QHBoxLayout;
    row->setSpacing(20);
    outer->addLayout(row);
    // The final stretch takes the leftover height and keeps the content at the top of the page.
    outer->addStretch(1);

    // The three panels share this pointer. Each paymentPanel call resets it, so the widgets added
    // after a call land in the newest panel.
    QVBoxLayout* body = nullptr;
    // Card
    row->addWidget(paymentPanel(page, QStringLiteral("PanelCard"), QStringLiteral("Label131"), QStringLiteral("Card"), body));
    TrackBar1 = amountSlider(body->parentWidget(), QStringLiteral("TrackBar1"));
    Label136 = Make<TLabel>(body->parentWidget(), QStringLiteral("Label136"));
    auto* Button10 = Make<TButton>(body->parentWidget(), QStringLiteral("Button10"));
    Button10->setText(QStringLiteral("Pay by card"));
    auto* Button12 = Make<TButton>(body->parentWidget(), QStringLiteral("Button12"));
    Button12->setText(QStringLiteral("Help"));
    auto* Label134 = Make<TLabel>(body->parentWidget(), QStringLiteral("Label134"));
    Label134->setWordWrap(true);
    Label134->setText(QStringLiteral("Pay with a bank card on the secure payment page."));
    body->addWidget(Label134);
    // The stretch sits between the description and the amount controls, which pushes the amount
    // label, slider and buttons to the bottom of the panel.
    body->addStretch(1);
    body->addWidget(Label136);
    body->addWidget(TrackBar1);
    body->addLayout(buttonRow(Button10, Button12));
    // PayPal
    row->addWidget(paymentPanel(page, QStringLiteral("PanelPaypal"), QStringLiteral("Label132"), QStringLiteral("PayPal"), body));
    TrackBar2 = amountSlider(body->parentWidget(), QStringLiteral("TrackBar2"));
    Label138 = Make<TLabel>(body->parentWidget(), QStringLiteral("Label138"));
    auto* Button11 = Make<TButton>(body->parentWidget(), QStringLiteral("Button11"));
    Button11->setText(QStringLiteral("Pay with PayPal"));
    auto* Button13 = Make<TButton>(body->parentWidget(), QStringLiteral("Button13"));
    Button13->setText(QStringLiteral("Help"));
    auto* Label135 = Make<TLabel>(body->parentWidget(), QStringLiteral("Label135"));
    Label135->setWordWrap(true);
    Label135->setText(QStringLiteral("Pay from your PayPal account."));
    body->addWidget(Label135);
    body->addStretch(1);
    body->addWidget(Label138);
    body->addWidget(TrackBar2);
    body->addLayout(buttonRow(Button11, Button13));
    // SMS
    row->addWidget(paymentPanel(page, QStringLiteral("PanelSms"), QStringLiteral("Label133"), QStringLiteral("SMS"), body));
    auto* Label140 = Make<TLabel>(body->parentWidget(), QStringLiteral("Label140"));
    Label140->setWordWrap(true);
    Label140->setText(QStringLiteral("Buy credits with a text message."));
    auto* Button9 = Make<TButton>(body->parentWidget(), QStringLiteral("Button9"));
    Button9->setText(QStringLiteral("Pay by SMS"));
    body->addStretch(1);
    body->addWidget(Label140);
    body->addWidget(Button9);

    connect(TrackBar1, &QSlider::valueChanged, this, &TAccountPages::TrackBar1Change);
    connect(TrackBar2, &QSlider::valueChanged, this, &TAccountPages::TrackBar2Change);
    connect(Button10, &QPushButton::clicked, this, &TAccountPages::Button10Click);
    connect(Button11, &QPushButton::clicked, this, &TAccountPages::Button11Click);
    connect(Button9, &QPushButton::clicked, this, &TAccountPages::Button9Click);
    // Both help buttons share one handler and open the same HelpUrl.
    connect(Button12, &QPushButton::clicked, this, &TAccountPages::HelpClick);
    connect(Button13, &QPushButton::clicked, this, &TAccountPages::HelpClick);
    // The amount labels carry the catalogue's VAT text: set them again after a language change.
    Form->AfterTranslationHooks.append([this] {
        TrackBar1Change();
        TrackBar2Change();
    });
    // setValue(12) ran before the connections, so no valueChanged fired. These calls fill both
    // labels for the start position.
    TrackBar1Change();
    TrackBar2Change();
}

// Builds a grid on page 9 with one column per entry: the image goes in row 0 and its caption in
// row 1. Clicking an image opens that entry's URL.
void TAccountPages::BuildContactPage() {
    QWidget* page = Form->Page(9);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(40, 40, 40, 40);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(30);
    grid->setVerticalSpacing(10);
    outer->addLayout(grid);
    outer->addStretch(1);
    // url is a plain function pointer, so FaqUrl, ContactUrl and SocialUrl must be static members.
    // Two entries share ContactUrl.
    struct Link { const char* image; const char* label; const char* caption; QString (*url)(); };
    const Link links[] = {
        {"Image59", "Label147", "Questions and answers", &TAccountPages::FaqUrl},
        {"Image60", "Label148", "Write to us", &TAccountPages::ContactUrl},
        {"Image61", "Label149", "Report a problem", &TAccountPages::ContactUrl},
        {"Image58", "Label150", "Follow us", &TAccountPages::SocialUrl},
    };
    int col = 0;
    for (const Link& l : links) {
        auto* img = Make<TImage>(page, QLatin1String(l.image));
        img->setFixedSize(96, 96);
        img->setAlignment(Qt::AlignCenter);
        img->setFrameShape(QFrame::StyledPanel);
        // The glyph follows the column. Column 0 gets "?", column 3 gets its own sign, and columns
        // 1 and 2 share a third.
        img->setText(QString::fromUtf8(col == 0 ? "?" : col == 3 ? "\xE2\x98\x85" : "\xE2\x9C\x89"));
        img->setStyleSheet(QStringLiteral("font-size: 40px; color: #1f6fb2;"));
        auto* lab = Make<TLabel>(page, QLatin1String(l.label));
        lab->setText(QLatin1String(l.caption));
        lab->setAlignment(Qt::AlignCenter);
        grid->addWidget(img, 0, col, Qt::AlignCenter);
        grid->addWidget(lab, 1, col, Qt::AlignCenter);
        // Copying the pointer keeps the lambda from holding a reference to l. l points into the
        // local array, which is gone once the function returns.
        auto url = l.url;
        connect(img, &TImage::clicked, this, [this, url] { OpenLink(url()); });
        ++col;
    }
}

// The VAT text is fetched only when Form->Translater exists; otherwise it is empty. If Amount
// returns 10, the label reads "10 EURO + " followed by the "vat" message.
void TAccountPages::TrackBar1Change() {
    const QString vat = Form->Translater ? Form->MessageText(QStringLiteral("vat")) : QString();
    Label136->setText(QString::number(AccountCore::Amount(TrackBar1->value())) + QStringLiteral(" EURO + ") + vat);
}

// Same amount formula as TrackBar1Change, but with no VAT suffix.
void TAccountPages::TrackBar2Change() {
    Label138->setText(QString::number(AccountCore::Amount(TrackBar2->value())) + QStringLiteral(" EURO"));
}

// Reads slider 1 at click time and sends the signed-in user's id and email together with the
// amount.
void TAccountPages::Button10Click() {
    OpenLink(CardPaymentUrl(Form->CurrentUser.id, Form->CurrentUser.email, AccountCore::Amount(TrackBar1->value())));
}

// The PayPal URL gets only the email and the amount from slider 2, not the user id.
void TAccountPages::Button11Click() {
    OpenLink(PayPalUrl(Form->CurrentUser.email, AccountCore::Amount(TrackBar2->value())));
}

void TAccountPages::Button9Click() { OpenLink(SmsUrl(Form->CurrentUser.id)); }

void TAccountPages::HelpClick() { OpenLink(HelpUrl()); }
