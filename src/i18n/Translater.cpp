/*
 * Loads a language's .res catalogue and answers lookups from it. LoadCatalogue reads the file,
 * DecodeCatalogue chooses its text encoding and ParseCatalogue splits it into message and
 * component entries. MessageText and PluralText then read Messages; PluralText uses the Language
 * stored by the last successful load.
 */
#include "i18n/Translater.h"

#include "i18n/Plural.h"

#include <QFile>
#include <QStringDecoder>

TTranslater::TTranslater(const QString& language) { LoadCatalogue(language); }

bool TTranslater::LoadCatalogue(const QString& language) {
    const QString path = Folder + language + QStringLiteral(".res");
    QFile f(path);
    // An empty language or a file that cannot be opened sets LastError and leaves Language and the
    // loaded entries unchanged.
    if (language.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        LastError = QStringLiteral("%1: %2").arg(path, language.isEmpty() ? QStringLiteral("no language") : f.errorString());
        return false;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        LastError = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    LastError.clear();
    // Parsing only inserts entries, so entries from an earlier load that this file lacks stay in
    // place.
    ParseCatalogue(DecodeCatalogue(bytes));
    Language = language;
    return true;
}

QString TTranslater::DecodeCatalogue(const QByteArray& bytes) {
    // A byte-order mark selects UTF-8, UTF-16LE or UTF-16BE and is dropped before decoding.
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringConverter::Utf16LE);
        return d(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringConverter::Utf16BE);
        return d(bytes.mid(2));
    }
    // No mark: the files shipped here are UTF-8; a legacy 8-bit file is not
    // valid UTF-8 and reads as Latin-1 rather than turning into replacement marks.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
    return QString::fromLatin1(bytes);
}

void TTranslater::ParseCatalogue(const QString& text) {
    const QChar* p = text.constData();
    const qsizetype n = text.size();
    qsizetype start = 0;
    auto takeLine = [&](qsizetype from, qsizetype to) {
        if (to <= from) return;
        const QString line = text.mid(from, to - from);
        const QChar first = line.at(0);
        // Lines starting with '/' are skipped, and a line must split into exactly two parts at
        // '^'; a leading '$' marks a message, which is stored under its key without the '$'.
        if (first == QLatin1Char('/')) return;
        const QStringList parts = line.split(QLatin1Char('^'));
        if (parts.size() != 2) return;
        if (first == QLatin1Char('$')) Messages.insert(parts[0].mid(1), parts[1]);
        else Components.insert(parts[0], parts[1]);
    };
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] == QLatin1Char('\r') || p[i] == QLatin1Char('\n')) {
            takeLine(start, i);
            // A CR directly followed by LF counts as one line end; a lone CR or LF also ends a
            // line, and empty lines are ignored.
            if (p[i] == QLatin1Char('\r') && i + 1 < n && p[i + 1] == QLatin1Char('\n')) ++i;
            start = i + 1;
        }
    }
    takeLine(start, n);
}

QString TTranslater::MessageText(const QString& key) {
    auto it = Messages.find(key);
    // A missing key is inserted with an empty text, so it returns "" now and is found on later
    // calls.
    if (it == Messages.end()) it = Messages.insert(key, QString());
    return *it;
}

QString TTranslater::PluralText(const QString& key, qint64 n) {
    const auto pick = [this](const QString& k) { const auto it = Messages.constFind(k); return it == Messages.cend() ? QString() : *it; };
    // The form-specific entry is tried first, then "#other", then the bare key; e.g. English with
    // 5 tries "key#other" twice before "key".
    QString t = pick(key + Plural::Suffix(Plural::FormFor(Language, n)));
    if (t.isEmpty()) t = pick(key + Plural::Suffix(Plural::Form::Other));
    if (t.isEmpty()) t = MessageText(key);
    return t;
}
