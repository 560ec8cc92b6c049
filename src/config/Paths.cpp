/*
 * Works out where the program's files live: resources, the settings and service INI files, the
 * export state file, user data, the export folder and a temporary folder for each run. The layout
 * is detected once, then cached, and most paths branch on it. A res/ folder beside the program
 * means a build run, where files sit in that folder. Otherwise an installed run uses the user's
 * standard config, cache, data and documents locations. The run folder is created lazily on the
 * first TempDir call, and runFolderMade lets the cleanup functions do nothing when it was never
 * made.
 */
#include "config/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <unistd.h>

#include "config/Config.h"

namespace {

const QString kAppFolder = QStringLiteral("zantiro");
const QString kRunPrefix = QStringLiteral("photos-");

QString programDir() { return QCoreApplication::applicationDirPath(); }

QString installedResourceDir() { return QDir::cleanPath(programDir() + QStringLiteral("/../share/zantiro")); }

// The check order matters: a build tree that also has an installed share folder next to it is
// still treated as Build, and Build is also the result when neither is found.
Paths::Layout detectLayout() {
    // A res/ folder beside the program is the build layout, whatever else exists.
    if (QFileInfo(programDir() + QStringLiteral("/res")).isDir()) return Paths::Layout::Build;
    if (QFileInfo(installedResourceDir() + QStringLiteral("/translations")).isDir()) return Paths::Layout::Installed;
    return Paths::Layout::Build;
}

QString userConfigDir() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + kAppFolder;
}

QString userCacheDir() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QLatin1Char('/') + kAppFolder;
}

// The run folder: made once, on first use, by whichever thread asks first
// (a function-local static is built exactly once).
std::atomic<bool> runFolderMade{false};

// The temporary directory is deleted when the static object is destroyed at program exit, because
// QTemporaryDir removes its folder by default.
struct RunFolder {
    std::unique_ptr<QTemporaryDir> dir;
    RunFolder() {
        const QString parent = Paths::Installed() ? userCacheDir() : programDir() + QStringLiteral("/tmp");
        // The "XXXXXX" part is replaced by random characters, so each run gets its own
        // "photos-..." folder. If mkpath fails, dir stays empty and the fallback below is used.
        if (QDir().mkpath(parent)) dir = std::make_unique<QTemporaryDir>(parent + QLatin1Char('/') + kRunPrefix + QStringLiteral("XXXXXX"));
        if (!dir || !dir->isValid()) {
            // Cannot write there (a read-only folder): the system's temporary folder.
            dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zantiro-") + kRunPrefix +
                                                  QStringLiteral("XXXXXX"));
        }
        // Set only after a folder object exists, so the cleanup functions never start the creation
        // themselves.
        runFolderMade = true;
    }
};

RunFolder& runFolder() {
    static RunFolder f;
    return f;
}

}  // namespace

namespace Paths {

Layout CurrentLayout() {
    static const Layout layout = detectLayout();
    return layout;
}

bool Installed() { return CurrentLayout() == Layout::Installed; }

// Uses the same test as main(): it changes the current folder only in a build run whose working
// folder lacks res/translations and whose program folder has it.
void SettleWorkingFolder() {
    if (Installed() || QFileInfo(QStringLiteral("res/translations")).isDir()) return;
    if (QFileInfo(programDir() + QStringLiteral("/res/translations")).isDir()) QDir::setCurrent(programDir());
}

QString ResourceDir() {
    if (Installed()) return installedResourceDir();
    // The tests run a window in a folder of their own with a copy of res/.
    if (QFileInfo(QStringLiteral("res/translations")).isDir()) return QStringLiteral("res");
    return programDir() + QStringLiteral("/res");
}

QString Resource(const QString& relative) { return ResourceDir() + QLatin1Char('/') + relative; }

// In an installed run, the first call copies the shipped file into the user's config folder with
// mode 0644. If the copy fails, the path is still returned and reading it then fails.
QString ConfigFile() {
    if (!Installed()) return programDir() + QStringLiteral("/res/main_conf.ini");
    const QString file = userConfigDir() + QStringLiteral("/main_conf.ini");
    if (!QFileInfo::exists(file)) {
        QDir().mkpath(userConfigDir());
        const QString shipped = Resource(QStringLiteral("main_conf.ini"));
        if (QFile::copy(shipped, file))
            QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                            QFileDevice::ReadOther);
    }
    return file;
}

// A user's own service.ini, if present, is used instead of the shipped one; in a build run only
// the file beside the program is used.
QString ServiceIniFile() {
    if (Installed()) {
        const QString own = userConfigDir() + QStringLiteral("/service.ini");
        if (QFileInfo::exists(own)) return own;
        return Resource(QStringLiteral("service.ini"));
    }
    return programDir() + QStringLiteral("/res/service.ini");
}

// Derived from ConfigPath(), so a test that redirects the settings also redirects this file.
QString StateFile() { return QFileInfo(ConfigPath()).absoluteDir().filePath(QStringLiteral("exports.ini")); }

QString TempDir() {
    const QString path = runFolder().dir->path();
    // Removed from under us (a cache cleaner): made again, so photos can still be taken.
    if (!QFileInfo(path).isDir()) QDir().mkpath(path);
    return path;
}

QString TempFile(const QString& name) { return TempDir() + QLatin1Char('/') + name + QStringLiteral(".jpg"); }

// Removes everything inside the folder but keeps the folder itself. A symbolic link to a directory
// is removed as a link, and its target is left untouched.
void EmptyFolder(const QString& path) {
    QDir dir(path);
    if (path.isEmpty() || !dir.exists()) return;
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& fi : entries) {
        if (fi.isDir() && !fi.isSymLink()) {
            EmptyFolder(fi.filePath());
            dir.rmdir(fi.fileName());
        } else {
            QFile::remove(fi.filePath());
        }
    }
}

void ClearTempDir() {
    if (runFolderMade) EmptyFolder(TempDir());
}

void RemoveTempDir() {
    if (runFolderMade) runFolder().dir->remove();
}

// Only folders named "photos-*" in the user cache are removed, and only when they belong to the
// current user and are not links. This run's folder is skipped, and so are fallback folders in the
// system temporary folder.
void RemoveStaleTempDirs() {
    if (!Installed()) return;
    const QString own = runFolderMade ? QFileInfo(TempDir()).fileName() : QString();
    QDir parent(userCacheDir());
    const QStringList leftovers =
        parent.entryList({kRunPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& name : leftovers) {
        if (name == own) continue;
        const QFileInfo fi(parent.filePath(name));
        if (fi.isSymLink() || fi.ownerId() != ::getuid()) continue;
        QDir(fi.filePath()).removeRecursively();
    }
}

// A build run keeps user data in "userdata" beside the settings file. The folder is created on
// every call where it is missing.
QString DataDir() {
    QString dir;
    if (Installed()) {
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') + kAppFolder;
    } else {
        dir = QFileInfo(ConfigPath()).absoluteDir().filePath(QStringLiteral("userdata"));
    }
    if (!QFileInfo(dir).isDir()) QDir().mkpath(dir);
    return dir;
}

QString DataFile(const QString& relative) { return DataDir() + QLatin1Char('/') + relative; }

QString ExportRoot() {
    // A build run resolves "exports" against the current working folder, not the program folder.
    if (!Installed()) return QDir::current().absoluteFilePath(QStringLiteral("exports"));
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/ZANTIRO");
}

}  // namespace Paths
