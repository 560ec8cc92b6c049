#pragma once
// Posting jobs: asks the service to post plugs and reads the queue state.
#include "api/WorkerThread.h"

class TSubmitterThread : public TWorkerThread {
    Q_OBJECT
public:
    ZT_WORKER_CTOR(TSubmitterThread)

    // GET "stat/submitter": "submitter", "report", "plug" (jobs, reports, plugs waiting).
    void GetSubmitterStats();
    // POST "submitter": one plug to every feeder of the user.
    // Ids travel as decimal text, as picked on the instant post page.
    void SubmitToAllSites(const QString& plugId, const QString& reportName, const QString& notifyMail,
                          const QString& notifyName);
    // POST "submitter": one plug to one feeder.
    void SubmitToFeeders(const QString& plugId, const QString& feederId, const QString& reportName,
                         const QString& notifyMail, const QString& notifyName);
    // POST "submitter": one plug to the feeders of one feeder list.
    void SubmitToFeederList(const QString& plugId, const QString& feederListId, const QString& reportName,
                            const QString& notifyMail, const QString& notifyName);
    // POST "submitter": every plug to every feeder.
    void SubmitAllPlugs(const QString& reportName, const QString& notifyMail, const QString& notifyName);

    // A 201 answer: "plugs_count" as text and the "total" of the nested "report"
    // object as text ("0" when absent).
    static void ReadSubmitResult(const TRESTResponse& response, QString& plugsCount, QString& reportTotal);

private:
    void AddJobFields(const QString& reportName, const QString& notifyMail, const QString& notifyName);
};
