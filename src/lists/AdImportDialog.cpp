/*
 * Builds and drives the CSV import panel. Choosing a file reads it, maps its headers to ad fields
 * and sends the distinct place names to the TAdImportRun for look-up. The run's LookedUp signal
 * feeds Validate, which builds the checked rows and fills the rows table. Start hands the rows
 * that passed and were not yet tried to the run, and RowFinished and Finished fill the result
 * cells, the progress bar and the counts. Importing maps the run's row index back into RowsRead.
 * Attempted and Created survive a stopped run and are only cleared by loading a file; LookingUp
 * and Run->Running() gate the buttons.
 */
#include "lists/AdImportDialog.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QProgressBar>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/Controls.h"
#include "app/Globals.h"
#include "app/Unit1.h"
#include "config/Paths.h"
#include "lists/ListPages.h"
#include "lists/ListTables.h"

namespace {

// Every table the dialog shows is built here: read-only, whole-row selection, no row numbers, last
// column stretched to the panel's width.
QTableWidget* MakeTable(QWidget* parent, const QString& name, int columns) {
    auto* t = new QTableWidget(0, columns, parent);
    t->setObjectName(name);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    t->setWordWrap(false);
    return t;
}

QTableWidgetItem* Cell(const QString& text) {
    // The shown text is capped at 500 characters and the tooltip at 2000, so a very long cell or
    // reason cannot stretch a row; text past 2000 characters is shown nowhere.
    auto* it = new QTableWidgetItem(text.left(500));
    it->setToolTip(text.left(2000));
    return it;
}

}  // namespace

// Build must come first: the close hook and Retranslate use the widgets. Build runs while Run is
// still null, which is why UpdateButtons tests Run before using it.
TAdImportDialog::TAdImportDialog(TForm1* form) : QObject(form), Form(form) {
    setObjectName(QStringLiteral("AdImportDialog"));
    Build();
    // The run starts without a token; CheckRows and StartClick call SetAccount before each look-up
    // or import so the current user's token is used.
    Run = new TAdImportRun(ApiBaseUrl, QString(), Form, this);
    Run->Text = [this](const QString& key) { return Text(key); };
    connect(Run, &TAdImportRun::LookedUp, this, &TAdImportDialog::Validate);
    connect(Run, &TAdImportRun::RowFinished, this, &TAdImportDialog::OnRowFinished);
    connect(Run, &TAdImportRun::Finished, this, &TAdImportDialog::OnFinished);
    // With an import running, Stop lets the ad in flight finish. With only a look-up under way,
    // Abort drops its remaining answers, and emptying RowsRead makes Open repeat the look-up.
    Form->DialogCloseHooks.insert(DialogTag, [this] {
        // Closing lets the ad in flight finish and creates no further one.
        if (Run->Running()) Run->Stop();
        else if (LookingUp) {
            Run->Abort();
            LookingUp = false;
            RowsRead.clear();   // checked again when the dialog opens
        }
        PanelImport->hide();
        return true;
    });
    // Labels, placeholders and table headers follow a language change.
    Form->AfterTranslationHooks << [this] { Retranslate(); };
}

QString TAdImportDialog::Text(const QString& key) const { return Form->MessageText(key); }

