/*
 * Turns each parsed HTTP request into a Request, picks the thread it runs on, and writes the Reply
 * back on the server's own thread. handleRequest builds the Request and asks laneFor for a lane.
 * Main-lane requests are processed inline; the others run on pool_ or heavy_. process checks the
 * body size and decodes query and form fields, then calls dispatch, which matches the route table
 * in order, checks the token and calls the handler. While a pooled request is in flight, the
 * connection's ConnectionGuard is held with answering() until answered(). Pool threads read
 * routes_, so all routes are added before start().
 */
#include "Http.h"

#include <QDateTime>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QStringDecoder>
#include <QTcpSocket>
#include <QUrl>
#include <cerrno>
#include <exception>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace svc {

// Gives 0 for an out-of-range index, a non-number, zero or a negative value: "12" gives 12, "-3"
// gives 0, "x" gives 0.
qint64 Request::idArg(int i) const {
    if (i < 0 || i >= args.size()) return 0;
    bool ok = false;
    const qint64 v = args[i].toLongLong(&ok);
    return ok && v > 0 ? v : 0;
}

Reply Reply::json(const QJsonObject& o, int status) {
    Reply r;
    r.status = status;
    r.body = QJsonDocument(o).toJson(QJsonDocument::Compact);
    return r;
}

Reply Reply::json(const QJsonArray& a, int status) {
    Reply r;
    r.status = status;
    r.body = QJsonDocument(a).toJson(QJsonDocument::Compact);
    return r;
}

Reply Reply::text(const QString& t, int status) {
    Reply r;
    r.status = status;
    r.body = t.toUtf8();
    r.type = "text/plain; charset=utf-8";
    return r;
}

Reply Reply::bytes(const QByteArray& b, const QByteArray& type, int status) {
    Reply r;
    r.status = status;
    r.body = b;
    r.type = type;
    return r;
}

Reply Reply::error(int status, const QString& message) {
    return json(QJsonObject{{"error", message}, {"status", status}}, status);
}

// The type is cleared so that send writes no Content-Type header for this reply.
Reply Reply::noContent() {
    Reply r;
    r.status = 204;
    r.type.clear();
    return r;
}

static int hexVal(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decoding that refuses broken escapes instead of guessing.
static bool pctDecode(const QByteArray& in, QByteArray& out) {
    // Each '+' becomes a space and each %XY becomes one byte. For example, "a%2Bb+c" becomes "a+b
    // c". A '%' with fewer than two characters after it, or with a non-hex digit, makes the whole
    // decode fail.
    out.clear();
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // For "%4" the size is 2 and i + 2 == 2, so the escape is rejected as cut short.
            if (i + 2 >= in.size()) return false;
            const int h = hexVal(in[i + 1]), l = hexVal(in[i + 2]);
            if (h < 0 || l < 0) return false;
            out += char(h * 16 + l);
            i += 2;
        } else {
            out += c;
        }
    }
    return true;
}

static bool utf8(const QByteArray& b, QString& out) {
    // A stateless decoder judges each value on its own, and hasError reports any invalid sequence
    // met during that one decode.
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    out = dec.decode(b);
    return !dec.hasError();
}

bool parseForm(const QByteArray& text, QHash<QString, QString>& out, QString* why) {
    if (text.isEmpty()) return true;
    // Empty pairs, as in "a=1&&b=2", are skipped. A pair with no '=' becomes a field with an empty
    // value. A repeated name keeps its last value, since QHash::insert replaces the old one.
    for (const QByteArray& pair : text.split('&')) {
        if (pair.isEmpty()) continue;
        const qsizetype eq = pair.indexOf('=');
        const QByteArray rawName = eq < 0 ? pair : pair.left(eq);
        const QByteArray rawValue = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        QByteArray n, v;
        if (!pctDecode(rawName, n) || !pctDecode(rawValue, v)) {
            if (why) *why = QStringLiteral("malformed percent escape in form data");
            return false;
        }
        QString name, value;
        if (!utf8(n, name) || !utf8(v, value)) {
            // The bad name is shown as at most 40 bytes read as Latin-1, because it has just
            // failed UTF-8 decoding.
            if (why) *why = QStringLiteral("field \"%1\" is not valid UTF-8").arg(QString::fromLatin1(n.left(40)));
            return false;
        }
        if (value.contains(QChar(0))) {
            if (why) *why = QStringLiteral("field \"%1\" holds a NUL character").arg(name);
            return false;
        }
        out.insert(name, value);
    }
    return true;
}

