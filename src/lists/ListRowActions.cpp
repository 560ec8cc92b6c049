// The list page's row toolbar, row marking, picking a row for a posting job,
// the list menu and the delete, delete-all and stop-all requests.
#include <QLabel>
#include <QMenu>
#include <QWidgetAction>

#include "api/FeederThread.h"
#include "api/PlugThread.h"
#include "api/ReportThread.h"
#include "app/Globals.h"
#include "app/ShellWidgets.h"
#include "app/Unit1.h"
#include "editor/EditorPage.h"
#include "export/ExportDialog.h"
#include "lists/AdImportDialog.h"
#include "lists/ClientDataSet1.h"
#include "lists/ListGrid.h"
#include "lists/ListPages.h"
#include "lists/ListTables.h"

namespace {
// Row toolbar layout: each visible icon starts 33 after the previous one, the first 8 from the
// left, in a bar 36 high. Three icons give a width of 33*3+8 = 107.
constexpr int kIconStep = 33;
constexpr int kIconLeft = 8;
constexpr int kToolbarHeight = 36;
} // namespace

// ---------------------------------------------------------------- row toolbar

void TListPages::BuildToolbar(QWidget* page) {
    // The bar starts sized for one icon and hidden; ConfigureRowToolbar later sizes it for the
    // icons a page actually shows.
    Panel1TB = Make<TPanel>(page, QStringLiteral("Panel1TB"));
    Panel1TB->setStyleSheet(QStringLiteral(
        "#Panel1TB { background: #ffffff; border: 1px solid #b8c4cc; border-radius: 5px; }"));
    Panel1TB->resize(kIconStep + kIconLeft, kToolbarHeight);
    Image5 = Make<TImage>(Panel1TB, QStringLiteral("Image5"));
    Image6 = Make<TImage>(Panel1TB, QStringLiteral("Image6"));
    Image7 = Make<TImage>(Panel1TB, QStringLiteral("Image7"));
    Image8 = Make<TImage>(Panel1TB, QStringLiteral("Image8"));
    Image9 = Make<TImage>(Panel1TB, QStringLiteral("Image9"));
    const QList<QPair<TImage*, ListIcons::Kind>> icons = {{Image5, ListIcons::Delete}, {Image6, ListIcons::View},
                                                          {Image7, ListIcons::Stop},   {Image8, ListIcons::Edit},
                                                          {Image9, ListIcons::Copy}};
    // Every icon gets the same starting geometry and stays hidden; the real positions are set per
    // page key in ConfigureRowToolbar.
    for (const auto& [img, kind] : icons) {
        img->setPixmap(ListIcons::Icon(kind, 22));
        img->setScaledContents(true);
        img->setGeometry(kIconLeft, 8, 20, 20);
        img->installEventFilter(this);   // the icon grows under the pointer
        img->hide();
    }
    connect(Image5, &TImage::clicked, this, &TListPages::Image5Click);
    connect(Image6, &TImage::clicked, this, &TListPages::Image6Click);
    connect(Image7, &TImage::clicked, this, &TListPages::Image7Click);
    connect(Image8, &TImage::clicked, this, &TListPages::Image8Click);
    connect(Image9, &TImage::clicked, this, &TListPages::Image9Click);
    Panel1TB->hide();
}

void TListPages::ConfigureForPage(const QString& key) {
    ConfigureRowToolbar(key);
    ConfigureListMenu(key);
}

