#pragma once
// The requests of an import, widget-free: looking up the rows' locations by
// name, then creating the ads one after another (record, then its photos one
// by one, each request on a worker thread of its own). Every answer carries a
// ticket of the run; a run that is destroyed or aborted drops what is still
// under way. Stop lets the ad in flight finish and starts no further one.
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

#include "api/RequestScope.h"
#include "api/WorkerThread.h"
#include "lists/AdImport.h"

class TForm1;

// Uploads one photo of an import: the file is read, turned upright, shrunk to
// the size the editor stores and encoded as JPEG on the worker thread itself,
// then sent like the editor's uploads. A photo that cannot be read sends
// nothing (the answer's status stays 0).
class TImportPhotoThread : public TWorkerThread {
    Q_OBJECT
public:
    ZT_WORKER_CTOR(TImportPhotoThread)
    int ItemId = 0;
    void UploadPhoto(int plugId, const QString& path, int n);

protected:
    void run() override;

private:
    QString Path;
};

class TAdImportRun : public QObject {
    Q_OBJECT
public:
    TAdImportRun(const QString& apiBaseUrl, const QString& token, TForm1* form, QObject* parent = nullptr);

    // The service and the account the next requests go to.
    void SetAccount(const QString& apiBaseUrl, const QString& token) { ApiBase = apiBaseUrl; Token = token; }
    // Texts of the person's language by message key (reasons of failed rows).
    std::function<QString(const QString&)> Text;

    // Looks the queries up (AdImport::LocationQuery) in a country, one after
    // another, at most AdImport::MaxLocations; LookedUp follows with every
    // query's place.
    void LookUp(const QStringList& queries, const QString& countryId);

    struct Outcome {
        int number = 0;      // spreadsheet row
        int id = 0;          // the ad made, 0 when none
        QString title;
        QString reason;      // "" when the ad and all its photos arrived
    };
    // Creates the ads of the rows, in order.
    void Start(const QList<AdImport::Row>& rows);
    void Stop();
    // Drops every answer still under way (the dialog is gone or starts over).
    void Abort();
    bool Running() const { return Active; }
    bool Stopping() const { return StopAsked; }
    int Done() const { return int(Results.size()); }
    int Total() const { return int(Rows.size()); }
    QList<Outcome> Results;

signals:
    void LookedUp(const QHash<QString, AdImport::Place>& places);
    void RowFinished(int index, const TAdImportRun::Outcome& outcome);
    void Finished(bool stopped);

private:
    void NextLookUp();
    void NextRow();
    void OnCreated(TWorkerThread* t);
    void NextPhoto();
    void FinishRow(const QString& reason);
    QString T(const char* key) const;

    QString ApiBase;
    QString Token;
    TForm1* Form;
    TRequestScope Scope;
    // looking up
    QStringList Queries;
    QString Country;
    int QueryAt = 0;
    QHash<QString, AdImport::Place> Places;
    // creating
    QList<AdImport::Row> Rows;
    bool Active = false;
    bool StopAsked = false;
    int PlugId = 0;
    int PhotoAt = 0;
    QList<int> FailedPhotos;
};
