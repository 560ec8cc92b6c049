/*
 * Runs the draft store over a named SQLite connection of its own and the copier that fills the
 * photo folders. The constructor opens the database and creates the table; `Open` guards every
 * other method, so a store whose open or table creation failed returns 0, false or an empty list.
 * Rows come back through `Read`, which bounds the text it parses and drops photo names that could
 * leave the draft's folder. `CopyOne` names each copy by the SHA-1 of its bytes, and
 * `CleanOrphans` later removes folder entries that no row names.
 */
#include "editor/DraftStore.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <atomic>

#include "config/Paths.h"
#include "photo/Parallel.h"

namespace {

// Each store registers its connection under a distinct name, so a second store does not replace
// the first one's connection; the counter is atomic, so stores made on different threads still get
// different numbers.
std::atomic<int> NextConnection{1};

// The form `PhotosFrom` reads back: for example the list a.jpg, b.jpg is stored as
// ["a.jpg","b.jpg"].
QString PhotosText(const QStringList& photos) {
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(photos)).toJson(QJsonDocument::Compact));
}

// A draft's row is read back with limits: a damaged or foreign database must
// not make the editor parse or lay out without end. An ad's fields are a few
// kilobytes; the strip holds far fewer photos than kMaxPhotos.
constexpr qsizetype kFieldsLimit = 2 * 1024 * 1024;
constexpr qsizetype kPhotosTextLimit = 64 * 1024;
constexpr qsizetype kMaxPhotos = 100;

// Text over the limit gives an empty list, not a partial one. A text that is not a JSON array also
// gives an empty list. Entries that are not strings are skipped, and only the first 100 strings
// are kept.
QStringList PhotosFrom(const QString& text) {
    QStringList out;
    if (text.size() > kPhotosTextLimit) return out;
    for (const QJsonValue& v : QJsonDocument::fromJson(text.toUtf8()).array())
        if (v.isString() && out.size() < kMaxPhotos) out << v.toString();
    return out;
}

// A photo name as this store writes it: hex digits and ".jpg", nothing that
// could reach outside the draft's folder.
bool SafeName(const QString& name) {
    // A copy's name is 40 hex digits of SHA-1 plus ".jpg", so 44 characters. Only the characters
    // before the suffix are checked: "../a.jpg" fails at its first dot. A character outside
    // Latin-1 becomes 0 and fails as well.
    if (name.size() < 5 || name.size() > 80 || !name.endsWith(QLatin1String(".jpg"))) return false;
    for (int i = 0; i < name.size() - 4; ++i)
        if (!isxdigit(name.at(i).toLatin1())) return false;
    return true;
}

// Values are read by position, in the order of `kColumns`. Fields text over the limit, or text
// that is not a JSON object, leaves `fields` empty. Photo names go through `SafeName`, so
// `PhotoPath` of any name returned stays inside the draft's folder.
TDraft Read(QSqlQuery& q) {
    TDraft d;
    d.id = q.value(0).toLongLong();
    d.owner = q.value(1).toString();
    d.plugId = q.value(2).toInt();
    const QString fields = q.value(3).toString();
    if (fields.size() <= kFieldsLimit) d.fields = QJsonDocument::fromJson(fields.toUtf8()).object();
    for (const QString& p : PhotosFrom(q.value(4).toString()))
        if (SafeName(p)) d.photos << p;
    d.reason = q.value(5).toString();
    d.updatedMs = q.value(6).toLongLong();
    return d;
}

// `Read` depends on this order, and both `Get` and `List` select it.
const char* const kColumns = "id, owner, plug_id, fields, photos, reason, updated";

} // namespace