// Hides every icon first, so icons from the previous page never linger. A key other than "flist",
// "plist" or "rlist" leaves all five hidden, which makes ShowRowToolbar return without showing the
// bar.
void TListPages::ConfigureRowToolbar(const QString& key) {
    for (TImage* img : {Image5, Image6, Image7, Image8, Image9}) img->hide();
    bool del = false, view = false, stop = false, edit = false, copy = false;
    if (key == QLatin1String("flist")) del = edit = true;
    else if (key == QLatin1String("plist")) del = view = edit = copy = true;
    else if (key == QLatin1String("rlist")) del = view = stop = true;
    // The tooltips are set again on every call, so they always show the current message text.
    Image5->setToolTip(Form->MessageText(QStringLiteral("LISTHINTDEL")));
    Image6->setToolTip(Form->MessageText(QStringLiteral("LISTHINTVIEW")));
    Image7->setToolTip(Form->MessageText(QStringLiteral("LISTHINTSTOP")));
    Image8->setToolTip(Form->MessageText(QStringLiteral("LISTHINTEDIT")));
    Image9->setToolTip(Form->MessageText(QStringLiteral("LISTHINTDUP")));
    // Visible icons in the order delete, view, stop, edit, duplicate, 33 units apart.
    int n = 0;
    const QList<QPair<TImage*, bool>> order = {
        {Image5, del}, {Image6, view}, {Image7, stop}, {Image8, edit}, {Image9, copy}};
    for (const auto& [img, on] : order) {
        if (!on) continue;
        // Worked example for "plist" (delete, view, edit, duplicate): x is 8, 41, 74 and 107, and
        // y is (36-20)/2 = 8 each time. Stop is skipped, so edit takes the third slot.
        const QPoint base(kIconStep * n + kIconLeft, (kToolbarHeight - 20) / 2);
        // The resting position is kept as the dynamic property BasePos as well as applied as
        // geometry.
        img->setProperty("BasePos", base);
        img->setGeometry(base.x(), base.y(), 20, 20);
        img->show();
        ++n;
    }
    // With no visible icons n is 0 and the bar shrinks to 8 wide.
    Panel1TB->resize(kIconStep * n + kIconLeft, kToolbarHeight);
}

void TListPages::ShowRowToolbar(QPoint p) {
    if (Image5->isHidden() && Image6->isHidden() && Image7->isHidden() && Image8->isHidden() && Image9->isHidden())
        return;
    // From a point in grid coordinates: to the left of it, above it, never
    // closer than 30 to the page's left edge.
    const QRect g = Grid1->geometry();
    // Worked example: p=(200,50), grid at (10,60), bar 140 wide gives left = max(30, 200+10-140) =
    // 70 and top = 50+60-36 = 74. With p.x=100 the sum is -30, so left becomes 30.
    const int left = qMax(30, p.x() + g.left() - Panel1TB->width());
    const int top = p.y() + g.top() - Panel1TB->height();
    Panel1TB->move(left, top);
    Panel1TB->show();
    // Raised so the bar is drawn above the grid and the other widgets on the page.
    Panel1TB->raise();
}

int TListPages::SelectedRecord() const {
    const int row = Grid1->SelectedRow();
    // A negative row means nothing is selected. Grid row 0 becomes record 1.
    return row < 0 ? 0 : row + 1;
}

int TListPages::SelectedId() const {
    const ListKind* k = Kind(Current());
    const int rec = SelectedRecord();
    // Returns 0 when the page key has no list, when nothing is selected, or when the grid row lies
    // past the table's records. Every caller treats an id <= 0 as nothing to act on.
    if (!k || rec < 1 || rec > k->table->RecordCount()) return 0;
    return k->table->Value(rec - 1, QStringLiteral("id")).toInt();
}

// View exists only for "rlist" and "plist". Both go through callbacks that other parts set; an
// unset callback makes the click do nothing beyond hiding the bar.
void TListPages::Image6Click() {
    Panel1TB->hide();
    const int id = SelectedId();
    if (id <= 0) return;
    if (Current() == QLatin1String("rlist")) {
        if (ViewReport) ViewReport(id);
    } else if (Current() == QLatin1String("plist")) {
        if (ViewPlug) ViewPlug(id);
    }
}

// For "flist" the edit goes through the EditFeeder callback. For "plist" the busy overlay is shown
// before the editor loads the ad.
void TListPages::Image8Click() {
    Panel1TB->hide();
    const int id = SelectedId();
    if (id <= 0) return;
    if (Current() == QLatin1String("flist")) {
        if (EditFeeder) EditFeeder(id);
    } else if (Current() == QLatin1String("plist")) {
        Form->ShowBusy(QStringLiteral("Loading ..."));
        Form->Editor->LoadPlugForEdit(id);
    }
}

