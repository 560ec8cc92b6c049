// The export dialog inside the window: its controls, default folders, the
// list on screen read through its grid link, the messages after saving, the
// file manager call and printing every page through Qt's print support.
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

#include "ExportFixtures.h"
#include "app/Unit1.h"
#include "support/RealInput.h"
#include "config/Config.h"
#include "export/ExportDialog.h"
#include "i18n/Translater.h"
#include "lists/ClientDataSet1.h"
#include "lists/GridLink.h"
#include "lists/ListPages.h"
#include "lists/ListTables.h"
#include "app/Globals.h"
#include "support/RecordingServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace ExportFixtures;

namespace {

// Fills the feeders table with n rows: id, name with diacritics, type, fuser, fpass, atherror.
void FillFeeders(TForm1& form, int n) {
    TClientDataSet1* ds = form.FeedersDS;
    SetupListTable(ds);
    for (int i = 1; i <= n; ++i) {
        QVector<QVariant> row(ds->FieldCount());
        row[ds->FieldIndex("id")] = i;
        row[ds->FieldIndex("name")] = QStringLiteral("Cont ș%1").arg(i);
        row[ds->FieldIndex("type")] = QStringLiteral("olx.ro");
        row[ds->FieldIndex("fuser")] = QStringLiteral("user%1@example.ro").arg(i);
        row[ds->FieldIndex("fpass")] = QStringLiteral("p%1").arg(i);
        // atherror alternates between 1 and 0, so row 3 gets 1, which is the last field the
        // spreadsheetTextAndDoc test expects on the CSV line for id 3.
        row[ds->FieldIndex("atherror")] = i % 2;
        ds->AppendRow(row);
    }
}

// Only plain files are listed, so a subfolder the export creates is not counted; the tests use
// this to check that nothing, or exactly two files, were written.
QStringList FilesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files); }

}  // namespace

// Each test builds its own TForm1; the three lists collect what the dialog's static hooks and the
// form's message box hook receive, so the tests can check which paths were shown, opened or
// reported without real windows appearing.
class TestExportDialog : public QObject {
    Q_OBJECT
    QStringList shown, opened, boxes;
    // The directory lives as long as the test object, so the settings file written by one form can
    // still be read by the next form in chosenFolderIsRemembered.
    QTemporaryDir settings;   // a chosen folder is remembered beside the settings file

private slots:
    // Pointing the config at a temporary file keeps folders chosen during the run out of any real
    // settings file.
    void initTestCase() { SetConfigPath(settings.filePath(QStringLiteral("main_conf.ini"))); }
    void cleanupTestCase() { SetConfigPath(QString()); }
    void init() {
        shown.clear();
        opened.clear();
        boxes.clear();
        // The hooks are static and capture this, so they are set again before every test and reset
        // to null in cleanup, which keeps them from outliving this test object.
        TExportDialog::ShowInFileManagerHook = [this](const QString& p) { shown << p; };
        TExportDialog::OpenFileHook = [this](const QString& p) { opened << p; };
    }
    void cleanup() {
        TExportDialog::ShowInFileManagerHook = nullptr;
        TExportDialog::OpenFileHook = nullptr;
    }

