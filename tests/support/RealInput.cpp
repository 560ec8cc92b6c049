/*
 * Drives widgets with mouse, key and file-drop input sent to their top-level QWindow, so events
 * pass through Qt's normal dispatch, hit testing and pop-up handling. A widget may live inside a
 * QGraphicsScene through a proxy; WindowPoint and FileDrag map a point through the proxy, the
 * scene and the view into the window hosting that view. Each entry first calls Ready, which
 * flushes pending layouts and shows and activates the window, then computes a Target and refuses
 * points outside the window through Usable. Named controls are found by Find among visible
 * widgets, an open pop-up first, and aimed at by AimPoint.
 */
#include "support/RealInput.h"

#include <QApplication>
#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QStyle>
#include <QGroupBox>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QDragEnterEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMimeData>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QUrl>
#include <QWindow>

namespace RealInput {
namespace {

// Tooltips count as pop-ups too, so Surface climbs out of them as well.
bool IsPopup(const QWidget* w) {
    const Qt::WindowType t = w->windowType();
    return t == Qt::Popup || t == Qt::ToolTip;
}

// The window content a widget belongs to: its window, or for a pop-up the
// window the pop-up was opened from.
QWidget* Surface(const QWidget* any) {
    QWidget* top = any ? any->window() : nullptr;
    while (top && IsPopup(top) && top->parentWidget()) top = top->parentWidget()->window();
    return top;
}

// The proxy embedding the widget's window in a scene, or null when that window is not embedded.
QGraphicsProxyWidget* ProxyOf(const QWidget* w) {
    const QWidget* top = w ? w->window() : nullptr;
    return top ? top->graphicsProxyWidget() : nullptr;
}

// The top-level window events are delivered to, and the point there.
struct Target {
    // Null when the point could not be mapped to a window.
    QWindow* window = nullptr;
    QPoint point;
    // True only when point lies within the window's size.
    bool inside = false;
};

Target TargetFor(const QWidget* w, QPoint local) {
    Target t;
    t.point = WindowPoint(w, local, &t.window);
    // For a window of 800 by 600, (799, 10) is inside and (800, 10) is not, since the rectangle's
    // last column is 799.
    if (t.window) t.inside = QRect(QPoint(0, 0), t.window->size()).contains(t.point);
    return t;
}

// The point is taken relative to the surface, not to any control on it; with no surface the Target
// stays unusable.
Target DesignTarget(QWidget* any, QPoint designPoint) {
    QWidget* surface = Surface(any);
    return surface ? TargetFor(surface, designPoint) : Target();
}

bool Usable(const Target& t) {
    if (!t.window || !t.inside) {
        // A point that could not be mapped shows here as (-1, -1).
        qWarning("RealInput: the point lies outside the window (%d, %d)", t.point.x(), t.point.y());
        return false;
    }
    return true;
}

void Ready(QWidget* any) {
    // A person clicks what is on the screen: layouts still pending (a list
    // just hidden, a row just shown) settle before anything is aimed at.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // For an embedded surface, the host window is brought forward when it is inactive; otherwise
    // the surface is shown only when hidden.
    if (QGraphicsView* v = ViewOf(Surface(any)); v && !v->window()->isActiveWindow()) Show(any);
    else if (QWidget* s = Surface(any); s && !s->isVisible()) Show(any);
}

QWindow* KeyWindow(QWidget* any) {
    Ready(any);
    QGraphicsView* view = ViewOf(Surface(any));
    // Keys go to the window holding the view for an embedded surface, and the view passes them on
    // to its scene; otherwise they go to the surface's own window. Returns null when that window
    // has no native handle.
    QWidget* top = view ? view->window() : Surface(any);
    return top ? top->windowHandle() : nullptr;
}

// A drag of files, as the platform delivers it to the widget under the
// pointer: the view's viewport.
struct FileDrag {
    // The data the drag events point at; it lives as long as the FileDrag, which outlasts each
    // event.
    QMimeData mime;
    // Stays null when the surface is not embedded in a view, and then no event is sent.
    QWidget* viewport = nullptr;
    // Drop point in viewport coordinates.
    QPoint at;
    static constexpr Qt::DropActions Actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

