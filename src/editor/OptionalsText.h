#pragma once
// The optionals text: the answers of a category's optional fields stored with
// the plug as one line of entries 'name'=>'value', (the service relies on
// this exact form). Also the reading of a category's form document.
#include <QJsonDocument>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

namespace Optionals {

// Writes the entries in the given order; values are written unchanged.
QString Write(const QList<QPair<QString, QString>>& entries);

// Reads every 'key'=>'value' entry, left to right; a later key replaces an
// earlier one. A value is cut at its first apostrophe (the format has no escape).
QMap<QString, QString> Read(const QString& text);

// Names of the entries whose value holds an apostrophe, so they would not
// come back whole.
QStringList NamesWithApostrophe(const QList<QPair<QString, QString>>& entries);

// One row of a category's form.
struct FormRow {
    enum Kind { Edit, Select } kind = Edit;
    QString name;
    QString caption;                   // interface text "OPTIONAL" + name
    QString description;               // interface text "OPTIONAL" + name + "DESC"
    QMap<QString, QString> choices;    // display text -> code, sorted by display text
};

// True when the answer of the form request means "no optional fields":
// an empty body or exactly {"form":[]}.
bool IsEmptyForm(const QString& content);

// The rows of a form document. lookup gives interface texts by key (empty
// when missing). Elements of another type, or without type, name or (for a
// choice) values, add no row.
QList<FormRow> ParseForm(const QJsonDocument& doc, const std::function<QString(const QString&)>& lookup);

// Width of a choice control: 10 per character of its longest display text, at least 200.
int ChoiceWidth(const QMap<QString, QString>& choices);

} // namespace Optionals