    void controlsAndDefaultFolders() {
        TForm1 form;
        auto* combo = form.Ctl<QComboBox>("ComboBox20");
        QVERIFY(combo);
        // The class name is compared as well, so a plain QComboBox in that place fails the test.
        QCOMPARE(combo->metaObject()->className(), "TComboBox");
        QCOMPARE(combo->currentText(), QStringLiteral("PDF"));
        // Only formats that write a file are offered.
        QCOMPARE(combo->count(), 3);
        // DOC is checked by name because it is the format that would not write a file.
        QCOMPARE(combo->findText(QStringLiteral("DOC")), -1);
        QVERIFY(form.Ctl<QAbstractButton>("CheckBox21")->isChecked());
        QVERIFY(!form.Ctl<QAbstractButton>("CheckBox23")->isChecked());
        QVERIFY(!form.Ctl<QAbstractButton>("CheckBox24")->isChecked());
        for (const char* n : {"Label19", "Label20", "SpeedButton19", "SpeedButton20", "Button39", "Button40"})
            QVERIFY2(form.Ctl(QLatin1String(n)), n);

        // Default folders are relative to the working directory: exports plus feeders, plugs or
        // report, depending on the list key.
        const QString here = QDir::currentPath();
        const QList<QPair<QString, QString>> cases = {{"flist", here + "/exports/feeders"},
                                                      {"plist", here + "/exports/plugs"},
                                                      {"rlist", here + "/exports/report"}};
        // For each list, opening the dialog must put the same folder in the exporter, in
        // SpeedButton20's TagString property and, with native separators, in the label; DialogTag
        // 1 marks the open dialog, and Panel6Click must hide the panel before the next key.
        for (const auto& [key, folder] : cases) {
            form.CurrentPage = key;
            form.Exporter->Open();
            QCOMPARE(form.Exporter->Folder(), folder);
            QCOMPARE(form.Ctl("SpeedButton20")->property("TagString").toString(), folder);
            QCOMPARE(form.DialogTag(), 1);
            QCOMPARE(form.Ctl<QLabel>("LabelExportFolder")->text(), QDir::toNativeSeparators(folder));
            QVERIFY(!form.Ctl("PanelExport")->isHidden());
            // Passwords can be asked for only where the list has them, and never by default.
            QCOMPARE(form.Ctl("CheckBoxExportSecrets")->isVisibleTo(form.Ctl("PanelExport")), key == QLatin1String("flist"));
            QVERIFY(!form.Ctl<QAbstractButton>("CheckBoxExportSecrets")->isChecked());
            form.Panel6Click();
            QVERIFY(form.Ctl("PanelExport")->isHidden());
        }
    }

    // flistmanage has no export prefix, so each of the three formats must end in the nofunction
    // message and leave the folder empty.
    void otherPagesSayNoFunction() {
        TForm1 form;
        form.MessageBoxHook = [this](const QString& t) { boxes << t; };
        QTemporaryDir dir;
        form.CurrentPage = QStringLiteral("flistmanage");
        form.Exporter->Open();
        form.Exporter->SetFolder(dir.path());
        for (const QString& format : {"PDF", "EXCEL", "TEXT"}) {
            form.Ctl<QComboBox>("ComboBox20")->setCurrentText(format);
            // The result of Click is checked, so a missing or unreachable Button39 fails the test
            // instead of passing silently.
            QVERIFY(RealInput::Click(&form, QStringLiteral("Button39")));
        }
        QCOMPARE(boxes.size(), 3);
        QCOMPARE(boxes.first(), form.MessageText("nofunction"));
        // Without this check, an empty message would match an empty MessageText lookup and the
        // comparison would pass.
        QVERIFY(!boxes.first().isEmpty());
        QVERIFY(FilesIn(dir.path()).isEmpty());
    }

