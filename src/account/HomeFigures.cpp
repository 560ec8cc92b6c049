/*
 * Builds the home page's figure tiles and report rows, then keeps them filled from the service
 * while the home tab is shown. Switching to the tab calls Open, which resets the state and, after
 * one pass of the event loop, starts a worker thread per figure. Switching away calls Leave. Each
 * request carries a ticket joined from its figure's scope and the page's scope. Results come back
 * through callbacks guarded by QPointer, and the Show methods put them into the labels.
 * TPageRefresh calls Tick to poll the queue and the drafts. The queue's speed and stats requests
 * are chained under one ticket, and StatsInFlight keeps Tick from overlapping them.
 */
#include "account/HomeFigures.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>

#include "api/CpanelThread.h"
#include "api/PlugThread.h"
#include "api/ReportThread.h"
#include "api/SubmitterThread.h"
#include "api/UserThread.h"
#include "app/Globals.h"
#include "app/PageRefresh.h"
#include "app/Unit1.h"
#include "lists/ListPages.h"
#include "lists/ListTables.h"
#include "posting/JobMessages.h"
#include "posting/JobsPage.h"
#include "posting/PostingPages.h"
#include "posting/ReportView.h"

namespace {
constexpr int HomeTab = 4;
constexpr int NameWidth = 560;
constexpr int CountWidth = 170;

const char* const kTileStyle =
    "TPanel { background: #f7fafc; border: 1px solid #c9d4dc; border-radius: 6px; }"
    "TPanel:hover[link=\"true\"] { border-color: #1f6fb2; }"
    "TPanel:disabled { background: #f2f2f2; }";

// Builds one tile, with a title label above a value label that is handed back through value. The
// value label's name replaces the first five characters of name, so name must begin with "Panel".
TPanel* Tile(QWidget* parent, const QString& name, const QString& titleName, TLabel*& value) {
    auto* p = Make<TPanel>(parent, name);
    p->setStyleSheet(QLatin1String(kTileStyle));
    p->setFixedHeight(100);
    auto* lay = new QVBoxLayout(p);
    lay->setContentsMargins(14, 10, 14, 10);
    lay->setSpacing(4);
    auto* title = Make<TLabel>(p, titleName);
    title->setStyleSheet(QStringLiteral("color: #4d5b66; font-size: 13px; border: none; background: transparent;"));
    lay->addWidget(title);
    value = Make<TLabel>(p, name.mid(5).prepend(QStringLiteral("Label")));   // PanelHomeAds -> LabelHomeAds
    value->setWordWrap(true);
    value->setMinimumHeight(30);
    lay->addWidget(value);
    lay->addStretch(1);
    return p;
}
}  // namespace

