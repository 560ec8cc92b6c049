#pragma once
// Control-panel requests: program version, service-side settings (posting
// process, mail verification) and plug transfers. One operation per object.
#include "api/WorkerThread.h"

class TCpanelThread : public TWorkerThread {
    Q_OBJECT
public:
    ZT_WORKER_CTOR(TCpanelThread)

    // GET "version/window": the body is the newest program version as text.
    void GetVersion();
};
