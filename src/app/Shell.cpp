// Shell facilities used by every page: page switching, the message bar, the
// busy overlay, confirmations, dialog panels and clearing a page's fields.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>

#include "account/AccountPages.h"
#include "app/ShellWidgets.h"
#include "app/Unit1.h"
#include "config/Config.h"
#include "config/Paths.h"
#include "i18n/Translater.h"

QPixmap ShellIcon(int index);

namespace {

// The caption of a control whatever its kind (menu entries, labels, tab pages).
QString captionOf(QObject* o) {
    // Tab pages answer through their own text(); any other control is read through its "text"
    // property, which gives an empty string when it has none.
    if (!o) return QString();
    if (auto* t = qobject_cast<TTabItem*>(o)) return t->text();
    return o->property("text").toString();
}

// Empties one input field whatever its kind.
void clearField(QWidget* w) {
    if (!w) return;
    // Tried from the most specific kind down; an editable combo loses only its typed text, a fixed
    // one its selection (index -1). The last resort is a "clear" slot or invokable on the widget,
    // else the first QLineEdit found inside it.
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->clear();
    else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) m->clear();
    else if (auto* t = qobject_cast<QTextEdit*>(w)) t->clear();
    else if (auto* l = qobject_cast<QListWidget*>(w)) l->clear();
    else if (auto* c = qobject_cast<QComboBox*>(w)) c->isEditable() ? c->clearEditText() : c->setCurrentIndex(-1);
    else if (!QMetaObject::invokeMethod(w, "clear"))
        if (auto* inner = w->findChild<QLineEdit*>()) inner->clear();
}

} // namespace

// The static_cast holds because BuildShell fills TabControl1 only with TTabItem pages; an index
// out of range gives null.
TTabItem* TForm1::Page(int index) const { return static_cast<TTabItem*>(TabControl1->widget(index)); }

// --- pages ---

namespace {
// How a page's header text is found: a translated message, the caption of a side-menu control, or
// none.
enum class Title { Message, Menu, None };
struct PageRow {
    const char* key;
    Title kind;
    const char* title;   // message key or side-menu entry name
    // Index into TabControl1; several keys may share one tab, e.g. flist, flistmanage, plist and
    // rlist all use 1.
    int tab;
};
const PageRow kPageRows[] = {
    {"flist", Title::Menu, "MMenu4", 1},
    {"flistmanage", Title::Message, "PAGE_FLISTMNG", 1},
    {"plist", Title::Menu, "MMenu2", 1},
    {"rlist", Title::Menu, "MMenu8", 1},
    {"jobslist", Title::Menu, "MMenu6", 13},
    {"addp", Title::Message, "PAGE_ADDP", 5},
    {"modp", Title::Message, "modplug", 5},
    {"instantpost", Title::Message, "PAGE_INSTPOST", 8},
    {"cpanel", Title::Message, "PAGE_CPANEL", 7},
    {"mnglogs", Title::Message, "PAGE_LOGS", 6},
    {"addw", Title::Message, "PAGE_ADDFEEDER", 2},
    {"edit_website", Title::Message, "PAGE_EDITW", 2},
    {"user_home", Title::Message, "PAGE_HOME", 4},
    {"login", Title::None, "", 0},
    {"register", Title::Message, "PAGE_NEWACC", 10},
    {"resetpass", Title::Message, "PAGE_RESETP", 3},
    {"contactus", Title::Message, "PAGE_CONTACT", 9},
    {"autosetup", Title::Message, "PAGE_ACONFIG", 11},
    {"sendlinks", Title::Message, "PAGE_SENDLINKS", 12},
};

// Linear search; the first row whose key matches wins, nullptr when none does.
const PageRow* FindPageRow(const QString& key) {
    for (const PageRow& r : kPageRows)
        if (key == QLatin1String(r.key)) return &r;
    return nullptr;
}
}  // namespace

QString TForm1::PageTitle(const QString& key) const {
    const PageRow* row = FindPageRow(key);
    if (!row) return {};
    // const_cast because MessageText is declared non-const.
    if (row->kind == Title::Message) return const_cast<TForm1*>(this)->MessageText(QLatin1String(row->title));
    // Menu titles copy the current caption of the named control, so they follow whatever text that
    // control holds now.
    if (row->kind == Title::Menu) return captionOf(Ctl<QObject>(QLatin1String(row->title)));
    return {};
}

