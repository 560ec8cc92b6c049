#include "app/Unit1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QScreen>
#include <QSequentialAnimationGroup>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVariantAnimation>
#include <QWindow>
#include <cmath>

#include "account/AccountPages.h"
#include "app/Globals.h"
#include "app/ShellWidgets.h"
#include "config/Config.h"
#include "config/Paths.h"
#include "editor/EditorPage.h"
#include "export/ExportDialog.h"
#include "i18n/Translater.h"
#include "lists/ClientDataSet1.h"
#include "lists/ListPages.h"
#include "maps/MapDialog.h"
#include "photo/PhotoEditorDialog.h"
#include "posting/PostingPages.h"

std::function<QRect()> TForm1::WorkAreaSource;

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("ZANTIRO"));
    BuildShell();

    ReportsDS = new TClientDataSet1(this, QStringLiteral("ReportsDS"));
    PlugsDS = new TClientDataSet1(this, QStringLiteral("PlugsDS"));
    FeedersDS = new TClientDataSet1(this, QStringLiteral("FeedersDS"));
    FeedersListsDS = new TClientDataSet1(this, QStringLiteral("FeedersListsDS"));
    WebsitesDS = new TClientDataSet1(this, QStringLiteral("WebsitesDS"));
    NewWebsitesDS = new TClientDataSet1(this, QStringLiteral("NewWebsitesDS"));

    // The configuration and the catalogue come before the parts are built, so
    // a part may already look a message up while it builds its pages.
    ReadConfig();
    Translater = new TTranslater(QString());
    LoadLanguage(MainConfig.language, true);

    Account = new TAccountPages(this);
    Editor = new TEditorPage(this);
    Lists = new TListPages(this);
    Posting = new TPostingPages(this);
    PhotoEditor = new TPhotoEditorDialog(this);
    Maps = new TMapDialog(this);
    Exporter = new TExportDialog(this);

    BuildHost();
    FormCreate();
}

TForm1::~TForm1() {
    if (Intro) Intro->stop();
    // The view must not take the window down with it: detach first.
    if (Proxy) Proxy->setWidget(nullptr);
    delete Host;
    Host = nullptr;
    Proxy = nullptr;
    delete Translater;
    Translater = nullptr;   // parts freed after this may still ask for a text
}

// The creation sequence, after every part has built its pages.
void TForm1::FormCreate() {
    Starting = true;
    // The version label always uses "." whatever the system's settings.
    if (auto* l = Ctl<QLabel>(QStringLiteral("Label175"))) l->setText(QStringLiteral("v ") + QString::number(AppVersion));
    NewUserLogin();
    StartIntro();
    ApplyTranslations();
    if (!MainConfig.apitoken.isEmpty()) CurrentUser.api_token = MainConfig.apitoken;
    ApplyConfigToOptions();
    Editor->InitCategorySelector();
    // The side menu's Logs entry opens the shell's logs page.
    if (auto* logs = Ctl<QAbstractButton>(QStringLiteral("MMenu9")))
        connect(logs, &QAbstractButton::clicked, this, [this] { ShowPage(QStringLiteral("mnglogs")); });
    HintFade->stop();
    HintFade->setStartValue(0.0);
    HintFade->setEndValue(0.0);
    Ctl(QStringLiteral("Label152"))->setStyleSheet(QStringLiteral("color: rgba(58, 74, 99, 0);"));
    Account->ShowLoginPage();
    // The login page may show its fields; they belong to the intro until it ends.
    if (!IntroDone)
        for (const char* n : {"Button1", "Edit9", "Edit10", "Label144"})
            if (auto* w = Ctl(QLatin1String(n))) w->hide();
    if (!PendingNotice.isEmpty()) {
        ShowMessageBar(QStringLiteral("alert"), PendingNotice);
        PendingNotice.clear();
    }
    Starting = false;
    // Diagnostics of the start-up come in one box once the window is up,
    // instead of a series of boxes before it appears.
    if (!StartupNotes.isEmpty()) {
        const QString notes = StartupNotes.join(QLatin1Char('\n'));
        StartupNotes.clear();
        QTimer::singleShot(0, this, [this, notes] { ShowModalMessage(notes); });
    }
}

