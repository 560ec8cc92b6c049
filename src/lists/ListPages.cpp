// The list page: building it, opening a list, fetching, showing, paging and
// searching. Row actions, the list menu and deletes are in ListRowActions.cpp.
#include "lists/ListPages.h"

#include <QEvent>
#include <QJsonArray>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "api/FeederListThread.h"
#include "api/FeederThread.h"
#include "api/PlugThread.h"
#include "api/ReportThread.h"
#include "app/Globals.h"
#include "app/Unit1.h"
#include "lists/ClientDataSet1.h"
#include "lists/ListGrid.h"
#include "lists/ListTables.h"

// The order matters: the tables are set up first, the links are built over them, and the display
// hooks are attached to link columns. Kinds reads Links, so it comes after CreateGridLinks, and
// BuildPage follows because its connections use the page's state.
TListPages::TListPages(TForm1* form) : QObject(form), Form(form) {
    setObjectName(QStringLiteral("ListPages"));
    // Tables that do not exist are skipped.
    for (TClientDataSet1* ds : {Form->ReportsDS, Form->PlugsDS, Form->FeedersDS, Form->FeedersListsDS,
                                Form->WebsitesDS, Form->NewWebsitesDS})
        if (ds) SetupListTable(ds);
    Links = CreateGridLinks(Form, Form->PlugsDS, Form->FeedersDS, Form->ReportsDS, Form->NewWebsitesDS,
                            Form->FeedersListsDS);
    // Codes read as names: categories from the language files, sites from the catalogue.
    if (TStringColumn* c = Links.Plugs->Column(Links.Plugs->ColumnOf(QStringLiteral("category"))))
        c->Display = [this](const TClientDataSet1* table, int row, const QString& code) {
            // The category code is looked up in the message texts. The subcategory is looked up
            // under the category code followed by the subcategory code.
            const QString cat = code.isEmpty() ? QString() : Form->MessageText(code);
            const QString subCode = table->Text(row, QStringLiteral("subcategory"));
            const QString sub = subCode.isEmpty() ? QString() : Form->MessageText(code + subCode);
            // With no text for the category, the raw code is shown, even when a subcategory
            // exists.
            if (cat.isEmpty()) return code;
            return sub.isEmpty() ? cat : cat + QStringLiteral(" / ") + sub;
        };
    // Column() returns null for any index outside its list, so when a column set lacks this
    // member, no hook is attached.
    if (TStringColumn* c = Links.Feeders->Column(Links.Feeders->ColumnOf(QStringLiteral("type"))))
        c->Display = [this](const TClientDataSet1*, int, const QString& type) {
            // The established site catalogue is searched before the new one, and the first
            // non-empty domain wins. A table without a domain field is skipped.
            for (TClientDataSet1* ds : {Form->WebsitesDS, Form->NewWebsitesDS}) {
                if (!ds || !ds->HasField(QStringLiteral("domain"))) continue;
                const QString name = ds->Lookup(QStringLiteral("type"), type, QStringLiteral("domain")).toString();
                if (!name.isEmpty()) return name;
            }
            // Until the catalogue is known the code reads as the site's address:
            // it is the domain with "_" in place of the last dot ("olx_ro" is olx.ro).
            const qsizetype dot = type.lastIndexOf(QLatin1Char('_'));
            // For "olx_ro", the last "_" is at index 3, giving "olx.ro". Only the last underscore
            // changes, so "a_b_c" gives "a_b.c". A code with no underscore, or with one only at
            // the start, is shown unchanged.
            return dot > 0 ? type.left(dot) + QLatin1Char('.') + type.mid(dot + 1) : type;
        };
    // Each entry gives the page key, its table, its grid link, the index of its action column, the
    // message key of its busy text, and the counter holding its server-side total.
    Kinds = {
        {QStringLiteral("plist"), Form->PlugsDS, Links.Plugs, 7, QStringLiteral("loading3"), &PlugsTotal},
        {QStringLiteral("flist"), Form->FeedersDS, Links.Feeders, 7, QStringLiteral("loading5"), &FeedersTotal},
        {QStringLiteral("flistmanage"), Form->FeedersListsDS, Links.FeedersLists, 4, QStringLiteral("loading5B"),
         &FeederListsTotal},
        {QStringLiteral("rlist"), Form->ReportsDS, Links.Reports, 8, QStringLiteral("loading2"), &ReportsTotal},
    };
    BuildPage();
    ConnectSideMenu();
    // After a language change the count label and the hints follow the new texts.
    Form->AfterTranslationHooks.append([this] {
        // The hook does nothing while a non-list page is shown.
        const QString key = Current();
        if (const ListKind* k = Kind(key)) {
            ConfigureRowToolbar(key);
            UpdateListCountLabel(k->table->RecordCount(), *k->total);
        }
    });
}

