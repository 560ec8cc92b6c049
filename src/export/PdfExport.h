#pragma once
// The PDF export of a list: a centred title (the list's count line), then a
// bordered table with a tinted bold header row and one row per record, cells
// cut to 250 characters, on as many A4 pages as it takes.
#include <functional>

#include "export/ExportTable.h"

class PDFEngine;

// Longest cell text written to the PDF.
constexpr int PdfCellLimit = 250;

// Fills and draws the table into an engine (no saving).
void BuildPdfDocument(PDFEngine& engine, const ExportTable& table);

// Writes folder/baseName.pdf (a free name; the folder is made when missing).
// afterSave runs on success while the document is still open, e.g. to print it.
ExportResult ExportToPdf(const ExportTable& table, const QString& baseName, const QString& folder, bool option = false,
                         const std::function<void(PDFEngine&, const ExportResult&)>& afterSave = {});