    FileDrag(QWidget* any, const QStringList& files, QPoint designPoint) {
        QList<QUrl> urls;
        for (const QString& f : files) urls << QUrl::fromLocalFile(f);
        mime.setUrls(urls);
        Ready(any);
        QWidget* surface = Surface(any);
        QGraphicsView* view = ViewOf(surface);
        QGraphicsProxyWidget* proxy = ProxyOf(surface);
        if (!view || !proxy) return;
        viewport = view->viewport();
        // Half a pixel is added, as in WindowPoint, so the point lands inside the scaled pixel.
        at = view->mapFromScene(proxy->mapToScene(QPointF(designPoint) + QPointF(0.5, 0.5)));
    }
    bool Over() {
        if (!viewport) return false;
        QDragEnterEvent enter(at, Actions, &mime, Qt::LeftButton, Qt::NoModifier);
        // The events are marked spontaneous, as events from the platform are, so code testing
        // spontaneous() treats them as real input.
        QSpontaneKeyEvent::setSpontaneous(&enter);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, Actions, &mime, Qt::LeftButton, Qt::NoModifier);
        QSpontaneKeyEvent::setSpontaneous(&move);
        QApplication::sendEvent(viewport, &move);
        // Lets work posted by the handlers run before the answer is read.
        QCoreApplication::processEvents();
        // Acceptance of the move, not of the enter, decides whether a drop may follow.
        return move.isAccepted();
    }
};

// Where a person clicks a control: its middle, or for a check box or radio
// button the middle of its box and caption (the rest of its row takes no click).
QPoint AimPoint(QWidget* w) {
    // SE_CustomBase marks a control with no special click area.
    QStyle::SubElement clickRect = QStyle::SE_CustomBase;
    if (qobject_cast<QCheckBox*>(w)) clickRect = QStyle::SE_CheckBoxClickRect;
    else if (qobject_cast<QRadioButton*>(w)) clickRect = QStyle::SE_RadioButtonClickRect;
    // A checkable group is aimed at its title's check box; if the style gives no box, it falls
    // back to the middle of the group.
    if (auto* g = qobject_cast<QGroupBox*>(w); g && g->isCheckable()) {
        // The title's box of a checkable group.
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.subControls = QStyle::SC_GroupBoxCheckBox | QStyle::SC_GroupBoxLabel;
        opt.lineWidth = 1;
        const QRect box = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxCheckBox, g);
        if (!box.isEmpty()) return box.center();
    }
    if (clickRect == QStyle::SE_CustomBase) return w->rect().center();
    QStyleOptionButton opt;
    opt.initFrom(w);
    // Only check boxes and radio buttons reach here, and both are QAbstractButton, so these casts
    // hold.
    opt.text = static_cast<QAbstractButton*>(w)->text();
    opt.icon = static_cast<QAbstractButton*>(w)->icon();
    opt.iconSize = static_cast<QAbstractButton*>(w)->iconSize();
    // The click area is clipped to the widget. For a check box 100 pixels wide whose box and
    // caption cover x 0 to 59, the aim is about x 30; an empty area falls back to the middle.
    const QRect r = w->style()->subElementRect(clickRect, &opt, w).intersected(w->rect());
    return r.isEmpty() ? w->rect().center() : r.center();
}

} // namespace

// Null when the widget's window is not embedded or its scene has no view; with several views, the
// first is used.
QGraphicsView* ViewOf(const QWidget* w) {
    QGraphicsProxyWidget* proxy = ProxyOf(w);
    if (!proxy || !proxy->scene() || proxy->scene()->views().isEmpty()) return nullptr;
    return proxy->scene()->views().constFirst();
}

// Shows the surface and the host window, then waits for the host to be exposed and active; returns
// false if there is no surface or either wait times out.
bool Show(QWidget* w) {
    QWidget* surface = Surface(w);
    if (!surface) return false;
    QGraphicsView* view = ViewOf(surface);
    QWidget* top = view ? view->window() : surface;
    if (!surface->isVisible()) surface->show();
    if (!top->isVisible()) top->show();
    if (!QTest::qWaitForWindowExposed(top)) return false;
    // activateWindow asks the window system, and setActiveWindow makes Qt treat the window as
    // active right away.
    top->activateWindow();
    QApplication::setActiveWindow(top);
    return QTest::qWaitForWindowActive(top);
}

// Returns the first visible widget with the name: the surface itself, then children of the active
// pop-up, then the surface's children. Hidden widgets with the same name are passed over.
QWidget* Find(QWidget* any, const QString& name) {
    QWidget* surface = Surface(any);
    if (!surface) return nullptr;
    if (surface->objectName() == name && surface->isVisible()) return surface;
    // Open pop-ups first: they lie over everything else.
    if (QWidget* popup = QApplication::activePopupWidget())
        for (QWidget* w : popup->findChildren<QWidget*>(name))
            if (w->isVisible()) return w;
    for (QWidget* w : surface->findChildren<QWidget*>(name))
        if (w->isVisible()) return w;
    return nullptr;
}

