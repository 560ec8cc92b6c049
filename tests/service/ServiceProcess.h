// Starts the built zantiro-service on a free port with its own data folder
// and talks HTTP to it, for the service's end-to-end tests.
#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <initializer_list>
#include <utility>

// status stays 0 when no HTTP status arrived, for example after an abort. json() reparses body on
// each call and yields an empty object for a body that is not a JSON object. str() turns any
// member into text, so a number 42 gives "42" and a missing key gives an empty string.
struct Resp {
    int status = 0;
    QByteArray body;
    QByteArray type;
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    QString str(const char* key) const { return json().value(QLatin1String(key)).toVariant().toString(); }
};

// application/x-www-form-urlencoded from UTF-8 pairs.
inline QByteArray form(std::initializer_list<std::pair<const char*, QString>> pairs) {
    // Only the values are percent-encoded, as UTF-8; keys are appended raw. For example, {{"name",
    // "p&ss w0rd"}} gives name=p%26ss%20w0rd.
    QByteArray out;
    for (const auto& [k, v] : pairs) {
        if (!out.isEmpty()) out += '&';
        out += QByteArray(k) + '=' + QUrl::toPercentEncoding(v);
    }
    return out;
}

// Each instance owns its own temporary data folder. The destructor calls stop() before the members
// are destroyed, so the process has ended before dir removes the folder it writes to.
class ServiceProcess {
public:
    QTemporaryDir dir;
    QString dataDir;
    quint16 port = 0;

    ServiceProcess() { dataDir = dir.path(); }
    ~ServiceProcess() { stop(); }

    bool start(const QStringList& extra = {}) {
        const QString exe = qEnvironmentVariable("ZT_BIN_DIR") + QStringLiteral("/zantiro-service");
        // Clearing the saved output and the port lets a second start on the same instance read the
        // new announcement rather than the previous one.
        out_.clear();
        port = 0;
        proc_.setProgram(exe);
        // With port 0 the service announces its own port on standard output. Caller-supplied
        // arguments come after these defaults.
        proc_.setArguments(QStringList{"--data", dataDir, "--port", "0", "--kdf-iterations", "1000"} + extra);
        proc_.setProcessChannelMode(QProcess::SeparateChannels);
        proc_.start();
        if (!proc_.waitForStarted(10000)) return false;
        QElapsedTimer t;
        t.start();
        static const QRegularExpression re(QStringLiteral(R"(listening on http://127\.0\.0\.1:(\d+)/)"));
        while (t.elapsed() < 30000) {
            proc_.waitForReadyRead(200);
            out_ += proc_.readAllStandardOutput();
            const auto m = re.match(QString::fromUtf8(out_));
            if (m.hasMatch()) {
                port = quint16(m.captured(1).toUInt());
                return true;
            }
            if (proc_.state() == QProcess::NotRunning) break;
        }
        qWarning("service did not start: %s %s", out_.constData(), proc_.readAllStandardError().constData());
        return false;
    }

    // Unread output is appended to what start already gathered, so the startup lines stay
    // searchable; restartKeepsEverything looks for the demo account line this way.
    QByteArray output() { out_ += proc_.readAllStandardOutput(); return out_; }

    void stop() {
        // The process is asked to terminate first and is killed only if it has not exited after 10
        // s.
        if (proc_.state() == QProcess::NotRunning) return;
        proc_.terminate();
        if (!proc_.waitForFinished(10000)) {
            proc_.kill();
            proc_.waitForFinished(5000);
        }
    }

    bool running() const { return proc_.state() == QProcess::Running; }
    qint64 pid() const { return proc_.processId(); }
    // Resident memory of the service in kB (from /proc), 0 when unknown.
    qint64 residentKb() const {
        // Reads the Linux /proc status file. A line such as "VmRSS:   12345 kB" yields 12345.
        QFile f(QStringLiteral("/proc/%1/status").arg(pid()));
        if (!f.open(QIODevice::ReadOnly)) return 0;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        return 0;
    }

    QByteArray root() const { return "http://127.0.0.1:" + QByteArray::number(port); }

    // path is below the root ("/api/plugs?page=2"); sent exactly as given.
    Resp call(const QByteArray& method, const QByteArray& path, const QByteArray& token = {}, const QByteArray& body = {},
              const QByteArray& ctype = "application/x-www-form-urlencoded") {
        // fromEncoded keeps the path's percent escapes as written, so "plug/1%20OR%201=1" reaches
        // the service unchanged.
        QNetworkRequest req(QUrl::fromEncoded(root() + path));
        // A null token sends no header, while an empty non-null one such as "" sends an empty
        // token header; tokenRequired checks both cases.
        if (!token.isNull()) req.setRawHeader("token", token);
        // POST and PUT always carry a Content-Type, even with an empty body.
        if (!body.isEmpty() || method == "POST" || method == "PUT") req.setRawHeader("Content-Type", ctype);
        QNetworkReply* reply = nam_.sendCustomRequest(req, method, body);
        QEventLoop loop;
        QTimer guard;
        guard.setSingleShot(true);
        // On the 30 s guard the reply is aborted, which also emits finished, ends the loop and
        // leaves status at 0.
        QObject::connect(&guard, &QTimer::timeout, reply, &QNetworkReply::abort);
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        guard.start(30000);
        // A reply that has already finished would never emit finished again, so the loop is only
        // entered while the reply is pending.
        if (!reply->isFinished()) loop.exec();
        Resp r;
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.body = reply->readAll();
        r.type = reply->rawHeader("Content-Type");
        // The reply is freed once control returns to an event loop, after its data has been copied
        // into r.
        reply->deleteLater();
        return r;
    }
    Resp api(const QByteArray& method, const QByteArray& path, const QByteArray& token = {}, const QByteArray& body = {}) {
        return call(method, "/api/" + path, token, body);
    }

    QByteArray login(const QString& user, const QString& pass) {
        const Resp r = api("POST", "apitoken", "", form({{"user", user}, {"password", pass}}));
        // Any status other than 200 gives an empty token, which callers test with isEmpty.
        return r.status == 200 ? r.str("api_token").toLatin1() : QByteArray();
    }

    // Registers user (mail user@example.com, password user + "-pw1") and signs in.
    QByteArray newUser(const QString& user) {
        const QString pass = user + QStringLiteral("-pw1");
        const Resp r = api("POST", "account", "",
                           form({{"user", user}, {"email", user + "@example.com"}, {"password", pass},
                                 {"password_confirmation", pass}}));
        // A failed registration only warns; the sign-in still runs and still returns a token if
        // the name already exists with the same password.
        if (r.status != 201) qWarning("register %s: %d %s", qPrintable(user), r.status, r.body.constData());
        return login(user, pass);
    }

    // A plug in Florești (Cluj) with the given name; returns its id or 0.
    qint64 newPlug(const QByteArray& token, const QString& name, const QString& description = QStringLiteral("Descriere")) {
        const Resp r = api("POST", "plug", token,
                           form({{"name", name}, {"description", description}, {"price", "100"}, {"contact", "0722"},
                                 {"category", "CAT_2"}, {"www", ""}, {"wwwname", ""}, {"type", "sell"}, {"city", "1"},
                                 {"currency", "EUR"}, {"country", "1"}, {"subcategory", "SUB_2"}, {"postcode", "400000"},
                                 {"subcity", "2"}, {"price_type", "0"}}));
        // Any status other than 201 returns 0, which callers reject with "> 0".
        return r.status == 201 ? r.str("id").toLongLong() : 0;
    }

private:
    QProcess proc_;
    QByteArray out_;
    QNetworkAccessManager nam_;
};
