#pragma once
// Text logic of the description tools, without widgets: find and replace,
// line removal, the translation and spell-check requests and the reading of
// their answers, the language lists of the translation dialog.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class TRESTC;

namespace DescTools {

// Position of the next occurrence of what (case-sensitive), searched from the
// end of the selection (the caret when nothing is selected), then once more
// from the start of the text. -1 when it is nowhere (or what is empty).
int FindNextIn(const QString& text, const QString& what, int selStart, int selLength, bool* wrapped = nullptr);

// The same backwards: the last occurrence that ends before the selection
// starts, then once more from the end of the text.
int FindPrevIn(const QString& text, const QString& what, int selStart, bool* wrapped = nullptr);

// Every occurrence of what, matched without regard to case, replaced by with.
QString ReplaceAllIgnoreCase(const QString& text, const QString& what, const QString& with, int* count = nullptr);

// The text without the line that holds the caret; newCaret is where that
// line began (clamped to the new text).
QString DeleteLineAt(const QString& text, int caret, int* newCaret = nullptr);
// The characters DeleteLineAt removes: [from, to).
void LineSpan(const QString& text, int caret, int& from, int& to);

// Every whole-word occurrence of word (case-sensitive) replaced by with.
QString ReplaceWord(const QString& text, const QString& word, const QString& with, int* count = nullptr);

// The translated text from the translation endpoint's nested-array answer:
// element 0 is the list of segments, element 0 of each segment its text.
// Empty elements (",,") are read as null. Nothing when the answer has another shape.
std::optional<QString> ParseTranslation(const QString& answer);

// The session id of a spell-check answer ("sessionid" member of the JSON-like
// text, possibly wrapped as callback(...)); empty when there is none.
QString ParseSessionId(const QString& answer);

struct Misspelling {
    QString Word;
    QStringList Suggestions;
};
// Misspelt words with their suggestions, in answer order, each word once:
// every object of the answer with a "word" text and a "suggestions" list.
QList<Misspelling> ParseSuggestions(const QString& answer);

// Lines of a text file (UTF-8), without empty trailing lines; empty when the
// file cannot be read.
QStringList ReadLines(const QString& path);

// Type-ahead in a language list: the item to select after the key ch with
// current selected (-1: none). Upper-cased ch is compared with each item's first
// character as it is.
int TypeAhead(const QStringList& items, int current, QChar ch);

// The code of a language list entry: "auto" for the source when detection is
// on, otherwise codes[index]; empty when no usable entry is chosen (the caller
// asks for a language instead of sending an empty code).
QString LanguageCode(const QStringList& codes, int index, bool detect = false);

// The requests (the channel's base URL must already be the service's).
// Translation: GET "translate_a/single?client=gtx&sl=" then the fields.
void SetupTranslateText(TRESTC& rest, const QString& baseUrl, const QString& source, const QString& target,
                        const QString& text);
void SetupSpellCheck(TRESTC& rest, const QString& baseUrl, const QString& text, const QString& customerId,
                     const QString& proxyUrl);
void SetupSpellSuggest(TRESTC& rest, const QString& baseUrl, const QString& sessionId, const QString& text,
                       const QString& customerId);

extern const char* const TranslateUserAgent;

} // namespace DescTools
