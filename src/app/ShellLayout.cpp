// Building the window's own controls: top bar, page container, status strip,
// message bar, busy overlay, shading panel, options panel and the logs page.
#include <QComboBox>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QTimer>
#include <QVariantAnimation>

#include "app/ShellWidgets.h"
#include "app/Unit1.h"
#include "account/AccountPages.h"
#include "config/Config.h"

namespace {

// One style sheet for the whole form; its #name selectors match the object names given through
// Make and looked up by Ctl, so renaming a control drops its style.
const char* kStyle = R"(
TForm1 { background: #f4f6fa; }
QWidget { font-family: "DejaVu Sans"; font-size: 10pt; color: #1f2937; }
#TopBar { background: #1b2232; }
#TopBar QLabel { color: #e7ebf3; background: transparent; }
#LabelHeader { font-size: 12pt; font-weight: bold; }
#TopBar QToolButton { color: #c3cbdb; background: transparent; border: none; border-radius: 6px; font-size: 13pt; }
#TopBar QToolButton:hover { background: #2e3850; color: white; }
#SpeedButton14:hover { background: #d83a42; color: white; }
#StatusStrip { background: #e9edf4; border-top: 1px solid #d7dde8; }
#Label175 { color: #7a8599; font-size: 9pt; }
#Label152 { font-size: 9pt; }
#SpeedButtonClearF { background: transparent; border: 1px solid #c6cfdd; border-radius: 6px; padding: 3px 10px; color: #3a4a63; }
#SpeedButtonClearF:hover { background: #dde6f3; }
QPushButton { background: #1e6fd9; color: white; border: none; border-radius: 6px; padding: 6px 16px; }
QPushButton:hover { background: #2b7ff0; }
QPushButton:pressed { background: #165bb5; }
QPushButton:disabled { background: #a9bedd; color: #eef3fa; }
QPushButton:flat { background: transparent; color: #1f2937; text-align: left; padding: 6px 10px; }
QPushButton:flat:hover { background: #e3e9f3; }
QLineEdit { background: white; border: 1px solid #c9d1de; border-radius: 6px; padding: 5px 8px; selection-background-color: #1e6fd9; }
QLineEdit:focus { border: 1px solid #1e6fd9; }
QPlainTextEdit, QTextEdit, QListWidget { background: white; border: 1px solid #c9d1de; border-radius: 6px; }
#Panel6 { background: rgba(12, 18, 32, 150); }
#Panel_Options { background: white; border: 1px solid #cfd6e2; border-radius: 10px; }
#LabelOptionsTitle { font-size: 13pt; font-weight: bold; }
#Panel3 { background: white; border: 1px solid #cfd6e2; border-radius: 10px; }
#LogsBar QToolButton { background: transparent; border: 1px solid #c9d1de; border-radius: 6px; padding: 4px 12px; }
#LogsBar QToolButton:hover { background: #e3e9f3; }
)";

// A 150×32 logo: a gradient rounded square with a white initial, then the program's name in light,
// letter-spaced text.
QPixmap logoPixmap() {
    QPixmap pm(150, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 28, 28);
    g.setColorAt(0, QColor(0x2f, 0x8c, 0xff));
    g.setColorAt(1, QColor(0x14, 0x5a, 0xc4));
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(2, 2, 28, 28), 7, 7);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(18);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(2, 2, 28, 28), Qt::AlignCenter, QStringLiteral("Z"));
    f.setPixelSize(16);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    p.setFont(f);
    p.setPen(QColor(0xe7, 0xeb, 0xf3));
    p.drawText(QRectF(38, 0, 112, 32), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("ZANTIRO"));
    return pm;
}

QPixmap gearPixmap() {
    QPixmap pm(28, 28);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(14, 14);
    const QColor c(0x4a, 0x58, 0x70);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // Eight teeth, each turned 45° further, close the circle (8 × 45 = 360); a filled disc and a
    // hub in the strip's background colour go on top.
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.rotate(i * 45);
        p.drawRoundedRect(QRectF(-2.5, -12, 5, 6), 1.5, 1.5);
        p.restore();
    }
    p.drawEllipse(QPointF(0, 0), 8.5, 8.5);
    p.setBrush(QColor(0xe9, 0xed, 0xf4));
    p.drawEllipse(QPointF(0, 0), 3.5, 3.5);
    return pm;
}

} // namespace

// The icons of the message kinds: 15 = information, 14 = alert.
QPixmap ShellIcon(int index) {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Any index other than 14 draws the information look.
    const bool alert = index == 14;
    p.setPen(Qt::NoPen);
    p.setBrush(alert ? QColor(Qt::white) : QColor(0x0b, 0x5c, 0xad));
    p.drawEllipse(QRectF(1, 1, 22, 22));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(15);
    p.setFont(f);
    p.setPen(alert ? QColor(0xda, 0x24, 0x2c) : QColor(Qt::white));
    p.drawText(QRectF(1, 1, 22, 22), Qt::AlignCenter, alert ? QStringLiteral("!") : QStringLiteral("i"));
    return pm;
}

void TForm1::BuildShell() {
    setAttribute(Qt::WA_StyledBackground);
    // Fixed size: every control below is placed at absolute coordinates.
    setFixedSize(DesignWidth, DesignHeight);
    setStyleSheet(QString::fromUtf8(kStyle));

    TabControl1 = new QStackedWidget(this);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    // Pages span y 40 to 725, between the 40-pixel top bar and the strip that starts at 725.
    TabControl1->setGeometry(0, 40, DesignWidth, 685);
    // Fourteen pages, indices 0 to 13, covering every tab index used in the page table.
    for (int i = 0; i < 14; ++i) TabControl1->addWidget(new TTabItem(TabControl1, QStringLiteral("TabItem%1").arg(i + 1)));
    // Every page change hides the message bar and updates the clear button.
    connect(TabControl1, &QStackedWidget::currentChanged, this, [this] { TabControl1Change(); });

    BuildTopBar();
    // Runs after TabControl1 exists, since it puts its controls on Page(6).
    BuildLogsPage();

    // Status strip along the bottom: options gear and its hint, clear-fields button, version.
    auto* strip = Make<TPanel>(this, "StatusStrip");
    strip->setGeometry(0, 725, DesignWidth, 40);
    auto* gear = Make<TImage>(this, "Image62");
    gear->setPixmap(gearPixmap());
    gear->setAlignment(Qt::AlignCenter);
    gear->setGeometry(8, 731, 30, 30);
    gear->installEventFilter(this);   // the hint follows the pointer
    // Tag 5 is what Panel6Click recognises as the options panel.
    connect(gear, &TImage::clicked, this, [this] { OpenDialogPanel(Ctl(QStringLiteral("Panel_Options")), 5); });
    auto* hint = Make<TLabel>(this, "Label152");
    hint->setGeometry(44, 731, 200, 30);
    hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    HintFade = new QVariantAnimation(this);
    HintFade->setStartValue(0.0);
    // Both ends are 0 here, so running the fade unchanged keeps the hint invisible.
    HintFade->setEndValue(0.0);
    connect(HintFade, &QVariantAnimation::valueChanged, hint, [hint](const QVariant& v) {
        // Maps the animated 0..1 value onto alpha 0..255, e.g. 0.5 gives 127.
        const int a = int(v.toDouble() * 255);
        hint->setStyleSheet(QStringLiteral("color: rgba(58, 74, 99, %1);").arg(a));
    });
    auto* clear = Make<TSpeedButton>(this, "SpeedButtonClearF");
    clear->setGeometry(760, 732, 150, 28);
    clear->setCursor(Qt::PointingHandCursor);
    // Hidden until UpdateClearButton shows it for a page with fields.
    clear->hide();
    // A page's discard guard can refuse, and its fields then stay as they are.
    connect(clear, &QToolButton::clicked, this, [this] {
        if (MayDiscard(CurrentPage)) ClearPage(CurrentPage);
    });
    auto* version = Make<TLabel>(this, "Label175");
    version->setText(QStringLiteral("v "));
    version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    version->setGeometry(920, 731, 90, 30);

    // The signed-in side panel; the lists part fills it, the sign-in shows it.
    auto* p4 = Make<TPanel>(this, "Panel4");
    p4->setGeometry(1030, 60, 265, 640);
    p4->hide();

    // Created after the strip and side panel, so as a later sibling it stacks above them; the
    // options panel, message bar and busy overlay are built after it and so stack above it.
    auto* shade = Make<TPanel>(this, "Panel6");
    shade->setAttribute(Qt::WA_StyledBackground);
    // Covers everything under the top bar, so the top bar stays usable while a dialog is open.
    shade->setGeometry(0, 40, DesignWidth, DesignHeight - 40);
    shade->setProperty("Tag", 0);
    // A click on the shade closes the open dialog as Panel6Click decides.
    connect(shade, &TPanel::clicked, this, [this] { Panel6Click(); });
    shade->hide();

    BuildOptionsPanel();
    BuildMessageBar();
    BuildBusyOverlay();
}

void TForm1::BuildTopBar() {
    auto* bar = Make<TPanel>(this, "TopBar");
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setGeometry(0, 0, DesignWidth, 40);
    bar->installEventFilter(this);
    auto* logo = Make<TImage>(bar, "Image47");
    logo->setPixmap(logoPixmap());
    logo->setGeometry(10, 4, 150, 32);
    connect(logo, &TImage::clicked, this, [this] {
        // Signed in, the logo leads home; otherwise it leads to the sign-in page.
        if (LoggedIn) ShowPage(QStringLiteral("user_home"));
        else Account->ShowLoginPage();
    });
    auto* header = Make<TLabel>(bar, "LabelHeader");
    header->setAlignment(Qt::AlignCenter);
    header->setGeometry(220, 0, DesignWidth - 440, 40);
    header->installEventFilter(this);
    struct B { const char* name; const char* glyph; int x; };
    // Buttons sit 36 pixels apart from the right edge (114, 78, 42), each 34 wide.
    for (const B& b : {B{"SpeedButton15", "?", DesignWidth - 114}, B{"SpeedButton16", "\u2013", DesignWidth - 78},
                       B{"SpeedButton14", "\u2715", DesignWidth - 42}}) {
        auto* sb = Make<TSpeedButton>(bar, QLatin1String(b.name));
        sb->setText(QString::fromUtf8(b.glyph));
        sb->setGeometry(b.x, 5, 34, 30);
        sb->setCursor(Qt::PointingHandCursor);
        // NoFocus so a click does not take the focus away from the field being edited.
        sb->setFocusPolicy(Qt::NoFocus);
    }
    connect(Ctl<QToolButton>(QStringLiteral("SpeedButton15")), &QToolButton::clicked, this,
            [this] { ShowPage(QStringLiteral("contactus")); });
    connect(Ctl<QToolButton>(QStringLiteral("SpeedButton16")), &QToolButton::clicked, this, [this] {
        // Minimising works only through a host window; without one the click does nothing.
        if (Host) Host->showMinimized();
    });
    connect(Ctl<QToolButton>(QStringLiteral("SpeedButton14")), &QToolButton::clicked, this, [this] {
        // Closes the host when it is showing, otherwise the form itself.
        if (Host && Host->isVisible()) Host->close();
        else close();
    });
}

void TForm1::BuildMessageBar() {
    auto* bar = Make<TRectangle>(this, "Rectangle6");
    bar->setAttribute(Qt::WA_StyledBackground);
    // Parked hidden at y 760, below the strip; ShowMessageBar slides it up to 727, over the strip.
    bar->setGeometry(-1, 760, 1021, 40);
    connect(bar, &TRectangle::clicked, this, [this] { Rectangle6Click(); });
    bar->setProperty("Tag", QString());
    auto* glyph = Make<TImage>(bar, "Glyph1");
    glyph->setGeometry(14, 8, 24, 24);
    // Mouse-transparent so clicks on the glyph or text reach the bar's clicked signal.
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* text = Make<TLabel>(bar, "Label40");
    text->setGeometry(48, 0, 920, 40);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* close = Make<TSpeedButton>(bar, "SpeedButton26");
    close->setText(QStringLiteral("\u2715"));
    close->setGeometry(978, 6, 30, 28);
    close->setFocusPolicy(Qt::NoFocus);
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QToolButton::clicked, this, [this] { HideGlobalMsg(); });
    bar->hide();
    Timer4 = new QTimer(this);
    Timer4->setObjectName(QStringLiteral("Timer4"));
    // Stopped in its own timeout, so each timed message hides once.
    connect(Timer4, &QTimer::timeout, this, [this] {
        Timer4->stop();
        HideGlobalMsg();
    });
    BarSlide = new QPropertyAnimation(bar, "pos", this);
    BarSlide->setDuration(400);
    // ShowMessageBar supplies the start and end points on each show.
    BarSlide->setEasingCurve(QEasingCurve::OutCubic);
}

void TForm1::BuildBusyOverlay() {
    auto* panel = Make<TPanel>(this, "Panel3");
    panel->setAttribute(Qt::WA_StyledBackground);
    // Centred in the form: x = (width − 280) / 2, y = (height − 110) / 2.
    panel->setGeometry((DesignWidth - 280) / 2, (DesignHeight - 110) / 2, 280, 110);
    auto* spin = new TAniIndicator(panel, QStringLiteral("AniIndicator3"));
    // The 50-pixel indicator is centred in the 280-wide panel: (280 − 50) / 2 = 115.
    spin->setGeometry(115, 12, 50, 50);
    auto* label = Make<TLabel>(panel, "Label23");
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setGeometry(10, 64, 260, 38);
    // Hidden until ShowBusy.
    panel->hide();
}

void TForm1::BuildOptionsPanel() {
    auto* panel = Make<TPanel>(this, "Panel_Options");
    panel->setAttribute(Qt::WA_StyledBackground);
    // Tag 5 matches the tag the gear passes to OpenDialogPanel.
    panel->setProperty("Tag", 5);
    panel->setGeometry((DesignWidth - 440) / 2, 160, 440, 372);
    auto* title = Make<TLabel>(panel, "LabelOptionsTitle");
    title->setGeometry(24, 16, 392, 30);
    int y = 58;
    // Places each box 34 pixels below the last, starting at y 58; a given pointer into MainConfig
    // receives 1 or 0 on every toggle, and the settings are written when the panel closes.
    const auto box = [&](const char* name, int* value) {
        auto* c = Make<TCheckBox>(panel, QLatin1String(name));
        c->setGeometry(24, y, 392, 28);
        y += 34;
        if (value) connect(c, &QCheckBox::toggled, this, [value](bool on) { *value = on ? 1 : 0; });
        return c;
    };
    box("CheckBox15", &MainConfig.auto_login);
    box("CheckBox12", &MainConfig.save_user);
    box("CheckBox14", &MainConfig.save_password);
    box("CheckBox11", &MainConfig.check_update);
    // After the four boxes y is 58 + 4 × 34 = 194; the gap puts the language row at 200.
    y += 6;
    auto* langLabel = Make<TLabel>(panel, "LabelLanguage");
    langLabel->setGeometry(24, y, 220, 28);
    auto* combo = Make<TComboBox>(panel, "ComboBox12");
    combo->addItems({QStringLiteral("RO"), QStringLiteral("EN"), QStringLiteral("DE"), QStringLiteral("FR")});
    // No language is selected at first; setting one later emits currentIndexChanged and runs
    // ComboBox12Change.
    combo->setCurrentIndex(-1);
    combo->setGeometry(296, y, 120, 28);
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { ComboBox12Change(); });
    y += 46;
    // CheckBox1 lands at y 246 and has no MainConfig field; its toggle goes to CheckBox1Change.
    auto* autoScale = box("CheckBox1", nullptr);
    connect(autoScale, &QCheckBox::toggled, this, [this] { CheckBox1Change(); });
    auto* scaleLabel = Make<TLabel>(panel, "Label180");
    scaleLabel->setGeometry(24, y, 392, 24);
    y += 28;
    auto* track = Make<TTrackBar>(panel, "TrackBar3");
    track->setOrientation(Qt::Horizontal);
    track->setRange(5, 30);
    track->setSingleStep(1);
    track->setPageStep(1);
    // Range 5 to 30 in steps of one for both single and page moves, starting at 10; the bar sits
    // at y 308 and ends at 336, inside the 372-high panel.
    track->setValue(10);
    track->setTracking(false);   // a change is reported when the thumb is released
    track->setGeometry(24, y, 392, 28);
    connect(track, &QSlider::valueChanged, this, [this] { TrackBar3Change(); });
    // sliderMoved reports each position while dragging; valueChanged, with tracking off, reports
    // only the value on release.
    connect(track, &QSlider::sliderMoved, this, [this](int v) { TrackBar3Tracking(v); });
    panel->hide();
}

void TForm1::BuildLogsPage() {
    // Tab 6 is the one the page table gives the logs page key.
    TTabItem* page = Page(6);
    auto* bar = Make<TLayout>(page, "LogsBar");
    bar->setGeometry(20, 16, 979, 34);
    int x = 0;
    for (int i = 4; i <= 7; ++i) {
        auto* sb = Make<TSpeedButton>(bar, QStringLiteral("SpeedButton%1").arg(i));
        // Buttons at x 0, 160, 320 and 480 within the bar, 150 wide with 10-pixel gaps.
        sb->setGeometry(x, 0, 150, 32);
        sb->setCursor(Qt::PointingHandCursor);
        x += 160;
        connect(sb, &QToolButton::clicked, this, [this, sb] { LogsButtonClick(sb); });
    }
    auto* del = Make<TButton>(page, "Button33");
    // 849 + 150 = 999, the bar's right edge (20 + 979), so Button33 lines up with it.
    del->setGeometry(849, 16, 150, 32);
    connect(del, &QPushButton::clicked, this, [this, del] { LogsButtonClick(del); });
    auto* memo = Make<TMemo>(page, "Memo3");
    memo->setReadOnly(true);
    // The read-only memo spans y 60 to 665, inside the 685-high page.
    memo->setGeometry(20, 60, 979, 605);
}
