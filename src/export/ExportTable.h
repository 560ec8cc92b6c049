#pragma once
// A list as the exporters see it: the exported columns of the grid (without
// the check-box column), their header texts and grid widths, and the rows in
// the order the list shows them. Numbers stay numbers (int/double QVariants)
// so the spreadsheet gets number cells; everything else is text.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

struct ExportTable {
    QString title;                 // the list's count line, drawn above the PDF table
    QStringList headers;           // one per exported column
    QList<int> widths;             // grid widths of the same columns (display units)
    QList<QList<QVariant>> rows;   // one entry per record, one value per column

    int ColumnCount() const { return int(headers.size()); }
    int RowCount() const { return int(rows.size()); }
    // Cell value as text ("" for a null or a missing cell).
    QString Text(int row, int column) const;
};

// What an export did: the path written, or why nothing was written.
struct ExportResult {
    bool ok = false;
    QString path;
    QString error;
    int pages = 0;   // PDF only
};