bool TForm1::ShowPage(const QString& key) {
    const PageRow* row = FindPageRow(key);
    const QString old = CurrentPage;
    // Runs before the key is checked, so even an unknown key hides the message bar.
    HideGlobalMsg();
    // CurrentPage changes before the tab does, so currentChanged handlers such as TPageRefresh's
    // already see the new key and stop the refresh of the page left behind.
    CurrentPage = key;
    if (!row) {
        CurrentPage = old;
        // An unknown key restores the previous key and returns false, which lets Rectangle6Click
        // go on to try the link as a URL.
        return false;
    }
    if (auto* h = Ctl<QLabel>(QStringLiteral("LabelHeader"))) h->setText(PageTitle(key));
    // Emits currentChanged only when the index really changes, which then also runs
    // TabControl1Change.
    TabControl1->setCurrentIndex(row->tab);
    // Two keys share a tab (addw / edit_website): the clear button follows the key too.
    UpdateClearButton();

    const auto setCaption = [this](const char* button, const char* message) {
        if (auto* b = Ctl<QAbstractButton>(QLatin1String(button))) b->setText(MessageText(QLatin1String(message)));
    };
    const auto focus = [this](const char* name) {
        if (QWidget* w = Ctl(QLatin1String(name))) w->setFocus();
    };
    // Keys sharing a tab switch the submit button's caption between the add and the modify
    // message.
    if (key == QLatin1String("modp")) setCaption("Button4", "addpm");
    else if (key == QLatin1String("addw")) setCaption("Button2", "addp");
    else if (key == QLatin1String("edit_website")) setCaption("Button2", "addpm");
    else if (key == QLatin1String("login")) SetDefaultButton(QStringLiteral("Button1"));
    else if (key == QLatin1String("register")) {
        SetDefaultButton(QStringLiteral("Button14"));
        focus("CEdit25");
        // Shown for four seconds with no link ("0").
        ShowTimedMessage(QStringLiteral("default"), MessageText(QStringLiteral("NewAccountMsg")), 4, QStringLiteral("0"));
    } else if (key == QLatin1String("resetpass")) {
        SetDefaultButton(QStringLiteral("Button3"));
        focus("EditDesc1");
    }
    return true;
}

void TForm1::SetDefaultButton(const QString& name) {
    // Only these three buttons take part; a name outside them unmarks all three and leaves
    // DefButton as it was.
    for (const char* n : {"Button1", "Button14", "Button3"}) {
        auto* b = Ctl<QAbstractButton>(QLatin1String(n));
        if (!b) continue;
        if (auto* pb = qobject_cast<QPushButton*>(b)) pb->setDefault(name == QLatin1String(n));
        if (name == QLatin1String(n)) DefButton = b;
    }
}

void TForm1::TabControl1Change() {
    HideGlobalMsg();
    UpdateClearButton();
}

void TForm1::UpdateClearButton() {
    // Tab indices of pages with fields to clear; edit_website shares tab 2 with addw, so addw
    // shows the button and edit_website does not.
    static const QList<int> withFields = {2, 3, 5, 10, 11, 12};
    if (auto* b = Ctl(QStringLiteral("SpeedButtonClearF")))
        b->setVisible(withFields.contains(TabControl1->currentIndex()) && CurrentPage != QLatin1String("edit_website"));
}

// --- message bar ---