TDraftStore::TDraftStore(const QString& dbFile) {
    // Whatever the database file is called, the photo folders go into "drafts" in the same
    // directory.
    const QString file = dbFile.isEmpty() ? Paths::DataFile(QStringLiteral("drafts.sqlite")) : dbFile;
    Root = QFileInfo(file).absoluteDir().filePath(QStringLiteral("drafts"));
    Connection = QStringLiteral("zt_drafts_%1").arg(NextConnection++);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Connection);
    db.setDatabaseName(file);
    // When another connection holds the lock, a statement waits up to 3000 ms before it fails as
    // busy.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=3000"));
    if (!db.open()) {
        Error = db.lastError().text();
        return;
    }
    QSqlQuery q(db);
    // WAL: a write is one append to the log, and a killed process leaves the
    // last committed state behind.
    q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    if (!q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS drafts (id INTEGER PRIMARY KEY AUTOINCREMENT, owner TEXT NOT NULL, "
                               "plug_id INTEGER NOT NULL DEFAULT 0, fields TEXT NOT NULL DEFAULT '{}', "
                               "photos TEXT NOT NULL DEFAULT '[]', reason TEXT NOT NULL DEFAULT '', "
                               "updated INTEGER NOT NULL DEFAULT 0)"))) {
        Error = q.lastError().text();
        return;
    }
    // Matches `List`, which filters by owner and sorts by `updated`.
    q.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS drafts_owner ON drafts(owner, updated)"));
    // Set only once the table exists, so every method can rely on it.
    Open = true;
}

TDraftStore::~TDraftStore() {
    {
        // The handle lives only inside this scope: `removeDatabase` must run after every
        // `QSqlDatabase` copy for the name is gone. `false` fetches the handle without reopening
        // it.
        QSqlDatabase db = QSqlDatabase::database(Connection, false);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(Connection);
}

qint64 TDraftStore::Create(const QString& owner, int plugId, const QJsonObject& fields) {
    // An empty owner is refused, so every row can be found through `List`. The `photos` and
    // `reason` columns take their defaults, `[]` and an empty reason, so a new draft is not
    // unsent.
    if (!Open || owner.isEmpty()) return 0;
    QSqlQuery q(QSqlDatabase::database(Connection));
    q.prepare(QStringLiteral("INSERT INTO drafts (owner, plug_id, fields, updated) VALUES (?, ?, ?, ?)"));
    q.addBindValue(owner);
    q.addBindValue(plugId);
    q.addBindValue(QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact)));
    q.addBindValue(QDateTime::currentMSecsSinceEpoch());
    if (!q.exec()) {
        Error = q.lastError().text();
        return 0;
    }
    // AUTOINCREMENT ids start at 1, which leaves 0 free to mean that no draft was written.
    return q.lastInsertId().toLongLong();
}

bool TDraftStore::Update(qint64 id, int plugId, const QJsonObject& fields, const QStringList& photos) {
    if (!Open) return false;
    QSqlDatabase db = QSqlDatabase::database(Connection);
    if (!db.transaction()) {
        Error = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE drafts SET plug_id=?, fields=?, photos=?, updated=? WHERE id=?"));
    q.addBindValue(plugId);
    q.addBindValue(QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact)));
    q.addBindValue(PhotosText(photos));
    q.addBindValue(QDateTime::currentMSecsSinceEpoch());
    q.addBindValue(id);
    // An id with no row runs without error but changes 0 rows. That counts as a failure, and the
    // transaction is rolled back.
    if (!q.exec() || q.numRowsAffected() != 1) {
        Error = q.lastError().text();
        db.rollback();
        return false;
    }
    return db.commit();
}

bool TDraftStore::SetReason(qint64 id, const QString& reason) {
    if (!Open) return false;
    QSqlQuery q(QSqlDatabase::database(Connection));
    // Setting the reason also moves `updated`, so a draft just marked unsent comes first in
    // `List`.
    q.prepare(QStringLiteral("UPDATE drafts SET reason=?, updated=? WHERE id=?"));
    q.addBindValue(reason);
    q.addBindValue(QDateTime::currentMSecsSinceEpoch());
    q.addBindValue(id);
    return q.exec() && q.numRowsAffected() == 1;
}

bool TDraftStore::Remove(qint64 id) {
    if (!Open) return false;
    QSqlQuery q(QSqlDatabase::database(Connection));
    q.prepare(QStringLiteral("DELETE FROM drafts WHERE id=?"));
    q.addBindValue(id);
    // If the row cannot be deleted, its folder is left as it is. A delete of an id that has no row
    // still succeeds, and it still removes any folder under that id.
    if (!q.exec()) return false;
    // The row is gone first: a crash now leaves only files, which the next
    // clean-up removes.
    QDir(PhotoFolder(id)).removeRecursively();
    return true;
}

// `Get` returns a default `TDraft`, whose id is 0, when there is no such row.
bool TDraftStore::Exists(qint64 id) const { return Get(id).id != 0; }

