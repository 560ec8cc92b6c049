// Runs the program's own start-up (RunZantiro) from an installed prefix and,
// once the window is up, takes one photo into the editor's strip, exports the
// plug list and closes the window with its close button. Prints what it did as
// key=value lines for tst_install, which copies this program into <prefix>/bin.
#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

#include "app/Program.h"
#include "app/Unit1.h"
#include "config/Config.h"
#include "config/Paths.h"
#include "editor/EditorPage.h"
#include "editor/VertScrollBox2.h"
#include "export/ExportDialog.h"

namespace {
void say(const char* key, const QString& value) {
    std::printf("%s=%s\n", key, qPrintable(value));
    std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
    return RunZantiro(argc, argv, [](TForm1& form) {
        QTimer::singleShot(0, &form, [&form] {
            say("layout", Paths::Installed() ? QStringLiteral("installed") : QStringLiteral("build"));
            say("config", ConfigPath());
            say("texts", form.MessageText(QStringLiteral("SavedPDF")).isEmpty() ? QStringLiteral("missing") : QStringLiteral("loaded"));
            if (form.Editor->AddImageFromFile(qEnvironmentVariable("ZT_SCENARIO_PHOTO"))) {
                const QStringList files = form.Editor->VertScrollBox21->GetFilesList();
                say("photo", files.value(0));
            }
            form.CurrentPage = QStringLiteral("plist");
            form.Exporter->Open();
            form.Ctl<QComboBox>(QStringLiteral("ComboBox20"))->setCurrentText(QStringLiteral("TEXT"));
            form.Ctl<QAbstractButton>(QStringLiteral("Button39"))->click();
            say("export", form.Exporter->LastResult.ok ? form.Exporter->LastResult.path : QString());
            form.Panel6Click();
            // The ad holds a photo: closing asks first, and the person lets it go.
            form.ConfirmationHook = [](const QString&) { return true; };
            form.Ctl<QAbstractButton>(QStringLiteral("SpeedButton14"))->click();
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        });
    });
}