// Loads a language; when its file cannot be read at start-up another shipped
// language stands in and the user is told once.
bool TForm1::LoadLanguage(const QString& language, bool startUp) {
    if (Translater->LoadCatalogue(language)) {
        CurrentLanguage = language;
        return true;
    }
    const QString failed = Translater->LastError;
    if (!startUp) {
        QString t = MessageText(QStringLiteral("langnotread"));
        ShowMessageBar(QStringLiteral("alert"), t.isEmpty() ? failed : t.arg(language));
        return false;
    }
    for (const QString& other : {QStringLiteral("EN"), QStringLiteral("RO"), QStringLiteral("DE"), QStringLiteral("FR")}) {
        if (other == language || !Translater->LoadCatalogue(other)) continue;
        CurrentLanguage = other;
        if (!language.isEmpty()) {
            const QString t = MessageText(QStringLiteral("langfallback"));
            PendingNotice = t.isEmpty() ? failed : t.arg(language, other);
        }
        return false;
    }
    PendingNotice = QStringLiteral("No language file could be read (%1).").arg(failed);
    return false;
}

void TForm1::NewUserLogin() {
    for (const char* k : {"flist", "plist", "rlist", "flistmanage"}) ListPage[QLatin1String(k)] = 1;
    for (const char* k : {"flist", "plist", "rlist", "flistmanage"}) ListSearch[QLatin1String(k)] = QString();
    for (const char* k : {"flist", "plist", "rlist", "flistmanage", "newsites", "emailverify", "daemon"})
        ListLoaded[QLatin1String(k)] = false;
    for (TClientDataSet1* ds : {ReportsDS, PlugsDS, FeedersDS, FeedersListsDS, NewWebsitesDS})
        if (ds) ds->EmptyDataSet();
}

// --- the window: host, scale, position ---

void TForm1::BuildHost() {
    auto* host = new THostWindow;
    Host = host;
    Host->setWindowTitle(QStringLiteral("ZANTIRO"));
    auto* scene = new QGraphicsScene(Host);
    Proxy = scene->addWidget(this);
    Proxy->setObjectName(QStringLiteral("ScaledLayout1"));
    Proxy->setPos(0, 0);
    // The content takes the keyboard: the proxy must be able to hold the scene's focus.
    Proxy->setFocusPolicy(Qt::StrongFocus);
    Proxy->setFlag(QGraphicsItem::ItemIsFocusable);
    Host->setScene(scene);
    scene->setSceneRect(0, 0, DesignWidth, DesignHeight);
    Host->resize(DesignWidth, DesignHeight);
    host->OnClose = [this] { FormClose(); };
    host->CanClose = [this] { return MayClose(); };
    host->OnFirstShow = [this] {
        Host->scene()->setFocusItem(Proxy);
        if (auto* c = Ctl<QCheckBox>(QStringLiteral("CheckBox1")); c && c->isChecked()) MakeAutoScalling(0);
    };
}

QWidget* TForm1::DialogParent() const { return Host ? static_cast<QWidget*>(Host) : const_cast<TForm1*>(this); }
int TForm1::ClientWidth() const { return Host ? Host->width() : width(); }
int TForm1::ClientHeight() const { return Host ? Host->height() : height(); }

QRect TForm1::WorkArea() const {
    if (WorkAreaSource) return WorkAreaSource();
    QScreen* s = (Host && Host->screen()) ? Host->screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, DesignWidth, DesignHeight);
}

void TForm1::MakeAutoScalling(double factor) {
    const QRect wa = WorkArea();
    // Sizes are measured on the work area itself, so a second screen to the
    // right or below is treated like the first.
    const int R = wa.width();
    const int B = wa.height();
    double scale = -1;
    if (factor == 0 || factor == 1) {
        if (ClientHeight() > B || ClientWidth() > R || ClientHeight() != DesignHeight) {
            const int w = qMin(DesignWidth, R);
            const int h = qMin(DesignHeight, B);
            scale = qMin(double(w) / DesignWidth, double(h) / DesignHeight);
        }
    } else {
        scale = factor;
    }
    if (scale > -1 && Host) {
        ScaleFactor = scale;
        Proxy->setScale(scale);
        const int cw = int(std::trunc(scale * DesignWidth));
        const int ch = int(std::trunc(scale * DesignHeight));
        Host->scene()->setSceneRect(0, 0, cw, ch);
        Host->setFixedSize(cw, ch);
    }
    const int top = qMax(0, (B - ClientHeight()) / 2);
    const int left = qMax(0, (R - ClientWidth()) / 2);
    if (Host) Host->move(wa.x() + left, wa.y() + top);
}

