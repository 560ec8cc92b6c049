/*
 * Builds and parses the flat optionals line, and turns a category's form JSON into rows for the
 * editor. Write and Read only round-trip while no name or value holds an apostrophe, which
 * NamesWithApostrophe lets the caller check beforehand. ParseForm resolves captions and choice
 * labels through the caller's lookup, and uses Text so that names and codes sent as strings,
 * numbers or booleans are all accepted.
 */
#include "editor/OptionalsText.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <functional>

namespace Optionals {

QString Write(const QList<QPair<QString, QString>>& entries) {
    QString out;
    for (const auto& e : entries)
        out += QLatin1Char('\'') + e.first + QStringLiteral("'=>'") + e.second + QStringLiteral("',");
    return out;
}

QMap<QString, QString> Read(const QString& text) {
    // The non-greedy groups stop at the nearest apostrophe, so 'a'=>'1','b'=>'2', yields a=1 and
    // b=2 rather than one entry spanning both.
    static const QRegularExpression re(QStringLiteral("'(.*?)'=>'(.*?)'"));
    QMap<QString, QString> out;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out.insert(m.captured(1), m.captured(2));
    }
    return out;
}

QStringList NamesWithApostrophe(const QList<QPair<QString, QString>>& entries) {
    QStringList names;
    for (const auto& e : entries)
        if (e.second.contains(QLatin1Char('\''))) names << e.first;
    return names;
}

bool IsEmptyForm(const QString& content) {
    return content.isEmpty() || content == QLatin1String("{\"form\":[]}");
}

namespace {
QString Text(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Whole numbers lose their fraction, so 3.0 gives "3" while 2.5 gives "2.5"; null, arrays
        // and objects fall through to an empty string.
        return d == qint64(d) ? QString::number(qint64(d)) : QString::number(d, 'g', 17);
    }
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}
} // namespace

QList<FormRow> ParseForm(const QJsonDocument& doc, const std::function<QString(const QString&)>& lookup) {
    QList<FormRow> rows;
    if (!doc.isObject()) return rows;
    const QJsonValue form = doc.object().value(QStringLiteral("form"));
    if (!form.isArray()) return rows;
    for (const QJsonValue& el : form.toArray()) {
        if (!el.isObject()) continue;
        const QJsonObject o = el.toObject();
        if (!o.contains(QStringLiteral("type")) || !o.contains(QStringLiteral("name"))) continue;
        const QString type = Text(o.value(QStringLiteral("type")));
        FormRow row;
        row.name = Text(o.value(QStringLiteral("name")));
        if (row.name.isEmpty()) continue;
        row.caption = lookup(QStringLiteral("OPTIONAL") + row.name);
        row.description = lookup(QStringLiteral("OPTIONAL") + row.name + QStringLiteral("DESC"));
        if (type == QLatin1String("edit")) {
            row.kind = FormRow::Edit;
        } else if (type == QLatin1String("select")) {
            const QJsonValue values = o.value(QStringLiteral("values"));
            if (!values.isArray()) continue;
            row.kind = FormRow::Select;
            for (const QJsonValue& cv : values.toArray()) {
                const QJsonObject c = cv.toObject();
                const QString code = Text(c.value(QStringLiteral("name")));
                // The label key is the field name followed directly by the code, so name color
                // with code r looks up "colorr"; the element's own value is shown only when that
                // text is missing.
                QString display = lookup(row.name + code);
                if (display.isEmpty()) display = Text(c.value(QStringLiteral("value")));
                row.choices.insert(display, code);  // same display text: the later code wins
            }
        } else {
            continue;
        }
        rows.append(row);
    }
    return rows;
}

int ChoiceWidth(const QMap<QString, QString>& choices) {
    // Starting at 20 characters sets the floor: a longest label of 8 characters still gives 200,
    // while one of 30 gives 300.
    int longest = 20;
    for (auto it = choices.cbegin(); it != choices.cend(); ++it) longest = qMax(longest, int(it.key().size()));
    return 10 * longest;
}

} // namespace Optionals
