#pragma once
#include <QObject>

class TForm1;
class TWorkerThread;
class TLabel;
class TPageRefresh;

// The jobs page ("jobslist"): the queue of the user's posting process and an
// estimate of the time it needs.
class TJobsPage : public QObject {
    Q_OBJECT
public:
    explicit TJobsPage(TForm1* form);

    void Open();                               // MMenu6
    void OnDaemonLoaded(TWorkerThread* t);
    void OnStatsLoaded(TWorkerThread* t);
    void Button36Click();                      // stop all reports
    // While the page is shown and jobs wait, the figures are asked for again
    // (every Refresh->IntervalMs).
    TPageRefresh* Refresh = nullptr;

private:
    TForm1* Form;
    TLabel* Label38;
    TLabel* Label41;
    TLabel* Label44;
    TLabel* Label47;
    TLabel* Label49;
    bool StatsInFlight = false;
    void RequestStats();
};
