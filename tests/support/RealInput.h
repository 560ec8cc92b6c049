#pragma once
// Input the way a person gives it. The program's content is a design surface
// shown through a scaled graphics view (the frameless top-level window), so a
// click on a control is a press, a move and a release at the control's place
// in that window, and the view decides which control gets them. Keys go to the
// top-level window as a keyboard's do: whichever control has the focus, or an
// open pop-up, receives them. Dropped files arrive over the view as well.
//
// Every function takes any widget of the window (the design surface, a page,
// a control); controls are found by object name among the visible ones.
#include <QPoint>
#include <QString>
#include <QStringList>
#include <Qt>

class QGraphicsView;
class QWidget;
class QWindow;

namespace RealInput {

// The top-level graphics view showing w's window, nullptr when there is none.
QGraphicsView* ViewOf(const QWidget* w);
// Shows the window that holds w, makes it the active window and waits until
// it is; false when that did not happen.
bool Show(QWidget* w);

// The visible control named name in w's window (or in an open pop-up of it),
// nullptr when there is none. Hidden controls of the same name are skipped.
QWidget* Find(QWidget* any, const QString& name);
// A point of w (its own coordinates) in the coordinates of the top-level
// window a pointer event would arrive at; *window receives that window.
QPoint WindowPoint(const QWidget* w, QPoint local, QWindow** window = nullptr);

// Press, move inside and release at the centre of the named control (or at a
// point of it). False when the control is missing, hidden or lies outside the
// window, in which case no event is sent.
bool Click(QWidget* any, const QString& name, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers mods = Qt::NoModifier);
bool Click(QWidget* control, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier);
bool ClickAt(QWidget* control, QPoint local, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers mods = Qt::NoModifier);
bool DoubleClick(QWidget* any, const QString& name);
// A click at a point of the design surface (coordinates of the 1019 x 765 design).
bool ClickDesign(QWidget* any, QPoint designPoint, Qt::MouseButton button = Qt::LeftButton);
// The separate steps, for drags and for a press that is released elsewhere.
bool Press(QWidget* control, QPoint local, Qt::MouseButton button = Qt::LeftButton);
bool MoveTo(QWidget* control, QPoint local);
bool Release(QWidget* control, QPoint local, Qt::MouseButton button = Qt::LeftButton);
bool PressDesign(QWidget* any, QPoint designPoint, Qt::MouseButton button = Qt::LeftButton);
bool ReleaseDesign(QWidget* any, QPoint designPoint, Qt::MouseButton button = Qt::LeftButton);
// Moves the pointer over the centre of the named control (hover).
bool Hover(QWidget* any, const QString& name);

// Keys to the top-level window; focus decides who gets them.
void Key(QWidget* any, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier);
void KeyDown(QWidget* any, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier);
void KeyUp(QWidget* any, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier);
// Types text character by character (any Unicode letters).
void Type(QWidget* any, const QString& text);
// Clicks into the named field, selects what it holds and types text over it.
bool TypeInto(QWidget* any, const QString& name, const QString& text);

// Drags local files over the window to a point of the design surface and
// drops them there; false when the drop was not accepted.
bool DropFiles(QWidget* any, const QStringList& files, QPoint designPoint = QPoint(509, 382));
// Drags the files over the window and takes them away again without dropping.
void DragFilesAway(QWidget* any, const QStringList& files, QPoint designPoint = QPoint(509, 382));

} // namespace RealInput
