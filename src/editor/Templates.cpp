/*
 * Keeps a user's named ad templates in memory and moves them to and from one JSON file. Load
 * clears the store, reads the file under size and shape limits and keeps only the entries
 * ReadEntry accepts; Put, Remove and SetDefault change the list and the default; Save writes it
 * all back through a QSaveFile. A file Load could not read sets KeepOldAside, so the next Save
 * first renames it aside. Names match without regard to case, and the default is held in the
 * stored template's own spelling.
 */
#include "editor/Templates.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

#include "config/Paths.h"
#include "editor/EditorCore.h"

namespace {

// A text value of an entry: absent is empty; another type or an over-long
// text makes the entry unusable (ok = false).
QString TextOf(const QJsonObject& o, const char* key, bool& ok) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return QString();
    // ok is only ever cleared here, never set back to true, so one bad field among the calls in
    // ReadEntry marks the whole entry unusable while the other fields are still read.
    if (!v.isString() || v.toString().size() > TTemplateStore::MaxFieldChars) {
        ok = false;
        return QString();
    }
    return v.toString();
}

// A whole number in [low, high], absent is fallback.
int NumberOf(const QJsonObject& o, const char* key, int low, int high, int fallback, bool& ok) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return fallback;
    const double d = v.toDouble(-1e9);
    // Whole-number check: 3.0 passes because qint64(3.0) is 3, while 2.5 fails because it
    // truncates to 2. A string value fails too, since isDouble() is false for it.
    if (!v.isDouble() || d != double(qint64(d)) || d < low || d > high) {
        ok = false;
        return fallback;
    }
    return int(d);
}

bool ValidChoice(const QString& choice) {
    // Empty, or three comma-separated runs of one to nine digits such as "12,345,6"; spaces or a
    // fourth part fail.
    static const QRegularExpression ids(QStringLiteral("^\\d{1,9},\\d{1,9},\\d{1,9}$"));
    return choice.isEmpty() || ids.match(choice).hasMatch();
}

bool ReadEntry(const QJsonValue& value, TAdTemplate& t) {
    if (!value.isObject()) return false;
    const QJsonObject o = value.toObject();
    bool ok = true;
    t.name = TextOf(o, "name", ok);
    t.contact = TextOf(o, "contact", ok);
    t.location = TextOf(o, "location", ok);
    t.locationChoice = TextOf(o, "location_choice", ok);
    t.postcode = TextOf(o, "postcode", ok);
    t.www = TextOf(o, "www", ok);
    t.wwwname = TextOf(o, "wwwname", ok);
    t.currency = TextOf(o, "currency", ok);
    t.category = NumberOf(o, "category", 0, Categories::Count, 0, ok);
    t.subcategory = NumberOf(o, "subcategory", 0, 1000, 0, ok);
    t.priceKind = NumberOf(o, "price_kind", -1, 2, -1, ok);
    if (!ok || !ValidChoice(t.locationChoice) || t.currency.size() > 8) return false;
    // With no category the subcategory is forced to 0 instead of the entry being dropped.
    if (t.category == 0) t.subcategory = 0;
    const QString clean = TTemplateStore::CleanName(t.name);
    // The name must already be in cleaned form: a name in the file with surrounding spaces or a
    // line break is dropped, not repaired.
    if (clean.isEmpty() || clean != t.name) return false;
    return true;
}

QJsonObject WriteEntry(const TAdTemplate& t) {
    // Writes every field, empty ones included, under the same keys ReadEntry reads.
    QJsonObject o;
    o.insert(QStringLiteral("name"), t.name);
    o.insert(QStringLiteral("contact"), t.contact);
    o.insert(QStringLiteral("location"), t.location);
    o.insert(QStringLiteral("location_choice"), t.locationChoice);
    o.insert(QStringLiteral("postcode"), t.postcode);
    o.insert(QStringLiteral("www"), t.www);
    o.insert(QStringLiteral("wwwname"), t.wwwname);
    o.insert(QStringLiteral("category"), t.category);
    o.insert(QStringLiteral("subcategory"), t.subcategory);
    o.insert(QStringLiteral("currency"), t.currency);
    o.insert(QStringLiteral("price_kind"), t.priceKind);
    return o;
}

} // namespace

// The name is not considered; a category of 0 or less and a price kind below 0 count as unset.
bool TAdTemplate::IsEmpty() const {
    return contact.isEmpty() && location.isEmpty() && postcode.isEmpty() && www.isEmpty() && wwwname.isEmpty() &&
           category <= 0 && currency.isEmpty() && priceKind < 0;
}

QString TTemplateStore::FileFor(const QString& userKey) {
    // Every character except letters, digits, '-', '_' and '~' is percent-encoded, and '.' is
    // forced into the encoded set, so "a.b/c" becomes "a%2Eb%2Fc" and no key yields "..", a dot or
    // a path separator. An empty key, or an encoding over 80 bytes, falls back to the 40-hex-digit
    // SHA-1 of the key's UTF-8 text.
    QByteArray key = QUrl::toPercentEncoding(userKey, QByteArray(), QByteArray("."));
    if (key.isEmpty() || key.size() > 80)
        key = QCryptographicHash::hash(userKey.toUtf8(), QCryptographicHash::Sha1).toHex();
    return Paths::DataFile(QStringLiteral("templates-") + QString::fromLatin1(key) + QStringLiteral(".json"));
}

