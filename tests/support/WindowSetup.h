#pragma once
// The settings and screen window tests start from: English, no automatic
// sign-in, manual scale 1.0 (the window as designed), on a fixed work area.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRect>
#include <QString>
#include <QTest>

#include "app/Unit1.h"
#include "config/Config.h"
#include "support/RealInput.h"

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

// Copies every file below from to the same place below to (writable copies).
inline void CopyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        const QString dst = to + f.mid(from.size());
        QDir().mkpath(QFileInfo(dst).path());
        QFile::copy(f, dst);
        QFile::setPermissions(dst, QFile::ReadOwner | QFile::WriteOwner);
    }
}

// The built res/ folder (ZT_BIN_DIR/res).
inline QString BuiltResources() { return qEnvironmentVariable("ZT_BIN_DIR") + QStringLiteral("/res"); }

// Makes folder the working folder as the program's own is: a writable copy
// of the built res/ and an empty tmp/.
inline void WorkIn(const QString& folder) {
    CopyTree(BuiltResources(), folder + QStringLiteral("/res"));
    QDir::setCurrent(folder);
    QDir().mkpath(QStringLiteral("tmp"));
}

// Signs in as a person does: the user name, the password, the sign-in button.
inline bool SignIn(TForm1* form, const QString& user, const QString& password) {
    return RealInput::TypeInto(form, QStringLiteral("Edit9"), user) &&
           RealInput::TypeInto(form, QStringLiteral("Edit10"), password) &&
           RealInput::Click(form, QStringLiteral("Button1")) &&
           QTest::qWaitFor([form] { return form->LoggedIn; }, 15000);
}

inline void Release() {
    SetConfigPath(QString());
    TForm1::WorkAreaSource = nullptr;
}

}  // namespace WindowSetup