THomeFigures::THomeFigures(TForm1* form, QWidget* page, QBoxLayout* layout) : QObject(form), Form(form) {
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    PanelHomeAds = Tile(page, QStringLiteral("PanelHomeAds"), QStringLiteral("LabelHomeAdsTitle"), LabelHomeAds);
    PanelHomeJobs = Tile(page, QStringLiteral("PanelHomeJobs"), QStringLiteral("LabelHomeJobsTitle"), LabelHomeJobs);
    LabelHomeJobsTime = Make<TLabel>(PanelHomeJobs, QStringLiteral("LabelHomeJobsTime"));
    LabelHomeJobsTime->setStyleSheet(QStringLiteral("color: #4d5b66; font-size: 12px; border: none; background: transparent;"));
    // Index 2 lies after the value label and before the stretch, so the time text sits just under
    // the waiting count.
    static_cast<QBoxLayout*>(PanelHomeJobs->layout())->insertWidget(2, LabelHomeJobsTime);
    PanelHomeDrafts = Tile(page, QStringLiteral("PanelHomeDrafts"), QStringLiteral("LabelHomeDraftsTitle"), LabelHomeDrafts);
    PanelHomeCredits = Tile(page, QStringLiteral("PanelHomeCredits"), QStringLiteral("LabelHomeCreditsTitle"), LabelHomeCredits);
    for (TPanel* p : {PanelHomeAds, PanelHomeJobs, PanelHomeDrafts, PanelHomeCredits}) tiles->addWidget(p, 1);
    // Only these three tiles get click handlers below. The "link" property turns on kTileStyle's
    // hover border, so the credits tile gets no hover highlight.
    for (TPanel* p : {PanelHomeAds, PanelHomeJobs, PanelHomeDrafts}) {
        p->setProperty("link", true);
        p->setCursor(Qt::PointingHandCursor);
    }
    layout->addLayout(tiles);
    layout->addSpacing(14);

    auto* heading = Make<TLabel>(page, QStringLiteral("LabelHomeReports"));
    heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    layout->addWidget(heading);
    auto* list = Make<TPanel>(page, QStringLiteral("PanelHomeReports"));
    list->setStyleSheet(QStringLiteral("#PanelHomeReports { border: 1px solid #c9d4dc; border-radius: 6px; background: white; }"));
    auto* lines = new QVBoxLayout(list);
    lines->setContentsMargins(6, 4, 6, 4);
    lines->setSpacing(0);
    LabelHomeReportsNote = Make<TLabel>(list, QStringLiteral("LabelHomeReportsNote"));
    LabelHomeReportsNote->setWordWrap(true);
    LabelHomeReportsNote->setMinimumHeight(28);
    lines->addWidget(LabelHomeReportsNote);
    for (int i = 1; i <= ReportLines; ++i) {
        ReportRow row;
        const QString n = QString::number(i);
        row.panel = Make<TPanel>(list, QStringLiteral("PanelHomeReport") + n);
        row.panel->setFixedHeight(30);
        row.panel->setCursor(Qt::PointingHandCursor);
        row.panel->setStyleSheet(QStringLiteral("#PanelHomeReport%1:hover { background: #e8f1f8; border-radius: 4px; }").arg(i));
        auto* h = new QHBoxLayout(row.panel);
        h->setContentsMargins(8, 0, 8, 0);
        row.name = Make<TLabel>(row.panel, QStringLiteral("LabelHomeReportName") + n);
        row.name->setFixedWidth(NameWidth);
        row.name->setStyleSheet(QStringLiteral("color: #1f6fb2;"));
        row.posted = Make<TLabel>(row.panel, QStringLiteral("LabelHomeReportPosted") + n);
        row.failed = Make<TLabel>(row.panel, QStringLiteral("LabelHomeReportFailed") + n);
        for (TLabel* l : {row.posted, row.failed}) {
            l->setFixedWidth(CountWidth);
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        h->addWidget(row.name);
        h->addStretch(1);
        h->addWidget(row.posted);
        h->addWidget(row.failed);
        row.panel->hide();
        lines->addWidget(row.panel);
        // The row's position is captured by value, so a click always maps to whatever line that
        // row shows at the time.
        const int index = int(Rows.size());
        connect(row.panel, &TPanel::clicked, this, [this, index] { OpenReport(index); });
        Rows << row;
    }
    lines->addStretch(1);
    // The 8 is the 4 + 4 vertical margin and each row is 30 high, so the list is 8 + 30 × 5 = 158
    // high.
    list->setFixedHeight(8 + 30 * ReportLines);
    layout->addWidget(list);

    connect(PanelHomeAds, &TPanel::clicked, this, [this] { Form->Lists->OpenListPage(QStringLiteral("plist")); });
    connect(PanelHomeJobs, &TPanel::clicked, this, [this] { Form->Posting->Jobs->Open(); });
    connect(PanelHomeDrafts, &TPanel::clicked, this, [this] {
        if (Form->OpenUnsentDrafts) Form->OpenUnsentDrafts();
    });
    // Each switch to the home tab is a new showing that asks for every figure again. Switching
    // elsewhere ends the showing only when one is under way.
    connect(Form->TabControl1, &QStackedWidget::currentChanged, this, [this](int index) {
        if (index == HomeTab) Open();
        else if (Shown) Leave();
    });
    // Tick runs only between Refresh->Start in Open's deferred step and Refresh->Stop in Leave.
    Refresh = new TPageRefresh(Form, QStringLiteral("user_home"), [this] { Tick(); });
    // Counted texts follow a change of language at once.
    Form->AfterTranslationHooks.append([this] {
        // Reopening rebuilds every counted text in the new language, and in doing so also asks for
        // all figures again.
        if (Shown) Open();
    });
}

// Signed in means an api token is present; an empty token counts as signed out.
bool THomeFigures::SignedIn() const { return !Form->CurrentUser.api_token.isEmpty(); }

// Renewing the figure's scope and joining it with the current showing's ticket ties the request to
// both. A newer request for the same figure, or a new showing of the page, therefore leaves it out
// of date.
TRequestTicket THomeFigures::TicketFor(TRequestScope& figure) { return figure.Renew() & PageScope.Ticket(); }

// Picks the plural form of key that fits n and puts n's digits into it; for example, "homeads"
// with 3 gives the text for three ads.
QString THomeFigures::Counted(const char* key, qint64 n) {
    return FormatText(Form->PluralText(QLatin1String(key), n), {QString::number(n)});
}

QString THomeFigures::Failed() { return Form->MessageText(QStringLiteral("homeloadfailed")); }

// The failed style (small, red) is also used for the loading text, so large bold text appears only
// on a number that was read.
void THomeFigures::SetValue(TLabel* label, const QString& text, bool failed) {
    label->setStyleSheet(failed ? QStringLiteral("color: #b3261e; font-size: 13px; border: none; background: transparent;")
                                : QStringLiteral("font-size: 20px; font-weight: bold; border: none; background: transparent;"));
    label->setText(text);
}

void THomeFigures::Open() {
    Shown = true;
    // Renewing the page scope makes every answer of an earlier showing stale. StatsInFlight is
    // cleared because a stale stats answer would never clear it.
    PageScope.Renew();
    Waiting = -1;
    SecondsEach = -1;
    StatsInFlight = false;
    for (ReportRow& r : Rows) r.panel->hide();
    // When signed out, nothing is fetched and the labels are cleared. The drafts tile is still
    // shown when a draft count is available, since drafts are kept locally.
    if (!SignedIn()) {
        for (TLabel* l : {LabelHomeAds, LabelHomeJobs, LabelHomeJobsTime, LabelHomeDrafts, LabelHomeCredits, LabelHomeReportsNote})
            l->clear();
        PanelHomeDrafts->setVisible(bool(Form->UnsentDraftCount));
        return;
    }
    const QString loading = Form->MessageText(QStringLiteral("homeloading"));
    for (TLabel* l : {LabelHomeAds, LabelHomeJobs}) SetValue(l, loading, true);
    LabelHomeJobsTime->clear();
    LabelHomeReportsNote->setText(loading);
    LabelHomeReportsNote->show();
    ShowDrafts();
    const bool accountRead = AccountJustRead;
    // The credits come from the account that was just read. Ending CreditsScope makes a credits
    // request still under way drop its answer, so it cannot overwrite them.
    if (accountRead) {
        CreditsScope.End();
        ShowCredits(Form->CurrentUser.credits);
    } else {
        SetValue(LabelHomeCredits, loading, true);
    }
    // Asked for once the page has settled: a page passed through on the way
    // to another (sign-in straight into the editor) asks for nothing.
    QTimer::singleShot(0, this, [this, showing = PageScope.Ticket(), accountRead] {
        // When Leave or another Open has run before this step, the ticket is no longer current and
        // nothing is asked for.
        if (!showing.Current()) return;
        FetchAds();
        FetchJobs(true);
        FetchReports();
        if (!accountRead) FetchCredits();
        Refresh->Start();
    });
}

void THomeFigures::Leave() {
    Shown = false;
    // Ending the page scope drops every answer still under way. Clearing StatsInFlight lets the
    // next showing poll again.
    PageScope.End();
    StatsInFlight = false;
    Refresh->Stop();
}

// While the page is shown: the drafts as they are now, and the queue while
// postings wait; when the queue moved, the reports' counts moved with it.
void THomeFigures::Tick() {
    ShowDrafts();
    // The queue is polled only while a known count greater than zero is waiting and no stats
    // request is pending; the speed is asked for again only while it is still unknown. For
    // example, Waiting 12 with SecondsEach 30 asks for the stats alone, while Waiting -1 after a
    // failed read stops polling.
    if (Waiting > 0 && !StatsInFlight) FetchJobs(SecondsEach < 0);
}

void THomeFigures::ShowDrafts() {
    PanelHomeDrafts->setVisible(bool(Form->UnsentDraftCount));
    if (!Form->UnsentDraftCount) return;
    // Negative counts are clamped to 0, and the tile is hidden entirely when no draft count is
    // available.
    const int n = qMax(0, Form->UnsentDraftCount());
    SetValue(LabelHomeDrafts, Counted("homedrafts", n));
    // Nothing to open without drafts.
    PanelHomeDrafts->setEnabled(n > 0 && bool(Form->OpenUnsentDrafts));
}

void THomeFigures::FetchAds() {
    QPointer<THomeFigures> self(this);
    // The callback checks that this object still exists, because it can run after the object is
    // gone.
    auto* t = new TPlugThread(ApiBaseUrl, [self](TWorkerThread* w) {
        if (!self) return;
        qint64 total = 0;
        if (HomeCore::ListTotal(w->GetResponse(), total)) self->SetValue(self->LabelHomeAds, self->Counted("homeads", total));
        else self->SetValue(self->LabelHomeAds, self->Failed(), true);
    }, Form, Form->CurrentUser.api_token);
    t->BelongsTo(TicketFor(AdsScope));
    t->ListPlugs(1, QString());
}

void THomeFigures::FetchJobs(bool withSpeed) {
    // The speed request and the stats request that follows it share one ticket, so a newer
    // FetchJobs or a new showing makes both stale at once.
    const TRequestTicket ticket = TicketFor(JobsScope);
    StatsInFlight = true;
    if (!withSpeed) {
        FetchStats(ticket);
        return;
    }
    QPointer<THomeFigures> self(this);
    auto* t = new TCpanelThread(ApiBaseUrl, [self, ticket](TWorkerThread* w) {
        if (self) self->OnSpeedLoaded(w, ticket);
    }, Form, Form->CurrentUser.api_token);
    t->BelongsTo(ticket);
    // When a stale answer is dropped, the callback never runs, so StatsInFlight is cleared here
    // instead; otherwise Tick would never poll again.
    t->OnDropped = [self](TWorkerThread*) {
        if (self) self->StatsInFlight = false;
    };
    t->GetDaemon();
}

void THomeFigures::OnSpeedLoaded(TWorkerThread* t, const TRequestTicket& ticket) {
    qint64 s = 0;
    // A speed that cannot be read does not stop the stats. It leaves SecondsEach at -1, which
    // shows "time unknown" and makes Tick ask for the speed again.
    SecondsEach = HomeCore::SecondsPerPosting(t->GetResponse(), s) ? s : -1;
    FetchStats(ticket);
}

void THomeFigures::FetchStats(const TRequestTicket& ticket) {
    QPointer<THomeFigures> self(this);
    auto* t = new TSubmitterThread(ApiBaseUrl, [self](TWorkerThread* w) {
        if (self) self->OnStatsLoaded(w);
    }, Form, Form->CurrentUser.api_token);
    t->BelongsTo(ticket);
    t->OnDropped = [self](TWorkerThread*) {
        if (self) self->StatsInFlight = false;
    };
    t->GetSubmitterStats();
}

void THomeFigures::OnStatsLoaded(TWorkerThread* t) {
    StatsInFlight = false;
    qint64 n = 0;
    // before holds the previous count, which is -1 after Open or a failed read, so the first read
    // never fetches the reports again on top of Open's request. For example, 12 followed by 9 does
    // fetch them again.
    const qint64 before = Waiting;
    if (!HomeCore::WaitingPostings(t->GetResponse(), n)) {
        // Setting -1 also stops Tick from polling the queue until the page is shown again.
        Waiting = -1;
        SetValue(LabelHomeJobs, Failed(), true);
        LabelHomeJobsTime->clear();
        return;
    }
    Waiting = n;
    ShowJobs();
    // Postings went out since the last look: the reports' counts changed.
    if (before >= 0 && before != n) FetchReports();
}

void THomeFigures::ShowJobs() {
    SetValue(LabelHomeJobs, Counted("homepostings", Waiting));
    // There are three cases: nothing waiting, an unknown speed, or an estimate. In the last case,
    // EstimateTime's key and count are turned into plural text and placed into "homeestimate".
    if (Waiting == 0) {
        LabelHomeJobsTime->setText(Form->MessageText(QStringLiteral("homenothingwaiting")));
    } else if (SecondsEach < 0) {
        LabelHomeJobsTime->setText(Form->MessageText(QStringLiteral("hometimeunknown")));
    } else {
        const Posting::Estimate e = Posting::EstimateTime(Waiting, SecondsEach);
        const QString time = Posting::FormatEstimate(Form->PluralText(e.key, e.n), e.n);
        LabelHomeJobsTime->setText(FormatText(Form->MessageText(QStringLiteral("homeestimate")), {time}));
    }
}

void THomeFigures::FetchReports() {
    QPointer<THomeFigures> self(this);
    auto* t = new TReportThread(ApiBaseUrl, [self](TWorkerThread* w) {
        if (!self) return;
        QList<HomeCore::ReportLine> lines;
        // On failure every row is hidden, so lines from an earlier answer never sit next to the
        // failure note.
        if (HomeCore::LastReports(w->GetResponse(), ReportLines, lines)) {
            self->ShowReports(lines);
        } else {
            for (ReportRow& r : self->Rows) r.panel->hide();
            self->LabelHomeReportsNote->setText(self->Failed());
            self->LabelHomeReportsNote->setStyleSheet(QStringLiteral("color: #b3261e;"));
            self->LabelHomeReportsNote->show();
        }
    }, Form, Form->CurrentUser.api_token);
    t->BelongsTo(TicketFor(ReportsScope));
    t->ListReports(1, QString());
}

void THomeFigures::ShowReports(const QList<HomeCore::ReportLine>& lines) {
    // The red style set by a failed read is cleared here, and the "no reports" note shows only
    // when the list is empty.
    LabelHomeReportsNote->setStyleSheet(QString());
    LabelHomeReportsNote->setText(Form->MessageText(QStringLiteral("homenoreports")));
    LabelHomeReportsNote->setVisible(lines.isEmpty());
    for (int i = 0; i < Rows.size(); ++i) {
        ReportRow& r = Rows[i];
        if (i >= lines.size()) {
            r.panel->hide();
            continue;
        }
        r.line = lines.at(i);
        // simplified joins a multi-line name into one line. Eliding to NameWidth - 4 = 556 px
        // keeps it just inside the 560-wide label, and the tooltip shows the full name, capped at
        // 2000 characters, only when the name was cut.
        const QString name = r.line.name.simplified();
        r.name->setText(QFontMetrics(r.name->font()).elidedText(name, Qt::ElideRight, NameWidth - 4));
        r.name->setToolTip(name == r.name->text() ? QString() : name.left(2000));
        r.posted->setText(Counted("homeposted", r.line.posted));
        r.failed->setText(Counted("homefailed", r.line.failed));
        // A failed count is red only when it is greater than zero.
        r.failed->setStyleSheet(r.line.failed > 0 ? QStringLiteral("color: #b3261e;") : QString());
        r.panel->show();
    }
}

void THomeFigures::FetchCredits() {
    QPointer<THomeFigures> self(this);
    auto* t = new TUserThread(ApiBaseUrl, [self](TWorkerThread* w) {
        if (!self) return;
        QString credits;
        if (!HomeCore::Credits(w->GetResponse(), credits)) {
            self->SetValue(self->LabelHomeCredits, self->Failed(), true);
            return;
        }
        // The side menu shows the same balance.
        self->Form->CurrentUser.credits = credits;
        // When Ctl finds no such label, the side menu is left as it is.
        if (auto* side = self->Form->Ctl<QLabel>(QStringLiteral("Label178"))) side->setText(credits);
        self->ShowCredits(credits);
    }, Form, Form->CurrentUser.api_token);
    t->BelongsTo(TicketFor(CreditsScope));
    t->GetAccount();
}

void THomeFigures::ShowCredits(const QString& credits) {
    // An empty balance shows as unreadable, so a missing balance never appears as 0.
    if (credits.isEmpty()) {
        SetValue(LabelHomeCredits, Failed(), true);
        return;
    }
    bool whole = false;
    // A whole balance of zero or more gets its own plural form. Anything else, such as "12.5",
    // uses the form for a count of 2 with the text inserted as written.
    const qint64 n = credits.toLongLong(&whole);
    // A balance that is not a whole number is shown as the service wrote it.
    SetValue(LabelHomeCredits, whole && n >= 0 ? Counted("homecredits", n)
                                               : FormatText(Form->PluralText(QStringLiteral("homecredits"), 2), {credits}));
}

void THomeFigures::OpenReport(int row) {
    // A hidden row still holds the line from an earlier answer, so clicks on a hidden row or on an
    // index out of range are ignored.
    if (row < 0 || row >= Rows.size() || !Rows.at(row).panel->isVisible()) return;
    const HomeCore::ReportLine line = Rows.at(row).line;
    // The report opens over the report list, as it does from the list itself.
    Form->Lists->OpenListPage(QStringLiteral("rlist"));
    Form->Posting->Reports->View(int(line.id), line.name);
}
