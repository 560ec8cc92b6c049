#pragma once
// The worker of the description tools' outside services: the translation and
// the spell check. Neither gets the user's service token.
#include "api/WorkerThread.h"

class TDescToolsThread : public TWorkerThread {
    Q_OBJECT
public:
    struct TSettings {
        QString TranslateBaseUrl;   // ends in "/"; "translate_a/single" lives below it
        QString SpellBaseUrl;       // the provider's script folder, ends in "/"
        QString SpellCustomerId;
        QString SpellProxyUrl;      // "trg_url" of the spell check
    };
    static TSettings Settings;

    TDescToolsThread(Handler onTerminate, TForm1* form);

    QString TargetText;    // kept for the handler of a translation ("plugdesc")
    QString SentText;      // the text that was sent

    void TranslateText(const QString& source, const QString& target, const QString& targetKey, const QString& text);
    void SpellCheck(const QString& text);
    void SpellSuggest(const QString& sessionId, const QString& text);
};
