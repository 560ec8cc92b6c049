/*
 * Provides a handle-based PDF interface that records drawing into in-memory pages and renders them
 * with libharu only when saving. DPLDrawText and DPLDrawTableRows append PdfOp entries to the
 * selected page, with caller coordinates converted to a top-down y. Tables are stored by id, laid
 * out with TableLayout on their first draw, and then cut into page-sized runs of rows.
 * DPLSaveToFile replays every page into the libharu document, streams it to memory and writes it
 * through QSaveFile. The leading int argument is unused by every method except DPLReleaseLibrary,
 * and printing goes through static hooks.
 */
#include "export/DebenuPDFLibraryDLL1311.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSaveFile>
#include <QVector>
#include <hpdf.h>

#include "export/TableLayout.h"
#include "config/Paths.h"

// Static and shared by all instances. While unset, the printer name comes back empty and
// DPLPrintDocument returns 0.
std::function<QString()> DebenuPDFLibraryDLL1311::DefaultPrinterNameHook;
std::function<bool(const DebenuPDFLibraryDLL1311::PrintJob&)> DebenuPDFLibraryDLL1311::PrintHook;

// Returns the first existing file as an absolute path, or an empty string when no folder has it,
// which makes DPLCreateLibrary fail.
QString ExportFontFile(bool bold) {
    const QString name = bold ? QStringLiteral("DejaVuSans-Bold.ttf") : QStringLiteral("DejaVuSans.ttf");
    // A copy shipped beside the program wins over the system's.
    const QStringList dirs = {Paths::Resource(QStringLiteral("fonts")), QStringLiteral("/usr/share/fonts/truetype/dejavu"),
                              QStringLiteral("/usr/share/fonts/TTF"), QStringLiteral("/usr/share/fonts/dejavu")};
    for (const QString& dir : dirs) {
        const QString path = dir + QLatin1Char('/') + name;
        if (QFileInfo::exists(path)) return QFileInfo(path).absoluteFilePath();
    }
    return {};
}

namespace {

// Shared across instances: each successful DPLCreateLibrary takes the next number, so ids start at
// 1 and are never reused.
int NextInstance = 0;

// libharu's UTF-8 path knows the basic plane only and no control characters.
QString PdfSafe(const QString& text) {
    QString out;
    out.reserve(text.size());
    // A surrogate pair becomes one U+FFFD and consumes both units, a lone surrogate becomes one
    // U+FFFD, and control characters other than newline become spaces, so the output is never
    // longer than the input.
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            out += QChar(0xFFFD);
            if (i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ++i;
        } else if (c.isLowSurrogate()) {
            out += QChar(0xFFFD);
        } else if (c.unicode() < 0x20 && c != QLatin1Char('\n')) {
            out += QLatin1Char(' ');
        } else {
            out += c;
        }
    }
    return out;
}

// Holds a table as the caller defines it plus the cache LayOut fills: column widths, wrapped
// lines, per-cell bold flags and row heights. Cell vectors are row-major and addressed by 1-based
// row and column through Index.
struct Table {
    int rows = 0, cols = 0;
    QColor border = Qt::black;
    double borderWidth = 0.5;
    QVector<double> rowHeight;      // 0: as high as the content
    QVector<double> columnWidth;
    QVector<QString> content;       // rows * cols
    QVector<QColor> background;
    QVector<int> alignment;
    // The last row put on a page by DPLDrawTableRows, read back so the caller can continue on the
    // next page.
    int lastDrawn = 0;
    // Geometry fixed at the first draw, so every page shows the same columns.
    bool laidOut = false;
    QVector<double> widths;
    QVector<QVector<QStringList>> lines;
    QVector<QVector<bool>> bold;
    QList<double> heights;

    // Row 2, column 3 of a 4-column table maps to 1 * 4 + 2 = 6.
    int Index(int r, int c) const { return (r - 1) * cols + (c - 1); }
};

}  // namespace

// All state behind the interface. pages records the drawing, while doc and the two fonts are the
// libharu side, used for measuring text at once and for output at save time.
struct DebenuPDFLibraryDLL1311::Impl {
    QString fileName;
    int instance = 0;
    bool missing = false;
    QString error;
    QString stringResult;