void TForm1::ShowMessageBar(const QString& kind, const QString& text, const QString& link1, const QString& link2) {
    auto* bar = Ctl<QWidget>(QStringLiteral("Rectangle6"));
    auto* label = Ctl<QLabel>(QStringLiteral("Label40"));
    auto* glyph = Ctl<QLabel>(QStringLiteral("Glyph1"));
    auto* close = Ctl<QWidget>(QStringLiteral("SpeedButton26"));
    // Stopped first, so a timer left from an earlier timed message can not hide this one;
    // ShowTimedMessage restarts it afterwards. The controls made by BuildMessageBar must exist.
    Timer4->stop();
    // Any other kind keeps the look of the previous message.
    if (kind == QLatin1String("default") || kind == QLatin1String("alert")) {
        const bool alert = kind == QLatin1String("alert");
        glyph->setPixmap(ShellIcon(alert ? 14 : 15));
        bar->setProperty("Kind", kind);
        bar->setProperty("Fill", alert ? 0xFFDA242Cu : 0xFFCDEFFFu);
        bar->setStyleSheet(alert ? QStringLiteral("#Rectangle6 { background: #DA242C; border-radius: 8px; }")
                                 : QStringLiteral("#Rectangle6 { background: #CDEFFF; border-radius: 8px; }"));
        label->setProperty("StyleLookup", alert ? QStringLiteral("Label1Style1") : QStringLiteral("Label152Style1"));
        label->setStyleSheet(alert ? QStringLiteral("color: white; font-weight: bold;") : QStringLiteral("color: #0b3954;"));
        close->setStyleSheet(alert ? QStringLiteral("QToolButton { color: white; background: transparent; border: none; }")
                                   : QStringLiteral("QToolButton { color: #0b3954; background: transparent; border: none; }"));
    }
    bar->show();
    bar->raise();
    BarSlide->stop();
    // Each show replays the slide from y 760 up to 727, restarting it if one was under way.
    BarSlide->setStartValue(QPoint(bar->x(), 760));
    BarSlide->setEndValue(QPoint(bar->x(), 727));
    bar->move(bar->x(), 760);
    BarSlide->start();

    label->setText(text);
    bar->setCursor(Qt::ArrowCursor);
    BarLink.clear();
    // "0" means no link; when both links are given the second wins, and the pointing cursor marks
    // the bar as clickable.
    if (link1 != QLatin1String("0")) {
        bar->setCursor(Qt::PointingHandCursor);
        BarLink = link1;
    }
    if (link2 != QLatin1String("0")) {
        bar->setCursor(Qt::PointingHandCursor);
        BarLink = link2;
    }
    // Tag holds the same link as BarLink, empty when there is none.
    bar->setProperty("Tag", BarLink);
}

void TForm1::ShowTimedMessage(const QString& kind, const QString& text, int seconds, const QString& link) {
    ShowMessageBar(kind, text, link, QStringLiteral("0"));
    // Negative seconds count as 0, which makes the timer fire on the next event loop pass and hide
    // the bar at once; 4 gives 4000 ms.
    Timer4->setInterval(qMax(0, seconds) * 1000);
    Timer4->start();
}

void TForm1::HideGlobalMsg() {
    auto* bar = Ctl<QWidget>(QStringLiteral("Rectangle6"));
    // Tolerates being called before BuildMessageBar has made the bar.
    if (!bar) return;
    if (BarSlide) BarSlide->stop();
    bar->hide();
    // Parked back at y 760 so the next slide starts from the bottom.
    bar->move(bar->x(), 760);
}

void TForm1::Rectangle6Click() {
    if (BarLink.isEmpty()) return;
    // A copy, since an action may show another message and so replace BarLink.
    const QString link = BarLink;
    // A link is tried in order as a registered action, a page key, then a URL; a URL goes to
    // OpenUrlHook when set, else to the desktop.
    if (const auto action = BarActions.value(link)) {
        HideGlobalMsg();
        action();
        return;
    }
    if (ShowPage(link)) return;
    // fromUserInput also accepts text without a scheme and turns it into a full URL.
    const QUrl url = QUrl::fromUserInput(link);
    if (!url.isValid()) return;
    if (OpenUrlHook) OpenUrlHook(url);
    else QDesktopServices::openUrl(url);
}

// --- busy overlay, confirmation, message box ---

void TForm1::ShowBusy(const QString& text) {
    // Expects the controls made by BuildBusyOverlay; the overlay stays up until HideBusy.
    auto* spin = Ctl<TAniIndicator>(QStringLiteral("AniIndicator3"));
    auto* panel = Ctl<QWidget>(QStringLiteral("Panel3"));
    spin->SetEnabled(true);
    panel->show();
    panel->raise();
    Ctl<QLabel>(QStringLiteral("Label23"))->setText(text);
}

void TForm1::HideBusy() {
    Ctl<TAniIndicator>(QStringLiteral("AniIndicator3"))->SetEnabled(false);
    Ctl<QWidget>(QStringLiteral("Panel3"))->hide();
}

