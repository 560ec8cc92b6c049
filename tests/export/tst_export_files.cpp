// Spreadsheet and CSV exports read back with outside readers (openpyxl,
// Python's csv module), and the file naming and folder handling shared by
// every export format.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "ExportFixtures.h"
#include "export/ExcelExport.h"
#include "export/ExportFiles.h"
#include "export/PdfExport.h"

using namespace ExportFixtures;

namespace {

// Reads a workbook with openpyxl: every cell (value and type) and the widths of columns A to G.
QJsonObject ReadWorkbook(const QString& path) {
    // The script prints a single JSON object; each cell gives its value and its Python type name
    // (int for numbers, NoneType for empty cells), and a column without a custom width comes out
    // as JSON null.
    const QString script = QStringLiteral(R"PY(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
rows = [[{"v": c.value, "t": type(c.value).__name__} for c in r] for r in ws.iter_rows()]
widths = {}
for k in "ABCDEFG":
    d = ws.column_dimensions.get(k)
    widths[k] = d.width if (d is not None and d.customWidth) else None
print(json.dumps({"rows": rows, "widths": widths, "max_row": ws.max_row, "sheets": len(wb.worksheets)}))
)PY");
    // The script is passed with -c and the workbook path becomes sys.argv[1]; if the reader fails,
    // the warning shows Python's error, and an empty output parses to an empty object, so the
    // comparisons fail instead of crashing.
    const Run r = Tool(Python(), {QStringLiteral("-c"), script, path});
    if (r.code != 0) qWarning("openpyxl: %s", r.err.constData());
    return QJsonDocument::fromJson(r.out).object();
}

QJsonArray ReadCsv(const QString& path) {
    // strict=True makes the reader raise on bad quoting, so a malformed file ends with a nonzero
    // exit code and an empty array.
    const QString script = QStringLiteral(R"PY(
import csv, json, sys
with open(sys.argv[1], newline="", encoding="utf-8") as f:
    print(json.dumps(list(csv.reader(f, strict=True))))
)PY");
    const Run r = Tool(Python(), {QStringLiteral("-c"), script, path});
    if (r.code != 0) qWarning("csv: %s", r.err.constData());
    return QJsonDocument::fromJson(r.out).array();
}

using Writer = ExportResult (*)(const ExportTable&, const QString&, const QString&, bool);
// Wraps ExportToPdf in a plain function of the Writer type so that it can sit in the same table as
// the other two writers.
ExportResult Pdf(const ExportTable& t, const QString& b, const QString& f, bool o) { return ExportToPdf(t, b, f, o); }

// The row values index writers[] in WriterOf, so the order 0 xlsx, 1 pdf, 2 csv must match that
// table.
void AddFormats() {
    QTest::addColumn<int>("format");
    QTest::newRow("xlsx") << 0;
    QTest::newRow("pdf") << 1;
    QTest::newRow("csv") << 2;
}
Writer WriterOf(int format) {
    static const Writer writers[] = {&ExportToExcel, &Pdf, &ExportToText};
    return writers[format];
}

}  // namespace

