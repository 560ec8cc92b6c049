/*
 * Builds and runs the export panel on the main form. Build creates the widgets and connects them.
 * Open sets the folder and the passwords box for the current page. Button39Click turns the page's
 * list into an ExportTable through TableSource, fetching the whole list asynchronously when the
 * screen holds only part of it, and passes it to one of three writer wrappers; these report the
 * result and then show, open or print the file. The target folder lives in SpeedButton20's
 * TagString property, and an event filter copies it into FolderLabel. The print hooks are static,
 * so the last dialog constructed owns them and destroying any dialog clears them.
 */
#include "export/ExportDialog.h"

#include <QDateTime>
#include <QEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QMap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPointer>
#include <QUrl>
#ifdef ZT_HAVE_QTDBUS
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#endif

#include "app/Unit1.h"
#include "config/Paths.h"
#include "export/DebenuPDFLibraryDLL1311.h"
#include "export/ExcelExport.h"
#include "export/ExportFiles.h"
#include "export/ExportListSource.h"
#include "export/ExportPrinter.h"
#include "export/PDFEngine.h"
#include "export/PdfExport.h"
#include "lists/GridLink.h"
#include "lists/ClientDataSet1.h"
#include "lists/ListPages.h"
#include "lists/ListTables.h"

// Both start empty; while empty, the desktop fallbacks below and in the writers run.
std::function<void(const QString&)> TExportDialog::ShowInFileManagerHook;
std::function<void(const QString&)> TExportDialog::OpenFileHook;

