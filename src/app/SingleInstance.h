#pragma once
// One running copy per user and settings file. The first start holds a lock
// file and listens on a local socket beside it; a later start finds the lock
// taken, asks the running copy over the socket to bring its window to the
// front, and ends. The lock follows the settings file, so a build-folder copy
// and an installed copy (different settings) do not block each other.
#include <QLockFile>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;

class TSingleInstance : public QObject {
    Q_OBJECT
public:
    // key: a name unique to the user's settings (KeyFor).
    explicit TSingleInstance(const QString& key, QObject* parent = nullptr);
    ~TSingleInstance() override;

    // True when this process is the running copy (and now listens for later starts).
    bool Primary() const { return Server != nullptr; }
    // From a later start: asks the running copy to show its window. True when it answered.
    bool ActivateRunning(int timeoutMs = 3000);
    // Run on the interface thread when a later start asks for the window.
    std::function<void()> OnActivate;

    // The key for a settings file: the user id and a digest of its absolute path.
    static QString KeyFor(const QString& settingsFile);
    // Where the lock and the socket live (the user's runtime folder).
    static QString Folder();

private:
    QString SocketPath;
    std::unique_ptr<QLockFile> Lock;
    QLocalServer* Server = nullptr;
};
