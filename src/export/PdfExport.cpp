/*
 * Turns an ExportTable into a PDF file. ExportToPdf prepares a free target path and opens a
 * PDFEngine on it. BuildPdfDocument fills and draws the table, the result is saved, and the
 * still-open engine is then handed to afterSave.
 */
#include "export/PdfExport.h"

#include "export/ExportFiles.h"
#include "export/PDFEngine.h"

void BuildPdfDocument(PDFEngine& engine, const ExportTable& table) {
    const int records = table.RowCount();
    const int columns = table.ColumnCount();
    // With no columns, only the title is drawn and no table is created.
    if (columns == 0) {
        engine.DrawTitle(50, table.title, 1);
        return;
    }
    // One row more than there are records, for the header.
    const int id = engine.NewTable(records + 1, columns);
    engine.SetColumnWidths(id, columns);
    engine.FillHeaderRow(id, table.headers);
    for (int j = 0; j < records; ++j) {
        QStringList texts;
        texts.reserve(columns);
        for (int k = 0; k < columns; ++k) {
            QString text = table.Text(j, k);
            // Cut by characters, not UTF-16 units, so no letter is split in two.
            if (text.size() > PdfCellLimit) {
                int cut = PdfCellLimit;
                // If the last kept unit is a high surrogate, the cut moves one unit back, leaving
                // 249 units.
                if (text.at(cut - 1).isHighSurrogate()) --cut;
                text.truncate(cut);
            }
            texts << text;
        }
        engine.FillRow(id, texts, j + 1);
    }
    engine.DrawTitle(50, table.title, 1);
    engine.DrawTable(id, 5, 80, 700);
}

ExportResult ExportToPdf(const ExportTable& table, const QString& baseName, const QString& folder, bool /*option*/,
                         const std::function<void(PDFEngine&, const ExportResult&)>& afterSave) {
    ExportResult result;
    result.path = ExportFiles::PrepareTarget(folder, baseName, QStringLiteral("pdf"), &result.error);
    if (result.path.isEmpty()) return result;
    PDFEngine engine(result.path, QStringLiteral("A4"), 1);
    if (!engine.Available()) {
        // From here on a failure still leaves the prepared path in the result, so callers go by ok
        // and error.
        result.error = engine.LastError();
        return result;
    }
    BuildPdfDocument(engine, table);
    // The page count is read after drawing and before saving.
    result.pages = engine.PageCount();
    if (!engine.Save()) {
        result.error = engine.LastError();
        return result;
    }
    result.ok = true;
    if (afterSave) afterSave(engine, result);
    return result;
}
