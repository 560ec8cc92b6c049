/*
 * Small timing helpers for the benchmarks. MedianMs times in-process work around one untimed
 * warm-up call. RunProcess times a child program through the helper at RunnerPath and reads its
 * answer of elapsed ms, peak resident KB and exit status. Median, Fmt and Ratio turn these numbers
 * into report cells.
 */
#include "bench_util.h"

#include <QProcess>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace BenchUtil {

// Uses the steady clock, whose epoch is arbitrary, so only differences between two calls mean
// anything.
double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    // Averages the two middle values for an even count: {4, 1, 3, 2} sorts to 1,2,3,4 and gives
    // (2+3)/2 = 2.5.
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double MedianMs(int runs, const std::function<void()>& fn) {
    fn();
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        const double a = NowMs();
        fn();
        t.push_back(NowMs() - a);
    }
    return Median(t);
}

QString RunnerPath;

// Through zt-run (see zt_run.c): spawning straight from this large process
// would report our own resident size as the child's peak.
ProcRun RunProcess(const QStringList& args) {
    ProcRun r;
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(RunnerPath, args);
    // On a start failure or a failed wait, and on any answer that is not three fields, the result
    // keeps its default Status of -1.
    if (!p.waitForFinished(-1)) return r;
    const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
    if (f.size() != 3) return r;
    r.Ms = f[0].toDouble();
    r.MaxRssKb = f[1].toLong();
    r.Status = f[2].toInt();
    return r;
}

QString Fmt(double v, int prec) { return QString::number(v, 'f', prec); }

QString Ratio(double peer, double ours) { return ours > 0 ? QString::number(peer / ours, 'f', 2) + "x" : "-"; }

}  // namespace BenchUtil
