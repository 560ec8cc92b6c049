/*
 * Stateless helpers for editing text and for talking to translation and spell-check services. The
 * text helpers find the next or previous match from a selection with wrap-around, replace
 * case-insensitively or by whole word, delete a caret's line, read a file into lines, move
 * type-ahead through a list by first letter and pick a language code. The request builders fill a
 * TRESTC's URL, method and parameters. The parsers read answers that may be JSON with empty array
 * elements, JSON inside a callback wrapper or plain text. Optional out-pointers (wrapped, count,
 * newCaret) may be null.
 */
#include "maps/DescToolsCore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include "api/TRESTC.h"

namespace DescTools {

// A fixed browser-like agent string set on translation requests.
const char* const TranslateUserAgent =
    "User-Agent: Mozilla/5.0 (Windows NT 10.0; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/56.0.2924.87 Safari/537.36";

// Searches from the end of the selection, so the selected match is not found again. For example,
// in "abcabc" with "abc" selected at 3 (length 3) the search starts at 6, finds nothing, wraps and
// returns 0. wrapped is set whenever the second search runs, even if it also fails, in which case
// the result is -1.
int FindNextIn(const QString& text, const QString& what, int selStart, int selLength, bool* wrapped) {
    if (wrapped) *wrapped = false;
    if (what.isEmpty()) return -1;
    const int from = qBound(0, selStart + qMax(0, selLength), int(text.size()));
    int at = text.indexOf(what, from, Qt::CaseSensitive);
    if (at < 0) {
        if (wrapped) *wrapped = true;
        at = text.indexOf(what, 0, Qt::CaseSensitive);
    }
    return at;
}

int FindPrevIn(const QString& text, const QString& what, int selStart, bool* wrapped) {
    if (wrapped) *wrapped = false;
    if (what.isEmpty() || what.size() > text.size()) return -1;
    // last is the latest start whose match ends at or before selStart, clamped to -1..(text length
    // − pattern length). In "abcabc", selStart 3 gives 0; selStart 0 gives -1, which forces the
    // wrap.
    const int last = qBound(-1, selStart - int(what.size()), int(text.size() - what.size()));
    int at = last >= 0 ? text.lastIndexOf(what, last, Qt::CaseSensitive) : -1;
    if (at < 0) {
        if (wrapped) *wrapped = true;
        // From -1, lastIndexOf searches from the text's end, so the wrap returns the last match;
        // in the example above that is 3.
        at = text.lastIndexOf(what, -1, Qt::CaseSensitive);
    }
    return at;
}

// Matches do not overlap, and the inserted text is never searched again. For example, "Cat cAT"
// with "cat" → "dog" gives "dog dog" and a count of 2. An empty pattern returns the text unchanged
// with a count of 0.
QString ReplaceAllIgnoreCase(const QString& text, const QString& what, const QString& with, int* count) {
    if (count) *count = 0;
    if (what.isEmpty()) return text;
    QString out;
    int from = 0;
    for (;;) {
        const int at = text.indexOf(what, from, Qt::CaseInsensitive);
        if (at < 0) break;
        out += text.mid(from, at - from) + with;
        from = at + what.size();
        if (count) ++*count;
    }
    out += text.mid(from);
    return out;
}

// Gives the range to delete as [from, to): the line plus its trailing break. For example,
// "ab\ncd\n" with caret 0 gives 0..3.
void LineSpan(const QString& text, int caret, int& from, int& to) {
    caret = qBound(0, caret, int(text.size()));
    const int start = caret > 0 ? text.lastIndexOf(QLatin1Char('\n'), caret - 1) + 1 : 0;
    const int end = text.indexOf(QLatin1Char('\n'), caret);
    if (end >= 0) {
        from = start;
        to = end + 1;
    } else {
        // The last line goes with the line break before it.
        from = start > 0 ? start - 1 : 0;
        to = int(text.size());
    }
}

// Example: in "ab\ncd" with the caret at 4, the span is 2..5, so the result is "ab" and the new
// caret is 0, the start of the line that is now last.
QString DeleteLineAt(const QString& text, int caret, int* newCaret) {
    int from = 0, to = 0;
    LineSpan(text, caret, from, to);
    const QString out = text.left(from) + text.mid(to);
    int at = from;
    if (to == text.size() && from > 0) at = out.lastIndexOf(QLatin1Char('\n')) + 1;
    if (newCaret) *newCaret = qMin(at, int(out.size()));
    return out;
}

QString ReplaceWord(const QString& text, const QString& word, const QString& with, int* count) {
    if (count) *count = 0;
    if (word.isEmpty()) return text;
    // The match must not have a word character on either side. Unicode properties make accented
    // letters count as word characters, and escaping makes regex symbols in the word literal. For
    // example, "car" in "car cart scar" replaces only the first word.
    const QRegularExpression re(QStringLiteral("(?<![\\w])") + QRegularExpression::escape(word) +
                                QStringLiteral("(?![\\w])"),
                                QRegularExpression::UseUnicodePropertiesOption);
    QString out;
    int from = 0;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(from, m.capturedStart() - from) + with;
        from = m.capturedEnd();
        if (count) ++*count;
    }
    out += text.mid(from);
    return out;
}