    HPDF_Doc doc = nullptr;
    HPDF_Font regular = nullptr;
    HPDF_Font bold = nullptr;
    // Set after the first save, so later saves write the same document without adding its pages
    // again.
    bool rendered = false;

    // 1 means caller y already counts from the top. Any other value counts from the bottom, and Y
    // flips it: a box 20 high whose bottom is at caller y 100 on an 841.89-high page starts 841.89
    // - 100 - 20 = 721.89 from the top.
    int origin = 0;
    QSizeF pageSize{595.276, 841.89};
    QList<PdfPage> pages;
    // 1-based number of the page that drawing goes to.
    int selected = 1;
    int textAlign = 0;
    bool textBold = false;
    double textSize = 15;
    QMap<int, QString> info;
    QHash<int, Table> tables;
    int nextTable = 0;
    QHash<int, DebenuPDFLibraryDLL1311::PrintJob> printOptions;
    int nextOptions = 0;
    TableLayout::Style style;

    Table* FindTable(int id) { auto it = tables.find(id); return it == tables.end() ? nullptr : &it.value(); }
    // Assumes pages is non-empty and selected is in range, which callers check first.
    PdfPage& Page() { return pages[selected - 1]; }
    // y of the top-left origin from the caller's coordinate.
    double Y(double y, double h = 0) const { return origin == 1 ? y : pageSize.height() - y - h; }

    // libharu reports widths in thousandths of the font size, so 500 units at size 12 make 6
    // points. Returns 0 before the fonts are loaded.
    double Width(const QString& text, bool isBold, double size) const {
        HPDF_Font f = isBold ? bold : regular;
        if (!f || text.isEmpty()) return 0;
        const QByteArray u = text.toUtf8();
        const HPDF_TextWidth w = HPDF_Font_TextWidth(f, reinterpret_cast<const HPDF_BYTE*>(u.constData()), HPDF_UINT(u.size()));
        return w.width * size / 1000.0;
    }

    void LayOut(Table& t, double available);
    void Render(HPDF_Page page, const PdfPage& p);
};

// Registered with HPDF_New, with d->error as user data, so a failing libharu call leaves its error
// code (four hex digits) and detail code there.
static void HaruError(HPDF_STATUS error, HPDF_STATUS detail, void* user) {
    *static_cast<QString*>(user) = QStringLiteral("PDF library error %1/%2").arg(uint(error), 4, 16, QLatin1Char('0')).arg(uint(detail));
}

// The document is created at once. A failure shows as FunctionsMissing, with the reason in
// LastError.
DebenuPDFLibraryDLL1311::DebenuPDFLibraryDLL1311(const QString& libraryFileName) : d(std::make_unique<Impl>()) {
    d->fileName = libraryFileName;
    d->instance = DPLCreateLibrary();
    if (d->instance <= 0) d->missing = true;
}

DebenuPDFLibraryDLL1311::~DebenuPDFLibraryDLL1311() {
    if (d->instance > 0) DPLReleaseLibrary(d->instance);
}

QString DebenuPDFLibraryDLL1311::LibraryFileName() const { return d->fileName; }
int DebenuPDFLibraryDLL1311::InstanceID() const { return d->instance; }
bool DebenuPDFLibraryDLL1311::FunctionsMissing() const { return d->missing; }
QString DebenuPDFLibraryDLL1311::LastError() const { return d->error; }
const QList<PdfPage>& DebenuPDFLibraryDLL1311::Pages() const { return d->pages; }
double DebenuPDFLibraryDLL1311::TextWidth(const QString& text, bool bold, double size) const {
    return d->Width(PdfSafe(text), bold, size);
}

