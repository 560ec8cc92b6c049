// The service's SQLite store. Every thread that touches it gets its own
// connection to the same file (a Qt connection belongs to the thread that
// opened it); SQLite's WAL journal lets readers run beside one writer.
// Every statement binds its values; no text is ever spliced into SQL.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace svc {

class Db {
public:
    bool open(const QString& file, QString* why);
    void close();

    // Prepares, binds positionally and runs. Returns the query (check ok()).
    QSqlQuery exec(const QString& sql, const QVariantList& args = {});
    // First column of the first row, or def.
    QVariant scalar(const QString& sql, const QVariantList& args = {}, const QVariant& def = {});
    qint64 insert(const QString& sql, const QVariantList& args = {});  // last insert id, 0 on failure

    // Write transactions take the write lock at once (BEGIN IMMEDIATE), so two
    // threads never deadlock upgrading a read to a write.
    bool begin();
    bool commit();
    void rollback();

    // The calling thread's connection, opened on first use; closed when the
    // thread ends.
    QSqlDatabase handle();

private:
    bool migrate(QString* why);
    bool setUp(QSqlDatabase& db, QString* why);
    QSqlDatabase db_;  // the opening thread's connection
    QString name_;
    QString file_;
    Qt::HANDLE owner_ = nullptr;
};

// RAII transaction: rolls back unless commit() was called.
class Tx {
public:
    explicit Tx(Db& db) : db_(db), live_(db.begin()) {}
    ~Tx() { if (live_) db_.rollback(); }
    bool commit() { const bool ok = live_ && db_.commit(); live_ = false; return ok; }
private:
    Db& db_;
    bool live_;
};

}  // namespace svc