int pageArg(const Request& r) {
    bool ok = false;
    const int p = r.field("page").trimmed().toInt(&ok);
    // A missing, non-numeric or zero page gives 1, and anything above 1000000 is clamped to it.
    return ok && p >= 1 ? qMin(p, 1000000) : 1;
}

QString likeArg(const QString& s) {
    QString o;
    for (QChar c : s) {
        // For example, "50%_off" becomes "%50\%\_off%": each wildcard is escaped, then the whole
        // term is wrapped for a substring match.
        if (c == '%' || c == '_' || c == '\\') o += '\\';
        o += c;
    }
    return QLatin1Char('%') + o + QLatin1Char('%');
}

QString nowText() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

namespace {

// Heavy work yields the CPU to the request threads: a nice value is per
// thread on Linux.
void lowerThisThread() {
    // Pool threads are reused, so the thread_local flag makes the priority call happen once per
    // thread rather than once per task.
    thread_local bool done = false;
    if (done) return;
    done = true;
    errno = 0;
    // SYS_gettid names this thread, not the whole process, so only the heavy worker running this
    // code drops to nice 10.
    [[maybe_unused]] int r = ::setpriority(PRIO_PROCESS, pid_t(::syscall(SYS_gettid)), 10);
}

}  // namespace

Server::Server(QObject* parent)
    : QAbstractHttpServer(parent), pool_(std::make_unique<QThreadPool>()), heavy_(std::make_unique<QThreadPool>()) {
    // The request pool gets twice the core count with a floor of 4, and the heavy pool gets the
    // core count with a floor of 2. On a 4-core machine that is 8 and 4.
    pool_->setMaxThreadCount(qMax(4, QThread::idealThreadCount() * 2));
    heavy_->setMaxThreadCount(qMax(2, QThread::idealThreadCount()));
}

Server::~Server() { stopWork(); }

// A second call does nothing, because both pointers are already null. The destructor relies on
// this after an explicit stopWork().
void Server::stopWork() {
    // Deleting a pool waits for its tasks and ends its threads, which closes
    // their store connections.
    pool_.reset();
    heavy_.reset();
}

quint16 Server::start(const QHostAddress& address, quint16 port) {
    // The front keeps a reference to limits, so the values must be final before this call. The
    // front is a child of this server.
    front_ = new Front(limits, this);
    if (!front_->listen(address, port)) {
        qWarning("listen failed: %s", qPrintable(front_->errorString()));
        delete front_;
        front_ = nullptr;
        return 0;
    }
    // bind hands the listening front to QAbstractHttpServer, which then calls handleRequest for
    // each request it parses.
    bind(front_);
    return front_->serverPort();
}

void Server::route(const char* method, const QString& pattern, Auth auth, Handler h, Lane lane) {
    // Anchoring makes the pattern match the whole path: "/api/plug/(\d+)" matches "/api/plug/12"
    // but not "/api/plug/12/x".
    routes_.append({QByteArray(method), QRegularExpression(QLatin1Char('^') + pattern + QLatin1Char('$')), auth,
                    std::move(h), lane});
}

Lane Server::laneFor(const QByteArray& method, const QString& path) const {
    // The first route matching both method and path decides, which is the same route dispatch will
    // pick.
    for (const Route& route : routes_)
        if (route.method == method && route.re.match(path).hasMatch()) return route.lane;
    // Unknown paths and methods get Main, so their 404 or 405 is written at once without a trip
    // through a pool.
    return Lane::Main;  // unknown: answered at once
}

static QByteArray methodName(QHttpServerRequest::Method m) {
    switch (m) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    // Methods not listed become "OTHER", which matches only routes registered under that name.
    default: return "OTHER";
    }
}

