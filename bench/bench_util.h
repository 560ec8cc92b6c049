#pragma once
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace BenchUtil {

double NowMs();
// Median of the timings (ms) of `runs` calls after one warm-up call.
double MedianMs(int runs, const std::function<void()>& fn);
double Median(std::vector<double> v);

struct ProcRun {
    double Ms = 0;
    long MaxRssKb = 0;
    int Status = -1;
};
// Runs a program (output discarded), timing it and reading its peak memory,
// through the zt-run helper at RunnerPath.
extern QString RunnerPath;
ProcRun RunProcess(const QStringList& args);

QString Fmt(double v, int prec = 1);
QString Ratio(double peer, double ours);

}  // namespace BenchUtil
