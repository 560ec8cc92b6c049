// HTTP plumbing of the local service: request parsing, routing, token check.
#pragma once

#include "Front.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <functional>
#include <memory>

class QHttpServerRequest;
class QTcpSocket;
class QThreadPool;

namespace svc {

// One parsed request. Fields are the query pairs plus, for form bodies,
// the body pairs; every value has been checked to be valid UTF-8.
struct Request {
    QByteArray method;  // "GET", "POST", ...
    QString path;       // decoded path, e.g. "/api/plug/12"
    QHash<QString, QString> fields;
    QByteArray body;
    QByteArray contentType;  // media type, lower case, without parameters
    QByteArray contentTypeRaw;
    QHash<QByteArray, QByteArray> headers;  // lower-case names
    QStringList args;   // captures of the route pattern
    qint64 userId = 0;  // set for authenticated routes

    bool has(const QString& name) const { return fields.contains(name); }
    QString field(const QString& name) const { return fields.value(name); }
    // A path capture as a positive id; 0 when it is not a number.
    qint64 idArg(int i) const;
};

struct Reply {
    int status = 200;
    QByteArray body;
    QByteArray type = "application/json";

    static Reply json(const QJsonObject& o, int status = 200);
    static Reply json(const QJsonArray& a, int status = 200);
    static Reply text(const QString& t, int status = 200);
    static Reply bytes(const QByteArray& b, const QByteArray& type, int status = 200);
    static Reply error(int status, const QString& message);
    static Reply noContent();
};

using Handler = std::function<Reply(Request&)>;

enum class Auth { None, Token };

// Where a route's handler runs. The service's own thread only moves bytes;
// handlers run on request threads, each with its own store connection, so
// one slow request never holds up another.
//   Pool   short work (lists, records): the request threads;
//   Heavy  CPU-bound work (password hashing, large id lists, picture
//          decoding): threads of their own at a lower scheduling priority,
//          so a burst of them leaves the request threads free and the CPU to
//          them first;
//   Main   handlers over state that is not thread-safe (the spell checker).
enum class Lane { Pool, Heavy, Main };

class Server : public QAbstractHttpServer {
public:
    explicit Server(QObject* parent = nullptr);
    ~Server() override;

    // pattern is a full-path regular expression, anchored here.
    void route(const char* method, const QString& pattern, Auth auth, Handler h, Lane lane = Lane::Pool);

    // Listens through the front that enforces limits; the port, 0 on failure.
    quint16 start(const QHostAddress& address, quint16 port);
    // Waits for the request threads and ends them (before the store closes).
    void stopWork();

    // Body size, time-outs and connection count; set before start().
    Limits limits;
    // Resolves a token to a user id (0 = unknown).
    std::function<qint64(const QByteArray&)> tokenCheck;

    // Routing and handling of one request on the calling thread.
    Reply dispatch(Request& r);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Route {
        QByteArray method;
        QRegularExpression re;
        Auth auth;
        Handler handler;
        Lane lane;
    };
    // Form decoding of query and body, then dispatch.
    Reply process(Request& r, const QByteArray& rawQuery);
    Lane laneFor(const QByteArray& method, const QString& path) const;
    QList<Route> routes_;
    std::unique_ptr<QThreadPool> pool_, heavy_;
    Front* front_ = nullptr;
};

// Decodes an application/x-www-form-urlencoded text into fields.
// Returns false with a reason for bad escapes or non-UTF-8 values.
bool parseForm(const QByteArray& text, QHash<QString, QString>& out, QString* why);

// Page size of every list answer.
constexpr int kPageSize = 50;

// "page" field as a 1-based page number (bad or missing -> 1).
int pageArg(const Request& r);
// Escapes % _ and \ for a LIKE ... ESCAPE '\' pattern.
QString likeArg(const QString& s);

QString nowText();  // "yyyy-MM-dd HH:mm:ss", local time of the service

}  // namespace svc
