// The local ZANTIRO service: owns the store, the HTTP server and the
// posting runner; each endpoint family registers its routes from its own file.
#pragma once

#include "Db.h"
#include "Http.h"

#include <QHostAddress>
#include <QJsonObject>
#include <QObject>
#include <QString>

class QSqlQuery;

namespace svc {

class PostingRunner;

struct Settings {
    QString dataDir;
    QHostAddress listen = QHostAddress::LocalHost;
    quint16 port = 8642;
    // Scales the daemon's seconds between postings (10 s * 0.05 = 0.5 s),
    // so a demo job finishes in seconds.
    double speedFactor = 0.05;
    // How long a new job waits before its first posting, in daemon steps.
    double initialWaitSteps = 1.0;
    int pbkdf2Iterations = 100000;
    bool seedDemo = true;
    Limits limits;
};

class Service : public QObject {
public:
    explicit Service(const Settings& s, QObject* parent = nullptr);
    ~Service() override;

    bool start(QString* why);
    quint16 port() const { return port_; }

    Db db;
    Server http;
    Settings cfg;
    PostingRunner* runner = nullptr;

    QString imagePath(qint64 plugId, int n) const;
    QString imagesDir() const;

    // Account helpers (Accounts.cpp).
    QByteArray hashPassword(const QString& password, const QByteArray& salt, int iterations) const;
    qint64 createUser(const QString& user, const QString& email, const QString& password, QString* why);
    bool checkPassword(qint64 userId, const QString& password);
    QString issueToken(qint64 userId);
    qint64 userForToken(const QByteArray& token);
    QJsonObject accountJson(qint64 userId);

    // Plug helpers (Plugs.cpp).
    // Drops the picture rows; returns the files to remove once the change is committed.
    QStringList dropPlugImages(qint64 plugId);
    static void removeFiles(const QStringList& files);
    int imageCount(qint64 plugId);
    bool storeImage(qint64 plugId, int n, const QByteArray& jpeg, QString* why);
    // Start-up: removes picture files without a row, rows without a file and
    // half-written files, whatever moment a crash cut a save short.
    void tidyImages();

    // Plug transfer to another account (Control.cpp).
    Reply transferPlugs(Request& r);

    // Feeder helpers (Feeders.cpp).
    int autoAddFeeders(qint64 userId, int countryId, QString* why);

private:
    void addAccountRoutes();
    void addPlugRoutes();
    void addFeederRoutes();
    void addPostingRoutes();
    void addControlRoutes();
    void addExternalRoutes();
    void addLanguageRoutes();
    quint16 port_ = 0;
};

// Small shared helpers.
QJsonValue intOrText(const QVariant& v);
QJsonObject listAnswer(int total, const QJsonArray& rows, int page);
bool looksLikeMail(const QString& s);

}  // namespace svc
