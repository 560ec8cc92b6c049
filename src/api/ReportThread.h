#pragma once
// Requests about the reports that follow the posting jobs.
#include "api/WorkerThread.h"

class TReportThread : public TWorkerThread {
    Q_OBJECT
public:
    ZT_WORKER_CTOR(TReportThread)

    int ReportId = 0;   // the report asked about, for the completion

    // GET "reports": page and search, both plain (the request layer encodes them).
    void ListReports(int page, const QString& search);
    // GET "report/{id}/content": the body is the report's log as text.
    void GetReportContent(const QString& id);
    // DELETE "report/{id}": answer "success", "report_id".
    void DeleteReport(int id);
    // DELETE "reports": answer "DeletedReports".
    void DeleteAllReports();
    // PUT "report/{id}/stop": answer "success", "report_id", "enddate".
    void StopReport(int id);
    // PUT "reports/stop": answer "StoppedReports".
    void StopAllReports();

    // "success" of a delete or stop answer as an integer is not 0.
    static bool Succeeded(const TRESTResponse& response);
    // A count member ("DeletedReports", ...) as text, "0" when absent.
    static QString CountValue(const TRESTResponse& response, const QString& name);
};
