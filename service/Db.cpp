#include "Db.h"

#include <QSqlError>
#include <QHash>
#include <QStringList>
#include <QThread>
#include <QUuid>

namespace svc {

namespace {

// One thread's connections, by store name; closed when the thread ends.
struct ThreadConnections {
    // The map is keyed by store name, so one thread can hold connections to several Db objects at
    // once.
    QHash<QString, QString> byStore;  // store name -> connection name
    // Runs when the owning thread exits. The inner block destroys the QSqlDatabase copy before
    // removeDatabase, because Qt warns and leaves the connection in place while any copy of it is
    // still alive.
    ~ThreadConnections() {
        for (const QString& c : std::as_const(byStore)) {
            {
                QSqlDatabase db = QSqlDatabase::database(c, false);
                if (db.isOpen()) db.close();
            }
            QSqlDatabase::removeDatabase(c);
        }
    }
};
// Because this is thread_local, each thread has its own map, and that map's destructor runs at the
// thread's exit.
thread_local ThreadConnections threadConnections;

}  // namespace

bool Db::setUp(QSqlDatabase& db, QString* why) {
    db.setDatabaseName(file_);
    if (!db.open()) {
        if (why) *why = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    q.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    q.exec(QStringLiteral("PRAGMA busy_timeout=5000"));
    return true;
}

bool Db::open(const QString& file, QString* why) {
    // A unique connection name keeps two Db instances from colliding in Qt's process-wide
    // connection registry.
    name_ = QStringLiteral("zt-service-") + QUuid::createUuid().toString(QUuid::Id128);
    file_ = file;
    owner_ = QThread::currentThreadId();
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    if (!setUp(db_, why)) return false;
    // WAL mode is stored in the database file itself, so setting it once on the owner connection
    // covers the connections opened later.
    QSqlQuery(db_).exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    return migrate(why);
}

// Only the owner connection is closed here. Connections made on other threads close when those
// threads end. db_ is reset before removeDatabase so that no copy still refers to the name.
void Db::close() {
    if (db_.isOpen()) db_.close();
    db_ = QSqlDatabase();
    if (!name_.isEmpty()) QSqlDatabase::removeDatabase(name_);
}

// Other threads reuse the connection already recorded for this store. A failed open is logged
// rather than returned as an error, and the unopened connection is still recorded.
QSqlDatabase Db::handle() {
    if (QThread::currentThreadId() == owner_) return db_;
    const QString known = threadConnections.byStore.value(name_);
    if (!known.isEmpty()) return QSqlDatabase::database(known, false);
    const QString conn = name_ + QStringLiteral("-") + QUuid::createUuid().toString(QUuid::Id128);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
    threadConnections.byStore.insert(name_, conn);
    QString why;
    if (!setUp(db, &why)) qWarning("SQLite connection failed: %s", qPrintable(why));
    return db;
}

// If prepare fails, the query is returned inactive, so next() on it yields no row and isActive()
// is false.
QSqlQuery Db::exec(const QString& sql, const QVariantList& args) {
    QSqlQuery q(handle());
    if (!q.prepare(sql)) {
        qWarning("SQL prepare failed: %s -- %s", qPrintable(q.lastError().text()), qPrintable(sql));
        return q;
    }
    for (int i = 0; i < args.size(); ++i) {
        // Text columns are NOT NULL: a null QString is stored as empty text.
        const QVariant& v = args[i];
        // Example: QString() is bound as empty text, not as NULL, so NOT NULL text columns accept
        // it. Values of other types are bound unchanged.
        q.bindValue(i, v.typeId() == QMetaType::QString && v.toString().isNull() ? QVariant(QString(QLatin1String(""))) : v);
    }
    if (!q.exec()) qWarning("SQL failed: %s -- %s", qPrintable(q.lastError().text()), qPrintable(sql));
    return q;
}

// Returns def both when the statement yields no row and when it failed.
QVariant Db::scalar(const QString& sql, const QVariantList& args, const QVariant& def) {
    QSqlQuery q = exec(sql, args);
    return q.next() ? q.value(0) : def;
}

// Ids come from AUTOINCREMENT and start at 1, so 0 can mean failure without being mistaken for a
// row.
qint64 Db::insert(const QString& sql, const QVariantList& args) {
    QSqlQuery q = exec(sql, args);
    if (!q.isActive()) return 0;
    return q.lastInsertId().toLongLong();
}

// Each of these runs on the calling thread's handle(). A BEGIN on a connection that already has an
// open transaction fails, in which case Tx stays inactive and its commit() returns false.
bool Db::begin() { return QSqlQuery(handle()).exec(QStringLiteral("BEGIN IMMEDIATE")); }
bool Db::commit() { return QSqlQuery(handle()).exec(QStringLiteral("COMMIT")); }
void Db::rollback() { QSqlQuery(handle()).exec(QStringLiteral("ROLLBACK")); }

// Every statement uses IF NOT EXISTS, so migrate runs on each open without harm, but it never
// alters a table that already exists.
bool Db::migrate(QString* why) {
    const QStringList schema = {
        R"(CREATE TABLE IF NOT EXISTS users(
            id INTEGER PRIMARY KEY AUTOINCREMENT,
            user TEXT NOT NULL UNIQUE COLLATE NOCASE,
            email TEXT NOT NULL UNIQUE COLLATE NOCASE,
            pw_hash BLOB NOT NULL, pw_salt BLOB NOT NULL, pw_iter INTEGER NOT NULL,
            type TEXT NOT NULL DEFAULT 'NOU', credits TEXT NOT NULL DEFAULT '10',
            pdaemon TEXT NOT NULL DEFAULT '1', initialized TEXT NOT NULL DEFAULT '0',
            dfcountry TEXT NOT NULL DEFAULT '1', dfuser TEXT NOT NULL DEFAULT '',
            dfpass TEXT NOT NULL DEFAULT '', dfphone TEXT NOT NULL DEFAULT '',
            dfwww TEXT NOT NULL DEFAULT '', sleep INTEGER NOT NULL DEFAULT 10,
            mailverify TEXT NOT NULL DEFAULT '', created TEXT NOT NULL))",
        R"(CREATE TABLE IF NOT EXISTS tokens(
            token_hash TEXT PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
            created TEXT NOT NULL))",
        R"(CREATE TABLE IF NOT EXISTS plugs(
            id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER NOT NULL REFERENCES users(id),
            name TEXT NOT NULL, description TEXT NOT NULL DEFAULT '', price TEXT NOT NULL DEFAULT '',
            contact TEXT NOT NULL DEFAULT '', category TEXT NOT NULL, subcategory TEXT NOT NULL,
            www TEXT NOT NULL DEFAULT '', wwwname TEXT NOT NULL DEFAULT '', type TEXT NOT NULL DEFAULT 'sell',
            country INTEGER NOT NULL DEFAULT 0, city INTEGER NOT NULL DEFAULT 0, subcity INTEGER NOT NULL DEFAULT 0,
            currency TEXT NOT NULL DEFAULT 'RON', postcode TEXT NOT NULL DEFAULT '',
            price_type TEXT NOT NULL DEFAULT '0', optionals TEXT NOT NULL DEFAULT '',
            created TEXT NOT NULL, updated TEXT NOT NULL))",
        R"(CREATE TABLE IF NOT EXISTS images(
            plug_id INTEGER NOT NULL REFERENCES plugs(id) ON DELETE CASCADE, n INTEGER NOT NULL,
            bytes INTEGER NOT NULL, PRIMARY KEY(plug_id, n)))",
        R"(CREATE TABLE IF NOT EXISTS countries(id INTEGER PRIMARY KEY, name TEXT NOT NULL, code TEXT NOT NULL))",
        R"(CREATE TABLE IF NOT EXISTS cities(id INTEGER PRIMARY KEY, country_id INTEGER NOT NULL,
            name TEXT NOT NULL, lat REAL NOT NULL, lng REAL NOT NULL))",
        R"(CREATE TABLE IF NOT EXISTS subcities(id INTEGER PRIMARY KEY, city_id INTEGER NOT NULL,
            name TEXT NOT NULL, folded TEXT NOT NULL, lat REAL NOT NULL, lng REAL NOT NULL))",
        R"(CREATE TABLE IF NOT EXISTS websites(
            id INTEGER PRIMARY KEY AUTOINCREMENT, country_id INTEGER NOT NULL, type TEXT NOT NULL UNIQUE,
            domain TEXT NOT NULL, auth TEXT NOT NULL DEFAULT '', pagerank INTEGER NOT NULL DEFAULT 0,
            alexarank TEXT NOT NULL DEFAULT '', max_life INTEGER NOT NULL DEFAULT 30,
            max_images INTEGER NOT NULL DEFAULT 8))",
        R"(CREATE TABLE IF NOT EXISTS suggested_sites(
            id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER NOT NULL, url TEXT NOT NULL,
            created TEXT NOT NULL, UNIQUE(user_id, url)))",
        R"(CREATE TABLE IF NOT EXISTS feeders(
            id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER NOT NULL REFERENCES users(id),
            type TEXT NOT NULL, name TEXT NOT NULL, fuser TEXT NOT NULL DEFAULT '', fpass TEXT NOT NULL DEFAULT '',
            atherror INTEGER NOT NULL DEFAULT 0, catrest TEXT NOT NULL DEFAULT ''))",
        R"(CREATE TABLE IF NOT EXISTS feeder_lists(
            id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER NOT NULL REFERENCES users(id),
            name TEXT NOT NULL, rank TEXT NOT NULL DEFAULT '0', public TEXT NOT NULL DEFAULT '0'))",
        R"(CREATE TABLE IF NOT EXISTS feeder_list_items(
            list_id INTEGER NOT NULL REFERENCES feeder_lists(id) ON DELETE CASCADE,
            feeder_id INTEGER NOT NULL REFERENCES feeders(id) ON DELETE CASCADE, PRIMARY KEY(list_id, feeder_id)))",
        R"(CREATE TABLE IF NOT EXISTS reports(
            id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER NOT NULL REFERENCES users(id),
            name TEXT NOT NULL, state TEXT NOT NULL DEFAULT 'waiting', startdate TEXT NOT NULL,
            enddate TEXT NOT NULL DEFAULT '', total INTEGER NOT NULL DEFAULT 0,
            totalsub INTEGER NOT NULL DEFAULT 0, errorsub INTEGER NOT NULL DEFAULT 0,
            content TEXT NOT NULL DEFAULT '', otf_mail TEXT NOT NULL DEFAULT '', otf_name TEXT NOT NULL DEFAULT ''))",
        R"(CREATE TABLE IF NOT EXISTS postings(
            id INTEGER PRIMARY KEY AUTOINCREMENT,
            report_id INTEGER NOT NULL REFERENCES reports(id) ON DELETE CASCADE,
            user_id INTEGER NOT NULL, plug_id INTEGER NOT NULL, feeder_id INTEGER NOT NULL,
            state INTEGER NOT NULL DEFAULT 0))",
        R"(CREATE INDEX IF NOT EXISTS postings_pending ON postings(state, user_id, report_id, id))",
        R"(CREATE INDEX IF NOT EXISTS plugs_user ON plugs(user_id, id))",
        R"(CREATE INDEX IF NOT EXISTS feeders_user ON feeders(user_id, id))",
        R"(CREATE INDEX IF NOT EXISTS reports_user ON reports(user_id, id))",
        R"(CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL))",
    };
    // Statements run in list order, so each table exists before the indexes on it. The first
    // failure stops the run and reports SQLite's error text.
    for (const QString& s : schema) {
        QSqlQuery q(db_);
        if (!q.exec(s)) {
            if (why) *why = q.lastError().text();
            return false;
        }
    }
    return true;
}

}  // namespace svc
