#include "api/CpanelThread.h"

void TCpanelThread::GetVersion() {
    Prepare(QStringLiteral("version/window"), TRESTRequestMethod::rmGET);
    Start();
}
