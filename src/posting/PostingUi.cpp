/*
 * Implements the message, side-menu and answer-field helpers the posting pages share.
 */
#include "posting/PostingUi.h"

#include "api/WorkerThread.h"
#include "app/Unit1.h"

namespace PostingUi {

void CloseSideMenu(TForm1* form) {
    if (QWidget* menu = form->Ctl<QWidget>(QStringLiteral("MultiView1"))) {
        // invokeMethod returns false when the widget has no invokable HideMaster; only then is the
        // overlay fallback tried.
        if (QMetaObject::invokeMethod(menu, "HideMaster")) return;
        // A side menu that overlays the page is closed by hiding it.
        if (menu->property("overlay").toBool()) menu->hide();
    }
}

void Alert(TForm1* form, const QString& key) {
    form->ShowMessageBar(QStringLiteral("alert"), form->MessageText(key));
}

void Info(TForm1* form, const QString& key, int seconds) { InfoText(form, form->MessageText(key), seconds); }

void InfoText(TForm1* form, const QString& text, int seconds) {
    // With 0 or fewer seconds the message bar has no timeout.
    if (seconds > 0) form->ShowTimedMessage(QStringLiteral("default"), text, seconds);
    else form->ShowMessageBar(QStringLiteral("default"), text);
}

QString Field(TWorkerThread* t, const QString& name) {
    QString v;
    // The result of GetSimpleValue is ignored, so an absent member leaves v empty.
    t->GetResponse().GetSimpleValue(name, v);
    return v;
}

} // namespace PostingUi