// Maps a point local to w into coordinates of the top-level QWindow that events go to, and sets
// *window. Returns (-1, -1) when w is null, the proxy has no view, or the point falls outside the
// viewport.
QPoint WindowPoint(const QWidget* w, QPoint local, QWindow** window) {
    if (window) *window = nullptr;
    if (!w) return QPoint(-1, -1);
    QWidget* top = w->window();
    const QPoint inTop = w->mapTo(top, local);
    if (QGraphicsProxyWidget* proxy = top->graphicsProxyWidget()) {
        QGraphicsView* view = ViewOf(top);
        if (!view) return QPoint(-1, -1);
        // The middle of the pixel, so the way back through the scale lands on it.
        const QPoint inView = view->mapFromScene(proxy->mapToScene(QPointF(inTop) + QPointF(0.5, 0.5)));
        if (!view->viewport()->rect().contains(inView)) return QPoint(-1, -1);
        QWidget* host = view->window();
        if (window) *window = host->windowHandle();
        // The viewport point is given in the host window's coordinates.
        return view->viewport()->mapTo(host, inView);
    }
    // For a plain window, the point within it is already the answer.
    if (window) *window = top->windowHandle();
    return inTop;
}

// The pointer is moved to the point before the press and again before the release, so widgets that
// track the pointer see it there at each button event. Returns false when the control is null or
// hidden, or the point falls outside.
bool ClickAt(QWidget* control, QPoint local, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
    if (!control) return false;
    Ready(control);
    if (!control->isVisible()) {
        qWarning("RealInput: %s is not visible", qPrintable(control->objectName()));
        return false;
    }
    const Target t = TargetFor(control, local);
    if (!Usable(t)) return false;
    QTest::mouseMove(t.window, t.point);
    QTest::mousePress(t.window, button, mods, t.point);
    QTest::mouseMove(t.window, t.point);
    QTest::mouseRelease(t.window, button, mods, t.point);
    return true;
}

// Aims where AimPoint says, for example at a check box's box and caption.
bool Click(QWidget* control, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
    return control && ClickAt(control, AimPoint(control), button, mods);
}

bool Click(QWidget* any, const QString& name, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
    // Ready runs before Find, so visibility reflects pages just shown or hidden.
    Ready(any);
    QWidget* w = Find(any, name);
    if (!w) {
        qWarning("RealInput: no visible control %s", qPrintable(name));
        return false;
    }
    return Click(w, button, mods);
}

// Aims like Click and sends QTest's double click; fails without a warning when no visible control
// has the name.
bool DoubleClick(QWidget* any, const QString& name) {
    Ready(any);
    QWidget* w = Find(any, name);
    if (!w) return false;
    const Target t = TargetFor(w, AimPoint(w));
    if (!Usable(t)) return false;
    QTest::mouseMove(t.window, t.point);
    QTest::mouseDClick(t.window, Qt::LeftButton, Qt::NoModifier, t.point);
    return true;
}

// Takes a point relative to the surface, for places with no named control.
bool ClickDesign(QWidget* any, QPoint designPoint, Qt::MouseButton button) {
    Ready(any);
    const Target t = DesignTarget(any, designPoint);
    if (!Usable(t)) return false;
    QTest::mouseMove(t.window, t.point);
    QTest::mousePress(t.window, button, Qt::NoModifier, t.point);
    QTest::mouseRelease(t.window, button, Qt::NoModifier, t.point);
    return true;
}

// Press, MoveTo and Release split a click so a caller can drag between them; the button stays down
// until Release.
bool Press(QWidget* control, QPoint local, Qt::MouseButton button) {
    Ready(control);
    const Target t = TargetFor(control, local);
    if (!Usable(t)) return false;
    QTest::mouseMove(t.window, t.point);
    QTest::mousePress(t.window, button, Qt::NoModifier, t.point);
    return true;
}

bool MoveTo(QWidget* control, QPoint local) {
    Ready(control);
    const Target t = TargetFor(control, local);
    if (!Usable(t)) return false;
    QTest::mouseMove(t.window, t.point);
    return true;
}

bool Release(QWidget* control, QPoint local, Qt::MouseButton button) {
    Ready(control);
    const Target t = TargetFor(control, local);
    if (!Usable(t)) return false;
    QTest::mouseMove(t.window, t.point);
    QTest::mouseRelease(t.window, button, Qt::NoModifier, t.point);
    return true;
}