namespace {
// Empty array elements ("[,", ",,", ",]") become null, outside string literals
// only, so that text containing commas is never touched.
QString fillEmptyElements(const QString& s) {
    QString out;
    out.reserve(s.size() + 16);
    bool inString = false, escaped = false;
    // Returns the next character that is not whitespace after i, or a null QChar at the end of the
    // text.
    auto nextSignificant = [&s](int i) {
        for (int j = i + 1; j < s.size(); ++j)
            if (!s.at(j).isSpace()) return s.at(j);
        return QChar();
    };
    // Every character is copied, and "null" is inserted right after the '[' or ',' that opens an
    // empty slot. Example: [["a",,"b"],,] becomes [["a",null,"b"],null,null].
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        out += c;
        if (inString) {
            // A backslash escapes the next character, so \" does not end the string.
            if (escaped) escaped = false;
            else if (c == QLatin1Char('\\')) escaped = true;
            else if (c == QLatin1Char('"')) inString = false;
            continue;
        }
        if (c == QLatin1Char('"')) {
            inString = true;
        } else if (c == QLatin1Char('[') || c == QLatin1Char(',')) {
            const QChar n = nextSignificant(i);
            if (n == QLatin1Char(',') || (c == QLatin1Char(',') && n == QLatin1Char(']')))
                out += QLatin1String("null");
        }
    }
    return out;
}

// Tries strict JSON first. If that fails, the text between the first '(' and a final ')' is tried,
// with a trailing ';' inside the parentheses dropped; for example, cb({"sessionid":"x"}) yields
// the object. Any other failure gives a null document, which callers treat as neither object nor
// array.
QJsonDocument parseLoose(const QString& answer) {
    QString body = answer.trimmed();
    QJsonParseError err;
    QJsonDocument doc = QJsonDocument::fromJson(body.toUtf8(), &err);
    if (err.error == QJsonParseError::NoError) return doc;
    // callback(...) around the JSON
    const int open = body.indexOf(QLatin1Char('('));
    if (open >= 0 && body.endsWith(QLatin1Char(')'))) {
        body = body.mid(open + 1, body.size() - open - 2).trimmed();
        if (body.endsWith(QLatin1Char(';'))) body.chop(1);
        doc = QJsonDocument::fromJson(body.toUtf8(), &err);
        if (err.error == QJsonParseError::NoError) return doc;
    }
    return {};
}

// Walks arrays and objects to any depth. An object with a string "word" and an array "suggestions"
// is a hit, and its members are not searched further. Empty or non-string suggestions are skipped,
// but a word with no suggestions left is still kept. Empty words are dropped, and only the first
// entry of a repeated word is kept.
void collectMisspellings(const QJsonValue& v, QList<Misspelling>& out, QSet<QString>& seen) {
    if (v.isArray()) {
        for (const QJsonValue& e : v.toArray()) collectMisspellings(e, out, seen);
        return;
    }
    if (!v.isObject()) return;
    const QJsonObject o = v.toObject();
    const QJsonValue word = o.value(QStringLiteral("word"));
    const QJsonValue sugg = o.value(QStringLiteral("suggestions"));
    if (word.isString() && sugg.isArray()) {
        Misspelling m;
        m.Word = word.toString();
        for (const QJsonValue& s : sugg.toArray())
            if (s.isString() && !s.toString().isEmpty()) m.Suggestions << s.toString();
        if (!m.Word.isEmpty() && !seen.contains(m.Word)) {
            seen.insert(m.Word);
            out << m;
        }
        return;
    }
    for (auto it = o.begin(); it != o.end(); ++it) collectMisspellings(it.value(), out, seen);
}
} // namespace

