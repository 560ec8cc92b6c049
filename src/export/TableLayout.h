#pragma once
// Geometry of the exported table: column widths fitted to the page, cell
// texts wrapped into lines, row heights, and how many rows fit on a page.
// Pure arithmetic over a text-measuring function; no drawing.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace TableLayout {

// Width in points of a text at a size, regular or bold.
using Measure = std::function<double(const QString& text, bool bold, double size)>;

struct Style {
    double fontSize = 9;
    double lineHeight = 11.5;
    double padX = 4;
    double padY = 3;
    double minColumn = 18;
};

struct Cell {
    QString text;
    bool bold = false;
};

// Column widths for a table whose columns ask for `requested` points and
// must fit in `available`. Tables that fit keep the requested widths; wider
// ones are narrowed, taking first from columns whose content is shorter than
// their width, so long texts keep the room and wrap instead of running off.
QList<double> FitColumns(const QList<double>& requested, double available, const QList<QList<Cell>>& rows,
                         const Style& style, const Measure& measure);

// Lines of a text in a box `width` points wide: breaks at spaces, and inside
// a word only when the word alone is wider than the box. Never drops text.
QStringList WrapText(const QString& text, double width, bool bold, double size, const Measure& measure);

// Rows from `first` (0-based) that fit in `height`; at least one, so a row
// taller than a page still moves the table on.
int RowsThatFit(const QList<double>& rowHeights, int first, double height);

}  // namespace TableLayout
