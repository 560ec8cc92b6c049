#include <QApplication>
#include <QDir>
#include <QFont>
#include <QStyleFactory>

#include "app/ControlMap.h"
#include "app/Globals.h"
#include "app/Unit1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZANTIRO"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    // The language files and the working folder "tmp" are relative paths: when
    // started from elsewhere, work from the program's folder, where res/ lives.
    if (!QDir(QStringLiteral("res/translations")).exists() &&
        QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/res/translations")).exists())
        QDir::setCurrent(QCoreApplication::applicationDirPath());
    LoadInstallSettings();
    TForm1 form;
    TControlMap::InstallFromEnvironment(&form);
    form.show();
    return app.exec();
}