// Returns the current instance when a document already exists. Font files are checked before the
// document is made, and both faces are embedded. If either face fails to load, the document is
// freed and the handler's message is appended to the error. On success a single empty page of the
// current size is selected.
int DebenuPDFLibraryDLL1311::DPLCreateLibrary() {
    if (d->doc) return d->instance;
    const QString regular = ExportFontFile(false), bold = ExportFontFile(true);
    if (regular.isEmpty() || bold.isEmpty()) {
        d->error = QStringLiteral("the DejaVu Sans fonts (fonts-dejavu-core) are not installed");
        return 0;
    }
    d->doc = HPDF_New(HaruError, &d->error);
    if (!d->doc) {
        d->error = QStringLiteral("the PDF library could not start");
        return 0;
    }
    HPDF_SetCompressionMode(d->doc, HPDF_COMP_ALL);
    HPDF_UseUTFEncodings(d->doc);
    HPDF_SetCurrentEncoder(d->doc, "UTF-8");
    const QByteArray r = QFile::encodeName(regular), b = QFile::encodeName(bold);
    const char* rn = HPDF_LoadTTFontFromFile(d->doc, r.constData(), HPDF_TRUE);
    const char* bn = HPDF_LoadTTFontFromFile(d->doc, b.constData(), HPDF_TRUE);
    if (rn) d->regular = HPDF_GetFont(d->doc, rn, "UTF-8");
    if (bn) d->bold = HPDF_GetFont(d->doc, bn, "UTF-8");
    if (!d->regular || !d->bold) {
        HPDF_Free(d->doc);
        d->doc = nullptr;
        d->error = QStringLiteral("the fonts could not be loaded: %1").arg(d->error);
        return 0;
    }
    d->pages = {PdfPage{d->pageSize, {}}};
    d->selected = 1;
    return ++NextInstance;
}

// Releases only the matching live instance. A second call returns 0 because instance is reset to
// 0.
int DebenuPDFLibraryDLL1311::DPLReleaseLibrary(int instance) {
    if (instance != d->instance || !d->doc) return 0;
    HPDF_Free(d->doc);
    d->doc = nullptr;
    d->instance = 0;
    return 1;
}

int DebenuPDFLibraryDLL1311::DPLSetOrigin(int, int origin) {
    d->origin = origin;
    return 1;
}

// Names match after upper-casing, so "a4" works. An unknown name returns 0 and changes nothing.
// The size applies to later pages and to the selected page, not to other existing ones.
int DebenuPDFLibraryDLL1311::DPLSetPageSize(int, const QString& paperName) {
    static const QMap<QString, QSizeF> sizes = {
        {QStringLiteral("A3"), {841.89, 1190.551}}, {QStringLiteral("A4"), {595.276, 841.89}},
        {QStringLiteral("A5"), {419.528, 595.276}}, {QStringLiteral("LETTER"), {612, 792}},
        {QStringLiteral("LEGAL"), {612, 1008}}};
    const auto it = sizes.find(paperName.toUpper());
    if (it == sizes.end()) return 0;
    d->pageSize = *it;
    if (!d->pages.isEmpty()) d->Page().size = *it;
    return 1;
}

// Keys 1 to 6 select, in order, the info fields listed in DPLSaveToFile, author through producer.
// A repeated key replaces the earlier value.
int DebenuPDFLibraryDLL1311::DPLSetInformation(int, int key, const QString& value) {
    if (key < 1 || key > 6) return 0;
    d->info[key] = value;
    return 1;
}

// Row heights start at 0, meaning as high as the content, and columns start at 100 points. Ids
// count up from 1 within the instance.
int DebenuPDFLibraryDLL1311::DPLCreateTable(int, int rowCount, int columnCount) {
    if (rowCount < 1 || columnCount < 1) return 0;
    Table t;
    t.rows = rowCount;
    t.cols = columnCount;
    t.rowHeight = QVector<double>(rowCount, 0.0);
    t.columnWidth = QVector<double>(columnCount, 100.0);
    t.content = QVector<QString>(rowCount * columnCount);
    t.background = QVector<QColor>(rowCount * columnCount);
    t.alignment = QVector<int>(rowCount * columnCount, 0);
    const int id = ++d->nextTable;
    d->tables.insert(id, t);
    return id;
}

int DebenuPDFLibraryDLL1311::DPLSetTableBorderColor(int, int tableID, int, double red, double green, double blue) {
    Table* t = d->FindTable(tableID);
    if (!t) return 0;
    t->border = QColor::fromRgbF(float(red), float(green), float(blue));
    return 1;
}

int DebenuPDFLibraryDLL1311::DPLSetTableBorderWidth(int, int tableID, int, double width) {
    Table* t = d->FindTable(tableID);
    if (!t) return 0;
    t->borderWidth = width;
    return 1;
}