void TListPages::Image9Click() {
    Panel1TB->hide();
    const int id = SelectedId();
    // Duplicating works only on the ad list; the editor builds the new ad from the row's id.
    if (id <= 0 || Current() != QLatin1String("plist")) return;
    Form->Editor->DuplicatePlug(id);
}

void TListPages::Image7Click() {
    // The toolbar stays: stopping is often followed by another look at the row.
    const int id = SelectedId();
    // Acts only on "rlist", and only through the StopReport callback.
    if (id <= 0 || Current() != QLatin1String("rlist")) return;
    if (StopReport) StopReport(id);
}

void TListPages::Image5Click() {
    Panel1TB->hide();
    const int id = SelectedId();
    if (id <= 0) return;
    // The page key and token are read once, before the confirmation dialog runs.
    const QString key = Current();
    const QString token = Form->CurrentUser.api_token;
    if (key == QLatin1String("rlist")) {
        // Report deletion goes entirely to the DeleteReport callback, which does its own asking,
        // sending and answer handling.
        if (DeleteReport) DeleteReport(id);
        return;
    }
    QString textKey;
    if (key == QLatin1String("flist")) textKey = QStringLiteral("dialogdelw");
    else if (key == QLatin1String("plist")) textKey = QStringLiteral("dialogdelp");
    else return;
    // The question is the page's message followed by the id, e.g. id 42 gives "<text>42 ?".
    // Declining stops here and sends nothing.
    if (!Form->AskConfirmation(Form->MessageText(textKey) + QString::number(id) + QStringLiteral(" ?"), TForm1::Ask::Destructive)) return;
    if (key == QLatin1String("flist"))
        (new TFeederThread(ApiBaseUrl, [this](TWorkerThread* t) { OnFeederDeleted(t); }, Form, token))->DeleteFeeder(id);
    else
        (new TPlugThread(ApiBaseUrl, [this](TWorkerThread* t) { OnPlugDeleted(t); }, Form, token))->DeletePlug(id);
}

// The id comes from the thread, not from the grid. The row removed is the one the request was for,
// even if the selection changed while it ran.
void TListPages::OnFeederDeleted(TWorkerThread* t) {
    const int status = t->GetResponse().StatusCode;
    const int id = static_cast<TFeederThread*>(t)->FeederId;
    if (status == 204) {
        Form->ShowTimedMessage(QStringLiteral("default"), Form->MessageText(QStringLiteral("webdel")), 4);
        // On 204 the row is dropped locally, without fetching the list again. RemoveListRow also
        // lowers the total and rewrites the count label.
        RemoveListRow(QStringLiteral("flist"), id);
    } else if (status == 404) {
        Form->ShowMessageBar(QStringLiteral("alert"), Form->MessageText(QStringLiteral("webdeler2")));
    } else if (status == 409) {
        Form->ShowMessageBar(QStringLiteral("alert"), Form->MessageText(QStringLiteral("webdeler1")));
    } else {
        Form->ShowMessageBar(QStringLiteral("alert"), Form->MessageText(QStringLiteral("actnewer6")));
    }
    // Runs on every status, so the busy overlay is always cleared.
    Form->HideBusy();
}

void TListPages::OnPlugDeleted(TWorkerThread* t) {
    const int status = t->GetResponse().StatusCode;
    // Same status mapping as feeders: 204 removes the row, 404 and 409 have their own messages,
    // and anything else gets the generic one.
    const int id = static_cast<TPlugThread*>(t)->ItemId;
    if (status == 204) {
        Form->ShowTimedMessage(QStringLiteral("default"), Form->MessageText(QStringLiteral("addel")), 4);
        RemoveListRow(QStringLiteral("plist"), id);
    } else if (status == 404) {
        Form->ShowMessageBar(QStringLiteral("alert"), Form->MessageText(QStringLiteral("addnotfound")));
    } else if (status == 409) {
        Form->ShowMessageBar(QStringLiteral("alert"), Form->MessageText(QStringLiteral("addeler1")));
    } else {
        Form->ShowMessageBar(QStringLiteral("alert"), Form->MessageText(QStringLiteral("actnewer6")));
    }
    Form->HideBusy();
}