QString TTemplateStore::CleanName(const QString& name) {
    QString out;
    // Control characters and the Unicode line and paragraph separators become spaces; simplified()
    // then collapses whitespace runs and trims, so "  Ad\nOne " becomes "Ad One".
    for (const QChar c : name) out += (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
                                       c == QChar::ParagraphSeparator) ? QChar(' ') : c;
    out = out.simplified();
    // Trimmed again after the cut, because the last kept character may be a space.
    if (out.size() > MaxNameChars) out = out.left(MaxNameChars).trimmed();
    return out;
}

TTemplateStore::ReadState TTemplateStore::Load() {
    // State is cleared first, so every failing return leaves an empty store with no default.
    Items.clear();
    Default.clear();
    KeepOldAside = false;
    const QFileInfo info(Path);
    if (Path.isEmpty() || !info.exists()) return ReadState::Missing;
    // Only a regular file of a sensible size is opened: a pipe would block and
    // a device or a huge file would never end.
    if (!info.isFile() || info.size() > MaxFileBytes) {
        KeepOldAside = true;
        return ReadState::Unreadable;
    }
    QFile f(Path);
    if (!f.open(QIODevice::ReadOnly)) {
        KeepOldAside = true;
        return ReadState::Unreadable;
    }
    // Reading one byte past the limit catches a file that grew after the size check above.
    const QByteArray bytes = f.read(MaxFileBytes + 1);
    if (bytes.size() > MaxFileBytes) {
        KeepOldAside = true;
        return ReadState::Unreadable;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject() ||
        !doc.object().value(QStringLiteral("templates")).isArray()) {
        KeepOldAside = true;
        return ReadState::Unreadable;
    }
    const QJsonObject root = doc.object();
    const QJsonArray list = root.value(QStringLiteral("templates")).toArray();
    // The cap counts kept entries only, so rejected and duplicate entries take none of the
    // MaxTemplates places; entries after the list is full are ignored.
    for (qsizetype i = 0; i < list.size() && Items.size() < MaxTemplates; ++i) {
        TAdTemplate t;
        if (!ReadEntry(list.at(i), t) || Find(t.name)) continue;   // the first of a name wins
        Items << t;
    }
    const QJsonValue def = root.value(QStringLiteral("default"));
    // A default naming no kept template is dropped; a match in another case is stored in the kept
    // template's spelling.
    if (def.isString() && Find(def.toString())) Default = Find(def.toString())->name;
    return ReadState::Ok;
}

bool TTemplateStore::Save() {
    if (Path.isEmpty()) return false;
    if (KeepOldAside) {
        // What could not be read is kept for a look, never overwritten.
        const QString aside = Path + QStringLiteral(".bad");
        // An older .bad file is removed first, since QFile::rename does not overwrite an existing
        // target.
        QFile::remove(aside);
        // If the rename fails the flag stays set and nothing is written, so the unread file
        // survives and the next Save tries again; when Path is no longer a regular file there is
        // nothing to set aside.
        if (QFileInfo(Path).isFile() && !QFile::rename(Path, aside)) return false;
        KeepOldAside = false;
    }
    QJsonArray list;
    for (const TAdTemplate& t : Items) list.append(WriteEntry(t));
    QJsonObject root;
    root.insert(QStringLiteral("version"), 1);
    root.insert(QStringLiteral("default"), Default);
    root.insert(QStringLiteral("templates"), list);
    QSaveFile f(Path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
    // A short write is cancelled so the temporary file is discarded and the existing file stays as
    // it was; commit() is what puts the new file in place.
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

const TAdTemplate* TTemplateStore::Find(const QString& name) const {
    // An empty name matches nothing, which is how an empty Default stands for no default. The
    // returned pointer points into Items, so later changes to the list can invalidate it.
    if (name.isEmpty()) return nullptr;
    for (const TAdTemplate& t : Items)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

bool TTemplateStore::Put(const TAdTemplate& in) {
    TAdTemplate t = in;
    t.name = CleanName(t.name);
    if (t.name.isEmpty()) return false;
    // Only these six texts are cut to MaxFieldChars.
    for (QString* s : {&t.contact, &t.location, &t.locationChoice, &t.postcode, &t.www, &t.wwwname})
        *s = s->left(MaxFieldChars);
    for (TAdTemplate& old : Items) {
        if (old.name.compare(t.name, Qt::CaseInsensitive) != 0) continue;
        // A replacement keeps its position in the list, takes the new spelling of the name, and a
        // default naming it follows that spelling.
        if (Default.compare(old.name, Qt::CaseInsensitive) == 0) Default = t.name;
        old = t;
        return true;
    }
    // Only a new name can be refused for lack of room, since a replacement has already returned.
    if (Items.size() >= MaxTemplates) return false;
    Items << t;
    return true;
}

bool TTemplateStore::Remove(const QString& name) {
    for (qsizetype i = 0; i < Items.size(); ++i) {
        if (Items[i].name.compare(name, Qt::CaseInsensitive) != 0) continue;
        // Removing the default template leaves no default.
        if (Default.compare(Items[i].name, Qt::CaseInsensitive) == 0) Default.clear();
        Items.removeAt(i);
        return true;
    }
    return false;
}

void TTemplateStore::SetDefault(const QString& name) {
    const TAdTemplate* t = Find(name);
    // Stores the kept spelling, so SetDefault("AD") for a template named "Ad" records "Ad".
    Default = t ? t->name : QString();
}
