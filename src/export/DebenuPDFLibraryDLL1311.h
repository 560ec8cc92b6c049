#pragma once
// The program's PDF library layer. It offers the calls the PDF writer makes,
// under the names and with the arguments of the PDF library the program was
// first written against (every call takes the instance id first, texts are
// UTF-16, sizes are points with the origin chosen by DPLSetOrigin), and does
// the work with libharu: pages are laid out into drawing operations
// (PdfPage) and written with DejaVu Sans embedded, so the text is real,
// searchable text in any of the program's languages. The same laid-out pages
// are handed to the print hook, so a print shows exactly the saved pages.
//
// Meanings this layer gives to library values: origin 1 = top-left, y down;
// text alignment 0 left, 1 centred, 2 right; cell alignment 4 = centred both
// ways, any other value = top-left; border index 0 = all borders;
// information keys 1 author, 2 title, 3 subject, 4 keywords, 5 creator,
// 6 producer; cell text wrapped in <b>...</b> is bold.
#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "export/PdfPage.h"

class DebenuPDFLibraryDLL1311 {
public:
    // The name of the library file is kept for the record; libharu is linked
    // in, so "loading" means preparing libharu and the fonts. When that fails
    // FunctionsMissing() is true and there is no instance.
    explicit DebenuPDFLibraryDLL1311(const QString& libraryFileName);
    ~DebenuPDFLibraryDLL1311();
    DebenuPDFLibraryDLL1311(const DebenuPDFLibraryDLL1311&) = delete;
    DebenuPDFLibraryDLL1311& operator=(const DebenuPDFLibraryDLL1311&) = delete;

    QString LibraryFileName() const;
    int InstanceID() const;
    bool FunctionsMissing() const;
    QString LastError() const;   // why the library is missing or the last call failed

    int DPLCreateLibrary();
    int DPLReleaseLibrary(int instance);
    int DPLSetOrigin(int instance, int origin);
    int DPLSetPageSize(int instance, const QString& paperName);
    int DPLSetInformation(int instance, int key, const QString& value);
    int DPLCreateTable(int instance, int rowCount, int columnCount);
    int DPLSetTableBorderColor(int instance, int tableID, int borderItem, double red, double green, double blue);
    int DPLSetTableBorderWidth(int instance, int tableID, int borderItem, double width);
    int DPLSetTableRowHeight(int instance, int tableID, int firstRow, int lastRow, double height);
    int DPLSetTableColumnWidth(int instance, int tableID, int firstColumn, int lastColumn, double width);
    int DPLSetTableCellBackgroundColor(int instance, int tableID, int firstRow, int firstColumn, int lastRow,
                                       int lastColumn, double red, double green, double blue);
    int DPLSetTableCellAlignment(int instance, int tableID, int firstRow, int firstColumn, int lastRow, int lastColumn,
                                 int alignment);
    int DPLSetTableCellContent(int instance, int tableID, int row, int column, const QString& htmlText);
    int DPLSetTextAlign(int instance, int textAlign);
    int DPLAddSubsettedFont(int instance, const QString& fontName, int charsetIndex, const QString& subsetChars);
    double DPLPageWidth(int instance);
    double DPLPageHeight(int instance);
    int DPLDrawText(int instance, double x, double y, const QString& text);
    int DPLGetTableRowCount(int instance, int tableID);
    int DPLSelectedPage(int instance);
    int DPLPageCount(int instance);
    double DPLDrawTableRows(int instance, int tableID, double left, double top, double height, int firstRow, int lastRow);
    int DPLGetTableLastDrawnRow(int instance, int tableID);
    int DPLNewPage(int instance);
    int DPLSelectPage(int instance, int pageNumber);
    int DPLSaveToFile(int instance, const QString& fileName);
    int DPLPrintOptions(int instance, int pageScaling, int autoRotateCenter, const QString& title);
    QString DPLGetDefaultPrinterName(int instance);
    int DPLStringResultLength(int instance);
    int DPLPrintDocument(int instance, const QString& printerName, int startPage, int endPage, int options);

    // The laid-out pages so far.
    const QList<PdfPage>& Pages() const;

    // Printing is done by the interface (Qt print support); it plugs in here.
    struct PrintJob {
        QString printerName;
        QString title;
        int pageScaling = 0;
        int autoRotateCenter = 0;
        QList<PdfPage> pages;   // the pages to print, in order
    };
    static std::function<QString()> DefaultPrinterNameHook;
    static std::function<bool(const PrintJob&)> PrintHook;

    // Text width in points with the export font, for layout and tests.
    double TextWidth(const QString& text, bool bold, double size) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
