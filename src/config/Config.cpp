/*
 * Keeps the user settings in the "mainconfig" section of an INI file, either at
 * Paths::ConfigFile() or at a path set with SetConfigPath. readLines splits the file into tagged
 * lines that both directions share. ReadConfig keeps the first value of each key and fills the
 * global MainConfig, with the current field values as defaults. WriteConfig reads the old lines
 * again and rebuilds only that section from valuesInOrder(), so the file's other sections keep
 * their lines. It saves the result through QSaveFile, which replaces the old file only when the
 * whole write succeeds.
 */
#include "config/Config.h"

#include "config/Paths.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSaveFile>
#include <QStringList>
#include <QStringConverter>
#include <QTextStream>
#include <cmath>

TMainConfig MainConfig;

namespace {

// A function-local static, so it exists on first use even when called during static
// initialisation; empty means no override.
QString& pathOverride() {
    static QString p;
    return p;
}

const QString kSection = QStringLiteral("mainconfig");

// One line of the file as read, kept so a write can preserve what it does not own.
struct IniLine {
    QString text;
    QString section;   // lower-case section this line belongs to ("" before the first header)
    QString key;       // lower-case key of a key=value line, else empty
    QString value;     // trimmed value of a key=value line
    bool header = false;
};

// ok is false only when the file cannot be opened, and the list is then empty. An empty or missing
// value still produces lines for an existing file.
QList<IniLine> readLines(const QString& path, bool* ok) {
    QList<IniLine> lines;
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    if (!*ok) return lines;
    QByteArray data = f.readAll();
    // A UTF-8 byte order mark would otherwise become part of the first line and hide a header or
    // key there.
    if (data.startsWith("\xEF\xBB\xBF")) data.remove(0, 3);
    const QString text = QString::fromUtf8(data);
    QString section;
    const QStringList raw = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (int i = 0; i < raw.size(); ++i) {
        // The split leaves one empty string after a final newline; dropping it keeps a rewrite
        // from adding a blank line each time.
        if (i == raw.size() - 1 && raw[i].isEmpty()) break;   // trailing newline
        IniLine l;
        l.text = raw[i];
        const QString t = raw[i].trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            // "[ MainConfig ]" gives section "mainconfig", so header case and inner spaces do not
            // matter.
            section = t.mid(1, t.size() - 2).trimmed().toLower();
            l.header = true;
        } else if (!t.startsWith(QLatin1Char(';')) && !t.startsWith(QLatin1Char('#'))) {
            // The key is taken from the untrimmed line, so a line "=x" (eq == 0) gets no key and
            // is kept only as text.
            const int eq = raw[i].indexOf(QLatin1Char('='));
            if (eq > 0) {
                l.key = raw[i].left(eq).trimmed().toLower();
                l.value = raw[i].mid(eq + 1).trimmed();
            }
        }
        l.section = section;
        lines.append(l);
    }
    return lines;
}

// Decimal integer as the INI layer reads it; anything else gives def.
int readInt(const QHash<QString, QString>& v, const char* key, int def) {
    // Keys are stored lower-case by readLines, so "PhotoEditorFont" finds "photoeditorfont".
    const auto it = v.constFind(QString::fromLatin1(key).toLower());
    if (it == v.constEnd()) return def;
    bool ok = false;
    const int n = it->toInt(&ok, 10);
    return ok ? n : def;
}

QString readStr(const QHash<QString, QString>& v, const char* key, const QString& def) {
    const auto it = v.constFind(QString::fromLatin1(key).toLower());
    return it == v.constEnd() ? def : *it;
}

// The single list of keys in write order. Both ConfigKeys and WriteConfig use it, so adding a
// setting here adds it to both.
QList<QPair<QString, QString>> valuesInOrder() {
    const TMainConfig& c = MainConfig;
    const auto n = [](long long x) { return QString::number(x); };
    return {
        {QStringLiteral("language"), c.language},
        {QStringLiteral("auto_login"), n(c.auto_login)},
        {QStringLiteral("save_password"), n(c.save_password)},
        {QStringLiteral("save_user"), n(c.save_user)},
        {QStringLiteral("ssl"), n(c.ssl)},
        {QStringLiteral("check_update"), n(c.check_update)},
        {QStringLiteral("user"), c.user},
        {QStringLiteral("apitoken"), c.apitoken},
        {QStringLiteral("auto_scalling"), n(c.auto_scalling)},
        {QStringLiteral("scalling"), n(static_cast<long long>(std::trunc(c.scalling)))},
        {QStringLiteral("PhotoEditorColor"), c.PhotoEditorColor},
        {QStringLiteral("PhotoEditorFont"), c.PhotoEditorFont},
        {QStringLiteral("PhotoEditorFontSize"), n(c.PhotoEditorFontSize)},
        {QStringLiteral("PhotoEditorFontBold"), n(c.PhotoEditorFontBold)},
        {QStringLiteral("PhotoEditorFontShadow"), n(c.PhotoEditorFontShadow)},
    };
}

} // namespace