Reply Server::dispatch(Request& r) {
    bool pathKnown = false;
    // The routes are tried in the order they were added. A route whose path matches under another
    // method still records pathKnown, so the miss becomes a 405 rather than a 404.
    for (const Route& route : routes_) {
        const auto m = route.re.match(r.path);
        if (!m.hasMatch()) continue;
        pathKnown = true;
        if (route.method != r.method) continue;
        // capturedTexts() starts with the whole match, so mid(1) leaves only the groups, which
        // idArg indexes from 0.
        r.args = m.capturedTexts().mid(1);
        if (route.auth == Auth::Token) {
            const QByteArray token = r.headers.value("token").trimmed();
            // A blank token or an unset tokenCheck is refused the same way as a token that
            // resolves to 0.
            const qint64 uid = token.isEmpty() || !tokenCheck ? 0 : tokenCheck(token);
            if (uid <= 0) return Reply::error(401, QStringLiteral("missing or unknown API token"));
            r.userId = uid;
        }
        // Any exception from a handler becomes a 500 here, so it never reaches the pool thread or
        // the event loop.
        try {
            return route.handler(r);
        } catch (const std::exception& e) {
            qWarning("handler failed: %s", e.what());
            return Reply::error(500, QStringLiteral("internal error"));
        } catch (...) {
            return Reply::error(500, QStringLiteral("internal error"));
        }
    }
    if (pathKnown) return Reply::error(405, QStringLiteral("method not allowed"));
    return Reply::error(404, QStringLiteral("no such resource"));
}

static void send(QHttpServerResponder& out, const Reply& rep) {
    out.writeStatusLine(QHttpServerResponder::StatusCode(rep.status));
    if (rep.status != 204 && !rep.type.isEmpty()) out.writeHeader("Content-Type", rep.type);
    // A 204 always has Content-Length 0 and no Content-Type, even if its body was filled in.
    out.writeHeader("Content-Length", QByteArray::number(rep.status == 204 ? 0 : rep.body.size()));
    // The body call also ends the header block, so it is made even when empty.
    out.writeBody(rep.status == 204 ? QByteArray() : rep.body);
}

Reply Server::process(Request& r, const QByteArray& rawQuery) {
    QString why;
    if (r.body.size() > limits.maxBody)
        return Reply::error(413, QStringLiteral("request body larger than %1 bytes").arg(limits.maxBody));
    // Query fields are decoded first and form-body fields second, so a name present in both keeps
    // the body's value.
    if (!parseForm(rawQuery, r.fields, &why)) return Reply::error(422, why);
    if (r.contentType == "application/x-www-form-urlencoded" && !parseForm(r.body, r.fields, &why))
        return Reply::error(422, why);
    return dispatch(r);
}

bool Server::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    Request r;
    r.method = methodName(request.method());
    r.path = request.url().path();
    // Header names are lower-cased so lookups such as "token" and "content-type" need no case
    // handling. A repeated header keeps its last value.
    for (const auto& h : request.headers()) r.headers.insert(h.first.toLower(), h.second);
    r.contentTypeRaw = r.headers.value("content-type");
    r.contentType = r.contentTypeRaw.split(';').value(0).trimmed().toLower();
    r.body = request.body();
    const QByteArray rawQuery = request.url().query(QUrl::FullyEncoded).toLatin1();

    auto responder = makeResponder(request, socket);
    const Lane lane = laneFor(r.method, r.path);
    QThreadPool* pool = lane == Lane::Heavy ? heavy_.get() : lane == Lane::Pool ? pool_.get() : nullptr;
    // Main lane: the handler runs right here on the server thread, and the reply is written before
    // returning.
    if (!pool) {
        send(responder, process(r, rawQuery));
        return true;
    }
    // The answer is written on this thread once the work is done, if the
    // client is still there.
    QPointer<QTcpSocket> alive(socket);
    if (ConnectionGuard* g = ConnectionGuard::of(socket)) g->answering();
    // The Request is moved into the task, and mutable lets process and handlers change it on the
    // pool thread.
    QtConcurrent::run(pool, [this, r = std::move(r), rawQuery, lane]() mutable {
        if (lane == Lane::Heavy) lowerThisThread();
        return process(r, rawQuery);
    }).then(this, [alive, responder = std::move(responder)](Reply rep) mutable {
        // If the client has gone, the reply is dropped, and answered() is skipped along with it.
        if (!alive || alive->state() != QAbstractSocket::ConnectedState) return;
        send(responder, rep);
        if (ConnectionGuard* g = ConnectionGuard::of(alive)) g->answered();
    });
    return true;
}

// Requests that handleRequest does not take get the same 404 body that dispatch writes for an
// unknown path.
void Server::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    auto responder = makeResponder(request, socket);
    send(responder, Reply::error(404, QStringLiteral("no such resource")));
}

}  // namespace svc
