#pragma once
// The day's work on the home page: the number of ads, the postings waiting
// with the time they still need, the last reports with their posted and
// failed counts, the unsent drafts kept on this machine and the credits.
//
// Every figure is asked for on its own worker thread when the page is shown.
// Its answer belongs to that showing of the page (and to the newest request
// of its figure): leaving the page, signing out or asking again makes an
// answer still under way stale, and it is dropped. A figure that cannot be
// had says so in its place; it never shows a number it did not get from the
// service for this showing. While postings wait, the queue and the reports
// are followed (TPageRefresh) until the page is left.
#include <QList>
#include <QObject>
#include <QString>

#include "account/HomeCore.h"
#include "api/RequestScope.h"

class QBoxLayout;
class QWidget;
class TForm1;
class TLabel;
class TPanel;
class TPageRefresh;
class TWorkerThread;

class THomeFigures : public QObject {
    Q_OBJECT
public:
    static constexpr int ReportLines = 5;

    // Builds the figure tiles and the report lines into layout (on page).
    THomeFigures(TForm1* form, QWidget* page, QBoxLayout* layout);

    // The page is shown (again): every figure is asked for anew.
    void Open();
    // The page is left: answers still under way are dropped.
    void Leave();
    // Set while the account has just been read (sign-in, refresh): the credits
    // of that answer are shown instead of being asked for again.
    bool AccountJustRead = false;

    TPageRefresh* Refresh = nullptr;

    // The figure tiles and report lines (for the page's owner and tests).
    TPanel* PanelHomeAds = nullptr;
    TPanel* PanelHomeJobs = nullptr;
    TPanel* PanelHomeDrafts = nullptr;
    TPanel* PanelHomeCredits = nullptr;
    TLabel* LabelHomeAds = nullptr;
    TLabel* LabelHomeJobs = nullptr;
    TLabel* LabelHomeJobsTime = nullptr;
    TLabel* LabelHomeDrafts = nullptr;
    TLabel* LabelHomeCredits = nullptr;
    TLabel* LabelHomeReportsNote = nullptr;
    struct ReportRow {
        TPanel* panel = nullptr;
        TLabel* name = nullptr;
        TLabel* posted = nullptr;
        TLabel* failed = nullptr;
        HomeCore::ReportLine line;
    };
    QList<ReportRow> Rows;

private:
    TForm1* Form;
    bool Shown = false;
    // One showing of the page; each figure's newest request.
    TRequestScope PageScope;
    TRequestScope AdsScope, JobsScope, ReportsScope, CreditsScope;
    qint64 Waiting = -1;          // postings waiting as last read, -1 unknown
    qint64 SecondsEach = -1;      // seconds between postings, -1 unknown
    bool StatsInFlight = false;

    bool SignedIn() const;
    TRequestTicket TicketFor(TRequestScope& figure);
    void Tick();
    void ShowDrafts();
    void FetchAds();
    void FetchJobs(bool withSpeed);
    void FetchStats(const TRequestTicket& ticket);
    void FetchReports();
    void FetchCredits();
    void OnSpeedLoaded(TWorkerThread* t, const TRequestTicket& ticket);
    void OnStatsLoaded(TWorkerThread* t);
    void ShowJobs();
    void ShowReports(const QList<HomeCore::ReportLine>& lines);
    void ShowCredits(const QString& credits);
    void SetValue(TLabel* label, const QString& text, bool failed = false);
    void OpenReport(int row);
    QString Counted(const char* key, qint64 n);
    QString Failed();
};
