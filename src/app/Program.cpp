/*
 * Runs the program from start to exit. Command-line flags are answered before any QApplication
 * exists; then the application is configured and the single-instance check runs. Only the primary
 * copy goes on to Paths::RemoveStaleTempDirs, the installation settings and the form. SIGTERM and
 * SIGINT reach the event loop through a pipe watched by a QSocketNotifier, whose slot closes the
 * window and quits. The form lives in an inner scope, so it is destroyed before
 * Paths::RemoveTempDir runs.
 */
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QGraphicsView>
#include <QSocketNotifier>
#include <QStyleFactory>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "app/Program.h"

#include "app/Globals.h"
#include "app/SingleInstance.h"
#include "app/Unit1.h"
#include "config/Config.h"
#include "config/Paths.h"

namespace {

int quitPipe[2] = {-1, -1};
// Only a one-byte write, which is async-signal-safe; all widget work happens later in the
// notifier's slot on the GUI thread.
void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] auto n = ::write(quitPipe[1], &c, 1);
}

QString versionText() { return QString::number(AppVersion, 'f', 1); }

// --version and --help answer without a display.
bool answerCommandLine(int argc, char** argv, int* rc) {
    // Scans every argument, so a flag anywhere on the line counts; the first match decides, e.g.
    // "-h --version" prints the help.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--version") || !std::strcmp(argv[i], "-v")) {
            std::printf("zantiro %s\n", qPrintable(versionText()));
            *rc = 0;
            return true;
        }
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::printf("Usage: zantiro [--version] [--help]\n"
                        "The desktop client of the ZANTIRO classified-ads posting service.\n"
                        "A second start brings the running window to the front.\n");
            *rc = 0;
            return true;
        }
    }
    return false;
}

}  // namespace

int RunZantiro(int argc, char** argv, const std::function<void(TForm1&)>& started) {
    int rc = 0;
    if (answerCommandLine(argc, argv, &rc)) return rc;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zantiro"));
    QApplication::setApplicationDisplayName(QStringLiteral("ZANTIRO"));
    QApplication::setApplicationVersion(versionText());
    QApplication::setDesktopFileName(QStringLiteral("ro.zantiro.Zantiro"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));

    Paths::SettleWorkingFolder();

    // The key comes from the settings path, so two copies using different settings files can both
    // run.
    TSingleInstance instance(TSingleInstance::KeyFor(ConfigPath()));
    if (!instance.Primary()) {
        if (instance.ActivateRunning()) {
            std::printf("ZANTIRO is already running: its window was brought to the front.\n");
            return 0;
        }
        std::fprintf(stderr, "ZANTIRO is already running but did not answer.\n");
        return 1;
    }
    Paths::RemoveStaleTempDirs();

    LoadInstallSettings();
    int exitCode = 0;
    {
        TForm1 form;
        instance.OnActivate = [&form] {
            // Raises the host window when there is one, otherwise the form itself.
            QWidget* w = form.Host ? static_cast<QWidget*>(form.Host) : static_cast<QWidget*>(&form);
            if (w->isMinimized()) w->showNormal();
            else w->show();
            w->raise();
            w->activateWindow();
        };
        // Ended by the session (SIGTERM) or Ctrl+C: close the window as its own close button does.
        if (::pipe(quitPipe) == 0) {
            auto* n = new QSocketNotifier(quitPipe[0], QSocketNotifier::Read, &app);
            QObject::connect(n, &QSocketNotifier::activated, &app, [&form] {
                if (form.Host && form.Host->isVisible()) form.Host->close();
                else form.close();
                // The event loop is told to quit right after the close request.
                QCoreApplication::quit();
            });
            std::signal(SIGTERM, onSignal);
            std::signal(SIGINT, onSignal);
        }
        form.show();
        if (started) started(form);
        exitCode = app.exec();
    }
    Paths::RemoveTempDir();
    return exitCode;
}
