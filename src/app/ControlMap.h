#pragma once
// Where every visible control is on the screen, for tools that drive the
// program from outside (a desktop test robot sends real mouse and keyboard
// input and needs to know where a named control is drawn after scaling).
//
// Started with the environment variable ZANTIRO_CONTROL_MAP=<file>: the
// program writes <file> once when its window is up and again (atomically)
// on each SIGUSR1 it receives, as JSON:
//   serial    counts the answers, so a reader can tell a fresh one
//   window    the top-level window's rectangle on the screen [x, y, w, h]
//   scale     the content's scale; page, dialog (open dialog panel's Tag),
//   loggedIn, focus (object name of the focused control), activeWindow
//   controls  [{name, class, rect, enabled, text?, checked?, check?}] every
//             visible named control of the window, rectangle in screen pixels,
//             clipped by its containers (check: a checkable group's title box)
//   cells     [{view, row, column, rect, text, header, checked?}] visible cells
//             of list views
//   popups    [{class, rect, items: [{text, rect}]}] drop-downs and menus open
//             inside the window
//   windows   [{class, name, title, rect, active}] other top-level windows
//             (file choosers, message boxes)
// Without the variable nothing is installed.
#include <QObject>
#include <QString>

class QSocketNotifier;
class TForm1;

class TControlMap : public QObject {
    Q_OBJECT
public:
    // Installs the map for form when ZANTIRO_CONTROL_MAP is set; returns it or nullptr.
    static TControlMap* InstallFromEnvironment(TForm1* form);

    TControlMap(TForm1* form, const QString& file);
    ~TControlMap() override;

    // The map as JSON, as written on request.
    QByteArray Snapshot();
    bool Write();

private:
    TForm1* Form;
    QString File;
    QSocketNotifier* Notifier = nullptr;
    qint64 Serial = 0;
};
