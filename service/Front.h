// The listening side of the local service. It accepts the connections and
// watches the byte stream of each one before the HTTP layer reads it: a
// request whose Content-Length is over the limit (or that has no length)
// is refused from its header, before any of its body is kept; a connection
// that sends nothing for the idle time-out, or takes longer than the
// request time-out to send one request, is closed; past a number of open
// connections new ones wait in the kernel's queue.
#pragma once

#include <QByteArray>
#include <QTcpServer>

class QTcpSocket;
class QTimer;

namespace svc {

struct Limits {
    qint64 maxBody = 12 * 1024 * 1024;  // bytes of one request body
    int maxHead = 64 * 1024;            // bytes of one request line and headers
    int idleMs = 60000;                 // no byte and no request in progress
    int requestMs = 120000;             // from the first byte of a request to its last
    int maxConnections = 512;
};

// Per-connection watcher; a child of its socket.
class ConnectionGuard : public QObject {
public:
    ConnectionGuard(QTcpSocket* socket, const Limits& limits);

    // The HTTP layer has a complete request and is working on it; the time-outs
    // wait until its answer is written.
    void answering();
    void answered();

    static ConnectionGuard* of(QTcpSocket* socket);

private:
    void onBytes();
    void refuse(int status, const QByteArray& why);
    void expire();
    void arm();

    QTcpSocket* socket_;
    const Limits& limits_;
    QTimer* timer_;
    QByteArray head_;       // the head read so far
    qint64 bodyLeft_ = 0;   // body bytes still to come
    bool inRequest_ = false;
    bool closing_ = false;
    int answering_ = 0;
};

class Front : public QTcpServer {
public:
    explicit Front(const Limits& limits, QObject* parent = nullptr);
    int openConnections() const { return open_; }

protected:
    void incomingConnection(qintptr fd) override;

private:
    const Limits& limits_;
    int open_ = 0;
};

}  // namespace svc