// The range is clipped to the table, so a range outside it changes nothing yet still returns 1.
// Height and width changes do not clear laidOut, so they take effect only at the next layout.
int DebenuPDFLibraryDLL1311::DPLSetTableRowHeight(int, int tableID, int firstRow, int lastRow, double height) {
    Table* t = d->FindTable(tableID);
    if (!t) return 0;
    for (int r = std::max(1, firstRow); r <= std::min(lastRow, t->rows); ++r) t->rowHeight[r - 1] = height;
    return 1;
}

int DebenuPDFLibraryDLL1311::DPLSetTableColumnWidth(int, int tableID, int firstColumn, int lastColumn, double width) {
    Table* t = d->FindTable(tableID);
    if (!t) return 0;
    for (int c = std::max(1, firstColumn); c <= std::min(lastColumn, t->cols); ++c) t->columnWidth[c - 1] = width;
    return 1;
}

int DebenuPDFLibraryDLL1311::DPLSetTableCellBackgroundColor(int, int tableID, int firstRow, int firstColumn,
                                                            int lastRow, int lastColumn, double red, double green,
                                                            double blue) {
    Table* t = d->FindTable(tableID);
    if (!t) return 0;
    for (int r = std::max(1, firstRow); r <= std::min(lastRow, t->rows); ++r)
        for (int c = std::max(1, firstColumn); c <= std::min(lastColumn, t->cols); ++c)
            t->background[t->Index(r, c)] = QColor::fromRgbF(float(red), float(green), float(blue));
    return 1;
}

int DebenuPDFLibraryDLL1311::DPLSetTableCellAlignment(int, int tableID, int firstRow, int firstColumn, int lastRow,
                                                      int lastColumn, int alignment) {
    Table* t = d->FindTable(tableID);
    if (!t) return 0;
    for (int r = std::max(1, firstRow); r <= std::min(lastRow, t->rows); ++r)
        for (int c = std::max(1, firstColumn); c <= std::min(lastColumn, t->cols); ++c)
            t->alignment[t->Index(r, c)] = alignment;
    return 1;
}

// Clearing laidOut makes the next draw wrap and measure the table again.
int DebenuPDFLibraryDLL1311::DPLSetTableCellContent(int, int tableID, int row, int column, const QString& htmlText) {
    Table* t = d->FindTable(tableID);
    if (!t || row < 1 || row > t->rows || column < 1 || column > t->cols) return 0;
    t->content[t->Index(row, column)] = htmlText;
    t->laidOut = false;
    return 1;
}

// 1 centres text on x and 2 ends it at x, as DPLDrawText applies them. Any other value starts the
// text at x.
int DebenuPDFLibraryDLL1311::DPLSetTextAlign(int, int textAlign) {
    d->textAlign = textAlign;
    return 1;
}

// Only the name is read. The choice holds for every later DPLDrawText until the next call.
int DebenuPDFLibraryDLL1311::DPLAddSubsettedFont(int, const QString& fontName, int, const QString&) {
    // Every face maps to DejaVu Sans, which is embedded with all it needs;
    // a name that asks for bold gets the bold face.
    d->textBold = fontName.contains(QLatin1String("bold"), Qt::CaseInsensitive);
    return 1;
}

double DebenuPDFLibraryDLL1311::DPLPageWidth(int) { return d->pages.isEmpty() ? 0 : d->Page().size.width(); }
double DebenuPDFLibraryDLL1311::DPLPageHeight(int) { return d->pages.isEmpty() ? 0 : d->Page().size.height(); }

// Blank text returns 1 with nothing recorded. Newlines become spaces because one call draws one
// line, and y is taken as the baseline. Width is measured on the cleaned text, so centred text 100
// points wide at x 300 starts at 250.
int DebenuPDFLibraryDLL1311::DPLDrawText(int, double x, double y, const QString& text) {
    if (d->pages.isEmpty()) return 0;
    if (text.trimmed().isEmpty()) return 1;   // nothing to show
    PdfOp op;
    op.kind = PdfOp::Text;
    op.text = PdfSafe(text);
    op.text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    op.bold = d->textBold;
    op.size = d->textSize;
    op.color = QColor::fromRgbF(0.10f, 0.12f, 0.16f);
    const double w = d->Width(op.text, op.bold, op.size);
    double left = x;
    if (d->textAlign == 1) left = x - w / 2;
    else if (d->textAlign == 2) left = x - w;
    op.baseline = QPointF(left, d->Y(y));
    d->Page().ops << op;
    return 1;
}

