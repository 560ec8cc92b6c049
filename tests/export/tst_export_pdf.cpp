// PDF exports read back with poppler (pdfinfo, pdftotext): page size,
// information entries, pagination, cut and wrapped cells, letters of the
// program's languages, and the print path handing over every page.
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "ExportFixtures.h"
#include "export/DebenuPDFLibraryDLL1311.h"
#include "export/PDFEngine.h"
#include "export/PdfExport.h"

using namespace ExportFixtures;

namespace {

// Words of a page with their boxes, from pdftotext -bbox.
struct Word {
    QString text;
    // Box corners in PDF points as pdftotext reports them. Smaller y means higher on the page: the
    // tests treat words ending above y 60 as the title.
    double xMin, yMin, xMax, yMax;
    // One-based page of the word, counted from the "<page " lines seen so far; a word before any
    // page line would get 0.
    int page;
};
QList<Word> Words(const QString& path) {
    // "-q" silences messages; "-" sends the bounding-box XHTML to standard output, which is parsed
    // from r.out.
    const Run r = Tool(QStringLiteral("pdftotext"), {QStringLiteral("-q"), QStringLiteral("-bbox"), path, QStringLiteral("-")});
    QList<Word> words;
    int page = 0;
    // Static, so the pattern is built once. It expects the four coordinates in the order pdftotext
    // writes them, and match() takes only the first word element on each line.
    static const QRegularExpression word(
        QStringLiteral(R"RE(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)RE"));
    for (const QString& line : QString::fromUtf8(r.out).split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("<page "))) ++page;
        const auto m = word.match(line);
        if (m.hasMatch())
            words << Word{m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                          m.captured(4).toDouble(), page};
    }
    return words;
}

// 60 tokens of five characters: "x001 x002 ... x060 " (300 characters).
QString Tokens(int count) {
    QString s;
    // Each token is "x" plus a three-digit zero-padded number and a space, 5 characters in all, so
    // token i starts at character 5·(i−1)+1. For example, x050 covers characters 246 to 249.
    for (int i = 1; i <= count; ++i) s += QStringLiteral("x%1 ").arg(i, 3, 10, QLatin1Char('0'));
    return s;
}

}  // namespace