// ---------------------------------------------------------------- marking and picking

void TListPages::Grid1DblClick(int row) {
    const QString key = Current();
    if (key != QLatin1String("flist") && key != QLatin1String("plist") && key != QLatin1String("rlist")) return;
    // The row is ticked through CheckRow with its 1-based record number. "flistmanage" and the
    // other pages have no marking.
    if (row >= 0) Kind(key)->table->CheckRow(row + 1);
}

// The pick mode lives in Grid1's Tag: 0 means no pick is running.
int TListPages::SelectionMode() const { return Grid1->Tag; }

void TListPages::SetSelectionMode(int mode) {
    Grid1->Tag = mode;
    Grid1->setProperty("Tag", mode);
    // Leaving pick mode also drops the one-shot callback, so a cancelled pick can never fire
    // later.
    if (mode == 0) PickOnce = nullptr;
}

void TListPages::BeginSelection(int mode, std::function<void(int, const QString&)> picked) {
    // The mode and callback are stored before the page opens, so the pick is already set up when
    // the rows appear. A mode outside 1..3 is stored but opens no page.
    SetSelectionMode(mode);
    PickOnce = std::move(picked);
    if (mode == 1) MMenu2Click();
    else if (mode == 2) MMenu4Click();
    else if (mode == 3) MMenu4BClick();
}

void TListPages::BeginSelection(const QString& pageKey, std::function<void(int, const QString&)> picked) {
    const int mode = pageKey == QLatin1String("plist")         ? 1
                     : pageKey == QLatin1String("flist")       ? 2
                     : pageKey == QLatin1String("flistmanage") ? 3
                                                               : 0;
    // An unknown key maps to 0 and does nothing at all; the callback is discarded.
    if (mode) BeginSelection(mode, std::move(picked));
}

void TListPages::Grid1SelectCell(int row) {
    const int mode = SelectionMode();
    if (mode == 0 || row < 0) return;
    const QString key = Current();
    const bool match = (mode == 1 && key == QLatin1String("plist")) || (mode == 2 && key == QLatin1String("flist")) ||
                       (mode == 3 && key == QLatin1String("flistmanage"));
    // The pick happens only on the page that belongs to the mode. For example, mode 2 while
    // "plist" is shown is ignored and stays pending.
    if (!match) return;
    TClientDataSet1* ds = Kind(key)->table;
    if (row >= ds->RecordCount()) return;
    // The current record is moved first because FieldValue and FieldText read from the current
    // record.
    ds->SetRecNo(row + 1);
    const int id = ds->FieldValue(QStringLiteral("id")).toInt();
    const QString name = ds->FieldText(QStringLiteral("name"));
    // The callback is taken out and the mode reset before the call. A callback that starts a new
    // pick is then not undone afterwards, and each pick fires at most once.
    auto once = std::move(PickOnce);
    SetSelectionMode(0);
    // A callback given to BeginSelection takes precedence; RowPicked is used only when none was
    // given.
    if (once) once(id, name);
    else if (RowPicked) RowPicked(mode, id, name);
}

// ---------------------------------------------------------------- list menu

TListBoxItem* TListPages::AddMenuItem(const QString& name, void (TListPages::*handler)()) {
    // The entry's action is stored under its object name, so ConfigureListMenu and BuildListMenu
    // can show or hide it by name. A null handler makes a click only close the menu.
    auto* item = Make<TListBoxItem>(nullptr, name);
    item->setMinimumHeight(30);
    item->setStyleSheet(QStringLiteral("TListBoxItem { text-align: left; padding: 4px 18px; border: none; }"
                                       "TListBoxItem:hover { background: #e3eef6; }"));
    MenuItems.insert(name, ListMenu->AddWidget(item));
    connect(item, &QPushButton::clicked, this, [this, handler] {
        // The menu works as a list of commands: it closes and keeps no choice.
        ListMenu->hide();
        if (handler) (this->*handler)();
    });
    return item;
}