bool TForm1::AskConfirmation(const QString& text, Ask kind) {
    // A set hook answers in place of any dialog box.
    if (ConfirmationHook) return ConfirmationHook(text);
    QMessageBox box(QMessageBox::Question, QStringLiteral("ZANTIRO"), text, QMessageBox::Ok | QMessageBox::Cancel,
                    DialogParent());
    // A destructive question defaults to Cancel so Enter does not confirm it; Escape cancels
    // either kind, and only Ok returns true.
    box.setDefaultButton(kind == Ask::Destructive ? QMessageBox::Cancel : QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

void TForm1::ShowModalMessage(const QString& text) {
    if (MessageBoxHook) return MessageBoxHook(text);
    // While starting, messages are collected in StartupNotes instead of opening a box.
    if (Starting) {
        StartupNotes << text;
        return;
    }
    // On the offscreen platform a modal box could not be answered, so the text goes to the log.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        qWarning("ZANTIRO message: %s", qPrintable(text));
        return;
    }
    QMessageBox::information(DialogParent(), QStringLiteral("ZANTIRO"), text);
}

bool TForm1::MayClose() {
    // Empty guards are skipped; the first guard that refuses stops the loop, so later guards are
    // not asked. With no guards the window may close.
    for (const auto& guard : CloseGuards)
        if (guard && !guard()) return false;
    return true;
}

bool TForm1::MayDiscard(const QString& key) {
    const auto guard = DiscardGuards.value(key);
    // A key with no guard may always be discarded.
    return !guard || guard();
}

// Both give an empty string while no translator is set.
QString TForm1::MessageText(const QString& key) { return Translater ? Translater->MessageText(key) : QString(); }
QString TForm1::PluralText(const QString& key, qint64 n) { return Translater ? Translater->PluralText(key, n) : QString(); }

// --- folders ---

void TForm1::ClearFolder(const QString& path) { Paths::EmptyFolder(path); }

// --- dialog panels ---

int TForm1::DialogTag() const {
    QWidget* shade = Ctl(QStringLiteral("Panel6"));
    // The open dialog's tag as stored by OpenDialogPanel; 0 when there is no shade.
    return shade ? shade->property("Tag").toInt() : 0;
}

bool TForm1::DialogShown() const {
    QWidget* shade = Ctl(QStringLiteral("Panel6"));
    QWidget* p11 = Ctl(QStringLiteral("Panel11"));
    // Panel11 counts as shown only with a positive y, since closing tag 7 parks it at y -800.
    return (shade && shade->isVisibleTo(this)) || (p11 && p11->y() > 0 && p11->isVisibleTo(this));
}

void TForm1::OpenDialogPanel(QWidget* panel, int tag) {
    QWidget* shade = Ctl(QStringLiteral("Panel6"));
    // A dialog opened over another keeps the focus the first one took over.
    if (!shade->isVisibleTo(this)) FocusBeforeDialog = focusWidget();
    // The tag tells Panel6Click which close action to run.
    shade->setProperty("Tag", tag);
    shade->show();
    shade->raise();
    // With no panel the shade itself is where the focus is kept.
    OpenPanel = panel ? panel : shade;
    if (panel) {
        // Every dialog panel shows a close button; it closes as a click on the shade does.
        auto* close = panel->findChild<TDialogCloseButton*>(QString(), Qt::FindDirectChildrenOnly);
        // Searched among direct children only, so each panel gets one close button however often
        // it opens, and its click is connected once.
        if (!close) {
            close = new TDialogCloseButton(panel);
            connect(close, &QAbstractButton::clicked, this, [this] { Panel6Click(); });
        }
        // Set on every opening, so it follows the current language.
        const QString tip = MessageText(QStringLiteral("dialogclose"));
        close->setToolTip(tip);
        close->setAccessibleName(tip);
        close->show();
        close->raise();
        panel->show();
        // A dialog panel inside a container (the plug view in its layout) comes up
        // with its container, above the shading panel.
        for (QWidget* w = panel; w && w != this; w = w->parentWidget()) w->raise();
    }
    FocusIntoDialog();
}

// The focus goes to the dialog's first control in tab order (or the panel
// itself when it has none), unless it is already inside.
void TForm1::FocusIntoDialog() {
    QWidget* panel = OpenPanel;
    if (!panel || !panel->isVisibleTo(this)) return;
    QWidget* f = focusWidget();
    if (f && (f == panel || panel->isAncestorOf(f)) && f->isVisibleTo(panel)) return;
    QWidget* target = panel;
    // Walks the focus chain from the panel until it comes back round, taking the first enabled,
    // visible descendant that accepts Tab focus.
    for (QWidget* w = panel->nextInFocusChain(); w && w != panel; w = w->nextInFocusChain()) {
        if (panel->isAncestorOf(w) && w->isVisibleTo(panel) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            target = w;
            break;
        }
    }
    // Raised around setFocus so DialogFocusChanged ignores the focus change this call causes.
    MovingFocus = true;
    target->setFocus(Qt::OtherFocusReason);
    MovingFocus = false;
}

// Tab or a click can not take the focus out of an open dialog to the page behind.
void TForm1::DialogFocusChanged(QWidget* now) {
    // Ignores focus in widgets outside the form, such as another top-level window, and any change
    // while no dialog is open.
    if (MovingFocus || !now || !OpenPanel || !DialogShown() || !isAncestorOf(now)) return;
    if (now == OpenPanel || OpenPanel->isAncestorOf(now)) return;
    FocusIntoDialog();
}

bool TForm1::SaveConfig(bool onceOnly) {
    if (WriteConfig()) return true;
    // With onceOnly a failure already told is not told again; without it every failure is told.
    if (onceOnly && ConfigFailureTold) return false;
    ConfigFailureTold = true;
    // The old file stays intact; the settings stay in effect for this run.
    const QString t = MessageText(QStringLiteral("confignotsaved"));
    // The translated text takes the settings path as %1; an empty translation falls back to the
    // English text.
    ShowMessageBar(QStringLiteral("alert"), t.isEmpty() ? QStringLiteral("The settings could not be saved.") : t.arg(ConfigPath()));
    return false;
}

void TForm1::Panel6Click() {
    QWidget* shade = Ctl(QStringLiteral("Panel6"));
    const int tag = DialogTag();
    bool closed = false;
    // Tag 5 is the options panel: closing it saves the settings, and a failed save still closes
    // it.
    if (tag == 5) {
        if (QWidget* p = Ctl(QStringLiteral("Panel_Options"))) p->hide();
        SaveConfig();
        closed = true;
    } else if (auto hook = DialogCloseHooks.value(tag)) {
        // A registered hook decides itself; returning false keeps the dialog and shade open.
        closed = hook();
    } else {
        // A dialog whose part registered no close action: just hide its panel.
        static const QMap<int, QString> panels = {
            {1, QStringLiteral("PanelExport")},  {2, QStringLiteral("PanelImageEditor")}, {3, QStringLiteral("PanelAdditionals")},
            {4, QStringLiteral("PanelGMaps")},   {6, QStringLiteral("PanelTranslate")},   {7, QStringLiteral("ViewPlugLayout")},
            {22, QStringLiteral("PanelImageEditor")}};
        if (panels.contains(tag)) {
            // Only tag 2 asks before hiding the image editor; tag 22 hides the same panel without
            // asking.
            if (tag == 2 && !AskConfirmation(MessageText(QStringLiteral("dialogcloseeditor")), Ask::Destructive)) return;
            if (QWidget* p = Ctl(panels.value(tag))) p->hide();
            // Moving Panel11 off screen is what makes DialogShown report it closed.
            if (tag == 7)
                if (QWidget* p11 = Ctl(QStringLiteral("Panel11"))) p11->move(p11->x(), -800);
            closed = true;
        }
    }
    // A tag with no hook and no entry above, e.g. 9, leaves everything open.
    if (!closed) return;
    if (shade) shade->hide();
    // The focus goes back where it was before the dialog opened.
    QWidget* back = FocusBeforeDialog;
    // Cleared before the focus moves, so DialogFocusChanged no longer pulls focus back into the
    // closed panel.
    OpenPanel = nullptr;
    FocusBeforeDialog = nullptr;
    if (back && back->isVisibleTo(this) && back->isEnabled()) {
        back->setFocus(Qt::OtherFocusReason);
    } else if (QWidget* f = focusWidget(); f && !f->isVisibleTo(this)) {
        // The control that had the focus is gone (a menu entry opened the
        // dialog): the focus must not stay on a hidden control of the closed
        // dialog, where a key would still press its buttons.
        f->clearFocus();
        setFocus(Qt::OtherFocusReason);
    }
}

// --- clearing a page ---

void TForm1::ClearPage(const QString& key) {
    const auto clear = [this](std::initializer_list<const char*> names) {
        // clearField skips names that are not found.
        for (const char* n : names) clearField(Ctl(QLatin1String(n)));
    };
    const auto focus = [this](const char* name) {
        if (QWidget* w = Ctl(QLatin1String(name))) w->setFocus();
    };
    const auto setCaption = [this](const char* button, const char* message) {
        if (auto* b = Ctl<QAbstractButton>(QLatin1String(button))) b->setText(MessageText(QLatin1String(message)));
    };
    const auto setChecked = [this](const char* name, bool on) {
        auto* b = Ctl<QAbstractButton>(QLatin1String(name));
        if (!b) return;
        // A radio button of an exclusive group only unchecks with exclusivity off.
        const bool exclusive = b->autoExclusive();
        // Exclusivity is restored afterwards, so the group behaves as before.
        if (!on) b->setAutoExclusive(false);
        b->setChecked(on);
        b->setAutoExclusive(exclusive);
    };
    const auto setShown = [this](const char* name, bool on) {
        if (QWidget* w = Ctl(QLatin1String(name))) w->setVisible(on);
    };

    if (key == QLatin1String("edit_website")) {
        clear({"CEdit1", "CEdit3", "CEdit4"});
        // Clicking the menu entry runs its own handler for the feeder list; ShowPage is the
        // fallback when that entry is missing.
        if (auto* menu = Ctl<QAbstractButton>(QStringLiteral("MMenu4"))) menu->click();   // back to the feeder list
        else ShowPage(QStringLiteral("flist"));
        setCaption("Button2", "addp");
    } else if (key == QLatin1String("addw")) {
        clear({"CEdit1", "CEdit3", "CEdit4"});
        // Leaving addw goes to the control panel, unlike edit_website.
        ShowPage(QStringLiteral("cpanel"));
        setCaption("Button2", "addp");
    } else if (key == QLatin1String("addp")) {
        clear({"CEdit5", "Memo2", "CEdit6", "CEdit8", "CEdit9", "CEdit10", "Edit1", "ListBox1", "CEdit7"});
        focus("CEdit5");
        if (auto* c = Ctl<QComboBox>(QStringLiteral("ComboBox2"))) c->setCurrentIndex(-1);
        if (auto* c = Ctl<QComboBox>(QStringLiteral("ComboBox3"))) c->clear();
        // ComboBox2 loses its selection, ComboBox3 its items, and ComboBox14 returns to its first
        // item when it has any.
        if (auto* c = Ctl<QComboBox>(QStringLiteral("ComboBox14")); c && c->count() > 0) c->setCurrentIndex(0);
        setChecked("RadioButton1", true);
    } else if (key == QLatin1String("autosetup")) {
        clear({"CEdit30", "CEdit31", "CEdit32", "CEdit33"});
        focus("CEdit30");
    } else if (key == QLatin1String("register")) {
        clear({"CEdit25", "CEdit26", "CEdit27", "CEdit28"});
        focus("CEdit25");
    } else if (key == QLatin1String("instantpost")) {
        setShown("Panel7", false);
        setShown("Panel14", false);
        setShown("Layout9", false);
        if (auto* l = Ctl<QLabel>(QStringLiteral("Label61"))) l->setText(MessageText(QStringLiteral("Label61")));
        // Unchecked with exclusivity lifted, so these radio buttons can all end up off.
        for (const char* n : {"RadioButton4", "RadioButton6", "RadioButton7", "CheckBox18"}) setChecked(n, false);
        setChecked("CheckBox8", true);
        setShown("Panel8", true);
    } else if (key == QLatin1String("sendlinks")) {
        clear({"Memo6"});
        focus("Memo6");
    }
    // A registered hook runs last, after the built-in clearing, and for any key, including ones
    // with no branch above.
    if (auto hook = ClearPageHooks.value(key)) hook();
}

// --- logs page ---

// The logs page has no request of its own: its buttons only mark the chosen
// view and show the busy overlay briefly, never one that stays up for good.
void TForm1::LogsButtonClick(QAbstractButton* button) {
    HideGlobalMsg();
    // Only SpeedButton4 to 7 mark the view in bold; Button33 leaves the marks as they are.
    if (button->objectName().startsWith(QLatin1String("SpeedButton"))) {
        for (int i = 4; i <= 7; ++i) {
            if (auto* sb = Ctl<QAbstractButton>(QStringLiteral("SpeedButton%1").arg(i))) {
                QFont f = sb->font();
                f.setBold(sb == button);
                sb->setFont(f);
            }
        }
    }
    ShowBusy(QStringLiteral("Loading ..."));
    // The overlay is hidden 400 ms later; the timer is tied to the form, so it does not fire once
    // the form is gone.
    QTimer::singleShot(400, this, [this] { HideBusy(); });
}
