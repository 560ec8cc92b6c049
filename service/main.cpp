// zantiro-service: the local service the ZANTIRO client talks to.
#include "Seed.h"
#include "Service.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSettings>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
// Self-pipe for shutdown. The signal handler only writes one byte to the write end, and a
// QSocketNotifier on the read end turns it into a quit inside the event loop, because Qt may not
// be called from a signal handler. Both ends stay -1 unless pipe() succeeds.
int quitPipe[2] = {-1, -1};
// Runs in signal context, so it does nothing but write(2), which is async-signal-safe. The byte's
// value does not matter; its arrival wakes the notifier. The result is deliberately discarded.
void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] auto n = ::write(quitPipe[1], &c, 1);
}
// A copy run from its build folder keeps its data beside itself; an installed
// one (<prefix>/bin with <prefix>/share/zantiro) in the user's data folder.
QString defaultDataDir() {
    // Example: a binary in /usr/bin with no /usr/bin/res and a /usr/share/zantiro folder counts as
    // installed. Any folder holding res counts as a build copy, even when a share folder also
    // exists.
    const QString bin = QCoreApplication::applicationDirPath();
    const bool installed = !QFileInfo(bin + QStringLiteral("/res")).exists() &&
                           QFileInfo(bin + QStringLiteral("/../share/zantiro")).isDir();
    if (!installed) return bin + QStringLiteral("/service-data");
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/zantiro-service");
}
}  // namespace

int main(int argc, char** argv) {
    // Pictures (maps, demo photos) are drawn without any display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // When no runtime folder is set, a private one under the temp folder is created with
    // owner-only permissions and exported, so the offscreen platform has one to use.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QByteArray dir = QDir::tempPath().toLocal8Bit() + "/zantiro-service-runtime";
        QDir().mkpath(QString::fromLocal8Bit(dir));
        QFile::setPermissions(QString::fromLocal8Bit(dir), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir);
    }
    // Built only after the environment is prepared, because the platform plugin is chosen during
    // construction.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zantiro-service"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.7"));

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Local ZANTIRO service: REST API, web site pictures and offline "
                                                 "stand-ins for maps, places, translation and spell check."));
    cli.addHelpOption();
    cli.addVersionOption();
    const QCommandLineOption dataOpt(QStringLiteral("data"),
                                     QStringLiteral("Data folder (default: service-data beside the program; installed: "
                                                    "zantiro-service in the user's data folder)."),
                                     QStringLiteral("dir"));
    const QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("TCP port (default 8642; 0 = any free port)."),
                                     QStringLiteral("n"));
    const QCommandLineOption listenOpt(QStringLiteral("listen"), QStringLiteral("Address to listen on (default 127.0.0.1)."),
                                       QStringLiteral("address"));
    const QCommandLineOption speedOpt(QStringLiteral("speed-factor"),
                                      QStringLiteral("Scale of the posting daemon's seconds (default 0.05)."),
                                      QStringLiteral("factor"));
    const QCommandLineOption noDemoOpt(QStringLiteral("no-demo"), QStringLiteral("Do not create the demo account."));
    const QCommandLineOption kdfOpt(QStringLiteral("kdf-iterations"),
                                    QStringLiteral("PBKDF2 rounds for new password hashes (default 100000; tests use fewer)."),
                                    QStringLiteral("n"));
    cli.addOptions({dataOpt, portOpt, listenOpt, speedOpt, noDemoOpt, kdfOpt});
    // process() prints and exits for --help and --version, and exits with an error on unknown
    // options.
    cli.process(app);

    svc::Settings s;
    // A relative --data is resolved against the working directory. The folder is created before
    // settings.ini is opened inside it.
    s.dataDir = cli.isSet(dataOpt) ? cli.value(dataOpt) : defaultDataDir();
    s.dataDir = QDir(s.dataDir).absolutePath();
    QDir().mkpath(s.dataDir);
    // Settings kept in the data folder; the command line wins over them.
    QSettings ini(s.dataDir + QStringLiteral("/settings.ini"), QSettings::IniFormat);
    // Values from settings.ini replace the built-in defaults. They are not range-checked, and a
    // non-numeric entry reads as 0.
    s.speedFactor = ini.value(QStringLiteral("posting/speed_factor"), s.speedFactor).toDouble();
    s.initialWaitSteps = ini.value(QStringLiteral("posting/initial_wait_steps"), s.initialWaitSteps).toDouble();
    bool ok = true;
    // Accepts 0 to 10 inclusive; text such as "fast" fails the conversion. Usage errors exit with
    // 2, start failures with 1.
    if (cli.isSet(speedOpt)) {
        s.speedFactor = cli.value(speedOpt).toDouble(&ok);
        if (!ok || s.speedFactor < 0 || s.speedFactor > 10) {
            std::fprintf(stderr, "--speed-factor must be a number from 0 to 10\n");
            return 2;
        }
    }
    // Port 0 lets the system pick a free port, which is why the startup line prints service.port()
    // rather than s.port.
    if (cli.isSet(portOpt)) {
        const int p = cli.value(portOpt).toInt(&ok);
        if (!ok || p < 0 || p > 65535) {
            std::fprintf(stderr, "--port must be 0 to 65535\n");
            return 2;
        }
        s.port = quint16(p);
    }
    // setAddress takes only a numeric IPv4 or IPv6 address; a host name such as "localhost" is
    // rejected.
    if (cli.isSet(listenOpt) && !s.listen.setAddress(cli.value(listenOpt))) {
        std::fprintf(stderr, "--listen needs an IP address\n");
        return 2;
    }
    s.seedDemo = !cli.isSet(noDemoOpt);
    // Floor of 1000 rounds; the value is only used for hashes made from now on.
    if (cli.isSet(kdfOpt)) {
        const int n = cli.value(kdfOpt).toInt(&ok);
        if (!ok || n < 1000) {
            std::fprintf(stderr, "--kdf-iterations must be at least 1000\n");
            return 2;
        }
        s.pbkdf2Iterations = n;
    }

    svc::Service service(s);
    QString why;
    if (!service.start(&why)) {
        std::fprintf(stderr, "zantiro-service: %s\n", qPrintable(why));
        return 1;
    }
    const QString host = s.listen.toString();
    std::printf("zantiro-service listening on http://%s:%u/api/ (data: %s)\n", qPrintable(host), service.port(),
                qPrintable(s.dataDir));
    // The demo credentials are printed whenever a row for the demo user exists, whether it was
    // created on this run or an earlier one.
    if (service.db.scalar(QStringLiteral("SELECT COUNT(*) FROM users WHERE user=?"), {QString::fromLatin1(svc::kDemoUser)}).toInt())
        std::printf("demo account: user \"%s\", password \"%s\"\n", svc::kDemoUser, svc::kDemoPassword);
    // Flushed so a parent process reading through a pipe sees the lines at once, since stdout is
    // fully buffered when it is not a terminal.
    std::fflush(stdout);

    // If pipe() fails, no handlers are installed and SIGTERM or SIGINT keep their default action,
    // ending the process without leaving the event loop.
    if (::pipe(quitPipe) == 0) {
        auto* n = new QSocketNotifier(quitPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(n, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        std::signal(SIGTERM, onSignal);
        std::signal(SIGINT, onSignal);
    }
    // After quit() the loop returns here and the Service is destroyed when main's scope ends.
    return app.exec();
}