// A linear search over the four kinds; the pointer stays valid as long as Kinds is not changed.
const TListPages::ListKind* TListPages::Kind(const QString& key) const {
    for (const auto& k : Kinds)
        if (k.key == key) return &k;
    return nullptr;
}

QString TListPages::Current() const { return Form->CurrentPage; }

TLinkGridToDataSource* TListPages::LinkFor(const QString& key) const {
    const ListKind* k = Kind(key);
    return k ? k->link : nullptr;
}

TClientDataSet1* TListPages::DataSetFor(const QString& key) const {
    const ListKind* k = Kind(key);
    return k ? k->table : nullptr;
}

// Unknown keys count as 0 rows.
int TListPages::TotalFor(const QString& key) const {
    const ListKind* k = Kind(key);
    return k ? *k->total : 0;
}

// ---------------------------------------------------------------- building

void TListPages::BuildPage() {
    TTabItem* page = Form->Page(1);
    auto* lay = new QVBoxLayout(page);
    lay->setContentsMargins(12, 8, 12, 8);
    lay->setSpacing(6);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(6);
    Label67 = Make<TLabel>(page, QStringLiteral("Label67"));
    Label67->setStyleSheet(QStringLiteral("color: #44525e;"));
    bar->addWidget(Label67, 1);

    SpeedButton25 = Make<TSpeedButton>(page, QStringLiteral("SpeedButton25"));
    SpeedButton25->setIcon(ListIcons::Icon(ListIcons::Search, 20));
    SpeedButton25->setAutoRaise(true);
    SpeedButton25->setFixedSize(32, 32);
    bar->addWidget(SpeedButton25);

    Edit3 = Make<TEdit>(page, QStringLiteral("Edit3"));
    Edit3->setFixedWidth(230);
    Edit3->setMinimumHeight(30);
    // The right text margin keeps typed text from running under the clear button placed inside the
    // box.
    Edit3->setTextMargins(0, 0, 26, 0);
    Edit3->hide();
    Edit3->installEventFilter(this);
    bar->addWidget(Edit3);
    // The clear button sits inside the search box, at its right end.
    Button35 = Make<TButton>(Edit3, QStringLiteral("Button35"));
    Button35->setIcon(ListIcons::Icon(ListIcons::Clear, 14));
    Button35->setFlat(true);
    Button35->setCursor(Qt::PointingHandCursor);
    // 230 - 28 = 202 puts the 24-pixel button near the right end of the 230-pixel box, 3 pixels
    // from its top.
    Button35->setGeometry(230 - 28, 3, 24, 24);
    Timer1 = new QTimer(page);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // A single 1500 ms shot; Edit3Change starts it, and Timer1Timer runs the search.
    Timer1->setInterval(1500);
    Timer1->setSingleShot(true);

    SpinBox2 = Make<TSpinBox>(page, QStringLiteral("SpinBox2"));
    // The range stays 1..1 until ShowList sets the maximum from the page count.
    SpinBox2->setMinimum(1);
    SpinBox2->setMaximum(1);
    SpinBox2->setKeyboardTracking(false);   // typing "12" asks for page 12 once, not 1 then 12
    SpinBox2->setFixedWidth(70);
    SpinBox2->setMinimumHeight(30);
    bar->addWidget(SpinBox2);

    SpeedButton21 = Make<TSpeedButton>(page, QStringLiteral("SpeedButton21"));
    SpeedButton21->setIcon(ListIcons::Icon(ListIcons::Refresh, 20));
    SpeedButton21->setAutoRaise(true);
    SpeedButton21->setFixedSize(32, 32);
    bar->addWidget(SpeedButton21);

    ComboBox13 = Make<TSpeedButton>(page, QStringLiteral("ComboBox13"));
    ComboBox13->setIcon(ListIcons::Icon(ListIcons::Menu, 20));
    ComboBox13->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ComboBox13->setMinimumHeight(32);
    bar->addWidget(ComboBox13);
    lay->addLayout(bar);

    Grid1 = new TGrid(page, QStringLiteral("Grid1"));
    lay->addWidget(Grid1, 1);

    BuildToolbar(page);
    BuildListMenu();
    BuildTextViewer(page);

    connect(SpeedButton25, &QToolButton::clicked, this, &TListPages::SpeedButton25Click);
    connect(SpeedButton21, &QToolButton::clicked, this, &TListPages::RefreshList);
    connect(Edit3, &QLineEdit::textEdited, this, &TListPages::Edit3Change);
    connect(Timer1, &QTimer::timeout, this, &TListPages::Timer1Timer);
    connect(Button35, &QPushButton::clicked, this, &TListPages::Button35Click);
    connect(SpinBox2, &QSpinBox::valueChanged, this, &TListPages::SpinBox2Change);
    // The row is not needed here: the grid has already selected it, and the toolbar only needs the
    // point.
    connect(Grid1, &TGrid::ActionCellClicked, this, [this](int, QPoint at) { ShowRowToolbar(at); });
    connect(Grid1, &TGrid::RightClicked, this, [this](int row, QPoint at) {
        // Only over a row: the toolbar acts on the selected row.
        if (row >= 0) ShowRowToolbar(at);
    });
    connect(Grid1, &TGrid::RowClicked, this, &TListPages::Grid1SelectCell);
    connect(Grid1, &TGrid::RowDoubleClicked, this, &TListPages::Grid1DblClick);
    // Any scroll hides the row toolbar, whose position belonged to a row that may have moved.
    connect(Grid1, &TGrid::Scrolled, Panel1TB, &QWidget::hide);
}

