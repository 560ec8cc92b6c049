#pragma once
// Location search: the localities of a country whose names start with the typed text.
#include "api/WorkerThread.h"

class TLocationThread : public TWorkerThread {
    Q_OBJECT
public:
    ZT_WORKER_CTOR(TLocationThread)

    QString Text;        // unused

    void SearchLocations(const QString& countryId, const QString& term);
};
