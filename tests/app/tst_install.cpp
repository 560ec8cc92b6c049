// The installed program: `cmake --install` into a temporary prefix, then the
// installed copies started offscreen with a temporary HOME, so every file the
// program keeps must land in that home's standard folders. The Debian package
// is built, installed with dpkg, started and removed again (root only).
#include <QtTest>

#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <csignal>
#include <unistd.h>

namespace {

QString buildDir() { return qEnvironmentVariable("ZT_BUILD_DIR"); }

// An environment with its own HOME and nothing that moves the XDG folders elsewhere.
QProcessEnvironment homeEnv(const QString& home, const QString& runtime) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* k : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_DOCUMENTS_DIR",
                          "XDG_CONFIG_DIRS", "XDG_DATA_DIRS"})
        env.remove(QString::fromLatin1(k));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

QMap<QString, QString> keyValues(const QByteArray& out) {
    QMap<QString, QString> m;
    for (const QByteArray& line : out.split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0) m.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return m;
}

bool run(const QString& program, const QStringList& args, QByteArray* out = nullptr, int timeoutMs = 120000,
         const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        qWarning("%s timed out", qPrintable(program));
        return false;
    }
    const QByteArray all = p.readAll();
    if (out) *out = all;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("%s %s failed (%d): %s", qPrintable(program), qPrintable(args.join(' ')), p.exitCode(), all.constData());
        return false;
    }
    return true;
}

bool waitFor(const std::function<bool()>& cond, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > ms) return false;
        QTest::qWait(50);
    }
    return true;
}

// Starts the installed window program, checks that a second start hands over
// to it, and ends it as the session would. Its settings appear in the home's
// configuration folder; a photo folder that a crashed run left in the cache
// goes, anything else there stays.
void startSecondStartAndStop(const QString& zantiro, const QProcessEnvironment& env, const QString& home) {
    const QString cache = home + QStringLiteral("/.cache/zantiro");
    for (const QString& f : {cache + QStringLiteral("/photos-Xy12Ab/0A0B.jpg"), cache + QStringLiteral("/notes/keep.txt")}) {
        QVERIFY(QDir().mkpath(QFileInfo(f).path()));
        QFile file(f);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QProcess first;
    first.setProcessEnvironment(env);
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start(zantiro, {});
    QVERIFY(first.waitForStarted());
    const QString conf = home + QStringLiteral("/.config/zantiro/main_conf.ini");
    QVERIFY2(waitFor([&] { return QFileInfo::exists(conf); }), first.readAll().constData());

    QByteArray second;
    QVERIFY(run(zantiro, {}, &second, 30000, env));
    QVERIFY2(second.contains("brought to the front"), second.constData());
    QCOMPARE(first.state(), QProcess::Running);

    ::kill(pid_t(first.processId()), SIGTERM);
    QVERIFY(first.waitForFinished(20000));
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.exitCode(), 0);
    // Nothing of the run, nor of the crashed one, is left in the cache.
    QVERIFY(QDir(cache).entryList({QStringLiteral("photos-*")}, QDir::Dirs).isEmpty());
    QVERIFY(QFileInfo::exists(cache + QStringLiteral("/notes/keep.txt")));
}

}  // namespace