void TListPages::ConnectSideMenu() {
    // The side-menu entries close the menu themselves; these open the pages.
    if (auto* m = Form->Ctl<QAbstractButton>(QStringLiteral("MMenu2")))
        connect(m, &QAbstractButton::clicked, this, &TListPages::MMenu2Click);
    if (auto* m = Form->Ctl<QAbstractButton>(QStringLiteral("MMenu4")))
        connect(m, &QAbstractButton::clicked, this, &TListPages::MMenu4Click);
    if (auto* m = Form->Ctl<QAbstractButton>(QStringLiteral("MMenu8")))
        connect(m, &QAbstractButton::clicked, this, &TListPages::MMenu8Click);
}

void TListPages::BuildTextViewer(QWidget* page) {
    Panel13 = Make<TPanel>(page, QStringLiteral("Panel13"));
    Panel13->setStyleSheet(QStringLiteral("#Panel13 { background: white; border: 1px solid #b8c4cc; border-radius: 6px; }"));
    // A fixed box 899 x 625, placed 60 pixels from the left and 30 from the top of the page.
    Panel13->setGeometry(60, 30, 1019 - 120, 685 - 60);
    auto* lay = new QVBoxLayout(Panel13);
    lay->setContentsMargins(14, 10, 14, 12);
    auto* head = new QHBoxLayout;
    Label7 = Make<TLabel>(Panel13, QStringLiteral("Label7"));
    Label7->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold;"));
    head->addWidget(Label7, 1);
    Button28 = Make<TButton>(Panel13, QStringLiteral("Button28"));
    Button28->setText(QStringLiteral("Close"));
    head->addWidget(Button28);
    lay->addLayout(head);
    Memo4 = Make<TMemo>(Panel13, QStringLiteral("Memo4"));
    Memo4->setReadOnly(true);
    Memo4->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    lay->addWidget(Memo4, 1);
    Panel13->hide();
    connect(Button28, &QPushButton::clicked, this, &TListPages::Button28Click);
}

void TListPages::ShowTextViewer(const QString& title, const QString& text) {
    // A null title keeps the last one; an empty but non-null title blanks it.
    if (!title.isNull()) Label7->setText(title);
    Memo4->setPlainText(text);
    Panel13->show();
    Panel13->raise();
}

void TListPages::Button28Click() {
    Panel13->hide();
    // The text is dropped on close so a long document is not held while hidden.
    Memo4->clear();
}

// ---------------------------------------------------------------- opening