int DebenuPDFLibraryDLL1311::DPLGetTableRowCount(int, int tableID) {
    Table* t = d->FindTable(tableID);
    return t ? t->rows : 0;
}

int DebenuPDFLibraryDLL1311::DPLSelectedPage(int) { return d->selected; }
int DebenuPDFLibraryDLL1311::DPLPageCount(int) { return int(d->pages.size()); }

// A cell whose whole text is wrapped in <b>...</b> is bold with the tags removed: mid(3, size - 7)
// drops 3 leading and 4 trailing characters, and tags anywhere else stay as text. FitColumns fits
// the requested widths into the available width. Each cell wraps to its width minus both paddings,
// at least 1 point. A row is as high as its most-wrapped cell, empty cells counting as one line,
// but never lower than a height the caller set: 3 lines at line height 12 with padY 3 give 42.
void DebenuPDFLibraryDLL1311::Impl::LayOut(Table& t, double available) {
    using namespace TableLayout;
    QList<QList<Cell>> cells;
    t.bold = QVector<QVector<bool>>(t.rows, QVector<bool>(t.cols, false));
    for (int r = 1; r <= t.rows; ++r) {
        QList<Cell> row;
        for (int c = 1; c <= t.cols; ++c) {
            QString text = PdfSafe(t.content[t.Index(r, c)]);
            bool isBold = false;
            if (text.startsWith(QLatin1String("<b>")) && text.endsWith(QLatin1String("</b>"))) {
                text = text.mid(3, text.size() - 7);
                isBold = true;
            }
            t.bold[r - 1][c - 1] = isBold;
            row << Cell{text, isBold};
        }
        cells << row;
    }
    const Measure measure = [this](const QString& s, bool b, double size) { return Width(s, b, size); };
    const QList<double> widths = FitColumns(QList<double>(t.columnWidth.begin(), t.columnWidth.end()), available,
                                            cells, style, measure);
    t.widths = QVector<double>(widths.begin(), widths.end());
    t.lines = QVector<QVector<QStringList>>(t.rows, QVector<QStringList>(t.cols));
    t.heights.clear();
    for (int r = 0; r < t.rows; ++r) {
        int most = 1;
        for (int c = 0; c < t.cols; ++c) {
            const Cell& cell = cells[r][c];
            t.lines[r][c] = WrapText(cell.text, std::max(1.0, t.widths[c] - 2 * style.padX), cell.bold, style.fontSize,
                                     measure);
            most = std::max(most, int(t.lines[r][c].size()));
        }
        const double natural = most * style.lineHeight + 2 * style.padY;
        t.heights << std::max(natural, t.rowHeight[r]);
    }
    t.laidOut = true;
}

