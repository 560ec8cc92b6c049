/*
 * Picks a plural form from a language code, compared case-insensitively, and the count's absolute
 * value, and gives each form's message-key suffix.
 */
#include "i18n/Plural.h"

namespace Plural {

Form FormFor(const QString& language, qint64 n) {
    const qint64 a = n < 0 ? -n : n;
    const QString lang = language.toUpper();
    if (lang == QLatin1String("FR")) return a <= 1 ? Form::One : Form::Other;
    if (lang == QLatin1String("RO")) {
        if (a == 1) return Form::One;
        const qint64 r = a % 100;
        // Romanian Few covers 0 and remainders 1 to 19 after the hundreds, e.g. 101 and 119 are
        // Few while 120 is Other.
        if (a == 0 || (r >= 1 && r <= 19)) return Form::Few;
        return Form::Other;
    }
    return a == 1 ? Form::One : Form::Other;  // EN, DE and any other
}

QString Suffix(Form form) {
    switch (form) {
    case Form::One: return QStringLiteral("#one");
    case Form::Few: return QStringLiteral("#few");
    case Form::Other: break;
    }
    return QStringLiteral("#other");
}

}  // namespace Plural