void TListPages::OpenListPage(const QString& key) {
    // Keys outside Kinds are ignored.
    if (!Kind(key)) return;
    // The page is reconfigured only when it changes, not when the same list is reopened.
    if (Current() != key) ConfigureForPage(key);
    Form->ShowPage(key);
    // The first opening of each list fetches it; later openings show the rows already held, until
    // a failed load clears the flag.
    if (!Form->ListLoaded.value(key)) {
        Form->ListLoaded[key] = true;
        // After a sign-in the table is empty: its old total belongs to the previous user.
        const ListKind* k = Kind(key);
        if (k->table->IsEmpty()) *k->total = 0;
        RefreshList();
    } else {
        ShowList(key);
    }
}

void TListPages::MMenu2Click() { OpenListPage(QStringLiteral("plist")); }
void TListPages::MMenu4Click() { OpenListPage(QStringLiteral("flist")); }
void TListPages::MMenu8Click() { OpenListPage(QStringLiteral("rlist")); }
void TListPages::MMenu4BClick() { OpenListPage(QStringLiteral("flistmanage")); }

// ---------------------------------------------------------------- fetching

void TListPages::RefreshList() {
    // The toolbar belonged to a row of the rows about to be replaced.
    Panel1TB->hide();
    const QString key = Current();
    if (!Kind(key)) return;
    // The search text is saved per list so RefreshListFor and FetchWholeList can use it after the
    // page is left.
    Form->ListSearch[key] = Edit3->text();
    SendListRequest(key, SpinBox2->value(), Edit3->text());
}

void TListPages::RefreshListFor(const QString& key) {
    if (key == Current()) {
        RefreshList();
        return;
    }
    // The page was left meanwhile: fetch with what the page had when it was shown.
    SendListRequest(key, qMax(1, Form->ListPage.value(key, 1)), Form->ListSearch.value(key));
}

void TListPages::SendListRequest(const QString& key, int page, const QString& search) {
    const ListKind* k = Kind(key);
    if (!k) return;
    Form->ShowBusy(Form->MessageText(k->busyKey));
    // If the page object is gone when the answer comes, the callback does nothing.
    QPointer<TListPages> self(this);
    auto done = [self, key](TWorkerThread* t) { if (self) self->OnListLoaded(t, key); };
    const QString token = Form->CurrentUser.api_token;
    // Each request renews the key's ticket, and the thread is tied to the new one.
    const TRequestTicket ticket = ListScopes[key].Renew();
    // Captures the ticket by reference; this is valid only because start is called before this
    // function returns.
    auto start = [&ticket](auto* t) {
        t->BelongsTo(ticket);
        return t;
    };
    // The key was checked above, so exactly one of the four branches runs.
    if (key == QLatin1String("plist")) start(new TPlugThread(ApiBaseUrl, done, Form, token))->ListPlugs(page, search);
    else if (key == QLatin1String("flist")) start(new TFeederThread(ApiBaseUrl, done, Form, token))->ListFeeders(page, search);
    else if (key == QLatin1String("flistmanage"))
        start(new TFeederListThread(ApiBaseUrl, done, Form, token))->ListFeederLists(page, search);
    else if (key == QLatin1String("rlist")) start(new TReportThread(ApiBaseUrl, done, Form, token))->ListReports(page, search);
}

