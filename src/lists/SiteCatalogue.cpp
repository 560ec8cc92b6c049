/*
 * Manages two site lists kept in the main form's datasets. Page 1 of the control panel's
 * TabControl2 shows NewWebsitesDS in a read-only grid, with a button that asks the service to
 * create feeders automatically. A slide-out side panel shows WebsitesDS as a searchable domain
 * list with a detail box. Each fetch shows the busy indicator and starts a worker thread. Its
 * callback fills the dataset through FillListFromResponse, activates the matching grid link and
 * hides the busy indicator; a failed answer keeps the old rows and shows an alert. The constructor
 * builds both parts, so the form's control panel, TabControl2 and datasets must already exist.
 */
#include "lists/SiteCatalogue.h"

#include <QHeaderView>
#include <QListWidget>
#include <QPropertyAnimation>
#include <QTabWidget>
#include <QTableView>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "api/FeederThread.h"
#include "api/WebsiteThread.h"
#include "app/Globals.h"
#include "app/Unit1.h"
#include "lists/ClientDataSet1.h"
#include "lists/FeederEditor.h"
#include "lists/GridLink.h"
#include "lists/ListTables.h"
#include "posting/ControlPanel.h"
#include "posting/PostingPages.h"
#include "posting/PostingUi.h"

TSiteCatalogue::TSiteCatalogue(TForm1* form) : QObject(form), Form(form) {
    BuildNewSitesTab();
    BuildSidePanel();
}

// Builds page index 1 of TabControl2, so that page must already exist: a grid with whole-row,
// single selection and no editing, and the auto-add button under it.
void TSiteCatalogue::BuildNewSitesTab() {
    QWidget* tab = Form->Posting->ControlPanel->TabControl2->widget(1);
    auto* v = new QVBoxLayout(tab);
    StringGrid2 = new QTableView(tab);
    StringGrid2->setObjectName(QStringLiteral("StringGrid2"));
    StringGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid2->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid2->setAlternatingRowColors(true);
    StringGrid2->verticalHeader()->hide();
    StringGrid2->verticalHeader()->setDefaultSectionSize(30);
    // The list pages made the grid link of this table; its headers come from the language files.
    NewSitesLink = Form->findChild<TLinkGridToDataSource*>(QStringLiteral("LinkGDS4NewWebsites"));
    // A link that already exists keeps its own columns and captions. Only when none is found is a
    // link made over NewWebsitesDS, with seven columns whose captions are the field names
    // themselves.
    if (!NewSitesLink) {
        NewSitesLink = new TLinkGridToDataSource(Form, QStringLiteral("LinkGDS4NewWebsites"), Form->NewWebsitesDS);
        for (const char* member : {"domain", "type", "auth", "pagerank", "alexarank", "max_life", "max_images"})
            NewSitesLink->AddColumn(QLatin1String(member), QLatin1String(member));
    }
    NewSitesModel = new TDataSetGridModel(StringGrid2);
    NewSitesModel->SetLink(NewSitesLink);
    StringGrid2->setModel(NewSitesModel);
    // The site's code says nothing the address beside it does not.
    if (const int type = NewSitesLink->ColumnOf(QStringLiteral("type")); type >= 0) StringGrid2->setColumnHidden(type, true);
    // Only columns with a positive width get one; the others keep the view's default width.
    for (int i = 0; i < NewSitesLink->ColumnCount(); ++i)
        if (NewSitesLink->Column(i)->Width > 0) StringGrid2->setColumnWidth(i, NewSitesLink->Column(i)->Width);
    v->addWidget(StringGrid2, 1);
    auto* autoAdd = Make<TCornerButton>(tab, "CornerButton11");
    autoAdd->setProperty("role", "primary");
    v->addWidget(autoAdd, 0, Qt::AlignLeft);
    // The model row goes unchecked to StringGrid2DblClick, which does the range check itself.
    connect(StringGrid2, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { StringGrid2DblClick(i.row()); });
    connect(autoAdd, &QPushButton::clicked, this, &TSiteCatalogue::CornerButton11Click);
}

