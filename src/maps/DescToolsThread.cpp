/*
 * Starts one request of the description tools' outside services. Each public method records the
 * text it sends (a translation also records the key its handler needs), has the DescToolsCore
 * setup fill the REST channel from the shared Settings, then starts the thread.
 */
#include "maps/DescToolsThread.h"

#include "maps/DescToolsCore.h"

TDescToolsThread::TSettings TDescToolsThread::Settings;

// The maps worker passes its base URL at this position; here it is left empty, and each setup call
// gets the service's base URL from Settings instead.
TDescToolsThread::TDescToolsThread(Handler onTerminate, TForm1* form)
    : TWorkerThread(QStringLiteral("TDescToolsThread"), QString(), std::move(onTerminate), form, QString()) {}

void TDescToolsThread::TranslateText(const QString& source, const QString& target, const QString& targetKey,
                                     const QString& text) {
    TargetText = targetKey;
    SentText = text;
    DescTools::SetupTranslateText(*Rest, Settings.TranslateBaseUrl, source, target, text);
    Start();
}

void TDescToolsThread::SpellCheck(const QString& text) {
    SentText = text;
    DescTools::SetupSpellCheck(*Rest, Settings.SpellBaseUrl, text, Settings.SpellCustomerId, Settings.SpellProxyUrl);
    Start();
}

void TDescToolsThread::SpellSuggest(const QString& sessionId, const QString& text) {
    SentText = text;
    DescTools::SetupSpellSuggest(*Rest, Settings.SpellBaseUrl, sessionId, text, Settings.SpellCustomerId);
    Start();
}
