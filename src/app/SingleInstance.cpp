#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <unistd.h>

namespace {
const QByteArray kActivate = "activate\n";
const QByteArray kDone = "ok\n";
}  // namespace

QString TSingleInstance::Folder() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    return dir;
}

QString TSingleInstance::KeyFor(const QString& settingsFile) {
    const QByteArray path = QFileInfo(settingsFile).absoluteFilePath().toUtf8();
    const QByteArray digest = QCryptographicHash::hash(path, QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("zantiro-%1-%2").arg(::getuid()).arg(QString::fromLatin1(digest));
}

TSingleInstance::TSingleInstance(const QString& key, QObject* parent) : QObject(parent) {
    const QString base = Folder() + QLatin1Char('/') + key;
    SocketPath = base + QStringLiteral(".sock");
    Lock = std::make_unique<QLockFile>(base + QStringLiteral(".lock"));
    Lock->setStaleLockTime(0);   // only a dead owner makes the lock stale
    if (!Lock->tryLock(0)) {
        if (Lock->error() == QLockFile::LockFailedError) return;   // another copy holds it
        // The runtime folder is unusable: run unguarded rather than not at all.
        qWarning("ZANTIRO: cannot take the lock %s; another start will open a second window", qPrintable(base + QStringLiteral(".lock")));
        Lock.reset();
    }

    // We hold the lock: a socket file left by a copy that crashed is ours to replace.
    QLocalServer::removeServer(SocketPath);
    Server = new QLocalServer(this);
    Server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!Server->listen(SocketPath)) {
        // Still the only copy; a later start just cannot reach us.
        qWarning("ZANTIRO: cannot listen on %s: %s", qPrintable(SocketPath), qPrintable(Server->errorString()));
    }
    connect(Server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = Server->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                if (!s->canReadLine()) {
                    if (s->bytesAvailable() > 64) s->abort();   // not one of ours
                    return;
                }
                const QByteArray line = s->readLine(64);
                if (line == kActivate) {
                    if (OnActivate) OnActivate();
                    s->write(kDone);
                    s->flush();
                }
                s->disconnectFromServer();
            });
        }
    });
}

TSingleInstance::~TSingleInstance() {
    if (Server) Server->close();
    if (Lock) Lock->unlock();
}

bool TSingleInstance::ActivateRunning(int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    // The running copy may still be starting: try until it listens.
    while (clock.elapsed() < timeoutMs) {
        QLocalSocket s;
        s.connectToServer(SocketPath);
        if (s.waitForConnected(qMax(1, int(timeoutMs - clock.elapsed())))) {
            s.write(kActivate);
            s.waitForBytesWritten(1000);
            while (!s.canReadLine() && s.waitForReadyRead(qMax(1, int(timeoutMs - clock.elapsed())))) {}
            return s.readLine(64) == kDone;
        }
        QThread::msleep(100);
    }
    return false;
}