// Changing the current tab emits the signal that starts a fetch. From the menu, a list that
// already has rows is switched to with signals blocked, so nothing is fetched; for example, 12
// rows held while tab 0 is shown means a silent switch. Signals are unblocked right away so that
// later tab changes fetch again.
void TSiteCatalogue::OpenNewSitesTab(bool fromMenu) {
    if (fromMenu) PostingUi::CloseSideMenu(Form);
    Form->ShowPage(QStringLiteral("cpanel"));
    // Selecting the tab fetches the list; from the menu an already filled list is kept.
    auto* tabs = Form->Posting->ControlPanel->TabControl2;
    if (tabs->currentIndex() != 1) {
        const bool block = fromMenu && Form->NewWebsitesDS->RecordCount() > 0;
        tabs->blockSignals(block);
        tabs->setCurrentIndex(1);
        tabs->blockSignals(false);
        return;
    }
    // Already on tab 1, no tab change happens, so an empty list opened from the menu is refreshed
    // directly. The button, pressed on the current tab, does nothing.
    if (fromMenu && Form->NewWebsitesDS->RecordCount() == 0) Form->Posting->ControlPanel->Refresh();
}

// The user's token and dfcountry go to the request as stored, as text. The auto-add request
// converts the country to a number instead.
void TSiteCatalogue::RefreshNewSites() {
    Form->ShowBusy(Form->MessageText(QStringLiteral("loading5")));
    if (QWidget* b = Form->Ctl<QWidget>(QStringLiteral("CornerButton11"))) b->setFocus();
    auto* t = new TWebsiteThread(ApiBaseUrl, [this](TWorkerThread* w) { OnNewSitesLoaded(w); }, Form,
                                 Form->CurrentUser.api_token);
    t->ListNewWebsites(Form->CurrentUser.dfcountry);
}

// A null total means the answer's "total" is not required. On success the list is flagged as
// loaded and the link becomes active so the grid shows the rows. On failure the previous rows stay
// and an alert is shown; the busy indicator is hidden either way.
void TSiteCatalogue::OnNewSitesLoaded(TWorkerThread* t) {
    if (FillListFromResponse(t->GetResponse(), Form->NewWebsitesDS, nullptr)) {
        Form->ListLoaded[QStringLiteral("newsites")] = true;
        NewSitesLink->Active = true;
    } else {
        PostingUi::Alert(Form, QStringLiteral("actnewer6"));
    }
    Form->HideBusy();
}

void TSiteCatalogue::StringGrid2DblClick(int row) {
    // Rejects rows outside the dataset, such as -1 from an invalid index.
    if (row < 0 || row >= Form->NewWebsitesDS->RecordCount()) return;
    // Passes the text of the link's first three columns; for a link built above these are domain,
    // type and auth.
    Form->Posting->FeederEditor->ChooseSite(NewSitesLink->CellText(row, 0), NewSitesLink->CellText(row, 1),
                                            NewSitesLink->CellText(row, 2));
}

void TSiteCatalogue::CornerButton11Click() {
    // This busy text is fixed English, not a language-file message.
    Form->ShowBusy(QStringLiteral("Loading ..."));
    auto* t = new TFeederThread(ApiBaseUrl, [this](TWorkerThread* w) { OnAutoAdded(w); }, Form,
                                Form->CurrentUser.api_token);
    // toInt gives 0 for a country code that is not numeric.
    t->AutoAddFeeders(Form->CurrentUser.dfcountry.toInt());
}

void TSiteCatalogue::OnAutoAdded(TWorkerThread* t) {
    // Only 201 counts as success. 422 gets a message bar carrying the "autosetup" tag, 404 its own
    // alert, and every other status the generic one.
    switch (t->GetResponse().StatusCode) {
    case 201: {
        // Say what the service did: how many accounts it made, or that none were needed.
        QString added;
        // A 201 without "added" gets the plain notice. A value of 0, a negative one or one that is
        // not numeric (toLongLong gives 0) gets the none-needed notice. For example, "3" picks the
        // plural form for 3 and fills its placeholder with "3", shown for 8.
        if (!t->GetResponse().GetSimpleValue(QStringLiteral("added"), added)) {
            PostingUi::Info(Form, QStringLiteral("addnoathw"));
        } else if (added.toLongLong() <= 0) {
            PostingUi::Info(Form, QStringLiteral("addnoathw0"));
        } else {
            Form->ShowTimedMessage(QStringLiteral("default"),
                                   FormatText(Form->PluralText(QStringLiteral("addnoathwn"), added.toLongLong()), {added}), 8);
        }
        // The feeder list is marked not loaded before the control panel refreshes.
        Form->ListLoaded[QStringLiteral("flist")] = false;
        Form->Posting->ControlPanel->Refresh();
        break;
    }
    case 422:
        Form->ShowMessageBar(QStringLiteral("alert"), Form->MessageText(QStringLiteral("addnoathwer1")), QStringLiteral("autosetup"));
        break;
    case 404: PostingUi::Alert(Form, QStringLiteral("addnoathwer2")); break;
    default: PostingUi::Alert(Form, QStringLiteral("actnewer6")); break;
    }
    Form->HideBusy();
}