    void pdfOfTheFeedersListShownAndPrinted() {
        TForm1 form;
        QTemporaryDir dir;
        // With 100 rows the PDF is expected to take exactly three pages, both as the export's own
        // page count and in the printed copy.
        FillFeeders(form, 100);
        QVERIFY(form.ShowPage(QStringLiteral("flist")));
        QVERIFY(!form.Ctl<QLabel>("LabelHeader")->text().isEmpty());
        form.Exporter->Open();
        // The folder does not exist yet, so the export has to create both levels itself.
        const QString folder = dir.filePath(QStringLiteral("exports/feeders"));   // not there yet
        form.Exporter->SetFolder(folder);
        // CheckBox23 is assumed to turn on printing here, since the printed copy is checked below;
        // the printer writes to a PDF file so that pdftotext and pdfinfo can read it.
        form.Ctl<QAbstractButton>("CheckBox23")->setChecked(true);
        const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
        form.Exporter->Printer()->setOutputFormat(QPrinter::PdfFormat);
        form.Exporter->Printer()->setOutputFileName(printed);

        QVERIFY(RealInput::Click(&form, QStringLiteral("Button39")));
        const ExportResult r = form.Exporter->LastResult;
        QVERIFY2(r.ok, qPrintable(r.error));
        // The name is the list prefix, then a zero-padded day.month.year_hhmmss stamp, then the
        // extension.
        QVERIFY(QFileInfo(r.path).fileName().contains(
            QRegularExpression(QStringLiteral("^FEEDERS-\\d\\d\\.\\d\\d\\.\\d{4}_\\d{6}\\.pdf$"))));
        QCOMPARE(QFileInfo(r.path).absolutePath(), QFileInfo(folder).absoluteFilePath());
        // The message says where the file is.
        QVERIFY2(form.Ctl<QLabel>("Label40")->text().contains(QDir::toNativeSeparators(r.path)),
                 qPrintable(form.Ctl<QLabel>("Label40")->text()));
        // The PDF is shown once in the file manager and is not opened, because CheckBox24, which
        // the CSV case below uses to open the file, is still off.
        QCOMPARE(shown, QStringList{r.path});
        QVERIFY(opened.isEmpty());

        // The grid's columns and rows, through the list's grid link.
        QCOMPARE(r.pages, 3);
        const QString text = PdfText(r.path);
        QVERIFY(text.contains(QStringLiteral("Cont ș100")));
        QVERIFY(text.contains(QStringLiteral("user1@example.ro")));
        QVERIFY(!text.contains(QStringLiteral("p100")));   // no passwords unless asked for
        // The title names the list and when it was written.
        QVERIFY2(text.contains(form.Ctl<QLabel>("LabelHeader")->text()), qPrintable(text.left(200)));
        // Only the year is matched, because the full timestamp could move on between the export
        // and this check.
        QVERIFY2(text.contains(QString::number(QDate::currentDate().year())), qPrintable(text.left(200)));
        // Every page printed, with the same text.
        QCOMPARE(PdfInfo(printed).value("Pages").toInt(), 3);
        // The list shows the highest id first, so the last page ends with id 1.
        QVERIFY(PdfText(printed, 1).contains(QStringLiteral("Cont ș100")));
        // Page 3 is read on its own to prove that the printer also output the last page, which
        // holds the lowest ids, and not only the first.
        const QString printedText = PdfText(printed, 3);
        QVERIFY2(printedText.contains(QStringLiteral("user1@example.ro")), qPrintable(printedText.left(300)));

        // A second export within the same second keeps the first file.
        QVERIFY(RealInput::Click(&form, QStringLiteral("Button39")));
        QVERIFY(form.Exporter->LastResult.ok);
        QVERIFY(form.Exporter->LastResult.path != r.path);
        QCOMPARE(FilesIn(folder).size(), 2);
    }