class TestInstall : public QObject {
    Q_OBJECT

private slots:
    void installedCopyKeepsFilesInTheUsersFolders() {
        QTemporaryDir prefix, home, runtime;
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(run(qEnvironmentVariable("ZT_CMAKE"), {"--install", buildDir(), "--prefix", prefix.path()}));
        const QString bin = prefix.filePath("bin");
        QVERIFY(QFileInfo(bin + "/zantiro").isExecutable());
        QVERIFY(QFileInfo(bin + "/zantiro-service").isExecutable());
        const QString share = prefix.filePath("share");
        for (const char* f : {"zantiro/main_conf.ini", "zantiro/service.ini", "zantiro/translations/RO.res",
                              "zantiro/translations/ccodes.res", "zantiro/json/addp.res",
                              "icons/hicolor/scalable/apps/ro.zantiro.Zantiro.svg",
                              "icons/hicolor/48x48/apps/ro.zantiro.Zantiro.png",
                              "icons/hicolor/256x256/apps/ro.zantiro.Zantiro.png"})
            QVERIFY2(QFileInfo::exists(share + '/' + f), f);
        QCOMPARE(QImage(share + "/icons/hicolor/48x48/apps/ro.zantiro.Zantiro.png").size(), QSize(48, 48));

        // The shipped desktop files pass the freedesktop checkers.
        QByteArray out;
        QVERIFY(run("desktop-file-validate", {share + "/applications/ro.zantiro.Zantiro.desktop"}, &out));
        QVERIFY2(out.trimmed().isEmpty(), out.constData());
        QVERIFY(run("appstreamcli", {"validate", "--no-net", share + "/metainfo/ro.zantiro.Zantiro.metainfo.xml"}));
        QFile unit(prefix.filePath("lib/systemd/user/zantiro-service.service"));
        QVERIFY(unit.open(QIODevice::ReadOnly));
        QVERIFY(unit.readAll().contains("ExecStart=" + QFileInfo(bin).absoluteFilePath().toUtf8() + "/zantiro-service\n"));

        // A folder of the user's own named tmp, where the build-folder copy once emptied ./tmp.
        QVERIFY(QDir().mkpath(home.filePath("tmp")));
        { QFile keep(home.filePath("tmp/keep.txt")); QVERIFY(keep.open(QIODevice::WriteOnly)); keep.write("mine"); }
        const QString photo = home.filePath("holiday.jpg");
        QImage img(640, 480, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        QVERIFY(img.save(photo, "JPG"));

        QProcessEnvironment env = homeEnv(home.path(), runtime.path());
        QVERIFY(run(bin + "/zantiro", {"--version"}, &out, 10000, env));
        QCOMPARE(out.trimmed(), QByteArray("zantiro 0.7"));

        // The window program: first start, a second start, the end.
        startSecondStartAndStop(bin + "/zantiro", env, home.path());
        if (QTest::currentTestFailed()) return;

        // The same start-up from the installed folder, with a photo and an export.
        const QString scenario = bin + "/zt-installed-scenario";
        QVERIFY(QFile::copy(qEnvironmentVariable("ZT_BIN_DIR") + "/zt-installed-scenario", scenario));
        env.insert("ZT_SCENARIO_PHOTO", photo);
        env.insert("LANG", "C.UTF-8");
        QVERIFY(run(scenario, {}, &out, 60000, env));
        const auto said = keyValues(out);
        QCOMPARE(said.value("layout"), QStringLiteral("installed"));
        QCOMPARE(said.value("texts"), QStringLiteral("loaded"));
        QCOMPARE(said.value("config"), home.filePath(".config/zantiro/main_conf.ini"));
        QFile conf(said.value("config"));
        QVERIFY(conf.open(QIODevice::ReadOnly));
        QVERIFY(conf.readAll().contains("[mainconfig]"));

        const QString taken = said.value("photo");
        QVERIFY2(QRegularExpression("^" + QRegularExpression::escape(home.filePath(".cache/zantiro/photos-")) +
                                    "[^/]+/[0-9A-F-]{36}\\.jpg$")
                     .match(taken)
                     .hasMatch(),
                 qPrintable(out));
        QVERIFY(!QFileInfo::exists(taken));                          // gone with the window
        QVERIFY(!QFileInfo::exists(QFileInfo(taken).path()));       // and its folder with the program
        QVERIFY(QFileInfo::exists(home.filePath(".cache/zantiro")));
        QVERIFY(QFileInfo::exists(home.filePath("tmp/keep.txt")));   // the user's own folder is untouched

        const QString exported = said.value("export");
        QVERIFY2(exported.startsWith(home.filePath("Documents/ZANTIRO/plugs/PLUGS-")), qPrintable(out));
        QVERIFY(QFileInfo::exists(exported));
        // Nothing was written into the installed folders.
        QDirIterator it(prefix.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) QVERIFY2(!it.next().endsWith("exports.ini"), qPrintable(it.filePath()));

        // The installed local service keeps its data in the user's data folder.
        QProcess svc;
        svc.setProcessEnvironment(env);
        svc.start(bin + "/zantiro-service", {"--port", "0", "--no-demo", "--kdf-iterations", "1000"});
        QVERIFY(svc.waitForStarted());
        QVERIFY(waitFor([&] { return svc.canReadLine() || svc.state() != QProcess::Running; }));
        const QByteArray started = svc.readLine();
        svc.terminate();
        svc.waitForFinished(10000);
        QVERIFY2(started.contains("(data: " + home.filePath(".local/share/zantiro-service").toUtf8() + ")"),
                 started.constData());
    }

    // The package as a user gets it: built with CPack, installed with dpkg,
    // started, and removed again so the machine is as before.
    void debianPackageInstallsAndStarts() {
        if (::geteuid() != 0) QSKIP("installing a package needs root");
        QProcess query;
        query.start("dpkg-query", {"-W", "-f=${Status}", "zantiro"});
        query.waitForFinished();
        if (query.readAllStandardOutput().contains("installed"))
            QSKIP("a zantiro package is already installed here; leaving it alone");
        QByteArray out;
        QTemporaryDir work, home, runtime;
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(run(qEnvironmentVariable("ZT_CPACK"),
                    {"-G", "DEB", "-B", work.path(), "--config", buildDir() + "/CPackConfig.cmake"}, &out, 240000));
        const QStringList debs = QDir(work.path()).entryList({"zantiro_*.deb"}, QDir::Files);
        QCOMPARE(debs.size(), 1);
        const QString deb = work.filePath(debs.first());
        QVERIFY(run("dpkg-deb", {"-f", deb, "Depends"}, &out));
        for (const char* dep : {"libqt6widgets6", "libqt6httpserver6", "libxlsxwriter", "libhpdf", "qt6-qpa-plugins",
                                "libqt6sql6-sqlite"})
            QVERIFY2(out.contains(dep), out.constData());

        QVERIFY(run("dpkg", {"-i", deb}, &out));
        auto removed = qScopeGuard([] { run("dpkg", {"--purge", "zantiro"}); });
        QVERIFY(run("/usr/bin/zantiro", {"--version"}, &out, 10000));
        QCOMPARE(out.trimmed(), QByteArray("zantiro 0.7"));
        QVERIFY(QFileInfo::exists("/usr/share/applications/ro.zantiro.Zantiro.desktop"));
        QVERIFY(QFileInfo::exists("/usr/lib/systemd/user/zantiro-service.service"));
        startSecondStartAndStop("/usr/bin/zantiro", homeEnv(home.path(), runtime.path()), home.path());
        removed.dismiss();
        QVERIFY(run("dpkg", {"--purge", "zantiro"}, &out));
        QVERIFY(!QFileInfo::exists("/usr/bin/zantiro"));
    }
};

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