// The panel is a child of the form, tagged with DialogTag, and filtered for Show events so it is
// centred each time it opens. The mapping grid has a fixed height, and the rows grid takes all the
// height that is left.
void TAdImportDialog::Build() {
    PanelImport = Make<TPanel>(Form, QStringLiteral("PanelImport"));
    PanelImport->setAttribute(Qt::WA_StyledBackground);
    PanelImport->setProperty("Tag", DialogTag);
    PanelImport->setStyleSheet(QStringLiteral(
        "#PanelImport { background: white; border: 1px solid #cfd6e2; border-radius: 10px; }"
        "#LabelImportTitle { font-size: 13pt; font-weight: bold; }"
        "#LabelImportFile, #LabelImportCounts { color: #4a5568; }"));
    PanelImport->resize(900, 660);
    PanelImport->hide();
    PanelImport->installEventFilter(this);

    auto* lay = new QVBoxLayout(PanelImport);
    lay->setContentsMargins(24, 16, 24, 18);
    lay->setSpacing(8);
    LabelImportTitle = Make<TLabel>(PanelImport, QStringLiteral("LabelImportTitle"));
    LabelImportTitle->setContentsMargins(0, 0, 40, 0);   // the close button's corner
    lay->addWidget(LabelImportTitle);

    auto* fileRow = new QHBoxLayout;
    ButtonImportChoose = Make<TButton>(PanelImport, QStringLiteral("ButtonImportChoose"));
    fileRow->addWidget(ButtonImportChoose);
    LabelImportFile = Make<TLabel>(PanelImport, QStringLiteral("LabelImportFile"));
    LabelImportFile->setWordWrap(true);
    fileRow->addWidget(LabelImportFile, 1);
    lay->addLayout(fileRow);
    // A place for the rows without one (the plug list's export has no location column).
    EditImportLocation = Make<TEdit>(PanelImport, QStringLiteral("EditImportLocation"));
    lay->addWidget(EditImportLocation);

    GridImportMapping = MakeTable(PanelImport, QStringLiteral("GridImportMapping"), 2);
    GridImportMapping->setFixedHeight(150);
    GridImportMapping->setColumnWidth(0, 380);
    lay->addWidget(GridImportMapping);

    LabelImportCounts = Make<TLabel>(PanelImport, QStringLiteral("LabelImportCounts"));
    LabelImportCounts->setWordWrap(true);
    lay->addWidget(LabelImportCounts);

    GridImportRows = MakeTable(PanelImport, QStringLiteral("GridImportRows"), 3);
    GridImportRows->setColumnWidth(0, 60);
    GridImportRows->setColumnWidth(1, 300);
    lay->addWidget(GridImportRows, 1);

    auto* bottom = new QHBoxLayout;
    ProgressImport = new QProgressBar(PanelImport);
    ProgressImport->setObjectName(QStringLiteral("ProgressImport"));
    // A range of 0..1 at value 0 shows an empty bar until StartClick sets the real range.
    ProgressImport->setRange(0, 1);
    ProgressImport->setValue(0);
    bottom->addWidget(ProgressImport, 1);
    ButtonImportStop = Make<TButton>(PanelImport, QStringLiteral("ButtonImportStop"));
    bottom->addWidget(ButtonImportStop);
    ButtonImportStart = Make<TButton>(PanelImport, QStringLiteral("ButtonImportStart"));
    bottom->addWidget(ButtonImportStart);
    lay->addLayout(bottom);

    connect(ButtonImportChoose, &QPushButton::clicked, this, &TAdImportDialog::ChooseClick);
    connect(ButtonImportStart, &QPushButton::clicked, this, &TAdImportDialog::StartClick);
    connect(ButtonImportStop, &QPushButton::clicked, this, &TAdImportDialog::StopClick);
    // editingFinished also fires when focus leaves without a change; comparing with
    // CheckedLocation avoids a new look-up when the rows were already checked with this text.
    connect(EditImportLocation, &QLineEdit::editingFinished, this, [this] {
        if (EditImportLocation->text() != CheckedLocation) CheckRows();
    });
    Retranslate();
    UpdateButtons();
}

void TAdImportDialog::Retranslate() {
    LabelImportTitle->setText(Text(QStringLiteral("importtitle")));
    ButtonImportChoose->setText(Text(QStringLiteral("importchoose")));
    ButtonImportStart->setText(Text(QStringLiteral("importbtn")));
    ButtonImportStop->setText(Text(QStringLiteral("importstop")));
    EditImportLocation->setPlaceholderText(Text(QStringLiteral("importdefloc")));
    EditImportLocation->setToolTip(Text(QStringLiteral("importdefloc")));
    GridImportMapping->setHorizontalHeaderLabels({Text(QStringLiteral("importcolumn")), Text(QStringLiteral("importfield"))});
    GridImportRows->setHorizontalHeaderLabels(
        {Text(QStringLiteral("importrow")), Text(QStringLiteral("importf0")), Text(QStringLiteral("importresult"))});
    // The file label is reset only while no file is chosen, so a shown path or read error is kept.
    if (Path.isEmpty()) LabelImportFile->setText(Text(QStringLiteral("importnofile")));
}