// Fetches every page one after another into a new table handed to done; done gets nullptr for an
// unknown key or when any page fails.
void TListPages::FetchWholeList(const QString& key, std::function<void(std::shared_ptr<TClientDataSet1>)> done) {
    const ListKind* k = Kind(key);
    if (!k) {
        done(nullptr);
        return;
    }
    struct Run {
        QString key, search, name;
        QJsonArray rows;
        int pages = 1;
        std::function<void(std::shared_ptr<TClientDataSet1>)> done;
        std::function<void(int)> fetch;
    };
    // The run is shared by every page's callback, and fetch holds the run itself; this cycle is
    // cleared by setting fetch to null on both ways out.
    auto run = std::make_shared<Run>();
    run->key = key;
    // Uses the search saved for the list, not the text in the box now.
    run->search = Form->ListSearch.value(key);
    run->name = k->table->objectName();
    run->done = std::move(done);
    QPointer<TListPages> self(this);
    run->fetch = [self, run](int page) {
        if (!self) return;
        TForm1* form = self->Form;
        // The second number is at least the current page; before the first answer pages is 1, so
        // the first text reads page 1 of 1.
        form->ShowBusy(FormatText(form->MessageText(QStringLiteral("exportfetch")), {page, qMax(page, run->pages)}));
        auto answer = [self, run, page](TWorkerThread* t) {
            if (!self) return;
            int total = 0;
            // A failed page ends the whole run, and the rows gathered so far are dropped.
            if (!AppendListPage(t->GetResponse(), &run->rows, &total)) {
                self->Form->HideBusy();
                // done is moved out before fetch is cleared, so the call does not depend on the
                // run's members.
                auto done = std::move(run->done);
                run->fetch = nullptr;  // ends the cycle of the run holding itself
                done(nullptr);
                return;
            }
            // The page count is recomputed from the total in each answer, so a total that changes
            // mid-run moves the end.
            run->pages = qMax(1, ListPageCount(total));
            // The next page is requested only from this answer, so pages arrive in order and never
            // overlap.
            if (page < run->pages) {
                run->fetch(page + 1);
                return;
            }
            self->Form->HideBusy();
            // The table has no Qt parent and lives as long as the shared pointer; it takes the
            // page table's object name.
            auto table = std::make_shared<TClientDataSet1>(nullptr, run->name);
            SetupListTable(table.get());
            FillListFromRows(run->rows, table.get());
            auto done = std::move(run->done);
            run->fetch = nullptr;
            done(table);
        };
        const QString token = form->CurrentUser.api_token;
        // These requests take no ticket, unlike those from SendListRequest.
        if (run->key == QLatin1String("plist")) (new TPlugThread(ApiBaseUrl, answer, form, token))->ListPlugs(page, run->search);
        else if (run->key == QLatin1String("flist")) (new TFeederThread(ApiBaseUrl, answer, form, token))->ListFeeders(page, run->search);
        else if (run->key == QLatin1String("flistmanage"))
            (new TFeederListThread(ApiBaseUrl, answer, form, token))->ListFeederLists(page, run->search);
        else (new TReportThread(ApiBaseUrl, answer, form, token))->ListReports(page, run->search);
    };
    run->fetch(1);
}

void TListPages::OnListLoaded(TWorkerThread* t, const QString& key) {
    // The key came through SendListRequest, which rejects unknown keys, so k is not null.
    const ListKind* k = Kind(key);
    if (!FillListFromResponse(t->GetResponse(), k->table, k->total)) {
        // No answer, an error status or an answer that is not a list: the rows
        // held before stay, and the next opening of the page tries again.
        Form->ListLoaded[key] = false;
        Form->HideBusy();
        Form->ShowMessageBar(QStringLiteral("alert"), Form->MessageText(QStringLiteral("actnewer6")));
        // The page shows its own held rows and columns, not those of the list shown before.
        if (Current() == key && Grid1->Link() != k->link) ShowList(key);
        return;
    }
    Form->HideBusy();
    // A list that arrives after the user moved to another page is kept for
    // later; it must not take over the grid of the page now shown.
    if (Current() == key) ShowList(key);
}

// ---------------------------------------------------------------- showing

void TListPages::ShowList(const QString& key) {
    const ListKind* k = Kind(key);
    if (!k) return;
    Panel1TB->hide();   // it belonged to a row of the list shown before
    // Painting is off while the link is swapped, so the empty intermediate state is not drawn.
    Grid1->setUpdatesEnabled(false);
    // Only the four list links are switched off; the new-websites link keeps its state.
    for (TLinkGridToDataSource* l : {Links.Plugs, Links.Feeders, Links.Reports, Links.FeedersLists}) l->Active = false;
    // Unbinding first resets the model before the link's action column and state change.
    Grid1->SetLink(nullptr);

    PageCount = ListPageCount(*k->total);
    {
        // The blocker stops SpinBox2Change from starting a fetch for a page set by code. A stored
        // page of 0, or none, is raised to the minimum of 1.
        const QSignalBlocker block(SpinBox2);
        SpinBox2->setMaximum(qMax(1, PageCount));
        SpinBox2->setValue(Form->ListPage.value(key, 0));
    }
    const QString search = Form->ListSearch.value(key);
    // A list answer that arrives while the user is typing a new search must not
    // wipe what they typed; the delayed search will send it.
    const bool typing = Timer1->isActive() || (!Edit3->isHidden() && Edit3->hasFocus());
    if (typing) {
        // leave the search box as the user has it
    } else if (!search.isEmpty()) {
        Edit3->setText(search);
        Edit3->show();
        SpeedButton25->hide();
    } else {
        Edit3->clear();
        Edit3->hide();
        SpeedButton25->show();
    }
    UpdateListCountLabel(k->table->RecordCount(), *k->total);

    // The action column and Active are set before the link is bound, so the model's reset sees
    // them.
    k->link->SetActionColumn(k->actionColumn);
    k->link->Active = true;
    Grid1->SetLink(k->link);
    Grid1->setUpdatesEnabled(true);
    // An explicit repaint is needed because painting was off while the model changed.
    Grid1->viewport()->update();
}

