/*
 * Replays the drawing operations of laid-out pages onto a QPainter for printing. PrintPages opens
 * a painter on the printer and, for each page, sets a transform that scales points to the
 * printable area, then calls PaintPage. PaintPage draws the rectangles and texts using font
 * families that are loaded once from the export font files.
 */
#include "export/ExportPrinter.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPrinter>

namespace {

// The families of the fonts the PDF embeds, so a print has the same letters and widths.
QString FontFamily(bool bold) {
    // Both families are resolved only on the first call, as a function-local static; a font file
    // that fails to load yields no families, and "DejaVu Sans" is then asked for by name.
    static const QString families[2] = {
        [] {
            const int id = QFontDatabase::addApplicationFont(ExportFontFile(false));
            const QStringList f = QFontDatabase::applicationFontFamilies(id);
            return f.isEmpty() ? QStringLiteral("DejaVu Sans") : f.first();
        }(),
        [] {
            const int id = QFontDatabase::addApplicationFont(ExportFontFile(true));
            const QStringList f = QFontDatabase::applicationFontFamilies(id);
            return f.isEmpty() ? QStringLiteral("DejaVu Sans") : f.first();
        }()};
    return families[bold ? 1 : 0];
}

}  // namespace

void PaintPage(QPainter& painter, const PdfPage& page, double unitsPerPoint) {
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 72.0;
    for (const PdfOp& op : page.ops) {
        switch (op.kind) {
        case PdfOp::FillRect:
            painter.fillRect(op.rect, op.color);
            break;
        case PdfOp::StrokeRect: {
            // The width floor 1/unitsPerPoint is one device pixel once scaled, e.g. about 0.12
            // points at scale 8.33.
            QPen pen(op.color);
            // Hairlines stay visible at any resolution.
            pen.setWidthF(std::max(op.lineWidth, 1.0 / unitsPerPoint));
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(op.rect);
            break;
        }
        case PdfOp::Text: {
            QFont font(FontFamily(op.bold));
            font.setBold(op.bold);
            // Point sizes are turned into device pixels by the device's dpi;
            // the painter's scale already maps points, so undo that step.
            font.setPointSizeF(op.size * 72.0 / dpi);
            font.setKerning(false);   // the layout measured without kerning
            font.setHintingPreference(QFont::PreferNoHinting);
            painter.setFont(font);
            painter.setPen(op.color);
            painter.drawText(op.baseline, op.text);
            break;
        }
        }
    }
}

bool PrintPages(QPrinter* printer, const QList<PdfPage>& pages, const QString& jobTitle) {
    if (!printer || pages.isEmpty()) return false;
    printer->setDocName(jobTitle);
    printer->setPrintRange(QPrinter::AllPages);
    QPainter painter;
    if (!painter.begin(printer)) return false;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (int i = 0; i < pages.size(); ++i) {
        // newPage is called before every page but the first; if it fails, the painter is ended
        // before returning false.
        if (i > 0 && !printer->newPage()) {
            painter.end();
            return false;
        }
        const PdfPage& page = pages.at(i);
        const QRectF area(QPointF(0, 0), printer->pageLayout().paintRectPixels(printer->resolution()).size());
        // The smaller ratio keeps the whole page inside the printable area, e.g. A4 (595 × 842 pt)
        // on a 4800 × 6600 pixel area gives about 7.84, set by the height; the translate then
        // centres it horizontally, about 68 pixels in, with the top edge at the top.
        const double scale = std::min(area.width() / page.size.width(), area.height() / page.size.height());
        // save and restore keep each page's transform from adding to the next one.
        painter.save();
        painter.translate((area.width() - page.size.width() * scale) / 2, 0);
        painter.scale(scale, scale);
        PaintPage(painter, page, scale);
        painter.restore();
    }
    return painter.end();
}