// Draws from firstRow as many rows as fit in height, capped at lastRow when lastRow is not below
// firstRow, and returns the height used. Each cell records its fill, then its text, then its
// border, so the border lies over the fill. Alignment 4 centres text both ways, and every other
// value places it top-left inside the padding.
double DebenuPDFLibraryDLL1311::DPLDrawTableRows(int, int tableID, double left, double top, double height,
                                                  int firstRow, int lastRow) {
    Table* t = d->FindTable(tableID);
    if (!t || d->pages.isEmpty() || firstRow < 1 || firstRow > t->rows) return 0;
    // With left 40 on an A4 page, the layout gets 595.276 - 80 = 515.276 points.
    const double pageWidth = d->Page().size.width();
    // The table keeps to the page: as much room on the right as on the left.
    if (!t->laidOut) d->LayOut(*t, pageWidth - 2 * left);

    // RowsThatFit takes a 0-based start. If count comes out 0, nothing is drawn, 0 is returned,
    // and lastDrawn becomes firstRow - 1.
    int count = TableLayout::RowsThatFit(t->heights, firstRow - 1, height);
    if (lastRow >= firstRow) count = std::min(count, lastRow - firstRow + 1);
    const TableLayout::Style& s = d->style;
    // Only the top is converted. Below it, cell geometry is in top-down page units whatever the
    // origin.
    double y = d->Y(top);
    double drawn = 0;
    for (int r = firstRow; r < firstRow + count; ++r) {
        const double h = t->heights[r - 1];
        double x = left;
        for (int c = 1; c <= t->cols; ++c) {
            const double w = t->widths[c - 1];
            const QRectF box(x, y, w, h);
            const int i = t->Index(r, c);
            if (t->background[i].isValid()) {
                PdfOp fill;
                fill.kind = PdfOp::FillRect;
                fill.rect = box;
                fill.color = t->background[i];
                d->Page().ops << fill;
            }
            const QStringList& lines = t->lines[r - 1][c - 1];
            const bool isBold = t->bold[r - 1][c - 1];
            const bool centred = t->alignment[i] == 4;
            double lineTop = y + s.padY;
            // Two lines of height 12 in a 40-high row start (40 - 24) / 2 = 8 below the row's top.
            if (centred) lineTop = y + (h - lines.size() * s.lineHeight) / 2;
            for (const QString& line : lines) {
                if (!line.isEmpty()) {
                    PdfOp text;
                    text.kind = PdfOp::Text;
                    text.text = line;
                    text.bold = isBold;
                    text.size = s.fontSize;
                    text.color = QColor::fromRgbF(0.08f, 0.08f, 0.10f);
                    double tx = x + s.padX;
                    if (centred) tx = x + (w - d->Width(line, isBold, s.fontSize)) / 2;
                    // Baseline: the line box's top plus the ascent, centred in the line height.
                    text.baseline = QPointF(tx, lineTop + (s.lineHeight - s.fontSize * 1.163) / 2 + s.fontSize * 0.928);
                    d->Page().ops << text;
                }
                lineTop += s.lineHeight;
            }
            PdfOp edge;
            edge.kind = PdfOp::StrokeRect;
            edge.rect = box;
            edge.color = t->border;
            edge.lineWidth = t->borderWidth;
            d->Page().ops << edge;
            x += w;
        }
        y += h;
        drawn += h;
    }
    // The caller continues from lastDrawn + 1 on the next page.
    t->lastDrawn = firstRow + count - 1;
    return drawn;
}

int DebenuPDFLibraryDLL1311::DPLGetTableLastDrawnRow(int, int tableID) {
    Table* t = d->FindTable(tableID);
    return t ? t->lastDrawn : 0;
}

// The new page takes the current default size and becomes the selected one. Its number is
// returned.
int DebenuPDFLibraryDLL1311::DPLNewPage(int) {
    d->pages << PdfPage{d->pageSize, {}};
    d->selected = int(d->pages.size());
    return d->selected;
}

int DebenuPDFLibraryDLL1311::DPLSelectPage(int, int pageNumber) {
    if (pageNumber < 1 || pageNumber > d->pages.size()) return 0;
    d->selected = pageNumber;
    return 1;
}

// Recorded ops use a top-down y while PDF counts up from the bottom, so every y is flipped against
// the page height. A rectangle's bottom edge becomes its PDF origin, and a baseline at 100 on an
// 841.89-high page goes to 741.89.
void DebenuPDFLibraryDLL1311::Impl::Render(HPDF_Page page, const PdfPage& p) {
    const double H = p.size.height();
    HPDF_Page_SetWidth(page, HPDF_REAL(p.size.width()));
    HPDF_Page_SetHeight(page, HPDF_REAL(H));
    for (const PdfOp& op : p.ops) {
        switch (op.kind) {
        case PdfOp::FillRect:
            HPDF_Page_SetRGBFill(page, HPDF_REAL(op.color.redF()), HPDF_REAL(op.color.greenF()), HPDF_REAL(op.color.blueF()));
            HPDF_Page_Rectangle(page, HPDF_REAL(op.rect.x()), HPDF_REAL(H - op.rect.bottom()), HPDF_REAL(op.rect.width()),
                                HPDF_REAL(op.rect.height()));
            HPDF_Page_Fill(page);
            break;
        case PdfOp::StrokeRect:
            HPDF_Page_SetRGBStroke(page, HPDF_REAL(op.color.redF()), HPDF_REAL(op.color.greenF()), HPDF_REAL(op.color.blueF()));
            HPDF_Page_SetLineWidth(page, HPDF_REAL(op.lineWidth));
            HPDF_Page_Rectangle(page, HPDF_REAL(op.rect.x()), HPDF_REAL(H - op.rect.bottom()), HPDF_REAL(op.rect.width()),
                                HPDF_REAL(op.rect.height()));
            HPDF_Page_Stroke(page);
            break;
        case PdfOp::Text: {
            const QByteArray u = op.text.toUtf8();
            HPDF_Page_BeginText(page);
            HPDF_Page_SetFontAndSize(page, op.bold ? bold : regular, HPDF_REAL(op.size));
            HPDF_Page_SetRGBFill(page, HPDF_REAL(op.color.redF()), HPDF_REAL(op.color.greenF()), HPDF_REAL(op.color.blueF()));
            HPDF_Page_TextOut(page, HPDF_REAL(op.baseline.x()), HPDF_REAL(H - op.baseline.y()), u.constData());
            HPDF_Page_EndText(page);
            break;
        }
        }
    }
}