class TestExportFiles : public QObject {
    Q_OBJECT
private slots:
    void namesAndFolders() {
        // Every field is zero-padded; the second case uses single-digit values to check the
        // padding.
        QCOMPARE(ExportFiles::TimeStamp(QDateTime(QDate(2025, 12, 9), QTime(14, 30, 15))), QStringLiteral("09.12.2025_143015"));
        QCOMPARE(ExportFiles::TimeStamp(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))), QStringLiteral("02.01.2026_030405"));
        QCOMPARE(ExportFiles::Prefix("flist"), QStringLiteral("FEEDERS-"));
        QCOMPARE(ExportFiles::Prefix("plist"), QStringLiteral("PLUGS-"));
        QCOMPARE(ExportFiles::Prefix("rlist"), QStringLiteral("REPORTS-"));
        // flistmanage has no prefix, which is the page the dialog test expects to answer with
        // nofunction.
        QCOMPARE(ExportFiles::Prefix("flistmanage"), QString());
        QCOMPARE(ExportFiles::DefaultFolder("flist", "/home/u/z/exports"), QStringLiteral("/home/u/z/exports/feeders"));
        QCOMPARE(ExportFiles::DefaultFolder("plist", "/home/u/z/exports"), QStringLiteral("/home/u/z/exports/plugs"));
        // The folder for rlist is report in the singular, while its file prefix is REPORTS-.
        QCOMPARE(ExportFiles::DefaultFolder("rlist", "/home/u/z/exports"), QStringLiteral("/home/u/z/exports/report"));
    }

    void feedersWorkbook() {
        QTemporaryDir dir;
        const ExportResult r = ExportToExcel(Feeders(3), QStringLiteral("FEEDERS-09.12.2025_143015"), dir.path());
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.path, dir.filePath(QStringLiteral("FEEDERS-09.12.2025_143015.xlsx")));
        const QJsonObject book = ReadWorkbook(r.path);
        // Feeders(3) gives a header row and three data rows, so max_row is 4; rows[2] is id 2,
        // whose atherror is 2 % 3 = 2.
        QCOMPARE(book["max_row"].toInt(), 4);
        const QJsonArray rows = book["rows"].toArray();
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0].toArray()[0].toObject()["v"].toString(), QStringLiteral("ID"));
        QCOMPARE(rows[0].toArray()[4].toObject()["v"].toString(), QStringLiteral("Parolă"));
        const QJsonArray second = rows[2].toArray();
        // id and atherror are number cells, the texts strings, the action column empty.
        QCOMPARE(second[0].toObject()["t"].toString(), QStringLiteral("int"));
        QCOMPARE(second[0].toObject()["v"].toInt(), 2);
        QCOMPARE(second[1].toObject()["v"].toString(), QStringLiteral("Cont 2"));
        QCOMPARE(second[3].toObject()["v"].toString(), QStringLiteral("user2@example.ro"));
        QCOMPARE(second[5].toObject()["t"].toString(), QStringLiteral("int"));
        QCOMPARE(second[5].toObject()["v"].toInt(), 2);
        QCOMPARE(second[6].toObject()["t"].toString(), QStringLiteral("NoneType"));
        // Widths: grid width / 4 for all but the last column. The file stores
        // the width plus the cell padding (17 -> 17.71), which the
        // spreadsheet shows as 17.
        const QJsonObject widths = book["widths"].toObject();
        // Each grid width is divided by four with integer division: 68 gives 17, 150 gives 37
        // (37.5 cut down), 205 gives 51 and 85 gives 21; the 40-wide action column G gets no
        // custom width.
        const int expected[] = {17, 55, 37, 51, 40, 21};
        const char* letters[] = {"A", "B", "C", "D", "E", "F"};
        for (int i = 0; i < 6; ++i) {
            const double w = widths[letters[i]].toDouble();
            // Checking that the whole part equals the expected value and that the excess is below
            // 1 accepts the stored padding, such as 17.71 for 17.
            QVERIFY2(int(w) == expected[i] && w - expected[i] < 1, qPrintable(QStringLiteral("%1: %2").arg(letters[i]).arg(w)));
        }
        QVERIFY(widths["G"].isNull());
    }

    void emptyWorkbookHasTheHeaderRowOnly() {
        QTemporaryDir dir;
        const ExportResult r = ExportToExcel(Feeders(0), QStringLiteral("FEEDERS-x"), dir.path());
        QVERIFY2(r.ok, qPrintable(r.error));
        const QJsonObject book = ReadWorkbook(r.path);
        // With no records the sheet still has the header row, so max_row is 1 and not 0.
        QCOMPARE(book["max_row"].toInt(), 1);
        QCOMPARE(book["rows"].toArray()[0].toArray()[1].toObject()["v"].toString(), QStringLiteral("Nume"));
    }

    void csvQuoting() {
        QTemporaryDir dir;
        ExportTable t;
        t.headers = {QStringLiteral("id"), QStringLiteral("name, full"), QStringLiteral("note")};
        // The rows test a doubled inner quote, a newline inside a cell, a comma inside a cell, a
        // double written as 2.5, and a null cell that is written as nothing before the CRLF.
        t.rows << QList<QVariant>{7, QStringLiteral("Spune \"da\""), QStringLiteral("două\nrânduri")}
               << QList<QVariant>{2.5, QStringLiteral("Öl, Äpfel; Crème brûlée"), QVariant()};
        const ExportResult r = ExportToText(t, QStringLiteral("PLUGS-1"), dir.path());
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(r.path.endsWith(QLatin1String(".csv")));
        QFile f(r.path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A UTF-8 byte-order mark first, so spreadsheet programs read the letters right.
        QCOMPARE(f.readAll(), QByteArray("\xEF\xBB\xBF") + QStringLiteral("id,\"name, full\",note\r\n7,\"Spune \"\"da\"\"\",\"două\nrânduri\"\r\n"
                                             "2.5,\"Öl, Äpfel; Crème brûlée\",\r\n").toUtf8());
        // Python's reader must find exactly three records, since the newline inside quotes does
        // not start a new one.
        const QJsonArray rows = ReadCsv(r.path);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[1].toArray()[1].toString(), QStringLiteral("Spune \"da\""));
        QCOMPARE(rows[1].toArray()[2].toString(), QStringLiteral("două\nrânduri"));
        QCOMPARE(rows[2].toArray()[1].toString(), QStringLiteral("Öl, Äpfel; Crème brûlée"));
    }

    void sameSecondGivesDistinctFiles_data() { AddFormats(); }
    void sameSecondGivesDistinctFiles() {
        QFETCH(int, format);
        QTemporaryDir dir;
        const QString base = QStringLiteral("PLUGS-09.12.2025_143015");
        // Both writes use the same base name; the second must get a -2 before the extension, and
        // the first file's bytes must stay as they were.
        const ExportResult first = WriterOf(format)(Feeders(1), base, dir.path(), false);
        QVERIFY2(first.ok, qPrintable(first.error));
        // The first file's bytes are kept before the second write, so any overwrite shows up in
        // the comparison at the end.
        const QByteArray firstBytes = [&] { QFile f(first.path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        const ExportResult second = WriterOf(format)(Feeders(2), base, dir.path(), false);
        QVERIFY2(second.ok, qPrintable(second.error));
        QVERIFY(first.path != second.path);
        QVERIFY(QFileInfo(second.path).fileName().startsWith(base + QLatin1String("-2.")));
        QFile f(first.path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), firstBytes);
    }

    void missingFolderIsCreated_data() { AddFormats(); }
    void missingFolderIsCreated() {
        QFETCH(int, format);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("exports/feeders"));
        // Both levels of exports/feeders are missing, so the writer has to create the whole chain,
        // and the file must not be empty.
        const ExportResult r = WriterOf(format)(Feeders(2), QStringLiteral("FEEDERS-a"), folder, false);
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(QFileInfo(r.path).isFile());
        QVERIFY(QFileInfo(r.path).size() > 0);
    }

    void pathOutsideLatin1_data() { AddFormats(); }
    void pathOutsideLatin1() {
        QFETCH(int, format);
        QTemporaryDir dir;
        // The folder and file names hold characters outside Latin-1; each format is then read back
        // by its own reader, which should find four rows for xlsx and csv and a single PDF page.
        const QString folder = dir.filePath(QStringLiteral("exportă Ștefan/Łódź/日本"));
        const ExportResult r = WriterOf(format)(Feeders(3), QStringLiteral("FEEDERS-ș"), folder, false);
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(QFileInfo(r.path).isFile());
        QVERIFY(r.path.contains(QStringLiteral("日本/FEEDERS-ș.")));
        if (format == 0) QCOMPARE(ReadWorkbook(r.path)["max_row"].toInt(), 4);
        if (format == 1) QCOMPARE(PdfInfo(r.path).value("Pages"), QStringLiteral("1"));
        if (format == 2) QCOMPARE(ReadCsv(r.path).size(), 4);
    }

    void failedSaveIsReported_data() { AddFormats(); }
    void failedSaveIsReported() {
        QFETCH(int, format);
        QTemporaryDir dir;
        // The "folder" is a file: nothing can be created in it.
        const QString blocker = dir.filePath(QStringLiteral("exports"));
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // Both the blocker itself and a path below it must fail with a non-empty error.
        for (const QString& folder : {blocker, blocker + QStringLiteral("/feeders")}) {
            const ExportResult r = WriterOf(format)(Feeders(1), QStringLiteral("FEEDERS-b"), folder, false);
            QVERIFY(!r.ok);
            QVERIFY(!r.error.isEmpty());
        }
        // After both failures the temporary directory still holds only the blocker, so no partial
        // file was left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{QStringLiteral("exports")});
    }
};

QTEST_GUILESS_MAIN(TestExportFiles)
#include "tst_export_files.moc"
