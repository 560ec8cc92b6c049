/*
 * Lists feeder lists page by page: page in decimal, search pre-encoded.
 */
#include "api/FeederListThread.h"

void TFeederListThread::ListFeederLists(int page, const QString& search) {
    Prepare(QStringLiteral("feeder-lists"), TRESTRequestMethod::rmGET);
    Rest->AddParam(QStringLiteral("page"), QString::number(page));
    Rest->AddEncodedParam(QStringLiteral("search"), search);
    Start();
}
