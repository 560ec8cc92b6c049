#pragma once
// Ads kept on this machine: the ad being written is stored as a draft (its
// fields, the id of the stored ad it changes, copies of its photos in order)
// so a crash, a kill or a closed window loses nothing, and an ad the service
// could not take stays here, marked unsent with the reason, until a save
// gets through.
//
// The drafts live in an SQLite database (drafts.sqlite in the user's data
// folder) with one folder of photo copies per draft beside it
// (drafts/<draft id>/<content hash>.jpg). A photo is copied in full before the
// row that names it is written (TDraftPhotoCopier, off the interface thread),
// and the row with its photo list changes in one transaction, so the database
// never names a half-written file. Files that no row names any more are
// removed later (CleanOrphans). Every draft belongs to one user (owner).
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

struct TDraft {
    qint64 id = 0;
    QString owner;
    int plugId = 0;          // the stored ad it changes; 0 for a new ad
    QJsonObject fields;      // the editor's fields by name
    QStringList photos;      // names of the photo copies, in photo order
    QString reason;          // why the service did not take it; empty: not sent yet
    qint64 updatedMs = 0;    // last write, ms since the epoch
    bool Unsent() const { return !reason.isEmpty(); }
};

class TDraftStore {
public:
    // dbFile empty: Paths::DataFile("drafts.sqlite"). The photo folders go
    // into "drafts" beside the database file.
    explicit TDraftStore(const QString& dbFile = QString());
    ~TDraftStore();
    TDraftStore(const TDraftStore&) = delete;
    TDraftStore& operator=(const TDraftStore&) = delete;

    bool IsOpen() const { return Open; }
    QString LastError() const { return Error; }

    // A new draft without photos; its id, 0 when it could not be written.
    qint64 Create(const QString& owner, int plugId, const QJsonObject& fields);
    // The draft's fields and photo list in one transaction. The photo names
    // must already be whole files in PhotoFolder(id).
    bool Update(qint64 id, int plugId, const QJsonObject& fields, const QStringList& photos);
    // Marks the draft unsent with the reason (empty: not sent yet again).
    bool SetReason(qint64 id, const QString& reason);
    // Removes the draft and its photo copies.
    bool Remove(qint64 id);
    bool Exists(qint64 id) const;
    TDraft Get(qint64 id) const;                 // id 0 when there is none
    QList<TDraft> List(const QString& owner) const;   // newest first

    QString PhotoFolder(qint64 id) const;
    QString PhotoPath(qint64 id, const QString& name) const { return PhotoFolder(id) + QLatin1Char('/') + name; }
    // Removes photo folders of drafts that are gone and, in every draft's
    // folder, the files its row does not name (left by an interrupted copy or
    // replaced by later writes). keep: names in flight for a draft, kept too.
    void CleanOrphans(qint64 busyDraft = 0, const QStringList& keep = {});

private:
    QString Connection;
    QString Root;   // the folder of the photo folders
    QString Error;
    bool Open = false;
};

// Copies photo files into a draft's folder, named by their content's hash,
// each written whole before it gets its name. Lives on a thread of its own:
// Copy is invoked across threads (queued) and Copied comes back the same way.
class TDraftPhotoCopier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The copy of one file into folder, named by its hash; empty on failure.
    static QString CopyOne(const QString& source, const QString& folder);

public slots:
    void Copy(qint64 job, const QString& folder, const QStringList& sources);

signals:
    // names[i] is the copy of sources[i], empty when that file could not be copied.
    void Copied(qint64 job, const QStringList& sources, const QStringList& names);
};
