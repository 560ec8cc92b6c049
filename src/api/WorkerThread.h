#pragma once
// A short-lived worker thread: it runs one request on its own TRESTC and hands
// itself to its completion handler on the interface thread, then frees itself.
#include <QThread>
#include <functional>
#include "api/RequestScope.h"
#include "api/TRESTC.h"

class TForm1;

class TWorkerThread : public QThread {
    Q_OBJECT
public:
    using Handler = std::function<void(TWorkerThread*)>;

    // className names the thread (for debuggers); the thread starts only when an
    // operation calls Start() and a handler is set.
    TWorkerThread(const QString& className, const QString& baseUrl, Handler onTerminate,
                  TForm1* form, const QString& token);
    ~TWorkerThread() override;

    TRESTC* Rest;
    QString Token;
    Handler OnTerminate;
    TForm1* Form;
    int Delay = 0;          // milliseconds to wait before the request (0: none)

    TRESTResponse& GetResponse() { return Rest->Response; }

    // The state the answer belongs to (see RequestScope.h). Set before the
    // operation starts the thread. When the ticket is stale as the request
    // ends, OnTerminate is skipped and OnDropped runs instead (if set).
    void BelongsTo(const TRequestTicket& ticket) { Ticket = ticket; }
    TRequestTicket Ticket;
    Handler OnDropped;

    // How to see the main window as a QObject (set once by the window's side;
    // the request library knows no widgets). With it, a handler whose window
    // has been destroyed is not run; the thread is still freed.
    static QObject* (*FormObject)(TForm1* form);

    // Sets the resource and method; operations call it first.
    void Prepare(const QString& resource, TRESTRequestMethod method);
    // Starts the thread if a completion handler is set; an operation runs once
    // per object, so a second call does nothing.
    void Start();

protected:
    void run() override;

private:
    QString ClassName;
    bool Started = false;
};

// Declares a worker class with the common constructor; each family adds its
// operations and fields in its own header.
#define ZT_WORKER_CTOR(Class)                                                          \
    Class(const QString& baseUrl, Handler onTerminate, TForm1* form, const QString& token) \
        : TWorkerThread(QStringLiteral(#Class), baseUrl, std::move(onTerminate), form, token) {}
