// Latency of a list request in the local service, alone and while ten
// sign-ins (PBKDF2 at the service's default rounds) and one maximum-size id
// list run against it. Prints p50/p99 of both and the ratio of the p99s.
//
//   zt-service-bench [--service PATH/zantiro-service] [--requests N]
//
// Every client is a blocking socket on a thread of its own, so the numbers
// are the service's and not a client queue's.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// Set once in main from the service's startup line, then read by call on every thread.
quint16 Port = 0;

// status stays 0 when connecting or reading fails, and callers count that as a failure.
struct Answer {
    int status = 0;
    QByteArray body;
};

// One request on a kept-alive connection; reconnects when the service closed it.
Answer call(QTcpSocket& s, const QByteArray& method, const QByteArray& path, const QByteArray& token = {},
            const QByteArray& body = {}) {
    // A fresh connection gets LowDelay so small requests are sent at once rather than held to
    // coalesce.
    if (s.state() != QAbstractSocket::ConnectedState) {
        s.abort();
        s.connectToHost(QStringLiteral("127.0.0.1"), Port);
        if (!s.waitForConnected(10000)) return {};
        s.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    }
    QByteArray req = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\n";
    if (!token.isEmpty()) req += "token: " + token + "\r\n";
    // POST and PUT always send Content-Length, 0 when the body is empty.
    if (!body.isEmpty() || method == "POST" || method == "PUT")
        req += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    req += "\r\n";
    s.write(req);
    s.write(body);
    QByteArray buf;
    qsizetype headEnd = -1;
    qint64 length = -1;
    // Reads until the header block is complete, then until Content-Length more bytes are in; a
    // response without that header counts as having no body.
    while (true) {
        if (headEnd < 0) {
            headEnd = buf.indexOf("\r\n\r\n");
            if (headEnd >= 0) {
                static const QRegularExpression cl(QStringLiteral("(?i)\\r\\ncontent-length:\\s*(\\d+)"));
                const auto m = cl.match(QString::fromLatin1(buf.left(headEnd + 2)));
                length = m.hasMatch() ? m.captured(1).toLongLong() : 0;
            }
        }
        // headEnd + 4 is where the body starts: if the blank line begins at 116, the body starts
        // at 120 and a 500-byte body ends the loop at 620 buffered bytes.
        if (headEnd >= 0 && buf.size() >= headEnd + 4 + length) break;
        // Two minutes leaves room for the 12 MB id list; a timeout gives status 0.
        if (!s.waitForReadyRead(120000)) return {};
        buf += s.readAll();
    }
    Answer a;
    // Bytes 9 to 11 of a status line such as "HTTP/1.1 200 OK" are the three-digit code.
    a.status = buf.mid(9, 3).toInt();
    a.body = buf.mid(headEnd + 4, length);
    return a;
}

// The value is percent-encoded for a form body, so the @ of an email goes as %40.
QByteArray formPair(const char* k, const QString& v) { return QByteArray(k) + '=' + QUrl::toPercentEncoding(v); }

// Nearest rank with rounding on a sorted copy: index round(p (n − 1)), so 900 samples give 450 for
// p50 and 890 for p99 (0.99 × 899 = 890.01). No samples give 0.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

