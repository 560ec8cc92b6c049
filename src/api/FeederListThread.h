#pragma once
// Requests about the user's named groups of feeders (feeder lists).
#include "api/WorkerThread.h"

class TFeederListThread : public TWorkerThread {
    Q_OBJECT
public:
    ZT_WORKER_CTOR(TFeederListThread)

    // GET "feeder-lists": page (plain), search (pre-encoded).
    void ListFeederLists(int page, const QString& search);
};