// Info and pages are added to the document only on the first call. The whole PDF is built in
// libharu's memory stream, which is reset so reading starts at its beginning, then copied out in
// 64 KiB pieces. The error is cleared first so any message belongs to this save.
int DebenuPDFLibraryDLL1311::DPLSaveToFile(int, const QString& fileName) {
    if (!d->doc) return 0;
    if (!d->rendered) {
        static const HPDF_InfoType keys[] = {HPDF_INFO_AUTHOR, HPDF_INFO_TITLE, HPDF_INFO_SUBJECT,
                                             HPDF_INFO_KEYWORDS, HPDF_INFO_CREATOR, HPDF_INFO_PRODUCER};
        // Stored keys are 1 to 6, so key - 1 indexes the six-entry array.
        for (auto it = d->info.cbegin(); it != d->info.cend(); ++it)
            HPDF_SetInfoAttr(d->doc, keys[it.key() - 1], it.value().toUtf8().constData());
        for (const PdfPage& p : d->pages) {
            HPDF_Page page = HPDF_AddPage(d->doc);
            if (!page) return 0;
            d->Render(page, p);
        }
        d->rendered = true;
    }
    d->error.clear();
    if (HPDF_SaveToStream(d->doc) != HPDF_OK) return 0;
    HPDF_ResetStream(d->doc);
    QByteArray bytes;
    HPDF_BYTE buffer[65536];
    for (;;) {
        HPDF_UINT32 size = sizeof buffer;
        const HPDF_STATUS st = HPDF_ReadFromStream(d->doc, buffer, &size);
        // The last read can return bytes together with HPDF_STREAM_EOF, so bytes are appended
        // before the status is checked.
        bytes.append(reinterpret_cast<const char*>(buffer), int(size));
        if (st == HPDF_STREAM_EOF) break;
        if (st != HPDF_OK) return 0;
    }
    HPDF_ResetError(d->doc);
    // Written aside and moved into place, so a failed save leaves no broken file.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        d->error = file.errorString();
        return 0;
    }
    return 1;
}

// Stores the options under a new id counting from 1, to be passed as options to DPLPrintDocument.
int DebenuPDFLibraryDLL1311::DPLPrintOptions(int, int pageScaling, int autoRotateCenter, const QString& title) {
    PrintJob job;
    job.pageScaling = pageScaling;
    job.autoRotateCenter = autoRotateCenter;
    job.title = title;
    const int id = ++d->nextOptions;
    d->printOptions.insert(id, job);
    return id;
}

// The name is kept in stringResult so DPLStringResultLength can report its length afterwards.
QString DebenuPDFLibraryDLL1311::DPLGetDefaultPrinterName(int) {
    d->stringResult = DefaultPrinterNameHook ? DefaultPrinterNameHook() : QString();
    return d->stringResult;
}

int DebenuPDFLibraryDLL1311::DPLStringResultLength(int) { return int(d->stringResult.size()); }

// An unknown options id gives default job settings. The range is clipped to the recorded pages, so
// 1 to 5 of a 3-page document prints pages 1 to 3, and an empty range returns 0. The hook receives
// the recorded pages, not the rendered PDF.
int DebenuPDFLibraryDLL1311::DPLPrintDocument(int, const QString& printerName, int startPage, int endPage, int options) {
    if (!PrintHook || d->pages.isEmpty()) return 0;
    PrintJob job = d->printOptions.value(options);
    job.printerName = printerName;
    const int first = std::max(1, startPage), last = std::min(endPage, int(d->pages.size()));
    if (first > last) return 0;
    job.pages = d->pages.mid(first - 1, last - first + 1);
    return PrintHook(job) ? 1 : 0;
}
