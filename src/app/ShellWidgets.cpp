/*
 * Draws and drives the window shell's small widgets. A timer turns the busy spinner, and the
 * frameless graphics view hands close and first-show events to optional callbacks. A painted close
 * button follows its panel by filtering the panel's resize and show events. A menu holds widget
 * entries and opens clamped inside its anchor's window: PopupAt measures the menu, maps the anchor
 * into window coordinates, asks PlaceInside for a point and converts that to global coordinates
 * for popup.
 */
#include "app/ShellWidgets.h"

#include <QCloseEvent>
#include <QPainter>
#include <QWidgetAction>

TAniIndicator::TAniIndicator(QWidget* parent, const QString& name) : QWidget(parent) {
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    Spin.setInterval(40);
    // Each 40 ms tick advances one spoke of 30 degrees, so twelve ticks make a full turn in 480
    // ms.
    connect(&Spin, &QTimer::timeout, this, [this] {
        Angle = (Angle + 30) % 360;
        update();
    });
}

void TAniIndicator::SetEnabled(bool on) {
    if (on) Spin.start();
    else Spin.stop();
    update();
}

void TAniIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Subtracting 6 leaves a 3 px margin on each side of the shorter dimension.
    const int side = qMin(width(), height()) - 6;
    const QRectF r((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    // Twelve spokes, the leading one darkest.
    p.translate(r.center());
    for (int i = 0; i < 12; ++i) {
        // (12 + i) % 12 equals i, so spoke 0 gets alpha 40 and spoke 11 gets 40 + 215 = 255.
        const int alpha = 40 + (215 * ((12 + i) % 12)) / 11;
        QColor c(0x1e, 0x6f, 0xd9, alpha);
        p.save();
        p.rotate(Angle + i * 30);
        // The width never drops below 2 px; a 48 px side gives 4 px.
        p.setPen(QPen(c, qMax(2.0, side / 12.0), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -side / 4.0), QPointF(0, -side / 2.0));
        p.restore();
    }
}

THostWindow::THostWindow(QWidget* parent) : QGraphicsView(parent) {
    setObjectName(QStringLiteral("Form1Window"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    setBackgroundBrush(QColor(0xf4, 0xf6, 0xfa));
}

void THostWindow::closeEvent(QCloseEvent* e) {
    // With no CanClose set, closing is allowed; a false answer skips OnClose as well.
    if (CanClose && !CanClose()) {
        e->ignore();
        return;
    }
    if (OnClose) OnClose();
    e->accept();
}

void THostWindow::showEvent(QShowEvent* e) {
    QGraphicsView::showEvent(e);
    // Shown is never reset, so OnFirstShow runs once even if the window is hidden and shown again.
    if (!Shown) {
        Shown = true;
        if (OnFirstShow) OnFirstShow();
    }
}

// --- dialog close button ---

TDialogCloseButton::TDialogCloseButton(QWidget* panel) : QAbstractButton(panel) {
    setObjectName(panel->objectName() + QStringLiteral("Close"));
    setFixedSize(Side, Side);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    // The filter lets Place follow the panel's later resizes and shows; the call below sets the
    // first position.
    panel->installEventFilter(this);
    Place();
}

void TDialogCloseButton::Place() {
    if (QWidget* p = parentWidget()) {
        // A 400 px wide panel puts the button at (366, 6); raise keeps it above siblings created
        // later.
        move(p->width() - Side - Margin, Margin);
        raise();
    }
}

bool TDialogCloseButton::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) Place();
    return QAbstractButton::eventFilter(watched, event);
}

void TDialogCloseButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Keyboard focus also counts as hot, so tabbing to the button shows it.
    const bool hot = underMouse() || isDown() || hasFocus();
    p.setPen(Qt::NoPen);
    p.setBrush(hot ? QColor(0xd9, 0x30, 0x25) : QColor(0x5f, 0x63, 0x68, 40));
    p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    p.setPen(QPen(hot ? Qt::white : QColor(0x3c, 0x40, 0x43), 2.2, Qt::SolidLine, Qt::RoundCap));
    // With Side 28, a is 9.52 and b is 18.48, so the cross spans the middle third.
    const double a = Side * 0.34, b = Side - a;
    p.drawLine(QPointF(a, a), QPointF(b, b));
    p.drawLine(QPointF(a, b), QPointF(b, a));
}

TPopupMenu::TPopupMenu(QWidget* parent, const QString& name) : QMenu(parent) { setObjectName(name); }

QWidgetAction* TPopupMenu::AddWidget(QWidget* w) {
    auto* action = new QWidgetAction(this);
    action->setDefaultWidget(w);
    addAction(action);
    return action;
}

void TPopupMenu::SetEntryVisible(QAction* entry, bool visible) {
    entry->setVisible(visible);
    // The menu lays out visible entries only and never hides the widget of an
    // entry that went away: it would stay drawn over the row of another one.
    if (auto* wa = qobject_cast<QWidgetAction*>(entry))
        if (QWidget* w = wa->defaultWidget(); w && !visible) w->hide();
}

QPoint TPopupMenu::PlaceInside(const QRect& anchor, const QSize& menu, const QSize& window) {
    int x = anchor.left();
    // With window 800, anchor 700 to 759 and menu 200, 900 overflows, so x becomes 760 - 200 =
    // 560.
    if (x + menu.width() > window.width()) x = anchor.right() + 1 - menu.width();
    // A menu wider than the window gives a negative bound, and qMax then pins it to 0.
    x = qMax(0, qMin(x, window.width() - menu.width()));
    int y = anchor.bottom() + 1;
    // The menu flips above only when it fits there entirely; otherwise the clamp below slides it
    // up.
    if (y + menu.height() > window.height() && anchor.top() - menu.height() >= 0) y = anchor.top() - menu.height();
    y = qMax(0, qMin(y, window.height() - menu.height()));
    return {x, y};
}

void TPopupMenu::PopupAt(QWidget* anchor) {
    QWidget* window = anchor->window();
    // Polishing and adjusting first make sizeHint match the entries visible now.
    ensurePolished();
    adjustSize();
    const QRect a(anchor->mapTo(window, QPoint(0, 0)), anchor->size());
    const QPoint at = PlaceInside(a, sizeHint(), window->size());
    popup(window->mapToGlobal(at));
}