TDraft TDraftStore::Get(qint64 id) const {
    // Ids of 0 or below are answered without a query.
    if (!Open || id <= 0) return {};
    QSqlQuery q(QSqlDatabase::database(Connection));
    q.prepare(QStringLiteral("SELECT %1 FROM drafts WHERE id=?").arg(QLatin1String(kColumns)));
    q.addBindValue(id);
    if (q.exec() && q.next()) return Read(q);
    return {};
}

QList<TDraft> TDraftStore::List(const QString& owner) const {
    QList<TDraft> out;
    if (!Open || owner.isEmpty()) return out;
    QSqlQuery q(QSqlDatabase::database(Connection));
    // Drafts written in the same millisecond are ordered by the higher id first.
    q.prepare(QStringLiteral("SELECT %1 FROM drafts WHERE owner=? ORDER BY updated DESC, id DESC").arg(QLatin1String(kColumns)));
    q.addBindValue(owner);
    if (q.exec())
        while (q.next()) out << Read(q);
    return out;
}

// For example, id 42 gives `<Root>/42`.
QString TDraftStore::PhotoFolder(qint64 id) const { return Root + QLatin1Char('/') + QString::number(id); }

void TDraftStore::CleanOrphans(qint64 busyDraft, const QStringList& keep) {
    if (!Open) return;
    QHash<qint64, QSet<QString>> named;
    QSqlQuery q(QSqlDatabase::database(Connection));
    // If the rows cannot be read, nothing is deleted: an empty map would make every folder look
    // orphaned.
    if (!q.exec(QStringLiteral("SELECT id, photos FROM drafts"))) return;
    while (q.next()) {
        const QStringList photos = PhotosFrom(q.value(1).toString());
        named.insert(q.value(0).toLongLong(), QSet<QString>(photos.begin(), photos.end()));
    }
    const QDir root(Root);
    for (const QString& sub : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 id = sub.toLongLong(&ok);
        // Folders whose names are not numbers are left alone. A numeric folder without a row is
        // removed whole: "17" goes when row 17 is gone, while "tmp" stays.
        if (!ok || !named.contains(id)) {
            if (ok) QDir(root.filePath(sub)).removeRecursively();
            continue;
        }
        QSet<QString> wanted = named.value(id);
        // Names from a copy that finished but is not yet written into the busy draft's row are
        // kept as well.
        if (id == busyDraft)
            for (const QString& k : keep) wanted.insert(k);
        const QDir folder(root.filePath(sub));
        // Hidden files are listed too, so they are removed when the row does not name them.
        for (const QString& f : folder.entryList(QDir::Files | QDir::Hidden))
            if (!wanted.contains(f)) QFile::remove(folder.filePath(f));
    }
}

// --- the copier (its own thread) ---

QString TDraftPhotoCopier::CopyOne(const QString& source, const QString& folder) {
    QFile in(source);
    // A source that cannot be read, or is empty, gives an empty name.
    if (!in.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = in.readAll();
    if (bytes.isEmpty()) return {};
    // The same bytes always give the same name, so a photo written twice shares one copy.
    const QString name = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()) +
                         QStringLiteral(".jpg");
    const QString target = folder + QLatin1Char('/') + name;
    // A target that does not exist has size 0, while `bytes` is never empty here, so a missing
    // file never counts as already there.
    if (QFileInfo(target).size() == bytes.size()) return name;   // the same content is there already
    QDir().mkpath(folder);
    // Written under another name and renamed when whole (and on disk).
    QSaveFile out(target);
    // If the open, the write or the commit fails, the result is empty. Without a commit,
    // `QSaveFile` leaves `target` untouched.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) return {};
    return name;
}

void TDraftPhotoCopier::Copy(qint64 job, const QString& folder, const QStringList& sources) {
    // Below the interface thread's priority: hashing and writing never take its turn.
    const PhotoParallel::BackgroundScope background;
    QStringList names;
    names.reserve(sources.size());
    // `names` stays index-aligned with `sources`: a failed copy adds an empty entry instead of
    // being skipped.
    for (const QString& s : sources) names << CopyOne(s, folder);
    // The job number is sent back as it came, so the receiver can tell whether this answer is for
    // the copy it asked for last.
    emit Copied(job, sources, names);
}
