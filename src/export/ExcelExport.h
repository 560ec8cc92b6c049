#pragma once
// Spreadsheet (.xlsx, written with libxlsxwriter) and text (.csv) exports.
#include <QString>

#include "export/ExportTable.h"

// Row 1: the headers; then one row per record in table order. Columns 1 to
// n-1 get the grid width / 4 (integer division) as their width, the last one
// keeps the default. Numbers are written as number cells. The option flag is
// carried for callers that pass it and changes nothing.
ExportResult ExportToExcel(const ExportTable& table, const QString& baseName, const QString& folder, bool option = false);

// The same header and rows as UTF-8 CSV: comma separated, CRLF line ends,
// fields holding a comma, a quote or a line break in double quotes with
// inner quotes doubled (RFC 4180).
ExportResult ExportToText(const ExportTable& table, const QString& baseName, const QString& folder, bool option = false);

// The CSV text itself, for callers that want it without a file.
QByteArray CsvText(const ExportTable& table);
