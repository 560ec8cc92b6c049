#pragma once
// Control-panel requests: program version, service-side settings (posting
// process, mail verification) and plug transfers. One operation per object.
#include "api/WorkerThread.h"
#include "models/MailVerify.h"

class TCpanelThread : public TWorkerThread {
    Q_OBJECT
public:
    ZT_WORKER_CTOR(TCpanelThread)

    // GET "version/window": the body is the newest program version as text.
    void GetVersion();

    // GET "plugs" with ToUser, Count, NewAccount, User, Pass, AutoConf as query
    // fields (User and Pass pre-encoded; flags as "1"/"0"). The answer's status and
    // body are shown together.
    void TransferPlugs(const QString& toUser, int count, bool newAccount, const QString& user,
                       const QString& pass, bool autoConf);
    // GET "mail-verify": the mail-verification settings.
    void GetMailVerify();
    // PUT "mail-verify": the settings as fields in the record's order.
    void UpdateMailVerify(const Models::MailVerify& settings);
    // GET "daemon": "sleep", the seconds between postings.
    void GetDaemon();
    // PUT "daemon": speed (plain).
    void SetDaemonSpeed(const QString& speed);
    // PUT "daemon/restart".
    void RestartDaemon();
};
