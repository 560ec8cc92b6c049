#pragma once
// Location search: the localities of a country whose names start with the typed text.
#include "api/WorkerThread.h"

class TLocationThread : public TWorkerThread {
    Q_OBJECT
public:
    ZT_WORKER_CTOR(TLocationThread)

    QString Text;        // unused
    // 0 when created; -1 once a newer search supersedes this one, and the
    // completion handler then drops the result. Written and read on the
    // interface thread only.
    int CancelMark = 0;

    void SearchLocations(const QString& countryId, const QString& term);
};
