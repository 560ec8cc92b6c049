#pragma once
// The settings and screen window tests start from: English, no automatic
// sign-in, manual scale 1.0 (the window as designed), on a fixed work area.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRect>
#include <QString>

#include "app/Unit1.h"
#include "config/Config.h"

namespace WindowSetup {

// Writes the settings file into folder and makes the program use it.
inline bool Use(const QString& folder, QRect workArea = QRect(0, 0, 1920, 1080)) {
    const QString conf = folder + QStringLiteral("/main_conf.ini");
    QFile f(conf);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write("[mainconfig]\nlanguage=EN\nauto_login=0\nauto_scalling=0\nscalling=10\n");
    f.close();
    SetConfigPath(conf);
    TForm1::WorkAreaSource = [workArea] { return workArea; };
    return true;
}

// Makes folder the working folder as the program's own is: a writable copy
// of the built res/ (ZT_BIN_DIR) and an empty tmp/.
inline void WorkIn(const QString& folder) {
    const QString res = qEnvironmentVariable("ZT_BIN_DIR") + QStringLiteral("/res");
    QDirIterator it(res, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        const QString dst = folder + QStringLiteral("/res") + f.mid(res.size());
        QDir().mkpath(QFileInfo(dst).path());
        QFile::copy(f, dst);
        QFile::setPermissions(dst, QFile::ReadOwner | QFile::WriteOwner);
    }
    QDir::setCurrent(folder);
    QDir().mkpath(QStringLiteral("tmp"));
}

inline void Release() {
    SetConfigPath(QString());
    TForm1::WorkAreaSource = nullptr;
}

}  // namespace WindowSetup