std::vector<double> listTimes(const QByteArray& token, int n) {
    // The socket connects on the first call, so the first timing of each phase includes the
    // connect.
    QTcpSocket s;
    std::vector<double> ms;
    ms.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        QElapsedTimer t;
        t.start();
        const Answer a = call(s, "GET", "/api/plugs?page=1", token);
        // The time of a failing request is kept too before the loop stops.
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        if (a.status != 200) {
            std::fprintf(stderr, "list request failed: %d\n", a.status);
            break;
        }
    }
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser cli;
    cli.addHelpOption();
    const QCommandLineOption serviceOpt(QStringLiteral("service"), QStringLiteral("The zantiro-service program."),
                                        QStringLiteral("path"),
                                        QCoreApplication::applicationDirPath() + QStringLiteral("/zantiro-service"));
    const QCommandLineOption nOpt(QStringLiteral("requests"), QStringLiteral("List requests per phase (default 300)."),
                                  QStringLiteral("n"), QStringLiteral("300"));
    cli.addOptions({serviceOpt, nOpt});
    cli.process(app);
    // At least 20 requests per phase; a value that is not a number reads as 0 and so gives 20.
    const int n = qMax(20, cli.value(nOpt).toInt());

    QTemporaryDir dir;
    QProcess service;
    service.setProgram(cli.value(serviceOpt));
    // The service's own PBKDF2 rounds: sign-ins cost what they cost for real.
    service.setArguments({"--data", dir.path(), "--port", "0", "--no-demo"});
    service.start();
    QByteArray out;
    static const QRegularExpression re(QStringLiteral(R"(listening on http://127\.0\.0\.1:(\d+)/)"));
    QElapsedTimer wait;
    wait.start();
    // With port 0 the service picks its port; its output is scanned for the listening line until
    // it shows, 30 s pass or the process ends.
    while (!Port && wait.elapsed() < 30000 && service.state() != QProcess::NotRunning) {
        service.waitForReadyRead(200);
        out += service.readAllStandardOutput();
        const auto m = re.match(QString::fromUtf8(out));
        if (m.hasMatch()) Port = quint16(m.captured(1).toUInt());
    }
    if (!Port) {
        std::fprintf(stderr, "the service did not start: %s\n", service.readAllStandardError().constData());
        return 1;
    }

    QTcpSocket s;
    const QString pass = QStringLiteral("bench-pass-1");
    // The account's answer is not checked; the token request that follows is, and it fails if the
    // account was not made.
    call(s, "POST", "/api/account", {},
         formPair("user", "bench") + '&' + formPair("email", "bench@example.com") + '&' + formPair("password", pass));
    const QByteArray signIn = formPair("user", "bench") + '&' + formPair("password", pass);
    // Empty when sign-in failed or the answer was not JSON with an api_token string.
    const QByteArray token = QJsonDocument::fromJson(call(s, "POST", "/api/apitoken", {}, signIn).body)
                                 .object().value("api_token").toString().toLatin1();
    if (token.isEmpty()) {
        std::fprintf(stderr, "sign-in failed\n");
        return 1;
    }
    // A full page of plugs with real-sized texts, and the country's sites.
    QList<QByteArray> plugIds;
    for (int i = 0; i < 50; ++i) {
        const QByteArray body = formPair("name", QStringLiteral("Apartament %1 camere").arg(i)) + '&' +
                                formPair("description", QString(800, QLatin1Char('d'))) +
                                "&price=100&contact=0722&category=CAT_2&subcategory=SUB_2&type=sell&country=1&city=1"
                                "&subcity=2&currency=EUR&price_type=0";
        const Answer a = call(s, "POST", "/api/plug", token, body);
        // An answer without an id adds an empty entry to the list.
        plugIds << QJsonDocument::fromJson(a.body).object().value("id").toString().toLatin1();
    }
    call(s, "PUT", "/api/account/info", token, "email=bench%40example.com&name=secret&country=1&phone=&website=");
    call(s, "POST", "/api/feeders/autoadd/1", token);

    // The largest id list the body limit lets through: the plug ids again and
    // again, about 12 MB.
    QByteArray ids;
    // Whole copies of the joined ids are added while the total stays 200 bytes below 12 MiB,
    // leaving room for the other form fields; the last comma is then chopped.
    const QByteArray once = plugIds.join(',') + ',';
    while (ids.size() + once.size() < 12 * 1024 * 1024 - 200) ids += once;
    ids.chop(1);
    const QByteArray idBody = "all_feeders=1&report_name=bench&plug_ids=" + ids;

    // These timings are dropped; they only warm the service and the connection.
    listTimes(token, 20);  // warm-up
    // Alone and loaded phases take turns, so that a slow spell of the machine
    // does not fall on one side only.
    std::vector<double> alone, loaded;
    std::atomic<int> signIns{0}, idLists{0}, failures{0};
    // Each round times alone and then loaded; all three rounds are pooled, and the counters keep
    // adding up over the rounds.
    for (int round = 0; round < 3; ++round) {
        const std::vector<double> a = listTimes(token, n);
        alone.insert(alone.end(), a.begin(), a.end());
        std::atomic<bool> stop{false};
        std::vector<std::thread> load;
        for (int i = 0; i < 10; ++i)
            load.emplace_back([&] {
                QTcpSocket c;
                // stop is only checked between requests, so a thread ends after its call in
                // flight; join can wait up to that call's timeout, before stop leaves scope.
                while (!stop) {
                    const Answer r = call(c, "POST", "/api/apitoken", {}, signIn);
                    (r.status == 200 ? signIns : failures)++;
                }
            });
        // One thread posts the large id list over and over; any status but 201 is counted and
        // printed.
        load.emplace_back([&] {
            QTcpSocket c;
            while (!stop) {
                const Answer r = call(c, "POST", "/api/submitter", token, idBody);
                (r.status == 201 ? idLists : failures)++;
                if (r.status != 201) std::fprintf(stderr, "id list: %d %s\n", r.status, r.body.left(200).constData());
            }
        });
        // Gives the load threads time to connect and start requests before the loaded timing
        // begins.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the load is under way
        const std::vector<double> l = listTimes(token, n);
        loaded.insert(loaded.end(), l.begin(), l.end());
        stop = true;
        for (auto& t : load) t.join();
    }

    const double a50 = percentile(alone, 0.5), a99 = percentile(alone, 0.99);
    const double l50 = percentile(loaded, 0.5), l99 = percentile(loaded, 0.99);
    std::printf("| list request (GET /api/plugs, 50 rows) | p50 ms | p99 ms |\n|---|---:|---:|\n");
    std::printf("| alone | %.2f | %.2f |\n", a50, a99);
    std::printf("| with 10 sign-ins and a 12 MB id list running | %.2f | %.2f |\n", l50, l99);
    // A ratio prints 0 when its alone value is 0.
    std::printf("\np99 ratio (loaded / alone): %.2f; p50 ratio: %.2f\n", a99 > 0 ? l99 / a99 : 0.0, a50 > 0 ? l50 / a50 : 0.0);
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    // The first field of /proc/loadavg is the one-minute load average; "?" when the file cannot be
    // read.
    const QByteArray machine = loadavg.open(QIODevice::ReadOnly) ? loadavg.readAll().split(' ').value(0) : QByteArray("?");
    std::printf("during the loaded phases: %d sign-ins, %d id lists done, %d failed; %d cores, load average %s\n",
                signIns.load(), idLists.load(), failures.load(), QThread::idealThreadCount(), machine.constData());
    // The temporary data directory is removed when dir goes out of scope after this.
    service.terminate();
    service.waitForFinished(10000);
    return 0;
}
