#include "api/WorkerThread.h"

#include <QCoreApplication>

TWorkerThread::TWorkerThread(const QString& className, const QString& baseUrl, Handler onTerminate,
                             TForm1* form, const QString& token)
    : Rest(new TRESTC(baseUrl, token)), Token(token), OnTerminate(std::move(onTerminate)), Form(form),
      ClassName(className) {}

TWorkerThread::~TWorkerThread() {
    if (isRunning()) wait();
    delete Rest;
}

void TWorkerThread::Prepare(const QString& resource, TRESTRequestMethod method) {
    Rest->Resource = resource;
    Rest->Method = method;
}

void TWorkerThread::Start() {
    if (!OnTerminate) return;
    // finished() is emitted by the worker; the queued connection runs the handler
    // on the interface thread, in the order the requests end.
    connect(this, &QThread::finished, QCoreApplication::instance(), [this] {
        OnTerminate(this);
        deleteLater();
    }, Qt::QueuedConnection);
    start();
}

void TWorkerThread::run() {
    setObjectName(ClassName);
    if (Delay > 0) msleep(Delay);
    Rest->Execute();
}
