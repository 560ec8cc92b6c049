#include "Front.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <sys/socket.h>

namespace svc {

namespace {

// How long a refused or timed-out connection keeps swallowing what the
// client still sends, so that it can read the answer before the socket goes.
constexpr int kLingerMs = 3000;

const char* reason(int status) {
    switch (status) {
    case 400: return "Bad Request";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    default: return "Error";
    }
}

// Content-Length as a number; -1 when it is not plain digits.
qint64 lengthValue(const QByteArray& v) {
    const QByteArray t = v.trimmed();
    if (t.isEmpty() || t.size() > 18) return -1;
    qint64 n = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

}  // namespace

ConnectionGuard::ConnectionGuard(QTcpSocket* socket, const Limits& limits)
    : QObject(socket), socket_(socket), limits_(limits), timer_(new QTimer(this)) {
    setObjectName(QStringLiteral("zt-connection-guard"));
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &ConnectionGuard::expire);
    // Connected before the HTTP layer's own handler, so every byte is seen
    // here first.
    connect(socket_, &QTcpSocket::readyRead, this, &ConnectionGuard::onBytes);
    // An answer still going out to a client that reads it is not idleness.
    connect(socket_, &QTcpSocket::bytesWritten, this, &ConnectionGuard::arm);
    arm();
}

ConnectionGuard* ConnectionGuard::of(QTcpSocket* socket) {
    return socket ? socket->findChild<ConnectionGuard*>(QStringLiteral("zt-connection-guard"), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

void ConnectionGuard::answering() {
    ++answering_;
    arm();
}

void ConnectionGuard::answered() {
    if (answering_ > 0) --answering_;
    arm();
}

void ConnectionGuard::arm() {
    if (closing_) return;
    if (inRequest_) {
        // A request has a fixed time from its first byte: a byte now and then
        // does not keep it alive.
        if (!timer_->isActive()) timer_->start(limits_.requestMs);
    } else if (answering_ > 0) {
        timer_->stop();
    } else {
        timer_->start(limits_.idleMs);
    }
}

void ConnectionGuard::onBytes() {
    if (closing_) {
        socket_->readAll();  // lingering: dropped unread
        return;
    }
    // The HTTP layer has taken everything up to here, so what is available now
    // is new; peek leaves it in place for it.
    const QByteArray data = socket_->peek(socket_->bytesAvailable());
    qsizetype i = 0;
    while (i < data.size() && !closing_) {
        if (bodyLeft_ > 0) {
            const qint64 take = qMin<qint64>(bodyLeft_, data.size() - i);
            bodyLeft_ -= take;
            i += take;
            if (bodyLeft_ == 0) {
                inRequest_ = false;
                timer_->stop();
            }
            continue;
        }
        if (!inRequest_) {
            while (i < data.size() && (data[i] == '\r' || data[i] == '\n')) ++i;
            if (i >= data.size()) break;
            inRequest_ = true;
            head_.clear();
            timer_->stop();
        }
        const qsizetype room = limits_.maxHead + 4 - head_.size();
        const QByteArray chunk = data.mid(i, room);
        const qsizetype from = qMax<qsizetype>(0, head_.size() - 3);
        head_ += chunk;
        const qsizetype end = head_.indexOf("\r\n\r\n", from);
        if (end < 0) {
            if (head_.size() > limits_.maxHead) refuse(431, "request line and headers are too long");
            i += chunk.size();
            continue;
        }
        i += end + 4 - (head_.size() - chunk.size());
        head_.truncate(end + 2);
        qint64 length = 0;
        bool haveLength = false, chunked = false;
        const QList<QByteArray> lines = head_.split('\n');
        for (qsizetype k = 1; k < lines.size(); ++k) {
            const QByteArray& line = lines[k];
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            if (name == "transfer-encoding") {
                chunked = true;
            } else if (name == "content-length") {
                const qint64 n = lengthValue(line.mid(colon + 1));
                if (n < 0 || (haveLength && n != length)) {
                    refuse(400, "Content-Length is not a number");
                    break;
                }
                length = n;
                haveLength = true;
            }
        }
        head_.clear();
        if (closing_) break;
        if (chunked) {
            refuse(411, "send the body with a Content-Length");
        } else if (length > limits_.maxBody) {
            refuse(413, "request body larger than " + QByteArray::number(limits_.maxBody) + " bytes");
        } else {
            bodyLeft_ = length;
            if (length == 0) {
                inRequest_ = false;
                timer_->stop();
            }
        }
    }
    arm();
}

void ConnectionGuard::refuse(int status, const QByteArray& why) {
    closing_ = true;
    timer_->stop();
    // The HTTP layer never sees this connection again: its reader is cut off
    // and what it had buffered is dropped.
    disconnect(socket_, &QTcpSocket::readyRead, nullptr, nullptr);
    if (socket_->isTransactionStarted()) socket_->commitTransaction();
    socket_->readAll();
    connect(socket_, &QTcpSocket::readyRead, this, &ConnectionGuard::onBytes);
    const QByteArray body =
        QJsonDocument(QJsonObject{{"error", QString::fromUtf8(why)}, {"status", status}}).toJson(QJsonDocument::Compact);
    socket_->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) +
                   "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
                   "\r\nConnection: close\r\n\r\n" + body);
    socket_->flush();
    // Our side is finished; the client may still be sending, which is read and
    // dropped for a while so that it can read the answer before the close.
    QPointer<QTcpSocket> s(socket_);
    auto halfClose = [s] {
        if (s && s->bytesToWrite() == 0 && s->socketDescriptor() >= 0) ::shutdown(int(s->socketDescriptor()), SHUT_WR);
    };
    if (socket_->bytesToWrite() == 0) halfClose();
    else connect(socket_, &QTcpSocket::bytesWritten, this, halfClose);
    QTimer::singleShot(kLingerMs, socket_, [s] { if (s) s->abort(); });
}

void ConnectionGuard::expire() {
    if (closing_) return;
    if (inRequest_) {
        refuse(408, "the request was not sent in time");
    } else {
        closing_ = true;
        socket_->abort();
    }
}

Front::Front(const Limits& limits, QObject* parent) : QTcpServer(parent), limits_(limits) {
    // Out of descriptors, QTcpServer stops accepting for good; try again shortly.
    connect(this, &QTcpServer::acceptError, this, [this] {
        QTimer::singleShot(200, this, [this] { if (open_ < limits_.maxConnections) resumeAccepting(); });
    });
}

void Front::incomingConnection(qintptr fd) {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(fd)) {
        delete socket;
        return;
    }
    // Answers go out in several writes: no waiting for the peer's delayed ACK.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    new ConnectionGuard(socket, limits_);
    ++open_;
    connect(socket, &QObject::destroyed, this, [this] {
        --open_;
        if (open_ < limits_.maxConnections) resumeAccepting();
    });
    addPendingConnection(socket);
    if (open_ >= limits_.maxConnections) pauseAccepting();
}

}  // namespace svc
