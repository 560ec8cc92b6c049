/*
 * Builds the jobs page and fills it through two requests made one after the other. Open asks for
 * the daemon's posting interval; OnDaemonLoaded shows it in Label47 and then calls RequestStats.
 * OnStatsLoaded fills in the queue counts and the time estimate computed from Label38 and Label47.
 * The labels are both display and state, since the estimate and the refresh rule read their texts
 * back. StatsInFlight is set by RequestStats and cleared by OnStatsLoaded, and it keeps the
 * periodic refresh from stacking requests.
 */
#include "posting/JobsPage.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "api/CpanelThread.h"
#include "api/SubmitterThread.h"
#include "app/Globals.h"
#include "app/PageRefresh.h"
#include "app/Unit1.h"
#include "lists/ListTables.h"
#include "lists/ListPages.h"
#include "posting/ControlPanel.h"
#include "posting/JobMessages.h"
#include "posting/PostingPages.h"
#include "posting/PostingUi.h"

TJobsPage::TJobsPage(TForm1* form) : QObject(form), Form(form) {
    QWidget* page = Form->Page(13);
    auto* root = new QVBoxLayout(page);
    root->setContentsMargins(40, 20, 40, 20);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(12);
    // Puts the caption in column 0 and the value label in column 1, and returns the value label,
    // the only one kept.
    auto row = [&](int r, const char* caption, const char* value) {
        auto* c = Make<TLabel>(page, caption);
        auto* v = Make<TLabel>(page, value);
        v->setProperty("role", "value");
        grid->addWidget(c, r, 0);
        grid->addWidget(v, r, 1);
        return v;
    };
    Label38 = row(0, "Label39", "Label38");
    Label41 = row(1, "Label40J", "Label41");
    Label44 = row(2, "Label45", "Label44");
    Label47 = row(3, "Label46", "Label47");
    Label49 = row(4, "Label48", "Label49");
    // The labels start at "0" so that the refresh rule and the estimate parse a number before the
    // first answer arrives.
    Label47->setText(QStringLiteral("0"));
    for (auto* l : {Label38, Label41, Label44}) l->setText(QStringLiteral("0"));
    grid->setColumnStretch(2, 1);
    root->addLayout(grid);
    auto* note = Make<TLabel>(page, "Label43");
    note->setText(QStringLiteral("*informații actualizate la 10 minute"));
    root->addWidget(note);
    auto* buttons = new QHBoxLayout;
    auto* b36 = Make<TButton>(page, "Button36");
    b36->setText(QStringLiteral("Oprește toate rapoartele"));
    auto* b37 = Make<TButton>(page, "Button37");
    b37->setText(QStringLiteral("Restart Daemon"));
    buttons->addWidget(b36);
    buttons->addWidget(b37);
    buttons->addStretch(1);
    root->addLayout(buttons);
    root->addStretch(1);
    connect(b36, &QPushButton::clicked, this, &TJobsPage::Button36Click);
    connect(b37, &QPushButton::clicked, this, [this] { Form->Posting->ControlPanel->RestartDaemon(); });
    // The queue moves on its own: follow it while the page is shown and jobs wait.
    Refresh = new TPageRefresh(Form, QStringLiteral("jobslist"), [this] {
        // Example: with 0 jobs in Label38, or a request still pending, the tick does nothing.
        if (!StatsInFlight && Label38->text().toLongLong() > 0) RequestStats();
    });
}

void TJobsPage::Open() {
    PostingUi::CloseSideMenu(Form);
    // The list pages are set up only when arriving from another page; opening the page again while
    // it is shown keeps the current setup.
    if (Form->CurrentPage != QLatin1String("jobslist")) Form->Lists->ConfigureForPage(QStringLiteral("jobslist"));
    Form->ShowPage(QStringLiteral("jobslist"));
    Form->ShowBusy(QStringLiteral("Loading ..."));
    // The speed is read every time: it may have been changed since (control panel, another device).
    auto* t = new TCpanelThread(ApiBaseUrl, [this](TWorkerThread* w) { OnDaemonLoaded(w); }, Form,
                                Form->CurrentUser.api_token);
    t->GetDaemon();
    // Refresh starts only after the first request has been sent; each tick then uses the condition
    // set in the constructor.
    Refresh->Start();
}

void TJobsPage::OnDaemonLoaded(TWorkerThread* t) {
    const TRESTResponse& r = t->GetResponse();
    QString sleep;
    if (r.StatusCode == 200) {
        // A 200 answer without "sleep" leaves Label47 and the "daemon" flag as they were.
        if (r.GetSimpleValue(QStringLiteral("sleep"), sleep)) {
            Form->ListLoaded[QStringLiteral("daemon")] = true;
            Form->Posting->ControlPanel->SelectSpeed(sleep);
            Label47->setText(sleep);
        }
    } else {
        // Without an answer the usual speed still gives a usable estimate.
        Label47->setText(QStringLiteral("10"));
    }
    // Both paths go on to the queue figures, so the estimate always uses the interval just shown.
    RequestStats();
}

void TJobsPage::RequestStats() {
    StatsInFlight = true;
    auto* t = new TSubmitterThread(ApiBaseUrl, [this](TWorkerThread* w) { OnStatsLoaded(w); }, Form,
                                   Form->CurrentUser.api_token);
    t->GetSubmitterStats();
}

void TJobsPage::OnStatsLoaded(TWorkerThread* t) {
    // The flag is cleared before the status is checked, so a failed answer does not block later
    // refresh ticks.
    StatsInFlight = false;
    if (t->GetResponse().StatusCode == 200) {
        Label38->setText(PostingUi::Field(t, QStringLiteral("submitter")));
        Label41->setText(PostingUi::Field(t, QStringLiteral("plug")));
        Label44->setText(PostingUi::Field(t, QStringLiteral("report")));
        // Label38 holds the waiting jobs and Label47 the seconds between postings. Example: 120
        // jobs at 10 seconds give 1200 s, which is "minutes", 20. Text that is not a number parses
        // as 0.
        const Posting::Estimate e = Posting::EstimateTime(Label38->text().toLongLong(), Label47->text().toLongLong());
        // PluralText picks the unit's wording by e.n, and FormatEstimate puts e.n into it.
        Label49->setText(Posting::FormatEstimate(Form->PluralText(e.key, e.n), e.n));
    } else {
        PostingUi::Alert(Form, QStringLiteral("STATJOBSERROR"));
    }
    Form->HideBusy();
}

// Stopping all reports is left to the list pages' handler.
void TJobsPage::Button36Click() { Form->Lists->ListBoxItem48Click(); }
