#include <QApplication>

#include "app/Globals.h"
#include "app/Unit1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    LoadInstallSettings();
    TForm1 form;
    form.show();
    return app.exec();
}