class TestExportPdf : public QObject {
    Q_OBJECT
private slots:
    void documentInformationAndPageSize() {
        QTemporaryDir dir;
        // The file name is the given base name with ".pdf" added, placed in the given folder.
        const ExportResult r = ExportToPdf(Feeders(3), QStringLiteral("FEEDERS-09.12.2025_143015"), dir.path());
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.path, dir.filePath(QStringLiteral("FEEDERS-09.12.2025_143015.pdf")));
        const auto info = PdfInfo(r.path);
        QCOMPARE(info.value("Title"), QStringLiteral("ZANTIRO EXPORT"));
        QCOMPARE(info.value("Author"), QStringLiteral("ZANTIRO"));
        QCOMPARE(info.value("Creator"), QStringLiteral("ZANTIRO"));
        QCOMPARE(info.value("Producer"), QStringLiteral("ZANTIRO"));
        // pdfinfo prints the size in points followed by the name of the paper format it
        // recognises, so only "(A4)" is checked.
        QVERIFY2(info.value("Page size").contains(QLatin1String("(A4)")), qPrintable(info.value("Page size")));
        QCOMPARE(info.value("Pages"), QStringLiteral("1"));
        // Real text: the title, the headers and the records can be extracted.
        const QString text = PdfText(r.path);
        // The title carries the shown and total record counts and the page position.
        QVERIFY(text.contains(QStringLiteral("3 feeders of 3, page 1 of 1")));
        QVERIFY(text.contains(QStringLiteral("Utilizator")));
        QVERIFY(text.contains(QStringLiteral("user3@example.ro")));
        // The title is centred above the table, which starts 80 points down.
        const auto words = Words(r.path);
        // Sentinels: 1e9 and 0 give way to the first real value on each side, and a tableTop still
        // at 1e9 would fail the range check below.
        double titleLeft = 1e9, titleRight = 0, tableTop = 1e9;
        for (const Word& w : words) {
            // Words ending above y 60 count as the title; everything else belongs to the table,
            // whose topmost word gives tableTop.
            if (w.yMax < 60) { titleLeft = std::min(titleLeft, w.xMin); titleRight = std::max(titleRight, w.xMax); }
            else tableTop = std::min(tableTop, w.yMin);
        }
        // 595.276 points is the A4 width, so the midpoint of the title's extent must lie within 2
        // points of the page centre.
        QVERIFY(qAbs((titleLeft + titleRight) / 2 - 595.276 / 2) < 2);
        QVERIFY(tableTop > 80 && tableTop < 95);
    }

    void pageCount_data() {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("pages");
        // Even with no records the export writes one page, so the title still appears.
        QTest::newRow("empty list") << 0 << 1;
        QTest::newRow("one page") << 3 << 1;
        QTest::newRow("three pages") << 100 << 3;
    }
    void pageCount() {
        QFETCH(int, records);
        QFETCH(int, pages);
        QTemporaryDir dir;
        const ExportResult r = ExportToPdf(Feeders(records), QStringLiteral("FEEDERS-p"), dir.path());
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.pages, pages);
        QCOMPARE(PdfInfo(r.path).value("Pages").toInt(), pages);
        // The title only on the first page; every record once, in order.
        QVERIFY(PdfText(r.path, 1).contains(QStringLiteral("feeders of")));
        // Only page 1 carries the title; later pages hold just table rows.
        for (int p = 2; p <= pages; ++p) QVERIFY(!PdfText(r.path, p).contains(QStringLiteral("feeders of")));
        const QString all = PdfText(r.path);
        // Each search starts where the previous record was found, so a record out of order or
        // missing makes indexOf return −1.
        int at = 0;
        for (int i = 1; i <= records; ++i) {
            at = all.indexOf(QStringLiteral("user%1@example.ro").arg(i), at);
            QVERIFY2(at >= 0, qPrintable(QStringLiteral("record %1 missing").arg(i)));
        }
        if (pages > 1) {
            // Following pages start the table near the top.
            double top = 1e9;
            for (const Word& w : Words(r.path))
                if (w.page == 2) top = std::min(top, w.yMin);
            // Without a title, page 2's first word must sit between 5 and 20 points from the top
            // edge.
            QVERIFY2(top > 5 && top < 20, qPrintable(QString::number(top)));
        }
    }

    void longCellIsCutTo250Characters() {
        QTemporaryDir dir;
        ExportTable t = Feeders(1);
        // Replaces the second cell of the only row with 300 characters.
        t.rows[0][1] = Tokens(60);
        const ExportResult r = ExportToPdf(t, QStringLiteral("FEEDERS-c"), dir.path());
        QVERIFY2(r.ok, qPrintable(r.error));
        const QString text = PdfText(r.path);
        QVERIFY(text.contains(QStringLiteral("x001")));
        QVERIFY(text.contains(QStringLiteral("x050")));   // characters 246 to 249
        // x051 would start at character 251, past the 250 kept, so no part of it may appear.
        QVERIFY(!text.contains(QStringLiteral("x051")));
    }

    void lettersOfTheProgramLanguages() {
        QTemporaryDir dir;
        ExportTable t = Feeders(1);
        // Romanian, German and French letters, both lower and upper case, including letters with
        // comma below and the œ ligature.
        const QString words = QStringLiteral("Țară ăâîșț ĂÂÎȘȚ Größe Straße Übermaß français çéèêëàùœ Noël");
        t.title = QStringLiteral("Conturi afișate: 1 — Übersicht");
        t.rows[0][1] = words;
        const ExportResult r = ExportToPdf(t, QStringLiteral("FEEDERS-d"), dir.path());
        QVERIFY2(r.ok, qPrintable(r.error));
        const QString text = PdfText(r.path);
        // Each word is checked separately, so a failure names the word that went missing.
        for (const QString& w : words.split(QLatin1Char(' ')))
            QVERIFY2(text.contains(w), qPrintable(w + QStringLiteral(" not in: ") + text));
        QVERIFY(text.contains(QStringLiteral("Conturi afișate: 1 — Übersicht")));
    }

    void wideTableFitsThePageAndWraps() {
        QTemporaryDir dir;
        // Eight columns of 100 points do not fit on A4 (595 points wide).
        const ExportResult r = ExportToPdf(Reports(3, Tokens(40)), QStringLiteral("REPORTS-w"), dir.path());
        QVERIFY2(r.ok, qPrintable(r.error));
        const auto words = Words(r.path);
        QVERIFY(!words.isEmpty());
        // No word may reach past the right edge minus a 5-point margin; 0.5 points is allowed for
        // rounding in the reported boxes.
        for (const Word& w : words) QVERIFY2(w.xMax <= 595.276 - 5 + 0.5, qPrintable(w.text));
        // Wrapped, not cut: every token of every row is there.
        const QString text = PdfText(r.path);
        for (int i = 1; i <= 40; ++i)
            QCOMPARE(text.count(QStringLiteral("x%1").arg(i, 3, 10, QLatin1Char('0'))), 3);
        QVERIFY(text.contains(QStringLiteral("2026-12-12")));
    }

    void printHandsOverEveryPage() {
        QTemporaryDir dir;
        QList<DebenuPDFLibraryDLL1311::PrintJob> jobs;
        // Both hooks stand in for the PDF library's real printer lookup and printing; PrintHook
        // records each job and reports success.
        DebenuPDFLibraryDLL1311::DefaultPrinterNameHook = [] { return QStringLiteral("Birou"); };
        DebenuPDFLibraryDLL1311::PrintHook = [&](const DebenuPDFLibraryDLL1311::PrintJob& job) {
            jobs << job;
            return true;
        };
        const ExportResult r = ExportToPdf(Feeders(100), QStringLiteral("FEEDERS-pr"), dir.path(), false,
                                           [](PDFEngine& engine, const ExportResult&) { QVERIFY(engine.Print()); });
        // Hooks are cleared before any check, so a failing QVERIFY below cannot leave them set for
        // later tests.
        DebenuPDFLibraryDLL1311::PrintHook = nullptr;
        DebenuPDFLibraryDLL1311::DefaultPrinterNameHook = nullptr;
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(jobs[0].printerName, QStringLiteral("Birou"));
        QCOMPARE(jobs[0].title, QStringLiteral("Printing ZANTIRO EXPORT"));
        // 100 records make 3 pages, as in pageCount, and all of them must go into the one job.
        QCOMPARE(jobs[0].pages.size(), 3);
    }

    void failedSaveRunsNothingAfter() {
        QTemporaryDir dir;
        // A plain file named "exports" is passed below as the output folder, so the PDF cannot be
        // written inside it.
        QFile blocker(dir.filePath(QStringLiteral("exports")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        bool after = false;
        const ExportResult r = ExportToPdf(Feeders(1), QStringLiteral("FEEDERS-e"), blocker.fileName(), false,
                                           [&](PDFEngine&, const ExportResult&) { after = true; });
        QVERIFY(!r.ok);
        QVERIFY(!after);
    }
};

// Runs the tests with a core application only, with no GUI.
QTEST_GUILESS_MAIN(TestExportPdf)
#include "tst_export_pdf.moc"