void TListPages::BuildListMenu() {
    ListMenu = new TPopupMenu(ComboBox13, QStringLiteral("ListMenu"));
    connect(ComboBox13, &QToolButton::clicked, ListMenu, [this] { ListMenu->PopupAt(ComboBox13); });
    auto header = [this](const QString& name, const QString& text) {
        auto* l = Make<TLabel>(nullptr, name);
        l->setText(text);
        l->setStyleSheet(QStringLiteral("font-weight: bold; color: #6b7a86; padding: 6px 10px 2px 10px;"));
        // Headers are added straight to the menu and not recorded in MenuItems, so nothing here
        // ever hides them.
        ListMenu->AddWidget(l);
    };
    header(QStringLiteral("ListBoxGroupHeader1"), QStringLiteral("General"));
    AddMenuItem(QStringLiteral("ListBoxItem40"), &TListPages::ListBoxItem40Click)->setText(QStringLiteral("Mark all"));
    AddMenuItem(QStringLiteral("ListBoxItem42"), nullptr)->setText(QStringLiteral("Select"));
    AddMenuItem(QStringLiteral("ListBoxItem43"), &TListPages::ListBoxItem43Click)->setText(QStringLiteral("Delete all"));
    header(QStringLiteral("ListBoxGroupHeader2"), QStringLiteral("Specific"));
    AddMenuItem(QStringLiteral("ListBoxItem44"), &TListPages::ListBoxItem44Click)->setText(QStringLiteral("Export"));
    AddMenuItem(QStringLiteral("ListBoxItem45"), nullptr)->setText(QStringLiteral("Feeders"));
    AddMenuItem(QStringLiteral("ListBoxItem47"), nullptr)->setText(QStringLiteral("Reports"));
    AddMenuItem(QStringLiteral("ListBoxItem48"), &TListPages::ListBoxItem48Click)->setText(QStringLiteral("Stop all reports"));
    AddMenuItem(QStringLiteral("ListBoxItem41"), &TListPages::MMenu4BClick)->setText(QStringLiteral("Feeder lists"));
    // Ads brought in from a spreadsheet (its own dialog panel).
    auto* importer = new TAdImportDialog(Form);
    TListBoxItem* importItem = AddMenuItem(QStringLiteral("ListBoxItem49"), nullptr);
    importItem->setText(QStringLiteral("Import from a spreadsheet"));
    // The import entry has no handler of its own, so its click both closes the menu, through
    // AddMenuItem's connection, and opens the import dialog.
    connect(importItem, &QPushButton::clicked, importer, &TAdImportDialog::Open);
    // Entries without a command of their own stay out of the menu.
    for (const char* idle : {"ListBoxItem42", "ListBoxItem45", "ListBoxItem47"})
        TPopupMenu::SetEntryVisible(MenuItems.value(QLatin1String(idle)), false);
    ComboBox13->setText(QStringLiteral("Options"));
}

void TListPages::ConfigureListMenu(const QString& key) {
    // Worked example: "rlist" shows mark all, delete all, export and stop all reports. "flist"
    // swaps stop for feeder lists, "plist" swaps it for import, and "flistmanage" shows none of
    // these.
    TPopupMenu::SetEntryVisible(MenuItems.value(QStringLiteral("ListBoxItem41")), key == QLatin1String("flist"));
    TPopupMenu::SetEntryVisible(MenuItems.value(QStringLiteral("ListBoxItem48")), key == QLatin1String("rlist"));
    TPopupMenu::SetEntryVisible(MenuItems.value(QStringLiteral("ListBoxItem49")), key == QLatin1String("plist"));
    // The general commands act only where they have a list to act on.
    const bool general = key == QLatin1String("flist") || key == QLatin1String("plist") || key == QLatin1String("rlist");
    for (const char* n : {"ListBoxItem40", "ListBoxItem43", "ListBoxItem44"})
        TPopupMenu::SetEntryVisible(MenuItems.value(QLatin1String(n)), general);
}

void TListPages::ListBoxItem40Click() {
    const QString key = Current();
    if (key == QLatin1String("flist") || key == QLatin1String("plist") || key == QLatin1String("rlist"))
        Kind(key)->table->CheckAllRows();
}

