// The service's SQLite store: one connection on the service's thread.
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

    bool begin();
    bool commit();
    void rollback();

    QSqlDatabase& handle() { return db_; }

private:
    bool migrate(QString* why);
    QSqlDatabase db_;
    QString name_;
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
