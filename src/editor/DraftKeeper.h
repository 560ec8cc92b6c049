#pragma once
// Keeps the ad on the editor page as a draft of the signed-in user (see
// DraftStore.h): a moment after each change the page's fields are written,
// photo copies are made on the copier's thread first. After sign-in the
// user's kept drafts are offered; a save the service could not take leaves
// the draft marked unsent, with a one-click retry on the message bar; a save
// the service took whole (record, optional fields, every photo) deletes it.
#include <QFutureWatcher>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>

class QThread;
class QTimer;
class TForm1;
class TEditorPage;
class TDraftStore;
class TDraftPhotoCopier;
class TStripImage;

class TDraftKeeper : public QObject {
    Q_OBJECT
public:
    TDraftKeeper(TEditorPage* page, TForm1* form);
    ~TDraftKeeper() override;

    // How often the page is looked at for changes (ms).
    static constexpr int CheckIntervalMs = 700;

    // The owner key of the signed-in user, empty while nobody is known.
    QString Owner() const;
    // Drafts are kept: a user is known and the store could be opened.
    bool Active();
    TDraftStore* Store();
    // The draft the page writes to (0: none yet).
    qint64 CurrentDraft() const { return DraftId; }
    // True once the last change on the page is in the store.
    bool UpToDate() const;

    // Writes what the page holds now; photos still to copy are copied on
    // this thread (closing the window). False when it could not be written.
    bool FlushNow();
    // Looks at the page now instead of at the next tick.
    void CheckNow();

    // --- the save flow ---
    void SaveStarting();
    // A status of one of the save's requests: no answer and 5xx mean the
    // service could not be reached.
    void NoteStatus(int status);
    // The save ended: completed (the service has the ad whole) deletes the
    // draft; otherwise the draft stays, marked unsent when the service could
    // not be reached (true: the retry is offered on the message bar).
    bool SaveEnded(bool completed);
    // The service answered that the ad being changed is gone.
    void AdGone();

    // --- page events ---
    // The next clearing of the page throws the ad away (the person chose to).
    void DiscardOnNextClear();
    void PageCleared();

    // --- drafts on offer ---
    // Asks whether to open the newest kept draft (after sign-in).
    void Offer();
    // Puts a draft on the page; false when it is gone or a save runs.
    bool Restore(qint64 id);
    int DraftCount();
    void OpenNext();
    // The photos of a draft being restored that are not on the strip yet.
    int RestoringPhotos() const { return int(Restoring.size()); }

signals:
    void Written(qint64 draft);
    void Restored(qint64 draft);
    void RequestCopy(qint64 job, const QString& folder, const QStringList& sources);

private:
    struct Record {
        QJsonObject fields;
        QStringList files;   // the strip's files, in photo order
        int plugId = 0;
        QString Signature() const;
    };
    struct RestoredPhoto {
        bool ok = false;
        QString name;
        QImage thumbnail;
        QSize size;
    };
    TEditorPage* Page;
    TForm1* Form;
    std::unique_ptr<TDraftStore> Db;
    QString DbPath;
    QThread* CopyThread = nullptr;
    TDraftPhotoCopier* Copier = nullptr;
    QTimer* Ticker = nullptr;
    qint64 DraftId = 0;
    QString DraftOwner;
    QHash<QString, QString> Copies;   // strip file -> its copy's name in the draft folder
    QStringList WrittenPhotos;        // names the row holds
    QString LastWritten;              // signature of the record last written
    qint64 Job = 0;                   // the copy asked for last (0: none running)
    Record Pending;                   // what that copy is for
    bool DiscardNext = false;
    bool SignedInSeen = false;
    int WorstStatus = -1;             // the save's unreachable status, -1: none
    QString OfferedFor;
    struct RestoreJob {
        QPointer<TStripImage> slot;
        QFutureWatcher<RestoredPhoto>* watcher = nullptr;
    };
    QList<RestoreJob> Restoring;

    Record Build() const;
    void Tick();
    bool Write(const Record& r);
    void OnCopied(qint64 job, const QStringList& sources, const QStringList& names);
    void Detach();
    void SignInChanged();
    void ShowUnsent(const QString& reason);
    QString ReasonText(const QString& reason) const;
    void Fill(const QJsonObject& f);
    void RestorePhotos(qint64 id, const QStringList& names);
    static RestoredPhoto TakeBack(const QString& draftFile);
};
