#pragma once
#include <QString>

// Plural forms of counted texts. A counted message has one entry per form in
// the language files, named after the message key: "key#one", "key#few",
// "key#other". Each language picks the form for a count by its own rule:
//   EN, DE   one: 1                                   other: everything else
//   FR       one: 0 and 1                             other: everything else
//   RO       one: 1    few: 0, and 2..19 after the hundreds (2, 19, 101, 119)
//                                                     other: 20, 100, 120, ...
// Romanian's "other" is the form with "de" ("20 de anunțuri").
namespace Plural {

enum class Form { One, Few, Other };

Form FormFor(const QString& language, qint64 n);
// "#one", "#few" or "#other": the suffix of the message key for a form.
QString Suffix(Form form);

}  // namespace Plural