// Expects an array whose first element is a list of segments, each an array that begins with a
// piece of text; the pieces are joined in order. Example: [[["Salut ","Hello
// "],["lume","world"]],null] → "Salut lume". A segment that is not an array fails the whole
// answer. Segments without a leading string are skipped, and if none has one the result is
// nullopt.
std::optional<QString> ParseTranslation(const QString& answer) {
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(fillEmptyElements(answer.trimmed()).toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isArray()) return std::nullopt;
    const QJsonValue first = doc.array().at(0);
    if (!first.isArray()) return std::nullopt;
    QString out;
    bool any = false;
    for (const QJsonValue& seg : first.toArray()) {
        if (!seg.isArray()) return std::nullopt;
        const QJsonValue t = seg.toArray().at(0);
        if (t.isString()) {
            out += t.toString();
            any = true;
        }
    }
    if (!any) return std::nullopt;
    return out;
}

// Reads "sessionid" from a JSON object; a number becomes its integer text. Otherwise the pattern
// is matched against the raw answer, so text such as sessionid = abc123 gives "abc123". With
// neither, the result is empty.
QString ParseSessionId(const QString& answer) {
    const QJsonDocument doc = parseLoose(answer);
    if (doc.isObject()) {
        const QJsonValue v = doc.object().value(QStringLiteral("sessionid"));
        if (v.isString()) return v.toString();
        if (v.isDouble()) return QString::number(qint64(v.toDouble()));
    }
    static const QRegularExpression re(QStringLiteral("[\"']?sessionid[\"']?\\s*[:=]\\s*[\"']?([A-Za-z0-9_.\\-]+)"));
    const auto m = re.match(answer);
    return m.hasMatch() ? m.captured(1) : QString();
}

QList<Misspelling> ParseSuggestions(const QString& answer) {
    QList<Misspelling> out;
    QSet<QString> seen;
    const QJsonDocument doc = parseLoose(answer);
    if (doc.isArray()) collectMisspellings(doc.array(), out, seen);
    else if (doc.isObject()) collectMisspellings(doc.object(), out, seen);
    return out;
}

// A file that cannot be opened gives an empty list. A leading three-byte marker is dropped before
// decoding so it does not become part of the first line. CRLF and lone CR both become line breaks,
// and trailing blank lines are removed while inner ones stay. For example, "a\r\nb\r\n\r\n" gives
// ["a","b"].
QStringList ReadLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QByteArray raw = f.readAll();
    if (raw.startsWith("\xEF\xBB\xBF")) raw.remove(0, 3);
    QString text = QString::fromUtf8(raw);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
    return lines;
}

// The typed character is upper-cased, but each item's first character is compared as it is.
// Example: with ["Apple","Avocado","Banana"], 'a' from 0 gives 1. From 1 it stays at 1, since the
// search does not go round. From 2 it gives 0. No match returns current unchanged.
int TypeAhead(const QStringList& items, int current, QChar ch) {
    const QChar up = ch.toUpper();
    auto startsWith = [&](int i) { return !items.at(i).isEmpty() && items.at(i).at(0) == up; };
    if (current >= 0 && current < items.size() && startsWith(current)) {
        for (int i = current + 1; i < items.size(); ++i)
            if (startsWith(i)) return i;
        return current;
    }
    for (int i = 0; i < items.size(); ++i)
        if (startsWith(i)) return i;
    return current;
}

// detect wins over index. An index outside codes gives an empty code.
QString LanguageCode(const QStringList& codes, int index, bool detect) {
    if (detect) return QStringLiteral("auto");
    if (index < 0 || index >= codes.size()) return QString();
    return codes.at(index).trimmed();
}

