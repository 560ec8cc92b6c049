#pragma once
// A laid-out page as a list of drawing operations in points, origin at the
// top-left corner. The PDF file and the printer both draw these same pages,
// so what is printed is exactly what was saved, page for page.
#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

struct PdfOp {
    enum Kind { FillRect, StrokeRect, Text };
    Kind kind = Text;
    QRectF rect;          // FillRect, StrokeRect
    QColor color;         // fill, stroke or text colour
    double lineWidth = 0; // StrokeRect
    QPointF baseline;     // Text: left end of the baseline
    QString text;
    bool bold = false;
    double size = 0;      // font size in points
};

struct PdfPage {
    QSizeF size;          // points
    QList<PdfOp> ops;
};

// Font used for every text of the exports: DejaVu Sans (regular and bold),
// which has the Romanian, German and French letters. "" when not installed.
QString ExportFontFile(bool bold);