    // A plain file named exports makes the chosen folder impossible to create, so every format
    // must fail to save.
    void failedPdfSaveShowsTheErrorAndNothingElse() {
        TForm1 form;
        QTemporaryDir dir;
        FillFeeders(form, 2);
        form.CurrentPage = QStringLiteral("flist");
        QFile blocker(dir.filePath(QStringLiteral("exports")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        form.Exporter->Open();
        form.Exporter->SetFolder(blocker.fileName());
        QVERIFY(RealInput::Click(&form, QStringLiteral("Button39")));
        QVERIFY(!form.Exporter->LastResult.ok);
        // For the PDF the label holds exactly the ErrorSavePDF text, while the spreadsheet message
        // below only has to start with ErrorSaveExport, so it may add details after it.
        QCOMPARE(form.Ctl<QLabel>("Label40")->text(), form.MessageText("ErrorSavePDF"));
        QVERIFY(shown.isEmpty());
        // The spreadsheet says so too.
        form.Ctl<QComboBox>("ComboBox20")->setCurrentText("EXCEL");
        QVERIFY(RealInput::Click(&form, QStringLiteral("Button39")));
        QVERIFY(!form.Exporter->LastResult.ok);
        QVERIFY(form.Ctl<QLabel>("Label40")->text().startsWith(form.MessageText("ErrorSaveExport")));
    }

    void spreadsheetTextAndDoc() {
        TForm1 form;
        QTemporaryDir dir;
        FillFeeders(form, 3);
        form.CurrentPage = QStringLiteral("flist");
        form.Exporter->Open();
        form.Exporter->SetFolder(dir.path());
        auto* combo = form.Ctl<QComboBox>("ComboBox20");
        combo->setCurrentText("EXCEL");
        QVERIFY(RealInput::Click(&form, QStringLiteral("Button39")));
        QVERIFY2(form.Exporter->LastResult.ok, qPrintable(form.Exporter->LastResult.error));
        QVERIFY(form.Exporter->LastResult.path.endsWith(".xlsx"));
        // Opening and showing the file are separate: with CheckBox24 still off, the spreadsheet is
        // neither shown nor opened.
        QVERIFY(shown.isEmpty());   // showing the file is for the PDF
        QVERIFY(form.Ctl<QLabel>("Label40")->text().contains(QDir::toNativeSeparators(form.Exporter->LastResult.path)));

        combo->setCurrentText("TEXT");
        form.Ctl<QAbstractButton>("CheckBox24")->setChecked(true);
        QVERIFY(RealInput::Click(&form, QStringLiteral("Button39")));
        // The lines are split on LF only, so each keeps its CR, and the last LF leaves an empty
        // fifth piece.
        const QString csv = form.Exporter->LastResult.path;
        QVERIFY(csv.endsWith(".csv"));
        QCOMPARE(opened, QStringList{csv});
        const auto csvLines = [](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll().split('\n') : QList<QByteArray>();
        };
        QList<QByteArray> lines = csvLines(csv);
        QCOMPARE(lines.size(), 5);   // header, three rows, and the end of the last line
        QVERIFY(lines[0].startsWith("\xEF\xBB\xBF"));   // UTF-8 mark for spreadsheet programs
        // In the order the list shows: highest id first; no password, no empty action column.
        QCOMPARE(lines[1], QByteArray("3,Cont ș3,olx.ro,user3@example.ro,1\r"));

        // Asked for on purpose, the passwords are written.
        form.CurrentPage = QStringLiteral("flist");
        // The dialog is opened again, which resets the folder to the list's default, so the folder
        // is set again before the secrets checkbox is clicked.
        form.Exporter->Open();
        form.Exporter->SetFolder(dir.path());
        QVERIFY(RealInput::Click(&form, QStringLiteral("CheckBoxExportSecrets")));
        QVERIFY(form.Ctl<QAbstractButton>("CheckBoxExportSecrets")->isChecked());
        QVERIFY(RealInput::Click(&form, QStringLiteral("Button39")));
        lines = csvLines(form.Exporter->LastResult.path);
        // The password p3 now sits between fuser and atherror, while the empty action column is
        // still left out.
        QCOMPARE(lines[1], QByteArray("3,Cont ș3,olx.ro,user3@example.ro,p3,1\r"));
    }

    // The list on screen is one page of three: the file holds all 120 rows,
    // fetched page after page with the list's search.
    void wholeListOverSeveralPages() {
        // RecordingServer answers requests in the order its answers were queued and records each
        // request, so the test can check the page numbers and search term afterwards.
        RecordingServer srv;
        ApiBaseUrl = srv.baseUrl("api/");
        const auto page = [](int from, int to) {
            QJsonArray data;
            for (int i = from; i >= to; --i)
                data.append(QJsonObject{{"id", i}, {"name", QStringLiteral("Cont ș%1").arg(i)}, {"type", "olx.ro"},
                                        {"fuser", QStringLiteral("user%1@example.ro").arg(i)}, {"fpass", "x"}, {"atherror", 0}});
            return QJsonDocument(QJsonObject{{"total", 120}, {"data", data}}).toJson(QJsonDocument::Compact);
        };
        // Each answer reports a total of 120; the three pages hold ids 120..71, 70..21 and 20..1,
        // that is 50, 50 and 20 rows, in descending order.
        srv.enqueue(ScriptedAnswer::json(200, page(120, 71)));
        srv.enqueue(ScriptedAnswer::json(200, page(70, 21)));
        srv.enqueue(ScriptedAnswer::json(200, page(20, 1)));
        TForm1 form;
        QTemporaryDir dir;
        FillFeeders(form, 50);
        // A total of 120 against the 50 rows loaded on screen makes the export fetch the whole
        // list from the server instead of writing the visible rows.
        form.Lists->FeedersTotal = 120;
        form.ListSearch[QStringLiteral("flist")] = QStringLiteral("ș");
        QVERIFY(form.ShowPage(QStringLiteral("flist")));
        form.Exporter->Open();
        form.Exporter->SetFolder(dir.path());
        form.Ctl<QComboBox>("ComboBox20")->setCurrentText("TEXT");
        QVERIFY(RealInput::Click(&form, QStringLiteral("Button39")));
        // Fetching goes over the network, so the result is polled for up to ten seconds instead of
        // being read right after the click.
        QTRY_VERIFY_WITH_TIMEOUT(form.Exporter->LastResult.ok, 10000);
        QCOMPARE(srv.count(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(srv.at(i).relPath(), QByteArray("api/feeders"));
            // The first query field must be the page number, 1, 2 and 3 in the order of the
            // requests.
            QCOMPARE(srv.at(i).queryFields().first(), qMakePair(QByteArray("page"), QByteArray::number(i + 1)));
            // Every request carries the list's search term set above, percent-encoded as UTF-8.
            QVERIFY(srv.at(i).rawQuery.contains("search=%C8%99"));
        }
        QFile f(form.Exporter->LastResult.path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        // The header, 120 rows and the empty piece after the last LF give 122; lines[120] is the
        // 120th data row, which is id 1.
        QCOMPARE(lines.size(), 122);   // header, 120 rows, the end of the last line
        QVERIFY(lines[1].startsWith("120,"));
        QVERIFY(lines[120].startsWith("1,"));
        // The fetched rows go only into the file; the dataset still holds the 50 rows FillFeeders
        // put there.
        QCOMPARE(form.FeedersDS->RecordCount(), 50);   // the list on screen is left as it was
    }

    void folderChooser() {
        TForm1 form;
        QString caption, start;
        form.Exporter->Open();
        form.Exporter->SetFolder(QStringLiteral("/tmp/a"));
        // The hook stands in for the native folder dialog; returning an empty string counts as
        // cancelling, so the folder must stay as it was.
        form.Exporter->ChooseFolderHook = [&](const QString& c, const QString& s) { caption = c; start = s; return QString(); };
        QVERIFY(RealInput::Click(&form, QStringLiteral("SpeedButton20")));
        QCOMPARE(caption, form.MessageText("SelectDir"));
        QCOMPARE(start, QStringLiteral("/tmp/a"));
        QCOMPARE(form.Exporter->Folder(), QStringLiteral("/tmp/a"));   // cancelled: unchanged
        form.Exporter->ChooseFolderHook = [](const QString&, const QString&) { return QStringLiteral("/tmp/b"); };
        QVERIFY(RealInput::Click(&form, QStringLiteral("SpeedButton20")));
        QCOMPARE(form.Exporter->Folder(), QStringLiteral("/tmp/b"));
    }

    // The folder chosen for a list is where its next export dialog starts, in
    // this run and the next; the other lists keep their defaults.
    void chosenFolderIsRemembered() {
        const QString here = QDir::currentPath();
        {
            TForm1 form;
            form.CurrentPage = QStringLiteral("plist");
            form.Exporter->Open();
            form.Exporter->ChooseFolderHook = [](const QString&, const QString&) { return QStringLiteral("/srv/ads"); };
            QVERIFY(RealInput::Click(&form, QStringLiteral("SpeedButton20")));
            form.Panel6Click();
            form.Exporter->Open();
            QCOMPARE(form.Exporter->Folder(), QStringLiteral("/srv/ads"));
            form.Panel6Click();
        }
        TForm1 next;
        next.CurrentPage = QStringLiteral("plist");
        next.Exporter->Open();
        QCOMPARE(next.Exporter->Folder(), QStringLiteral("/srv/ads"));
        next.Panel6Click();
        next.CurrentPage = QStringLiteral("rlist");
        next.Exporter->Open();
        // The rlist dialog was never given a folder, so it must still start at its default.
        QCOMPARE(next.Exporter->Folder(), here + QStringLiteral("/exports/report"));
    }
};

QTEST_MAIN(TestExportDialog)
#include "tst_export_dialog.moc"
