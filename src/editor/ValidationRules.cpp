/*
 * Turns a page definition's JSON into Condition values and tests one text against one condition,
 * with no widgets involved. ParseDefinition fills the list, TestText reports the first failing
 * test in a fixed order, and FailureText builds the message for that result through a key lookup
 * supplied by the caller.
 */
#include "editor/ValidationRules.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace Validation {

namespace {
// Only a JSON number counts; "min": "5" has no effect.
int NumberOrZero(const QJsonValue& v) { return v.isDouble() ? int(v.toDouble()) : 0; }
// Only the literal true counts.
bool IsTrue(const QJsonValue& v) { return v.isBool() && v.toBool(); }
// A number becomes its text, so "object": 5 names the control "5"; any other type gives an empty
// string.
QString Text(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toDouble());
    return QString();
}
} // namespace

Condition Condition::FromJson(const QJsonObject& o) {
    Condition c;
    c.Object = Text(o.value(QStringLiteral("object")));
    c.Title = Text(o.value(QStringLiteral("title")));
    c.Min = NumberOrZero(o.value(QStringLiteral("min")));
    c.Max = NumberOrZero(o.value(QStringLiteral("max")));
    c.DigitOnly = IsTrue(o.value(QStringLiteral("digit_only")));
    c.StringOnly = IsTrue(o.value(QStringLiteral("string_only")));
    c.EmailOnly = IsTrue(o.value(QStringLiteral("email_only")));
    const QJsonValue ic = o.value(QStringLiteral("if_checked"));
    if (ic.isArray()) {
        // Any array, even an empty one, marks the condition as having check-box names; entries
        // that are not text or numbers become empty names.
        c.HasIfChecked = true;
        for (const QJsonValue& n : ic.toArray()) c.IfChecked << Text(n);
    }
    c.EqualTo = Text(o.value(QStringLiteral("equal_to")));
    return c;
}

LoadResult ParseDefinition(const QByteArray& text, QList<Condition>* out) {
    QByteArray body = text;
    // A leading UTF-8 byte-order mark is stripped so a file saved with one still parses.
    if (body.startsWith("\xEF\xBB\xBF")) body.remove(0, 3);
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) return LoadResult::Malformed;
    const QJsonValue conds = doc.object().value(QStringLiteral("conditions"));
    if (!conds.isArray()) return LoadResult::Malformed;
    const QJsonArray arr = conds.toArray();
    // An empty list is reported apart from Ok, so the caller can tell it from a parsed one.
    if (arr.isEmpty()) return LoadResult::Empty;
    // Entries that are not objects are skipped, so a list holding only such entries still gives Ok
    // with nothing added; out is appended to, not cleared.
    for (const QJsonValue& v : arr)
        if (v.isObject()) out->append(Condition::FromJson(v.toObject()));
    return LoadResult::Ok;
}

bool LooksLikeEmail(const QString& text) {
    int lastAt = -1, lastDot = -1;
    for (int i = 0; i + 1 < text.size(); ++i) {  // the last character is not examined
        if (text[i] == QLatin1Char('@')) lastAt = i;
        else if (text[i] == QLatin1Char('.')) lastDot = i;
    }
    return lastAt >= 0 && lastDot >= 0 && lastDot > lastAt;
}

static bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Empty text counts as all digits; here and in HasDigit only ASCII 0 to 9 count as digits.
bool AllDigits(const QString& text) {
    for (QChar c : text)
        if (!IsDigit(c)) return false;
    return true;
}

bool HasDigit(const QString& text) {
    for (QChar c : text)
        if (IsDigit(c)) return true;
    return false;
}

Failure TestText(const Condition& c, const QString& text) {
    const int len = int(text.size());
    // Length is in UTF-16 code units; with Min = 3, "ab" fails as TooShort before any other test
    // runs.
    if (c.Min > 0 && len < c.Min) return Failure::TooShort;
    if (c.Max > 0 && len > c.Max) return Failure::TooLong;
    if (c.EmailOnly && !LooksLikeEmail(text)) return Failure::NotEmail;
    // With both DigitOnly and StringOnly set, neither character test applies.
    if (c.DigitOnly && c.StringOnly) return Failure::None;
    if (c.DigitOnly && !AllDigits(text)) return Failure::NotDigits;
    if (c.StringOnly && HasDigit(text)) return Failure::HasDigits;
    return Failure::None;
}

QString FailureText(Failure failure, const Condition& c, const QString& title,
                    const std::function<QString(const QString&)>& text) {
    // A null lookup yields empty wording, leaving only the title, numbers and fixed marks.
    auto t = [&text](const char* key) { return text ? text(QLatin1String(key)) : QString(); };
    // The unit word follows DigitOnly, so a digit field's length message counts digits. For
    // TooShort with Min = 5 the message is the title, the CHECKCONDMIN text, "5 ", the unit and "
    // !".
    const QString unit = t(c.DigitOnly ? "CHECKCONDWDIG" : "CHECKCONDWCHAR");
    switch (failure) {
    case Failure::None: return {};
    case Failure::TooShort: return title + t("CHECKCONDMIN") + QString::number(c.Min) + QLatin1Char(' ') + unit + QStringLiteral(" !");
    case Failure::TooLong: return title + t("CHECKCONDMAX") + QString::number(c.Max) + QLatin1Char(' ') + unit + QStringLiteral(" !");
    case Failure::NotEmail: return title + t("CHECKCONDEMAIL") + QStringLiteral(" !");
    case Failure::NotDigits: return title + t("CHECKCONDDIGIT");
    case Failure::HasDigits: return title + t("CHECKCONDLETTER");
    }
    return {};
}

} // namespace Validation