bool TAdImportDialog::eventFilter(QObject* watched, QEvent* event) {
    // The panel is centred across the form and vertically, but kept at least 40 px from the top.
    // For example, a form 600 high and the panel's 660 give -30, so 40 is used.
    if (watched == PanelImport && event->type() == QEvent::Show)
        PanelImport->move((Form->width() - PanelImport->width()) / 2,
                          std::max(40, (Form->height() - PanelImport->height()) / 2));
    return QObject::eventFilter(watched, event);
}

void TAdImportDialog::Open() {
    // A look-up cut short by closing the dialog is made again.
    if (!Run->Running() && !LookingUp && RowsRead.isEmpty() && !Path.isEmpty()) CheckRows();
    Retranslate();
    UpdateButtons();
    Form->OpenDialogPanel(PanelImport, DialogTag);
}

void TAdImportDialog::UpdateButtons() {
    const bool running = Run && Run->Running();
    int ready = 0;
    // A row is ready when it passed the checks and has not been sent in an earlier run. Start
    // needs at least one such row and no run or look-up under way; Stop is enabled only while
    // running and before a stop was asked.
    for (int i = 0; i < RowsRead.size(); ++i) ready += RowsRead.at(i).Ok() && !Attempted.contains(i) ? 1 : 0;
    ButtonImportChoose->setEnabled(!running);
    EditImportLocation->setEnabled(!running);
    ButtonImportStart->setEnabled(!running && !LookingUp && ready > 0);
    ButtonImportStop->setEnabled(running && !Run->Stopping());
}

void TAdImportDialog::ChooseClick() {
    QString path;
    // The hook, when set, replaces the file dialog. The dialog opens in the current file's folder,
    // or the home folder, and an empty result leaves the current file as it is.
    if (ChooseFileHook) {
        path = ChooseFileHook();
    } else {
        const QString start = Path.isEmpty() ? QDir::homePath() : QFileInfo(Path).absolutePath();
        path = QFileDialog::getOpenFileName(Form->DialogParent(), Text(QStringLiteral("importopen")), start,
                                            Text(QStringLiteral("importfilter")));
    }
    if (!path.isEmpty()) Load(path);
}

void TAdImportDialog::Load(const QString& path) {
    // Nothing changes while an import runs. Abort drops a look-up still under way so its answer
    // cannot overwrite the new file's rows; Attempted and Created are emptied too, so the counts
    // start again from zero.
    if (Run->Running()) return;
    Run->Abort();
    Path = path;
    RowsRead.clear();
    Importing.clear();
    Attempted.clear();
    Created.clear();
    GridImportRows->setRowCount(0);
    GridImportMapping->setRowCount(0);
    ProgressImport->setRange(0, 1);
    ProgressImport->setValue(0);
    LabelImportCounts->clear();
    SheetRead = AdImport::ReadCsvFile(path);
    // On a read error the reason is shown under the path and no rows are built, so Start stays
    // disabled.
    if (SheetRead.error != AdImport::ReadError::None) {
        LabelImportFile->setText(QDir::toNativeSeparators(path) + QStringLiteral("\n") +
                                 AdImport::ReadErrorText(SheetRead, [this](const QString& k) { return Text(k); }));
        LookingUp = false;
        UpdateButtons();
        return;
    }
    LabelImportFile->setText(QDir::toNativeSeparators(path));
    // The vocabulary and the field conditions are loaded on the first file read without error. If
    // the definition cannot be opened, Conditions stay empty, and VocabularyReady still prevents
    // another try.
    if (!VocabularyReady) {
        Words = AdImport::Vocabulary::Shipped();
        QFile f(Paths::Resource(QStringLiteral("json/addp.res")));
        if (f.open(QIODevice::ReadOnly)) Validation::ParseDefinition(f.readAll(), &Conditions);
        VocabularyReady = true;
    }
    Map = AdImport::MapHeaders(SheetRead.headers, Words);
    ShowMapping();

    CheckRows();
}