// --- the catalogue side panel ---

void TSiteCatalogue::BuildSidePanel() {
    // The catalogue lives in the signed-in side panel; the shell may already have made it.
    Panel4 = Form->Ctl<QWidget>(QStringLiteral("Panel4"));
    // The panel's parent is the parent of TabControl1 when that exists, otherwise the form.
    QWidget* host = Form->TabControl1 ? Form->TabControl1->parentWidget() : Form;
    if (!Panel4) {
        Panel4 = Make<TPanel>(host, "Panel4");
        Panel4->hide();
    }
    // x 1030 is the closed position used by Image21Click, and the handle at x 995 is 35 to its
    // left, the same offset the slide keeps.
    Panel4->setGeometry(1030, 60, 265, 640);
    auto* handle = Make<TImage>(host, "Image21");
    handle->setText(QStringLiteral("◀"));
    handle->setAlignment(Qt::AlignCenter);
    handle->setGeometry(995, 330, 24, 60);
    handle->setProperty("role", "handle");
    connect(handle, &TImage::clicked, this, &TSiteCatalogue::Image21Click);
    // The handle is there while the panel is (that is, while a user is signed in).
    handle->setVisible(!Panel4->isHidden());
    // Keeps the handle's visibility in step with later show and hide calls on the panel.
    Panel4->installEventFilter(this);

    // v is null when the panel already has a layout.
    auto* v = Panel4->layout() ? static_cast<QVBoxLayout*>(nullptr) : new QVBoxLayout(Panel4);
    if (!v) return;  // a panel laid out by someone else keeps its layout
    ListSearch = new QLineEdit(Panel4);
    ListSearch->setObjectName(QStringLiteral("SearchEditSites"));
    ListSearch->setClearButtonEnabled(true);
    ListView1 = new QListWidget(Panel4);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    Panel5 = Make<TPanel>(Panel4, "Panel5");
    auto* d = new QVBoxLayout(Panel5);
    Label33 = Make<TLabel>(Panel5, "Label33");
    Label33->setProperty("role", "title");
    Label36 = Make<TLabel>(Panel5, "Label36");
    Label37 = Make<TLabel>(Panel5, "Label37");
    Label22 = Make<TLabel>(Panel5, "Label22");
    auto* barRow = new QHBoxLayout;
    auto* frame = Make<TRectangle>(Panel5, "Rectangle2");
    frame->setFixedSize(55, 10);
    frame->setStyleSheet(QStringLiteral("background:#e4e8ee;border-radius:3px;"));
    Rectangle3 = Make<TRectangle>(frame, "Rectangle3");
    // The bar starts at zero width; ListView1Change sets it from the page rank inside the 55-pixel
    // frame.
    Rectangle3->setGeometry(0, 0, 0, 10);
    Rectangle3->setStyleSheet(QStringLiteral("background:#2f80ed;border-radius:3px;"));
    Label35 = Make<TLabel>(Panel5, "Label35");
    barRow->addWidget(frame);
    barRow->addWidget(Label35);
    barRow->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{Label33, Label36, Label37, Label22}) d->addWidget(w);
    d->addLayout(barRow);
    Panel5->hide();
    v->addWidget(ListSearch);
    v->addWidget(ListView1, 1);
    v->addWidget(Panel5);
    // Hides each item whose text does not contain the search text, ignoring case; an empty search
    // shows every item, since every text contains the empty string.
    connect(ListSearch, &QLineEdit::textChanged, this, [this](const QString& text) {
        for (int i = 0; i < ListView1->count(); ++i)
            ListView1->item(i)->setHidden(!ListView1->item(i)->text().contains(text, Qt::CaseInsensitive));
    });
    connect(ListView1, &QListWidget::currentTextChanged, this, &TSiteCatalogue::ListView1Change);
    // The Active flag of this link is what CatalogueLoaded reports; it is set only after a
    // successful fetch.
    SitesLink = new TLinkGridToDataSource(Form, QStringLiteral("LinkListControlToField1"), Form->WebsitesDS);
    SitesLink->AddColumn(QStringLiteral("domain"), QStringLiteral("domain"));
}

