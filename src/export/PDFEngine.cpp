/*
 * Wraps one library instance for one export. The constructor loads the library and sets the page
 * and document details. NewTable, FillHeaderRow and FillRow then fill a table by 1-based row and
 * column numbers, DrawTitle and DrawTable place it on pages, and Save or Print finish. Every call
 * checks Available first, so an engine whose library failed to start does nothing and returns 0 or
 * false.
 */
#include "export/PDFEngine.h"

#include "export/DebenuPDFLibraryDLL1311.h"

PDFEngine::PDFEngine(const QString& fileName, const QString& pageSize, int origin)
    : Lib(std::make_unique<DebenuPDFLibraryDLL1311>(QStringLiteral("fdp.dll"))), FileName_(fileName) {
    // When the library did not start, the instance is left unconfigured and the later guards keep
    // it unused.
    if (!Available()) return;
    Lib->DPLSetOrigin(Id(), origin);
    Lib->DPLSetPageSize(Id(), pageSize);
    Lib->DPLSetInformation(Id(), 2, QStringLiteral("ZANTIRO EXPORT"));
    Lib->DPLSetInformation(Id(), 1, QStringLiteral("ZANTIRO"));
    Lib->DPLSetInformation(Id(), 5, QStringLiteral("ZANTIRO"));
    Lib->DPLSetInformation(Id(), 6, QStringLiteral("ZANTIRO"));
}

PDFEngine::~PDFEngine() = default;

int PDFEngine::Id() const { return Lib->InstanceID(); }
// Both the library's functions and a positive instance id are required.
bool PDFEngine::Available() const { return !Lib->FunctionsMissing() && Lib->InstanceID() > 0; }
QString PDFEngine::LastError() const { return Lib->LastError(); }
int PDFEngine::PageCount() const { return Available() ? Lib->DPLPageCount(Id()) : 0; }

int PDFEngine::NewTable(int rowCount, int columnCount) {
    if (!Available()) return 0;
    // The id is also kept in TableID; 0 is returned when the library is unavailable.
    TableID = Lib->DPLCreateTable(Id(), rowCount, columnCount);
    Lib->DPLSetTableBorderColor(Id(), TableID, 0, 0.3, 0.204, 0.0);
    Lib->DPLSetTableBorderWidth(Id(), TableID, 0, 0.2);
    Lib->DPLSetTableRowHeight(Id(), TableID, 1, rowCount, 0.0);
    Lib->DPLSetTableColumnWidth(Id(), TableID, 1, columnCount, 100.0);
    return TableID;
}

void PDFEngine::SetColumnWidths(int table, int columnCount) {
    if (!Available()) return;
    for (int i = 1; i <= columnCount; ++i) Lib->DPLSetTableColumnWidth(Id(), table, i, i, 100.0);
}

void PDFEngine::FillHeaderRow(int table, const QStringList& headers) {
    if (!Available() || headers.isEmpty()) return;
    const int n = int(headers.size());
    // Row 1 holds the headers, so data rows start at 2; cells 1 to n of that row get the tint and
    // alignment, and each header text is wrapped in <b> tags.
    Lib->DPLSetTableCellBackgroundColor(Id(), table, 1, 1, 1, n, 0.3, 0.7, 1.0);
    Lib->DPLSetTableCellAlignment(Id(), table, 1, 1, 1, n, 4);
    for (int k = 0; k < n; ++k)
        Lib->DPLSetTableCellContent(Id(), table, 1, k + 1, QStringLiteral("<b>") + headers.at(k) + QStringLiteral("</b>"));
}

void PDFEngine::FillRow(int table, const QStringList& texts, int record) {
    if (!Available()) return;
    // The table row is record + 1, so record 1 fills table row 2, just below the header.
    for (int k = 0; k < texts.size(); ++k) Lib->DPLSetTableCellContent(Id(), table, record + 1, k + 1, texts.at(k));
}

void PDFEngine::DrawTitle(double y, const QString& text, int alignment) {
    if (!Available()) return;
    Lib->DPLSetTextAlign(Id(), alignment);
    // The subsetted font is added for the characters of this text, then the text is drawn at the
    // page's horizontal middle.
    Lib->DPLAddSubsettedFont(Id(), QStringLiteral("Verdana"), 7, text);
    Lib->DPLDrawText(Id(), Lib->DPLPageWidth(Id()) / 2, y, text);
}

void PDFEngine::DrawTable(int table, double left, double top, double height) {
    if (!Available()) return;
    const int count = Lib->DPLGetTableRowCount(Id(), table);
    int page = Lib->DPLSelectedPage(Id());
    Lib->DPLDrawTableRows(Id(), table, left, top, height, 1, 0);
    int last = Lib->DPLGetTableLastDrawnRow(Id(), table);
    // Following pages start near the top and use the room the title took.
    while (last < count && last > 0) {
        Lib->DPLNewPage(Id());
        ++page;
        Lib->DPLSelectPage(Id(), page);
        // Each further page is created and selected, then gets the rows from last + 1 at top 5
        // with height height + top - 5, e.g. top 80 and height 700 give 775.
        Lib->DPLDrawTableRows(Id(), table, left, 5, height + top - 5, last + 1, 0);
        last = Lib->DPLGetTableLastDrawnRow(Id(), table);
    }
}

// A nonzero result from the library counts as saved.
bool PDFEngine::Save() { return Available() && Lib->DPLSaveToFile(Id(), FileName_) != 0; }

bool PDFEngine::Print() {
    if (!Available()) return false;
    const int options = Lib->DPLPrintOptions(Id(), 0, 0, QStringLiteral("Printing ZANTIRO EXPORT"));
    // The default printer's name is cut to the library's reported result length; pages 1 to
    // PageCount are printed.
    const QString name = Lib->DPLGetDefaultPrinterName(Id()).left(Lib->DPLStringResultLength(Id()));
    return Lib->DPLPrintDocument(Id(), name, 1, PageCount(), options) != 0;
}
