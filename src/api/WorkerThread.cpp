#include "api/WorkerThread.h"

#include <QCoreApplication>
#include <QPointer>

QObject* (*TWorkerThread::FormObject)(TForm1*) = nullptr;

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
    if (!OnTerminate || Started) return;
    Started = true;
    // finished() is emitted by the worker; the queued connection runs the handler
    // on the interface thread, in the order the requests end.
    // A handler whose window has gone is skipped; the thread is freed anyway.
    // An answer whose state has ended meanwhile goes to the drop handler only.
    QObject* window = (Form && FormObject) ? FormObject(Form) : nullptr;
    const QPointer<QObject> alive(window);
    connect(this, &QThread::finished, QCoreApplication::instance(), [this, window, alive] {
        if (window && !alive) {
            // nothing left to update
        } else if (Ticket.Current()) {
            OnTerminate(this);
        } else if (OnDropped) {
            OnDropped(this);
        }
        deleteLater();
    }, Qt::QueuedConnection);
    start();
}

void TWorkerThread::run() {
    setObjectName(ClassName);
    if (Delay > 0) msleep(Delay);
    Rest->Execute();
}