// False until the side panel has built its link and a load has succeeded, so each slide fetches
// again until one does.
bool TSiteCatalogue::CatalogueLoaded() const { return SitesLink && SitesLink->Active; }

// SlideIn starts true, so the first click moves the panel to x 754 and the next one back to 1030,
// and so on. The panel is shown and raised every time, and the handle is raised above it.
void TSiteCatalogue::Image21Click() {
    Panel4->show();
    Panel4->raise();
    if (QWidget* h = Form->Ctl<QWidget>(QStringLiteral("Image21"))) h->raise();
    auto* slide = new QPropertyAnimation(Panel4, "pos", Panel4);
    slide->setDuration(700);
    slide->setEndValue(QPoint(SlideIn ? 754 : 1030, Panel4->y()));
    SlideIn = !SlideIn;
    // The handle rides along on the panel's left edge.
    connect(slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        if (QWidget* h = Form->Ctl<QWidget>(QStringLiteral("Image21"))) h->move(v.toPoint().x() - 35, h->y());
    });
    // The fetch runs after the slide ends in either direction, but only while the catalogue is not
    // loaded. The animation is a child of the panel and deletes itself when it stops.
    connect(slide, &QPropertyAnimation::finished, this, [this] {
        if (CatalogueLoaded()) return;
        Form->ShowBusy(Form->MessageText(QStringLiteral("loading5")));
        auto* t = new TWebsiteThread(ApiBaseUrl, [this](TWorkerThread* w) { OnWebsitesLoaded(w); }, Form,
                                     Form->CurrentUser.api_token);
        t->ListWebsites(Form->CurrentUser.dfcountry);
    });
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

bool TSiteCatalogue::eventFilter(QObject* o, QEvent* e) {
    // Reacts only to the panel's own show and hide. The event is always passed on and never
    // consumed.
    if (o == Panel4 && (e->type() == QEvent::ShowToParent || e->type() == QEvent::HideToParent))
        if (QWidget* h = Form->Ctl<QWidget>(QStringLiteral("Image21"))) h->setVisible(e->type() == QEvent::ShowToParent);
    return QObject::eventFilter(o, e);
}

void TSiteCatalogue::OnWebsitesLoaded(TWorkerThread* t) {
    if (FillListFromResponse(t->GetResponse(), Form->WebsitesDS, nullptr)) {
        SitesLink->Active = true;
        FillListView();
    } else {
        PostingUi::Alert(Form, QStringLiteral("actnewer6"));
    }
    Form->HideBusy();
}

void TSiteCatalogue::FillListView() {
    ListView1->clear();
    // One item per dataset row, in dataset order, holding the row's domain.
    for (int r = 0; r < Form->WebsitesDS->RecordCount(); ++r) ListView1->addItem(Form->WebsitesDS->Text(r, QStringLiteral("domain")));
}

void TSiteCatalogue::ListView1Change(const QString& domain) {
    TClientDataSet1* ds = Form->WebsitesDS;
    // An empty domain, or a dataset without a "domain" index, leaves the details as they were.
    if (domain.isEmpty() || !ds->HasIndex(QStringLiteral("domain"))) return;
    // The dataset's active index switches to "domain" so that FindKey searches by domain; an
    // unknown domain returns with the details unchanged.
    ds->SetIndexName(QStringLiteral("domain"));
    if (!ds->FindKey(domain)) return;
    const auto fmt = [this](const char* key, const QVariantList& args) {
        return FormatText(Form->MessageText(QLatin1String(key)), args);
    };
    Label33->setText(ds->FieldText(QStringLiteral("domain")));
    Label36->setText(fmt("Type", {ds->FieldText(QStringLiteral("type"))}));
    Label37->setText(fmt("Alexa", {ds->FieldText(QStringLiteral("alexarank"))}));
    // The "DaysImgs" format receives max_images first and max_life second, so it must use them in
    // that order or pick them by %n:s.
    Label22->setText(fmt("DaysImgs", {ds->FieldText(QStringLiteral("max_images")), ds->FieldText(QStringLiteral("max_life"))}));
    const int rank = ds->FieldValue(QStringLiteral("pagerank")).toInt();
    // Bar width is rank × 5, clamped to 0..55: rank 4 gives 20 pixels, and 12 gives 60, clamped to
    // 55. A non-numeric rank gives 0. The number label shows the rank unclamped.
    Rectangle3->resize(qBound(0, rank * 5, 55), Rectangle3->height());
    Label35->setText(QString::number(rank));
    // The detail box appears after the first successful lookup and stays shown.
    Panel5->show();
}