void TListPages::UpdateListCountLabel(int rowCount, int total) {
    const QString format = Form->MessageText(CountLabelKey(Current()));
    // Fills the placeholders with the rows held, the total, the current page and the page count.
    Label67->setText(FormatText(format, {rowCount, total, SpinBox2->value(), PageCount}));
}

void TListPages::RemoveListRow(const QString& key, int id) {
    // Only these three lists remove single rows; feeder lists and unknown keys are ignored.
    if (key != QLatin1String("flist") && key != QLatin1String("plist") && key != QLatin1String("rlist")) return;
    const ListKind* k = Kind(key);
    if (!k->table->DeleteRowByID(id)) return;   // already gone: total and label stay
    *k->total -= 1;
    if (Current() == key) UpdateListCountLabel(k->table->RecordCount(), *k->total);
}

// ---------------------------------------------------------------- paging and search

void TListPages::SetPageNumber(int page) {
    // Setting the page by code starts no fetch. The page saved is the value after clamping to the
    // spin box range, which can differ from the one passed in.
    const QSignalBlocker block(SpinBox2);
    SpinBox2->setValue(page);
    if (Kind(Current())) Form->ListPage[Current()] = SpinBox2->value();
}

void TListPages::SpinBox2Change() {
    const QString key = Current();
    if (!Kind(key)) return;
    // An unchanged value, such as after ShowList restores the saved page, sends no request.
    if (SpinBox2->value() == Form->ListPage.value(key)) return;
    Form->ListPage[key] = SpinBox2->value();
    RefreshList();
}

void TListPages::SpeedButton25Click() {
    SpeedButton25->hide();
    Edit3->setPlaceholderText(Form->MessageText(QStringLiteral("Edit3Prompt")));
    Edit3->show();
    Edit3->setFocus();
}

void TListPages::Edit3Change() {
    // Typing searches at most once per 1500 ms, counted from the first change.
    if (!Timer1->isActive()) Timer1->start();
}

void TListPages::Timer1Timer() {
    Timer1->stop();
    // A new search always starts from page 1.
    SetPageNumber(1);
    RefreshList();
}

void TListPages::Edit3KeyDown(int key) {
    // Enter sends at once, keeping the current page, unlike the timer path.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        Timer1->stop();
        RefreshList();
    } else if (key == Qt::Key_Escape) {
        // Escape drops the search and fetches page 1 without a filter.
        Edit3->clear();
        Timer1->stop();
        HideSearchBox();
        SetPageNumber(1);
        RefreshList();
    }
}

void TListPages::Button35Click() {
    // This does the same as Escape, but the box is hidden after the request instead of before.
    Edit3->clear();
    Timer1->stop();
    SetPageNumber(1);
    RefreshList();
    HideSearchBox();
}

void TListPages::HideSearchBox() {
    Edit3->hide();
    SpeedButton25->show();
}

bool TListPages::eventFilter(QObject* watched, QEvent* event) {
    // Only Return, Enter and Escape are taken from the search box; all other keys reach it.
    if (watched == Edit3 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            Edit3KeyDown(key);
            return true;   // Escape here closes the search, not a dialog of the window
        }
    }
    // Hover applies to every direct child of the row toolbar.
    if ((event->type() == QEvent::Enter || event->type() == QEvent::Leave) && watched->parent() == Panel1TB) {
        // Toolbar icons grow from 20 to 22 under the pointer, around their centre.
        auto* w = static_cast<QWidget*>(watched);
        // BasePos holds the icon's resting position; without it the point is (0, 0).
        const QPoint base = w->property("BasePos").toPoint();
        // Moving up and left by 1 while growing from 20 to 22 keeps the centre in place.
        if (event->type() == QEvent::Enter) w->setGeometry(base.x() - 1, base.y() - 1, 22, 22);
        else w->setGeometry(base.x(), base.y(), 20, 20);
    }
    // Events other than the three keys taken above are always passed on.
    return QObject::eventFilter(watched, event);
}