void TForm1::setVisible(bool visible) {
    QWidget::setVisible(visible);
    if (Host && Host->isVisible() != visible) Host->setVisible(visible);
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (!(Host && Host->isVisible()) && !MayClose()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
    if (Host) Host->hide();
}

void TForm1::FormClose() {
    // Only this run's own folder of temporary photos is emptied; running
    // requests are not waited for.
    Paths::ClearTempDir();
}

// --- keys ---

void TForm1::keyPressEvent(QKeyEvent* e) {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && DefButton && DefButton->isEnabled() &&
        DefButton->isVisibleTo(this)) {
        QWidget* f = focusWidget();
        if (!qobject_cast<QPlainTextEdit*>(f) && !qobject_cast<QTextEdit*>(f)) {
            DefButton->click();
            e->accept();
            return;
        }
    }
    QWidget::keyPressEvent(e);
}

void TForm1::keyReleaseEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        FormKeyUp(Qt::Key_Escape);
        e->accept();
        return;
    }
    QWidget::keyReleaseEvent(e);
}

// Escape: the first matching case only.
void TForm1::FormKeyUp(int key) {
    if (key != 27 && key != Qt::Key_Escape) return;
    auto shown = [this](const char* name) -> QWidget* {
        QWidget* w = Ctl(QLatin1String(name));
        return (w && w->isVisibleTo(this)) ? w : nullptr;
    };
    if (QWidget* r7 = shown("Rectangle7")) {
        if (ClosePlugViewPhoto) ClosePlugViewPhoto();
        else r7->hide();
        return;
    }
    QWidget* p11 = Ctl(QStringLiteral("Panel11"));
    if (shown("Panel6") || (p11 && p11->y() > 0)) {
        Panel6Click();
        return;
    }
    if (QWidget* p13 = shown("Panel13")) {
        p13->hide();
        if (auto* m = Ctl<QPlainTextEdit>(QStringLiteral("Memo4"))) m->clear();
        return;
    }
    if (QWidget* p2 = shown("Panel2")) {
        if (CloseDescriptionEditor) CloseDescriptionEditor();
        else p2->hide();
    }
}

// --- top bar, gear, hint ---

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    const QString name = watched->objectName();
    if (name == QLatin1String("TopBar") || name == QLatin1String("LabelHeader")) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (event->type() == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
            // Prefer the window manager's own move; else move it ourselves.
            if (Host && Host->isVisible() && Host->windowHandle() && Host->windowHandle()->startSystemMove()) return true;
            Dragging = true;
            DragOffset = me->globalPosition().toPoint() - (Host ? Host->pos() : pos());
            return true;
        }
        if (event->type() == QEvent::MouseMove && Dragging && (me->buttons() & Qt::LeftButton)) {
            if (Host) Host->move(me->globalPosition().toPoint() - DragOffset);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) Dragging = false;
    } else if (name == QLatin1String("Image62")) {
        if (event->type() == QEvent::Enter) FadeHint(true);
        else if (event->type() == QEvent::Leave) FadeHint(false);
    }
    return QWidget::eventFilter(watched, event);
}

// The hint fades in over 0.3 s and out over 0.1 s.
void TForm1::FadeHint(bool in) {
    const double from = HintFade->currentValue().toDouble();
    HintFade->stop();
    HintFade->setStartValue(from);
    HintFade->setEndValue(in ? 1.0 : 0.0);
    HintFade->setDuration(in ? 300 : 100);
    HintFade->start();
}

// --- intro ---

void TForm1::StartIntro() {
    for (const char* n : {"Button1", "Edit9", "Edit10", "Label144"})
        if (auto* w = Ctl(QLatin1String(n))) w->hide();
    Intro = new QSequentialAnimationGroup(this);
    Intro->addPause(1700);
    if (QWidget* img = Ctl(QStringLiteral("Image19"))) {
        auto* rise = new QPropertyAnimation(img, "pos", Intro);
        rise->setDuration(800);
        rise->setStartValue(img->pos());
        rise->setEndValue(QPoint(img->x(), 220));
        rise->setEasingCurve(QEasingCurve::OutCubic);
        Intro->addAnimation(rise);
    } else {
        Intro->addPause(800);
    }
    connect(Intro, &QAbstractAnimation::finished, this, &TForm1::EndOfIntro);
    Intro->start();
}