// The names of places are looked up once each, then every row is checked.
void TAdImportDialog::CheckRows() {
    // Nothing is checked during an import, after a read error or for a file without headers. Abort
    // first drops any earlier look-up's answers.
    if (Run->Running() || SheetRead.error != AdImport::ReadError::None || SheetRead.headers.isEmpty()) return;
    Run->Abort();
    QStringList queries;
    QSet<QString> seen;
    // Each text is reduced to its query; empty queries and repeats are skipped, so ten rows naming
    // the same place make one request, in first-seen order.
    auto want = [&](const QString& text) {
        const QString q = AdImport::LocationQuery(text);
        if (q.isEmpty() || seen.contains(q)) return;
        seen.insert(q);
        queries << q;
    };
    // The default location is wanted first, so it survives the run's cut to AdImport::MaxLocations
    // queries.
    want(EditImportLocation->text());
    if (Map.Has(AdImport::Location))
        for (const QStringList& cells : SheetRead.rows) want(cells.value(Map.columnOf[AdImport::Location]));
    // With no place to look up, the rows are checked at once, with an empty place table.
    if (queries.isEmpty()) {
        Validate({});
        return;
    }
    LookingUp = true;
    LabelImportCounts->setText(Text(QStringLiteral("importlooking")));
    UpdateButtons();
    Run->SetAccount(ApiBaseUrl, Form->CurrentUser.api_token);
    Run->LookUp(queries, Form->CurrentUser.dfcountry);
}

void TAdImportDialog::ShowMapping() {
    // One line per spreadsheet column, with its header and the field it fills; columns that fill
    // no field show the unmapped text in grey.
    GridImportMapping->setRowCount(int(SheetRead.headers.size()));
    for (int c = 0; c < SheetRead.headers.size(); ++c) {
        const int f = Map.fieldOfColumn.value(c, AdImport::NoField);
        GridImportMapping->setItem(c, 0, Cell(SheetRead.headers.at(c)));
        auto* field = Cell(f == AdImport::NoField ? Text(QStringLiteral("importunmapped")) : Text(AdImport::FieldKey(f)));
        if (f == AdImport::NoField) field->setForeground(QColor(0x8a, 0x94, 0xa0));
        GridImportMapping->setItem(c, 1, field);
    }
}

// Runs both as the LookedUp slot and directly from CheckRows. It records the default location the
// rows were checked with, rebuilds every row through AdImport::BuildRows and shows either the
// ready text or the joined reasons in red, then counts ready and refused rows.
void TAdImportDialog::Validate(const QHash<QString, AdImport::Place>& places) {
    LookingUp = false;
    CheckedLocation = EditImportLocation->text();
    AdImport::Checks checks;
    checks.text = [this](const QString& k) { return Text(k); };
    checks.conditions = Conditions;
    checks.folder = QFileInfo(Path).absolutePath();
    checks.places = places;
    checks.defaultLocation = EditImportLocation->text();
    checks.words = Words;
    RowsRead = AdImport::BuildRows(SheetRead, Map, checks);
    GridImportRows->setRowCount(int(RowsRead.size()));
    int ready = 0;
    for (int i = 0; i < RowsRead.size(); ++i) {
        const AdImport::Row& r = RowsRead.at(i);
        GridImportRows->setItem(i, 0, Cell(QString::number(r.number)));
        GridImportRows->setItem(i, 1, Cell(r.plug.name));
        SetResult(i, r.Ok() ? Text(QStringLiteral("importready")) : r.reasons.join(QStringLiteral(" ")), !r.Ok());
        ready += r.Ok() ? 1 : 0;
    }
    LabelImportCounts->setText(FormatText(Text(QStringLiteral("importcounts")), {ready, int(RowsRead.size()) - ready}));
    UpdateButtons();
}