void TListPages::ListBoxItem43Click() {
    const QString key = Current();
    // The global message is cleared before the confirmation dialog appears.
    Form->HideGlobalMsg();
    QString askKey;
    if (key == QLatin1String("flist")) askKey = QStringLiteral("DELETEALLFEEDERS");
    else if (key == QLatin1String("plist")) askKey = QStringLiteral("DELETEALLPLUGS");
    else if (key == QLatin1String("rlist")) askKey = QStringLiteral("DELETEALLREPORTS");
    else return;
    if (!Form->AskConfirmation(Form->MessageText(askKey), TForm1::Ask::Destructive)) return;
    Form->ShowBusy(QStringLiteral("Loading ..."));
    // One completion serves all three thread kinds; it carries the page key so OnAllDeleted knows
    // which list and message to use.
    auto done = [this, key](TWorkerThread* t) { OnAllDeleted(t, key); };
    const QString token = Form->CurrentUser.api_token;
    if (key == QLatin1String("flist")) (new TFeederThread(ApiBaseUrl, done, Form, token))->DeleteAllFeeders();
    else if (key == QLatin1String("plist")) (new TPlugThread(ApiBaseUrl, done, Form, token))->DeleteAllPlugs();
    else (new TReportThread(ApiBaseUrl, done, Form, token))->DeleteAllReports();
}

void TListPages::OnAllDeleted(TWorkerThread* t, const QString& key) {
    // Hidden first, so both the failure and the success path clear the overlay.
    Form->HideBusy();
    const TRESTResponse& r = t->GetResponse();
    if (r.StatusCode != 200) {
        Form->ShowMessageBar(QStringLiteral("alert"), Form->MessageText(QStringLiteral("actnewer6")));
        return;
    }
    QString field, msgKey;
    // The comma operator sets both the answer field and the message key in one statement.
    if (key == QLatin1String("flist")) field = QStringLiteral("DeletedFeeders"), msgKey = QStringLiteral("webdelall");
    else if (key == QLatin1String("plist")) field = QStringLiteral("DeletedPlugs"), msgKey = QStringLiteral("addelall");
    else field = QStringLiteral("DeletedReports"), msgKey = QStringLiteral("raportdelall");
    QString count = QStringLiteral("0");
    // The count starts at "0", and the return value of GetSimpleValue is not checked here.
    r.GetSimpleValue(field, count);
    // The plural form is chosen by the number, then the count fills the first placeholder. For
    // example, "3" with a "%d ..." text gives "3 ...".
    const QString text = FormatText(Form->PluralText(msgKey, count.toLongLong()), {count});
    if (key == QLatin1String("flist")) Form->ShowTimedMessage(QStringLiteral("default"), text, 4);
    else Form->ShowMessageBar(QStringLiteral("default"), text);
    // The list is fetched again rather than edited locally, since many rows changed.
    RefreshListFor(key);
}

void TListPages::ListBoxItem48Click() {
    if (!Form->AskConfirmation(Form->MessageText(QStringLiteral("ASKSTOPALLREPORTS")), TForm1::Ask::Destructive)) return;
    Form->ShowBusy(QStringLiteral("Loading ..."));
    (new TReportThread(ApiBaseUrl, [this](TWorkerThread* t) { OnAllReportsStopped(t); }, Form,
                       Form->CurrentUser.api_token))
        ->StopAllReports();
}

void TListPages::OnAllReportsStopped(TWorkerThread* t) {
    Form->HideBusy();
    const TRESTResponse& r = t->GetResponse();
    if (r.StatusCode != 200) {
        Form->ShowMessageBar(QStringLiteral("alert"), Form->MessageText(QStringLiteral("actnewer6")));
        return;
    }
    QString count = QStringLiteral("0");
    r.GetSimpleValue(QStringLiteral("StoppedReports"), count);
    Form->ShowMessageBar(QStringLiteral("default"), FormatText(Form->PluralText(QStringLiteral("raportstall"), count.toLongLong()), {count}));
    // The report list is fetched again even if another page is showing when the answer arrives.
    RefreshListFor(QStringLiteral("rlist"));
}

void TListPages::ListBoxItem44Click() {
    // The export dialog opens with the current list's default folder.
    Form->Exporter->Open();
}