void TForm1::FinishIntro() {
    if (IntroDone) return;
    if (Intro && Intro->state() != QAbstractAnimation::Stopped) {
        Intro->setCurrentTime(Intro->totalDuration());   // the logo at its end place
        Intro->stop();
    }
    EndOfIntro();
}

void TForm1::EndOfIntro() {
    if (IntroDone) return;
    IntroDone = true;
    for (const char* n : {"Button1", "Edit9", "Edit10", "Label144"})
        if (auto* w = Ctl(QLatin1String(n))) w->show();
    if (!CurrentUser.api_token.isEmpty() && MainConfig.auto_login != 0) {
        ShowBusy(QStringLiteral("Loading ..."));
        Account->RequestAccount(CurrentUser.api_token);
    }
}

// --- options panel ---

void TForm1::ApplyConfigToOptions() {
    if (auto* e = Ctl<QLineEdit>(QStringLiteral("Edit9"))) e->setText(MainConfig.user);
    const auto check = [this](const char* n, int v) {
        if (auto* c = Ctl<QCheckBox>(QLatin1String(n))) c->setChecked(v != 0);
    };
    check("CheckBox1", MainConfig.auto_scalling);
    check("CheckBox11", MainConfig.check_update);
    check("CheckBox12", MainConfig.save_user);
    check("CheckBox14", MainConfig.save_password);
    check("CheckBox15", MainConfig.auto_login);
    if (auto* t = Ctl<QSlider>(QStringLiteral("TrackBar3"))) {
        // A value off the slider's range (no file, a damaged file) means "as designed":
        // letting the slider clamp it would shrink the window to half size.
        int v = int(std::trunc(MainConfig.scalling));
        if (v < t->minimum() || v > t->maximum()) v = 10;
        const bool same = t->value() == v;
        t->setValue(v);
        // The slider reports no change when it already stands there (10 is its
        // default): the manual scale, and with it the centring, applies all the same.
        if (same) TrackBar3Change();
    }
    if (auto* c = Ctl<QComboBox>(QStringLiteral("ComboBox12"))) {
        const int i = c->findText(MainConfig.language, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (i >= 0) c->setCurrentIndex(i);
    }
}

void TForm1::CheckBox1Change() {
    const bool on = Ctl<QCheckBox>(QStringLiteral("CheckBox1"))->isChecked();
    MainConfig.auto_scalling = on ? 1 : 0;
    Ctl(QStringLiteral("Label180"))->setEnabled(!on);
    Ctl(QStringLiteral("TrackBar3"))->setEnabled(!on);
    if (on) MakeAutoScalling(0);
}

void TForm1::TrackBar3Change() {
    const int v = Ctl<QSlider>(QStringLiteral("TrackBar3"))->value();
    TrackBar3Tracking(v);
    if (!Ctl<QCheckBox>(QStringLiteral("CheckBox1"))->isChecked()) {
        MakeAutoScalling(v * 0.1);
        MainConfig.scalling = v;
    }
}

void TForm1::TrackBar3Tracking(int value) {
    QString caption = MessageText(QStringLiteral("scalling"));
    if (caption.isEmpty()) caption = QStringLiteral("Scalling");
    Ctl<QLabel>(QStringLiteral("Label180"))->setText(caption + QLatin1Char(' ') + QLocale::system().toString(value * 0.1, 'g', 15));
}

void TForm1::ComboBox12Change() {
    auto* c = Ctl<QComboBox>(QStringLiteral("ComboBox12"));
    const QString lang = c ? c->currentText() : QString();
    if (lang.isEmpty() || lang == CurrentLanguage) return;   // already the loaded catalogue
    if (!LoadLanguage(lang, false)) return;
    ApplyTranslations();
}

void TForm1::ApplyTranslations() {
    ::ApplyTranslations(this);
    // What the page shows now follows the new language at once: its title;
    // an open message was written in the old one and goes.
    if (auto* h = Ctl<QLabel>(QStringLiteral("LabelHeader")); h && !CurrentPage.isEmpty()) h->setText(PageTitle(CurrentPage));
    if (!Starting) HideGlobalMsg();
    // The scale label carries the slider's value next to its caption.
    if (auto* t = Ctl<QSlider>(QStringLiteral("TrackBar3"))) TrackBar3Tracking(t->value());
}