// Tries the test hook first, then the FileManager1 ShowItems call, which selects the file. It
// opens the containing folder when there is no bus, the service is neither running nor
// activatable, or the call returns an error.
void ShowInFileManager(const QString& path) {
    if (TExportDialog::ShowInFileManagerHook) return TExportDialog::ShowInFileManagerHook(path);
#ifdef ZT_HAVE_QTDBUS
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    // The service is used when it is already registered or the bus can start it on demand.
    if (bus.isConnected() && bus.interface() &&
        (bus.interface()->isServiceRegistered(service) ||
         bus.interface()->activatableServiceNames().value().contains(service))) {
        QDBusInterface fm(service, QStringLiteral("/org/freedesktop/FileManager1"), service, bus);
        const QDBusMessage reply =
            fm.call(QStringLiteral("ShowItems"), QStringList{QUrl::fromLocalFile(path).toString()}, QString());
        if (reply.type() != QDBusMessage::ErrorMessage) return;
    }
#endif
    // This fallback opens the folder, not the file itself.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

// The hooks capture this dialog. Printer() is created on first use, so nothing touches the printer
// until a print or printer-name query happens.
TExportDialog::TExportDialog(TForm1* form) : QObject(form), Form(form) {
    Build();
    TableSource = [this](const QString& key, ExportTable* table) { return ListTable(key, table); };
    // The PDF layer prints through Qt's print support on the printer set up here.
    DebenuPDFLibraryDLL1311::DefaultPrinterNameHook = [this] { return Printer()->printerName(); };
    DebenuPDFLibraryDLL1311::PrintHook = [this](const DebenuPDFLibraryDLL1311::PrintJob& job) {
        return PrintPages(Printer(), job.pages, job.title);
    };
}

// Clearing the static hooks stops the PDF layer from calling into a destroyed dialog.
TExportDialog::~TExportDialog() {
    DebenuPDFLibraryDLL1311::DefaultPrinterNameHook = nullptr;
    DebenuPDFLibraryDLL1311::PrintHook = nullptr;
}

void TExportDialog::Build() {
    PanelExport = Make<TPanel>(Form, QStringLiteral("PanelExport"));
    PanelExport->setAttribute(Qt::WA_StyledBackground);
    PanelExport->setProperty("Tag", 1);
    // The selectors use the object names given to Make, so renaming PanelExport, Label19 or
    // LabelExportFolder loses their styling.
    PanelExport->setStyleSheet(QStringLiteral(
        "#PanelExport { background: white; border: 1px solid #cfd6e2; border-radius: 10px; }"
        "#Label19 { font-size: 13pt; font-weight: bold; }"
        "#LabelExportFolder { color: #4a5568; }"));
    PanelExport->resize(460, 360);
    // The panel stays hidden until Open passes it to the form.
    PanelExport->hide();
    // However it is opened, it shows centred with the folder it will write to.
    PanelExport->installEventFilter(this);

    auto* grid = new QGridLayout(PanelExport);
    grid->setContentsMargins(24, 18, 24, 20);
    grid->setVerticalSpacing(10);
    grid->setHorizontalSpacing(16);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(0, 190);
    grid->setColumnMinimumWidth(1, 190);
    auto* title = Make<TLabel>(PanelExport, QStringLiteral("Label19"));
    title->setText(QStringLiteral("Export"));
    grid->addWidget(title, 0, 0, 1, 2);

    auto* formatLabel = Make<TLabel>(PanelExport, QStringLiteral("Label20"));
    formatLabel->setText(QStringLiteral("Format"));
    ComboBox20 = Make<TComboBox>(PanelExport, QStringLiteral("ComboBox20"));
    // Button39Click picks the writer by comparing these texts, so changing an item text breaks
    // that format's export.
    ComboBox20->addItems({QStringLiteral("PDF"), QStringLiteral("EXCEL"), QStringLiteral("TEXT")});
    ComboBox20->setCurrentIndex(0);
    grid->addWidget(formatLabel, 1, 0);
    grid->addWidget(ComboBox20, 1, 1);

    CheckBox21 = Make<TCheckBox>(PanelExport, QStringLiteral("CheckBox21"));
    // CheckBox21 means show the PDF in the file manager, CheckBox23 means print it, and CheckBox24
    // means open the saved file; CheckBox24 is also passed on as the writers' option flag.
    CheckBox21->setChecked(true);
    CheckBox23 = Make<TCheckBox>(PanelExport, QStringLiteral("CheckBox23"));
    CheckBox24 = Make<TCheckBox>(PanelExport, QStringLiteral("CheckBox24"));
    grid->addWidget(CheckBox21, 2, 0, 1, 2);
    grid->addWidget(CheckBox23, 3, 0, 1, 2);
    grid->addWidget(CheckBox24, 4, 0, 1, 2);
    // Passwords of site accounts go into a file only when asked for.
    CheckBoxSecrets = Make<TCheckBox>(PanelExport, QStringLiteral("CheckBoxExportSecrets"));
    CheckBoxSecrets->setChecked(false);
    // The passwords box stays hidden except on the flist page, and its value counts only while it
    // is visible and checked.
    CheckBoxSecrets->hide();
    grid->addWidget(CheckBoxSecrets, 5, 0, 1, 2);

    SpeedButton20 = Make<TSpeedButton>(PanelExport, QStringLiteral("SpeedButton20"));
    SpeedButton20->setText(QStringLiteral("Change directory"));
    auto* printerButton = Make<TSpeedButton>(PanelExport, QStringLiteral("SpeedButton19"));
    printerButton->setText(QStringLiteral("Printer options"));
    // The casts give the initializer list a single element type.
    for (QToolButton* b : {static_cast<QToolButton*>(SpeedButton20), static_cast<QToolButton*>(printerButton)})
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    grid->addWidget(SpeedButton20, 6, 0);
    grid->addWidget(printerButton, 6, 1);
    FolderLabel = Make<TLabel>(PanelExport, QStringLiteral("LabelExportFolder"));
    FolderLabel->setWordWrap(true);
    FolderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(FolderLabel, 7, 0, 1, 2);

    auto* exportButton = Make<TButton>(PanelExport, QStringLiteral("Button39"));
    exportButton->setText(QStringLiteral("Export"));
    exportButton->setDefault(true);
    auto* closeButton = Make<TButton>(PanelExport, QStringLiteral("Button40"));
    closeButton->setText(QStringLiteral("Close"));
    grid->addWidget(closeButton, 8, 0);
    grid->addWidget(exportButton, 8, 1);
    // Row 7, the folder label, takes the spare height, which keeps the two buttons at the bottom.
    grid->setRowStretch(7, 1);

    connect(exportButton, &QPushButton::clicked, this, [this] { Button39Click(); });
    // When the form's current dialog tag is 1, closing goes through the form's Panel6Click;
    // otherwise the panel is only hidden.
    connect(closeButton, &QPushButton::clicked, this, [this] {
        if (Form->DialogTag() == 1) Form->Panel6Click();
        else PanelExport->hide();
    });
    connect(SpeedButton20, &QToolButton::clicked, this, [this] { SpeedButton20Click(); });
    // The list menu may set the folder straight into the button's TagString.
    SpeedButton20->installEventFilter(this);
    connect(printerButton, &QToolButton::clicked, this, [this] { SpeedButton19Click(); });
    // This is the starting folder; Open replaces it with the page's folder each time.
    SetFolder(Paths::ExportRoot());
}

// The folder is a dynamic property, so any code that sets TagString changes where exports go, and
// the event filter updates the label to match.
QString TExportDialog::Folder() const { return SpeedButton20->property("TagString").toString(); }

void TExportDialog::SetFolder(const QString& folder) { SpeedButton20->setProperty("TagString", folder); }

// The printer is created once, at high resolution. The set-up dialog, the default-printer-name
// hook and the print hook all use this one QPrinter, so choices made in set-up carry over to
// prints.
QPrinter* TExportDialog::Printer() {
    if (!PrinterSetup) PrinterSetup = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return PrinterSetup.get();
}

void TExportDialog::Open() {
    SetFolder(ExportFiles::FolderFor(Form->CurrentPage));
    // The passwords box is unchecked on every open, so an earlier choice never carries over to
    // another export.
    CheckBoxSecrets->setChecked(false);
    CheckBoxSecrets->setVisible(Form->CurrentPage == QLatin1String("flist"));
    Form->OpenDialogPanel(PanelExport, 1);
}

bool TExportDialog::eventFilter(QObject* watched, QEvent* event) {
    // Any dynamic property change on the button refreshes the label, not only a change to
    // TagString.
    if (watched == SpeedButton20 && event->type() == QEvent::DynamicPropertyChange)
        FolderLabel->setText(QDir::toNativeSeparators(Folder()));
    if (watched == PanelExport && event->type() == QEvent::Show) {
        FolderLabel->setText(QDir::toNativeSeparators(Folder()));
        // The panel is centred, but its top is never less than 40 pixels down: a form 500 tall
        // gives (500-360)/2 = 70, while one 400 tall gives 20, which becomes 40.
        PanelExport->move((Form->width() - PanelExport->width()) / 2,
                          std::max(40, (Form->height() - PanelExport->height()) / 2));
    }
    // The base filter is always called, so no event is swallowed here.
    return QObject::eventFilter(watched, event);
}

bool TExportDialog::ListTable(const QString& pageKey, ExportTable* table) {
    static const QMap<QString, QString> links = {{QStringLiteral("flist"), QStringLiteral("LinkGDS2Feeders")},
                                                 {QStringLiteral("plist"), QStringLiteral("LinkGDS1Plugs")},
                                                 {QStringLiteral("rlist"), QStringLiteral("LinkGDS3Reports")}};
    // An unknown key gives a null name, with which findChild would match any link, so the
    // empty-name test is what rejects it.
    const auto* link = Form->findChild<TLinkGridToDataSource*>(links.value(pageKey));
    if (!link || links.value(pageKey).isEmpty()) return false;
    *table = ExportTableFromLink(link, ExportTitle(), CheckBoxSecrets->isVisible() && CheckBoxSecrets->isChecked());
    return true;
}

// The list's name and the moment it was written: "My plugs, 12/12/2026 21:04".
QString TExportDialog::ExportTitle() const {
    // Without a header label or header text, the title is only the time. An unlisted language
    // falls back to the en_GB short date-time format.
    const auto* header = Form->Ctl<QLabel>(QStringLiteral("LabelHeader"));
    static const QMap<QString, QString> locales = {{QStringLiteral("RO"), QStringLiteral("ro_RO")},
                                                   {QStringLiteral("EN"), QStringLiteral("en_GB")},
                                                   {QStringLiteral("DE"), QStringLiteral("de_DE")},
                                                   {QStringLiteral("FR"), QStringLiteral("fr_FR")}};
    const QLocale locale(locales.value(Form->CurrentLanguage, QStringLiteral("en_GB")));
    const QString when = locale.toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    const QString name = header ? header->text().trimmed() : QString();
    return name.isEmpty() ? when : name + QStringLiteral(", ") + when;
}

void TExportDialog::Button39Click() {
    const QDateTime now = QDateTime::currentDateTime();
    const QString format = ComboBox20->currentText();
    const QString key = Form->CurrentPage;
    const QString prefix = ExportFiles::Prefix(key);
    ExportTable table;
    // A page without a prefix, or a missing or failing table source, shows the nofunction message
    // and writes nothing.
    if (prefix.isEmpty() || !TableSource || !TableSource(key, &table)) {
        Form->ShowModalMessage(Form->MessageText(QStringLiteral("nofunction")));
        return;
    }
    // The time is taken once at the click; PrepareTarget adds the extension.
    const QString base = prefix + ExportFiles::TimeStamp(now);
    const QString folder = Folder();
    const bool option = CheckBox24->isChecked();
    // The writer captures by value so it can still run later inside the fetch callback. A format
    // text matching none of the three writes nothing.
    const auto write = [this, format, base, folder, option](const ExportTable& t) {
        if (format == QLatin1String("EXCEL")) ExportToExcel(t, base, folder, option);
        else if (format == QLatin1String("PDF")) ExportToPdf(t, base, folder, option);
        else if (format == QLatin1String("TEXT")) ExportToText(t, base, folder, option);
    };
    // The list on screen may be one page of several: the file gets the whole list.
    TListPages* lists = Form->Lists;
    const TLinkGridToDataSource* link = lists ? lists->LinkFor(key) : nullptr;
    // The whole list is fetched only when its total is larger than the rows already collected. In
    // that case the file is written later, and this method returns before it exists.
    if (lists && link && lists->TotalFor(key) > table.RowCount()) {
        const QString title = table.title;
        const bool secrets = CheckBoxSecrets->isVisible() && CheckBoxSecrets->isChecked();
        // The callback returns at once if the dialog was destroyed before the fetch finished.
        QPointer<TExportDialog> self(this);
        // Title and passwords flag are captured now, so changing the header or the box during the
        // fetch does not affect the file.
        lists->FetchWholeList(key, [self, link, title, secrets, write](std::shared_ptr<TClientDataSet1> all) {
            if (!self) return;
            // A null dataset means the fetch failed: an alert is shown and no file is written.
            if (!all) {
                self->Form->ShowMessageBar(QStringLiteral("alert"), self->Form->MessageText(QStringLiteral("actnewer6")));
                return;
            }
            // The clone binds the link's columns to the full dataset. It is owned here and freed
            // once the table is built.
            std::unique_ptr<TLinkGridToDataSource> copy(link->CloneFor(all.get(), nullptr));
            write(ExportTableFromLink(copy.get(), title, secrets));
        });
        return;
    }
    write(table);
}

void TExportDialog::ShowSaveError(const ExportResult& result) {
    QString text = Form->MessageText(QStringLiteral("ErrorSaveExport"));
    if (text.isEmpty()) text = QStringLiteral("The file could not be saved.");
    // The reason is appended in parentheses, for example: The file could not be saved. (cannot
    // start the workbook).
    text += QStringLiteral(" (") + result.error + QLatin1Char(')');
    Form->ShowMessageBar(QStringLiteral("alert"), text);
}

// Every saved file says where it went; a click on the message opens its folder.
void TExportDialog::ShowSaved(const ExportResult& result) {
    // The native path fills the message's placeholder, and the folder's URL is passed along with
    // the message.
    Form->ShowTimedMessage(QStringLiteral("default"),
                           FormatText(Form->MessageText(QStringLiteral("ExportSavedTo")), {QDir::toNativeSeparators(result.path)}),
                           8, QUrl::fromLocalFile(QFileInfo(result.path).absolutePath()).toString());
}

// A saved spreadsheet or text file: said where, and opened when asked.
void TExportDialog::AfterSave(const ExportResult& result) {
    ShowSaved(result);
    // Only CheckBox24 decides whether the file is also opened; CheckBox21 and CheckBox23 apply
    // only to PDFs.
    if (!CheckBox24->isChecked()) return;
    if (OpenFileHook) OpenFileHook(result.path);
    else QDesktopServices::openUrl(QUrl::fromLocalFile(result.path));
}

ExportResult TExportDialog::ExportToExcel(const ExportTable& table, const QString& baseName, const QString& folder,
                                          bool option) {
    // LastResult is set on failure too, so it always holds the outcome of the latest export.
    LastResult = ::ExportToExcel(table, baseName, folder, option);
    if (!LastResult.ok) ShowSaveError(LastResult);
    else AfterSave(LastResult);
    return LastResult;
}

ExportResult TExportDialog::ExportToText(const ExportTable& table, const QString& baseName, const QString& folder,
                                         bool option) {
    LastResult = ::ExportToText(table, baseName, folder, option);
    if (!LastResult.ok) ShowSaveError(LastResult);
    else AfterSave(LastResult);
    return LastResult;
}

ExportResult TExportDialog::ExportToPdf(const ExportTable& table, const QString& baseName, const QString& folder,
                                        bool option) {
    // The boxes are read before writing. The callback reports the save first, then shows, opens
    // and prints the file in that order.
    const bool show = CheckBox21->isChecked(), print = CheckBox23->isChecked(), open = CheckBox24->isChecked();
    LastResult = ::ExportToPdf(table, baseName, folder, option, [&](PDFEngine& engine, const ExportResult& saved) {
        ShowSaved(saved);
        if (show) ShowInFileManager(saved.path);
        if (open) {
            if (OpenFileHook) OpenFileHook(saved.path);
            else QDesktopServices::openUrl(QUrl::fromLocalFile(saved.path));
        }
        // A failed print only shows an alert; the save result stays as returned.
        if (print && !engine.Print()) {
            QString text = Form->MessageText(QStringLiteral("ErrorPrintPDF"));
            if (text.isEmpty()) text = QStringLiteral("The document could not be printed.");
            Form->ShowMessageBar(QStringLiteral("alert"), text);
        }
    });
    // A PDF failure shows a timed message without the error detail that the other formats append.
    if (!LastResult.ok) Form->ShowTimedMessage(QStringLiteral("default"), Form->MessageText(QStringLiteral("ErrorSavePDF")), 4);
    return LastResult;
}

void TExportDialog::SpeedButton20Click() {
    const QString caption = Form->MessageText(QStringLiteral("SelectDir"));
    const QString chosen = ChooseFolderHook ? ChooseFolderHook(caption, Folder())
                                            : QFileDialog::getExistingDirectory(Form->DialogParent(), caption, Folder());
    // An empty answer means the chooser was cancelled, and the folder stays as it was.
    if (chosen.isEmpty()) return;
    SetFolder(chosen);
    // The folder is remembered per page, so the next Open of that page starts there.
    ExportFiles::RememberFolder(Form->CurrentPage, chosen);
}

void TExportDialog::SpeedButton19Click() {
    if (PrinterSetupHook) return PrinterSetupHook();
    QPrintDialog dialog(Printer(), Form->DialogParent());
    dialog.setObjectName(QStringLiteral("PrinterSetupDialog1"));
    // The set-up dialog's outcome is not checked; whatever the dialog leaves in Printer() is what
    // later prints use.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.exec();
}
