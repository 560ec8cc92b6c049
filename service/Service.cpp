/*
 * Runs the service's life cycle. start creates the image folder, opens the SQLite store, seeds
 * reference data, tidies images, wires the HTTP limits and token check, and registers the route
 * groups. It then creates the posting runner, seeds the demo account into an empty user table, and
 * starts the runner and the listener. The destructor tears these down in reverse order, and small
 * shared helpers format JSON answers and check mail addresses.
 */
#include "Service.h"

#include "Posting.h"
#include "Seed.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>

namespace svc {

Service::Service(const Settings& s, QObject* parent) : QObject(parent), cfg(s) {}

Service::~Service() {
    // HTTP work stops first so no request reaches the runner or the database while they shut down.
    http.stopWork();
    if (runner) runner->stopThread();
    delete runner;
    db.close();
}

QString Service::imagesDir() const { return cfg.dataDir + QStringLiteral("/images"); }

QString Service::imagePath(qint64 plugId, int n) const {
    return imagesDir() + QStringLiteral("/%1_%2.jpg").arg(plugId).arg(n);
}

bool Service::start(QString* why) {
    if (!QDir().mkpath(imagesDir())) {
        if (why) *why = QStringLiteral("cannot create the data folder %1").arg(cfg.dataDir);
        return false;
    }
    if (!db.open(cfg.dataDir + QStringLiteral("/zantiro-service.sqlite"), why)) return false;
    seedReference(db);
    tidyImages();
    http.limits = cfg.limits;
    http.tokenCheck = [this](const QByteArray& t) { return userForToken(t); };
    addAccountRoutes();
    addPlugRoutes();
    addFeederRoutes();
    addPostingRoutes();
    addControlRoutes();
    addExternalRoutes();
    addLanguageRoutes();
    // The runner is created before seeding because seedDemo submits through it, but it starts only
    // afterwards.
    runner = new PostingRunner(*this);
    if (cfg.seedDemo && db.scalar(QStringLiteral("SELECT COUNT(*) FROM users")).toInt() == 0) seedDemo(*this);
    runner->start();
    port_ = http.start(cfg.listen, cfg.port);
    if (port_ == 0) {
        if (why) *why = QStringLiteral("cannot listen on %1:%2").arg(cfg.listen.toString()).arg(cfg.port);
        return false;
    }
    return true;
}

QJsonValue intOrText(const QVariant& v) {
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    // Numeric values become JSON numbers and all others text: "12" gives 12, while "12a" stays a
    // string.
    return ok ? QJsonValue(n) : QJsonValue(v.toString());
}

QJsonObject listAnswer(int total, const QJsonArray& rows, int page) {
    return QJsonObject{{"total", total}, {"page", page}, {"per_page", kPageSize}, {"data", rows}};
}

bool looksLikeMail(const QString& s) {
    static const QRegularExpression re(QStringLiteral(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"));
    return s.size() <= 250 && re.match(s).hasMatch();
}

}  // namespace svc
