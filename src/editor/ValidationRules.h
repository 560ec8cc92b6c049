#pragma once
// The widget-free half of page validation: reading a definition file's
// conditions and the text tests. The page half (finding controls, messages,
// focus) is in Validation.h.
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace Validation {

struct Condition {
    QString Object;         // component name of the control to check
    QString Title;          // as written; "$key" is resolved by the caller
    int Min = 0;            // 0: no minimum
    int Max = 0;            // 0: no maximum
    bool DigitOnly = false;
    bool StringOnly = false;
    bool EmailOnly = false;
    bool HasIfChecked = false;
    QStringList IfChecked;  // check boxes that must all be checked for the condition to apply
    QString EqualTo;        // read, not used by any test

    static Condition FromJson(const QJsonObject& o);
};

enum class LoadResult { Ok, Unreadable, Malformed, Empty };

// Reads "conditions" from a definition document.
LoadResult ParseDefinition(const QByteArray& text, QList<Condition>* out);

// True when the text looks like an e-mail address: over every character but
// the last, the last "." comes after the last "@" and both occur.
bool LooksLikeEmail(const QString& text);
bool AllDigits(const QString& text);
bool HasDigit(const QString& text);

// Outcome of the text tests for one condition, in their fixed order.
enum class Failure { None, TooShort, TooLong, NotEmail, NotDigits, HasDigits };
Failure TestText(const Condition& c, const QString& text);

// The message of a failed test: the field's title (already in the person's
// language) followed by the catalogue's wording; text looks message keys up.
QString FailureText(Failure failure, const Condition& c, const QString& title,
                    const std::function<QString(const QString&)>& text);

} // namespace Validation