// Builds a GET request. The text goes in through AddEncodedParam, while every other parameter is
// added with AddParam as given.
void SetupTranslateText(TRESTC& rest, const QString& baseUrl, const QString& source, const QString& target,
                        const QString& text) {
    rest.BaseURL = baseUrl + QStringLiteral("translate_a/single?client=gtx&sl=");
    rest.Resource.clear();
    rest.Method = TRESTRequestMethod::rmGET;
    rest.UserAgent = QString::fromLatin1(TranslateUserAgent);
    rest.AddParam(QStringLiteral("sl"), source);
    rest.AddParam(QStringLiteral("tl"), target);
    rest.AddParam(QStringLiteral("dt"), QStringLiteral("t"));
    rest.AddParam(QStringLiteral("ie"), QStringLiteral("UTF-8"));
    rest.AddParam(QStringLiteral("oe"), QStringLiteral("UTF-8"));
    rest.AddParam(QStringLiteral("multires"), QStringLiteral("1"));
    rest.AddParam(QStringLiteral("otf"), QStringLiteral("0"));
    rest.AddParam(QStringLiteral("pc"), QStringLiteral("1"));
    rest.AddParam(QStringLiteral("trs"), QStringLiteral("1"));
    rest.AddParam(QStringLiteral("ssel"), QStringLiteral("0"));
    rest.AddParam(QStringLiteral("tsel"), QStringLiteral("0"));
    rest.AddParam(QStringLiteral("kc"), QStringLiteral("1"));
    rest.AddEncodedParam(QStringLiteral("q"), text);
}

// Builds a POST to ssrv.cgi for checking text. Parameters with no value are still added, each with
// the shared empty string.
void SetupSpellCheck(TRESTC& rest, const QString& baseUrl, const QString& text, const QString& customerId,
                     const QString& proxyUrl) {
    rest.BaseURL = baseUrl;
    rest.Resource = QStringLiteral("ssrv.cgi");
    rest.Method = TRESTRequestMethod::rmPOST;
    const QString empty;
    rest.AddParam(QStringLiteral("slang"), QStringLiteral("ro_RO"));
    rest.AddParam(QStringLiteral("text"), text);
    rest.AddParam(QStringLiteral("cmd"), QStringLiteral("spell"));
    rest.AddParam(QStringLiteral("trg_url"), proxyUrl);
    rest.AddParam(QStringLiteral("trg_wnd"), QStringLiteral("sp_ch_opener_window"));
    rest.AddParam(QStringLiteral("txt_ctrl"), QStringLiteral("myEditor"));
    rest.AddParam(QStringLiteral("svc_time"), QStringLiteral("3354325990360"));
    rest.AddParam(QStringLiteral("customerid"), customerId);
    rest.AddParam(QStringLiteral("schema_url"), empty);
    rest.AddParam(QStringLiteral("schema"), QStringLiteral("39"));
    rest.AddParam(QStringLiteral("spp_langs"), empty);
    rest.AddParam(QStringLiteral("hide"), empty);
    rest.AddParam(QStringLiteral("ssrv_host"), empty);
    rest.AddParam(QStringLiteral("cust_dic_ids"), empty);
    rest.AddParam(QStringLiteral("settings"), QStringLiteral("sproxy=0"));
    rest.AddParam(QStringLiteral("relaxedDomain"), empty);
}

// Builds the POST that asks for suggestions. It carries a session id, of the kind ParseSessionId
// reads from an answer; its answer is read by ParseSuggestions.
void SetupSpellSuggest(TRESTC& rest, const QString& baseUrl, const QString& sessionId, const QString& text,
                       const QString& customerId) {
    rest.BaseURL = baseUrl;
    rest.Resource = QStringLiteral("ssrv.cgi");
    rest.Method = TRESTRequestMethod::rmPOST;
    const QString empty;
    rest.AddParam(QStringLiteral("slang"), QStringLiteral("ro_RO"));
    rest.AddParam(QStringLiteral("intlang"), QStringLiteral("ro_RO"));
    rest.AddParam(QStringLiteral("text"), text);
    rest.AddParam(QStringLiteral("cmd"), QStringLiteral("spellsuggestall"));
    rest.AddParam(QStringLiteral("customerid"), customerId);
    rest.AddParam(QStringLiteral("schema_url"), empty);
    rest.AddParam(QStringLiteral("schema"), QStringLiteral("39"));
    rest.AddParam(QStringLiteral("spp_langs"), empty);
    rest.AddParam(QStringLiteral("sessionid"), sessionId);
    rest.AddParam(QStringLiteral("ssrv_host"), empty);
    rest.AddParam(QStringLiteral("cust_dic_ids"), empty);
    rest.AddParam(QStringLiteral("relaxedDomain"), empty);
}

} // namespace DescTools