// Column 2 holds the row's result; failures are drawn in red.
void TAdImportDialog::SetResult(int tableRow, const QString& text, bool bad) {
    auto* it = Cell(text);
    if (bad) it->setForeground(QColor(0xb0, 0x1e, 0x1e));
    GridImportRows->setItem(tableRow, 2, it);
}

void TAdImportDialog::StartClick() {
    // Importing is rebuilt so that the run's index k maps to RowsRead index Importing[k]. For
    // example, with row 1 refused and rows 0 and 2 tried before a stop, rows 3 and 4 give
    // Importing = [3, 4], and run index 1 is row 4.
    if (Run->Running() || LookingUp) return;
    QList<AdImport::Row> ready;
    Importing.clear();
    // After a stop, Import goes on with the rows not tried yet.
    for (int i = 0; i < RowsRead.size(); ++i)
        if (RowsRead.at(i).Ok() && !Attempted.contains(i)) {
            ready << RowsRead.at(i);
            Importing << i;
        }
    if (ready.isEmpty()) return;
    Run->SetAccount(ApiBaseUrl, Form->CurrentUser.api_token);
    // The bar counts only the rows sent in this run, not the whole file.
    ProgressImport->setRange(0, int(ready.size()));
    ProgressImport->setValue(0);
    LabelImportCounts->setText(FormatText(Text(QStringLiteral("importprogress")), {0, int(ready.size())}));
    Run->Start(ready);
    UpdateButtons();
}

void TAdImportDialog::StopClick() {
    // Stop only raises the run's flag; the ad in flight still finishes and reports through
    // OnRowFinished.
    if (!Run->Running()) return;
    Run->Stop();
    LabelImportCounts->setText(Text(QStringLiteral("importstopping")));
    UpdateButtons();
}

void TAdImportDialog::OnRowFinished(int index, const TAdImportRun::Outcome& outcome) {
    // An index outside Importing is ignored. An empty reason means the ad and all its photos
    // arrived, so only then is the row counted as created.
    const int row = Importing.value(index, -1);
    if (row < 0) return;
    Attempted.insert(row);
    if (outcome.reason.isEmpty()) Created.insert(row);
    if (outcome.reason.isEmpty())
        SetResult(row, FormatText(Text(QStringLiteral("importcreated")), {outcome.id}), false);
    else
        SetResult(row, outcome.reason, true);
    // The run finishes rows in order, so index + 1 is the number done. While a stop is pending the
    // counts label keeps the stopping text.
    ProgressImport->setValue(index + 1);
    if (!Run->Stopping())
        LabelImportCounts->setText(FormatText(Text(QStringLiteral("importprogress")), {index + 1, int(Importing.size())}));
    Form->ListLoaded[QStringLiteral("plist")] = false;   // the ad list is fetched again when opened
}

void TAdImportDialog::OnFinished(bool) {
    // Rows from Done() onwards were never started because of the stop. In the summary, failed
    // counts the rows refused by the checks plus the rows tried without success, and not run is
    // the rest. For example, 10 rows with 2 refused and 5 tried, 4 of them created, give 4
    // created, 3 failed and 3 not run.
    for (int k = Run->Done(); k < Importing.size(); ++k) SetResult(Importing.at(k), Text(QStringLiteral("importnotrun")), true);
    // Over the whole file, earlier runs after a stop included.
    int created = 0, failed = 0;
    for (int i = 0; i < RowsRead.size(); ++i) {
        if (!RowsRead.at(i).Ok()) ++failed;
        else if (Attempted.contains(i)) (Created.contains(i) ? created : failed) += 1;
    }
    const int notRun = int(RowsRead.size()) - created - failed;
    LabelImportCounts->setText(FormatText(Text(QStringLiteral("importsummary")), {created, failed, notRun}));
    UpdateButtons();
    // The list is refreshed at once only while the plug list page is the one shown.
    if (Form->CurrentPage == QLatin1String("plist") && Form->Lists) Form->Lists->RefreshList();
}