QString ConfigPath() {
    if (!pathOverride().isEmpty()) return pathOverride();
    return Paths::ConfigFile();
}

void SetConfigPath(const QString& path) { pathOverride() = path; }

// Built once from the key names only; the MainConfig values read at that moment are thrown away.
const QStringList& ConfigKeys() {
    static const QStringList keys = [] {
        QStringList k;
        for (const auto& p : valuesInOrder()) k << p.first;
        return k;
    }();
    return keys;
}

bool ReadConfig() {
    bool ok = false;
    const QList<IniLine> lines = readLines(ConfigPath(), &ok);
    QHash<QString, QString> v;   // first occurrence of a key wins, as the INI layer does
    for (const IniLine& l : lines)
        if (l.section == kSection && !l.key.isEmpty() && !v.contains(l.key)) v.insert(l.key, l.value);

    TMainConfig& c = MainConfig;
    c.language = readStr(v, "language", c.language);
    c.auto_login = readInt(v, "auto_login", c.auto_login);
    c.save_password = readInt(v, "save_password", c.save_password);
    c.save_user = readInt(v, "save_user", c.save_user);
    c.ssl = 1;
    c.check_update = readInt(v, "check_update", c.check_update);
    c.user = readStr(v, "user", c.user);
    c.apitoken = readStr(v, "apitoken", c.apitoken);
    c.auto_scalling = readInt(v, "auto_scalling", c.auto_scalling);
    // The stored text must be a whole number: "15" gives 15.0, while "15.5" fails toInt and leaves
    // the current value's integer part.
    c.scalling = readInt(v, "scalling", static_cast<int>(std::trunc(c.scalling)));
    c.PhotoEditorColor = readStr(v, "PhotoEditorColor", c.PhotoEditorColor);
    c.PhotoEditorFont = readStr(v, "PhotoEditorFont", c.PhotoEditorFont);
    c.PhotoEditorFontSize = readInt(v, "PhotoEditorFontSize", c.PhotoEditorFontSize);
    c.PhotoEditorFontBold = readInt(v, "PhotoEditorFontBold", c.PhotoEditorFontBold);
    c.PhotoEditorFontShadow = readInt(v, "PhotoEditorFontShadow", c.PhotoEditorFontShadow);
    return ok;
}

bool WriteConfig() {
    const QString path = ConfigPath();
    bool existed = false;
    const QList<IniLine> old = readLines(path, &existed);

    const QList<QPair<QString, QString>> ours = valuesInOrder();
    QSet<QString> ourKeys;
    for (const auto& p : ours) ourKeys.insert(p.first.toLower());

    // Our section: the fifteen keys in order, then any other key it held.
    QStringList section;
    section << QLatin1Char('[') + kSection + QLatin1Char(']');
    for (const auto& p : ours) section << p.first + QLatin1Char('=') + p.second;
    // Only key=value lines of the old section survive, and only for keys not in the list of
    // fifteen. Comments and blank lines inside the section, and repeated copies of the known keys,
    // are not carried over.
    for (const IniLine& l : old)
        if (l.section == kSection && !l.header && !l.key.isEmpty() && !ourKeys.contains(l.key)) section << l.text;

    QStringList out;
    bool placed = false;
    for (const IniLine& l : old) {
        // The new section takes the place of the old section's first line. Every later line of
        // that section, even a second "[mainconfig]" block, is skipped.
        if (l.section == kSection) {
            if (!placed) { out << section; placed = true; }
            continue;
        }
        out << l.text;
    }
    if (!placed) {
        // Example: an old file "[a]" / "x=1" becomes "[a]", "x=1", "", "[mainconfig]", and so on.
        // No blank line is added when the file is empty or already ends in one.
        if (!out.isEmpty() && !out.last().trimmed().isEmpty()) out << QString();
        out << section;
    }

    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    const QByteArray bytes = (out.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    // A short write is cancelled, so the temporary file is discarded and the old file stays
    // unchanged.
    if (f.write(bytes) != bytes.size()) { f.cancelWriting(); return false; }
    return f.commit();
}
