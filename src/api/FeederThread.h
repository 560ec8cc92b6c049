#pragma once
// Requests about the user's site accounts (feeders). One operation per object.
#include "api/WorkerThread.h"
#include "models/Feeder.h"

class TFeederThread : public TWorkerThread {
    Q_OBJECT
public:
    ZT_WORKER_CTOR(TFeederThread)
    // Without a handler: the caller sets OnTerminate before choosing the request.
    TFeederThread(const QString& baseUrl, TForm1* form, const QString& token)
        : TWorkerThread(QStringLiteral("TFeederThread"), baseUrl, Handler(), form, token) {}

    int FeederId = 0;   // the feeder being deleted, for the completion

    // GET "feeders": page (plain), search (pre-encoded).
    void ListFeeders(int page, const QString& search);
    // GET "feeder/{id}".
    void GetFeeder(int id);
    // POST "feeder": type (plain); name, fuser, fpass (pre-encoded).
    void AddFeeder(const Models::Feeder& feeder);
    // PUT "feeder/{id}": type (plain); name, fuser, fpass (pre-encoded).
    void UpdateFeeder(const Models::Feeder& feeder);
    // DELETE "feeder/{id}"; FeederId keeps the id.
    void DeleteFeeder(int id);
    // DELETE "feeders"; the answer's "DeletedFeeders" counts them.
    void DeleteAllFeeders();
    // POST "feeders/autoadd/{CountryId}".
    void AutoAddFeeders(int countryId);

    // Reads the feeder members present at the answer's top level into feeder;
    // absent members keep their earlier values.
    static void ReadFeeder(const TRESTResponse& response, Models::Feeder& feeder);
};
