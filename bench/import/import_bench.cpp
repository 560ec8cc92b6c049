// Importing 1,000 CSV rows without photos against the local service, the way
// the import dialog does it (read, map, look the location up, check every row,
// then create the ads one after another, each on a worker thread with its own
// request channel), beside the service's own rate for the same number of bare
// create requests sent one after another on one kept-alive connection.
// Prints ads per second of both, their ratio, and whether the import reaches
// 50 ads a second.
//
//   zt-import-bench [--service PATH/zantiro-service] [--rows N] [--rounds N]
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <cstdio>

#include "config/Paths.h"
#include "lists/AdImport.h"
#include "lists/AdImportRun.h"

// Declared here, outside the anonymous namespace, as an ordinary global with external linkage.
QString SiteBaseUrl;   // read by the plug requests (photo downloads only)

namespace {

QByteArray Root;
// Set by main to a manager on its stack before the first Call, and used by every Call.
QNetworkAccessManager* Net = nullptr;

struct Answer {
    int status = 0;
    QByteArray body;
};

// Sends the request and waits in a local event loop, so the call blocks until the reply is done.
// The loop is entered only if the reply has not already finished, because a finished signal sent
// before the connect would never wake it. A request that gets no HTTP answer gives status 0.
Answer Call(const QByteArray& method, const QByteArray& path, const QByteArray& token, const QByteArray& body) {
    QNetworkRequest req(QUrl::fromEncoded(Root + path));
    if (!token.isEmpty()) req.setRawHeader("token", token);
    req.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    QNetworkReply* reply = Net->sendCustomRequest(req, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    Answer a{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    reply->deleteLater();
    return a;
}

// Keys are used as given, and only the values are percent-encoded: {{"a","x y"},{"b","1"}} gives
// "a=x%20y&b=1".
QByteArray Form(std::initializer_list<std::pair<const char*, QString>> pairs) {
    QByteArray out;
    for (const auto& [k, v] : pairs) out += (out.isEmpty() ? "" : "&") + QByteArray(k) + '=' + QUrl::toPercentEncoding(v);
    return out;
}

// Takes the element at index size/2, which for an even count is the upper of the two middle
// values: {1,2,3,4} gives 3.
double Median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

// One import of the file, as the dialog runs it; ads per second, or 0 on failure.
double ImportOnce(const QString& csv, const QByteArray& token, int rows) {
    // The clock starts before the file is read, so the rate covers reading, mapping, lookup and
    // checks as well as the create requests.
    QElapsedTimer clock;
    clock.start();
    AdImport::Checks checks;
    checks.words = AdImport::Vocabulary::Shipped();
    QFile def(Paths::Resource(QStringLiteral("json/addp.res")));
    if (def.open(QIODevice::ReadOnly)) Validation::ParseDefinition(def.readAll(), &checks.conditions);
    const AdImport::Sheet sheet = AdImport::ReadCsvFile(csv);
    const AdImport::Mapping map = AdImport::MapHeaders(sheet.headers, checks.words);
    QStringList queries;
    QSet<QString> seen;
    for (const QStringList& r : sheet.rows) {
        // Repeated location queries are sent only once; in the generated file every row names the
        // same place, so a single query goes out.
        const QString q = AdImport::LocationQuery(r.value(map.columnOf[AdImport::Location]));
        if (!q.isEmpty() && !seen.contains(q)) seen.insert(q), queries << q;
    }
    TAdImportRun run(QString::fromLatin1(Root) + QStringLiteral("/api/"), QString::fromLatin1(token), nullptr);
    QEventLoop loop;
    QObject::connect(&run, &TAdImportRun::LookedUp, &loop, [&](const QHash<QString, AdImport::Place>& places) {
        checks.places = places;
        loop.quit();
    });
    run.LookUp(queries, QStringLiteral("1"));
    // Blocks until LookedUp delivers the places, because BuildRows needs checks.places to check
    // each row.
    loop.exec();
    const QList<AdImport::Row> built = AdImport::BuildRows(sheet, map, checks);
    QList<AdImport::Row> ready;
    for (const AdImport::Row& r : built)
        if (r.Ok()) ready << r;
    // Every row must pass its checks, or the round counts as failed. The message shows the reasons
    // from the first built row.
    if (ready.size() != rows) {
        std::fprintf(stderr, "only %d of %d rows are ready: %s\n", int(ready.size()), rows,
                     built.isEmpty() ? "" : qPrintable(built.first().reasons.join(QLatin1Char(' '))));
        return 0;
    }
    QObject::connect(&run, &TAdImportRun::Finished, &loop, &QEventLoop::quit);
    run.Start(ready);
    loop.exec();
    const double s = clock.nsecsElapsed() / 1e9;
    for (const TAdImportRun::Outcome& o : run.Results)
        if (!o.reason.isEmpty() || o.id <= 0) {
            std::fprintf(stderr, "row %d failed: %s\n", o.number, qPrintable(o.reason));
            return 0;
        }
    // Ads per second over the whole run: 1000 rows in 12.5 s gives 80.
    return run.Results.size() == rows ? rows / s : 0;
}

// The same number of bare create requests, one after another.
double DirectOnce(const QByteArray& token, int rows) {
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < rows; ++i) {
        const Answer a = Call("POST", "/api/plug", token,
                              Form({{"name", QStringLiteral("Direct ad %1").arg(i)}, {"description", "A description long enough."},
                                    {"price", "100"}, {"contact", "0722"}, {"category", "CAT_2"}, {"www", ""}, {"wwwname", ""},
                                    {"type", "sell"}, {"city", "1"}, {"currency", "EUR"}, {"country", "1"},
                                    {"subcategory", "SUB_2"}, {"postcode", "400000"}, {"subcity", "2"}, {"price_type", "0"}}));
        // Any answer other than 201 Created ends the round with 0, which main treats as a failure.
        if (a.status != 201) return 0;
    }
    return rows / (clock.nsecsElapsed() / 1e9);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser cli;
    cli.addOption({QStringLiteral("service"), QStringLiteral("zantiro-service to start"), QStringLiteral("path"),
                   QCoreApplication::applicationDirPath() + QStringLiteral("/zantiro-service")});
    cli.addOption({QStringLiteral("rows"), QStringLiteral("rows in the file"), QStringLiteral("n"), QStringLiteral("1000")});
    cli.addOption({QStringLiteral("rounds"), QStringLiteral("rounds of both"), QStringLiteral("n"), QStringLiteral("3")});
    cli.addHelpOption();
    cli.process(app);
    const int rows = std::max(1, cli.value(QStringLiteral("rows")).toInt());
    const int rounds = std::max(1, cli.value(QStringLiteral("rounds")).toInt());

    QTemporaryDir data;
    QProcess svc;
    svc.setProgram(cli.value(QStringLiteral("service")));
    // Port 0 lets the service choose a free port, which is then read back from its "listening on"
    // line.
    svc.setArguments({"--data", data.path(), "--port", "0", "--no-demo", "--kdf-iterations", "1000"});
    svc.start();
    if (!svc.waitForStarted(10000)) return std::fprintf(stderr, "the service did not start\n"), 1;
    static const QRegularExpression re(QStringLiteral(R"(listening on http://127\.0\.0\.1:(\d+)/)"));
    QByteArray out;
    QElapsedTimer t;
    t.start();
    // Output is gathered across reads, so a line split between two reads still matches; the wait
    // gives up after 30 s.
    while (Root.isEmpty() && t.elapsed() < 30000) {
        svc.waitForReadyRead(200);
        out += svc.readAllStandardOutput();
        const auto m = re.match(QString::fromUtf8(out));
        if (m.hasMatch()) Root = "http://127.0.0.1:" + m.captured(1).toLatin1();
    }
    if (Root.isEmpty()) return std::fprintf(stderr, "the service did not listen\n"), 1;
    QNetworkAccessManager nam;
    Net = &nam;
    // The answer to the account request is not read; a failure shows up as an empty token below.
    Call("POST", "/api/account", {}, Form({{"user", "bench"}, {"email", "bench@example.com"}, {"password", "bench-pw1"},
                                             {"password_confirmation", "bench-pw1"}}));
    const QByteArray token =
        QJsonDocument::fromJson(Call("POST", "/api/apitoken", {}, Form({{"user", "bench"}, {"password", "bench-pw1"}})).body)
            .object().value(QStringLiteral("api_token")).toString().toLatin1();
    if (token.isEmpty()) return std::fprintf(stderr, "no account\n"), 1;

    const QString csv = data.filePath(QStringLiteral("ads.csv"));
    {
        QFile f(csv);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        // The rows are semicolon-separated and end in CRLF. Each description is quoted and holds a
        // line break, and prices run from 100 upward, one per row.
        f.write("\xEF\xBB\xBFTitle;Description;Price;Currency;Category;Subcategory;Location;Contact\r\n");
        for (int i = 0; i < rows; ++i)
            f.write(QStringLiteral("Imported ad %1;\"A description long enough,\nover two lines.\";%2;EUR;Vehicles;Cars;Florești, Cluj;0722\r\n")
                        .arg(i).arg(100 + i).toUtf8());
    }

    QList<double> imported, direct;
    for (int r = 0; r < rounds; ++r) {
        // The import and the bare requests alternate within each round, so a slow patch on the
        // machine affects both measures alike.
        const double a = ImportOnce(csv, token, rows);
        const double b = DirectOnce(token, rows);
        if (a <= 0 || b <= 0) return std::fprintf(stderr, "round %d failed\n", r + 1), 1;
        std::printf("round %d: import %.1f ads/s, bare create requests %.1f ads/s\n", r + 1, a, b);
        imported << a;
        direct << b;
    }
    const double a = Median(imported), b = Median(direct);
    std::printf("\n%d CSV rows, no photos, median of %d rounds (%d cores)\n", rows, rounds, QThread::idealThreadCount());
    std::printf("import (read, map, look up, check, create one by one): %8.1f ads/s\n", a);
    std::printf("bare create requests, one kept-alive connection:      %8.1f ads/s\n", b);
    std::printf("ratio import / bare: %.2f; goal >= 50 ads/s: %s\n", a / b, a >= 50 ? "met" : "NOT met");
    svc.terminate();
    svc.waitForFinished(10000);
    // The exit code is 0 when the goal is met, 2 when it is not, and 1 for any earlier failure.
    return a >= 50 ? 0 : 2;
}