// Design-point counterparts of Press and Release.
bool PressDesign(QWidget* any, QPoint designPoint, Qt::MouseButton button) {
    Ready(any);
    const Target t = DesignTarget(any, designPoint);
    if (!Usable(t)) return false;
    QTest::mouseMove(t.window, t.point);
    QTest::mousePress(t.window, button, Qt::NoModifier, t.point);
    return true;
}

bool ReleaseDesign(QWidget* any, QPoint designPoint, Qt::MouseButton button) {
    Ready(any);
    const Target t = DesignTarget(any, designPoint);
    if (!Usable(t)) return false;
    QTest::mouseMove(t.window, t.point);
    QTest::mouseRelease(t.window, button, Qt::NoModifier, t.point);
    return true;
}

// Moves the pointer to the control's middle without clicking.
bool Hover(QWidget* any, const QString& name) {
    Ready(any);
    QWidget* w = Find(any, name);
    if (!w) return false;
    const Target t = TargetFor(w, w->rect().center());
    if (!Usable(t)) return false;
    QTest::mouseMove(t.window, t.point);
    return true;
}

void Key(QWidget* any, Qt::Key key, Qt::KeyboardModifiers mods) {
    // Sends a press and release of one key; nothing is sent when no window handle is found.
    if (QWindow* w = KeyWindow(any)) QTest::keyClick(w, key, mods);
}

void KeyDown(QWidget* any, Qt::Key key, Qt::KeyboardModifiers mods) {
    // A press without a release; paired with KeyUp, it keeps a key held in between.
    if (QWindow* w = KeyWindow(any)) QTest::keyPress(w, key, mods);
}

void KeyUp(QWidget* any, Qt::Key key, Qt::KeyboardModifiers mods) {
    if (QWindow* w = KeyWindow(any)) QTest::keyRelease(w, key, mods);
}

void Type(QWidget* any, const QString& text) {
    QWindow* w = KeyWindow(any);
    if (!w) return;
    // Printable ASCII goes through keyClick with its character.
    for (const QChar c : text) {
        if (c.unicode() < 0x80 && c.isPrint()) {
            QTest::keyClick(w, c.toLatin1());
            continue;
        }
        // A letter a keyboard layout gives directly: the key code matters less than its text.
        const int code = c == QLatin1Char('\n') ? int(Qt::Key_Return)
                         : c.toUpper().unicode() <= 0xff ? int(c.toUpper().unicode())
                                                         : int(Qt::Key_unknown);
        const QString t = c == QLatin1Char('\n') ? QStringLiteral("\r") : QString(c);
        qt_handleKeyEvent(w, QEvent::KeyPress, code, Qt::NoModifier, t);
        qt_handleKeyEvent(w, QEvent::KeyRelease, code, Qt::NoModifier, t);
        // Events are handled after each character, so the text arrives in order.
        QCoreApplication::processEvents();
    }
}

bool TypeInto(QWidget* any, const QString& name, const QString& text) {
    // The click focuses the field, Ctrl+A selects what it holds, and the typed text replaces it;
    // an empty text clears it with Delete. Returns false only when the click fails.
    if (!Click(any, name)) return false;
    Key(any, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty()) Key(any, Qt::Key_Delete);
    else Type(any, text);
    return true;
}

bool DropFiles(QWidget* any, const QStringList& files, QPoint designPoint) {
    FileDrag drag(any, files, designPoint);
    // When the drag over the viewport is refused, a leave event ends the drag the viewport saw
    // start.
    if (!drag.Over()) {
        if (drag.viewport) {
            QDragLeaveEvent leave;
            QApplication::sendEvent(drag.viewport, &leave);
        }
        return false;
    }
    // The drop goes to the same point; the result is whether it was accepted.
    QDropEvent drop(QPointF(drag.at), FileDrag::Actions, &drag.mime, Qt::LeftButton, Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&drop);
    QApplication::sendEvent(drag.viewport, &drop);
    QCoreApplication::processEvents();
    return drop.isAccepted();
}

void DragFilesAway(QWidget* any, const QStringList& files, QPoint designPoint) {
    FileDrag drag(any, files, designPoint);
    // Sends enter and move, then a leave with no drop, whether or not the move was accepted.
    drag.Over();
    if (!drag.viewport) return;
    QDragLeaveEvent leave;
    QSpontaneKeyEvent::setSpontaneous(&leave);
    QApplication::sendEvent(drag.viewport, &leave);
    QCoreApplication::processEvents();
}

} // namespace RealInput
