/*
 * Writes an ExportTable either as an .xlsx workbook through libxlsxwriter or as CSV text. Both
 * writers first get the target path from ExportFiles::PrepareTarget; an empty path means it failed
 * and has already put its message in result.error. The workbook is built in memory and reaches the
 * disk only in workbook_close. The CSV is written through QSaveFile, so the target is replaced
 * only when the whole text has been written.
 */
#include "export/ExcelExport.h"

#include <QFile>
#include <QSaveFile>
#include <xlsxwriter.h>

#include "export/ExportFiles.h"

namespace {

// The cell limit of the file format; longer texts are cut rather than making the save fail.
constexpr int MaxCellChars = 32767;

// Only the listed numeric types count. A null numeric value returns false, so its cell takes the
// text path and is not written as 0.
bool IsNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
        return !v.isNull();
    default:
        return false;
    }
}

// The text is cut by UTF-16 code units before encoding, so a 40000-character text keeps its first
// 32767. Callers hold the result in a local because the write call reads its bytes.
QByteArray CellUtf8(const QString& text) { return text.left(MaxCellChars).toUtf8(); }

// Text without a comma, quote, CR or LF is returned as it is. Otherwise the whole field is quoted,
// so 5" disk becomes "5"" disk".
QString CsvField(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace

// The option flag is ignored. An empty path means PrepareTarget failed and left its reason in
// result.error.
ExportResult ExportToExcel(const ExportTable& table, const QString& baseName, const QString& folder, bool /*option*/) {
    ExportResult result;
    result.path = ExportFiles::PrepareTarget(folder, baseName, QStringLiteral("xlsx"), &result.error);
    if (result.path.isEmpty()) return result;

    const QByteArray path = QFile::encodeName(result.path);
    lxw_workbook* book = workbook_new(path.constData());
    if (!book) {
        result.error = QStringLiteral("cannot start the workbook");
        return result;
    }
    // A null name gives the sheet the library's default name.
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);

    // Row 0 holds the headers and each record r goes to row r+1. headers must have at least
    // ColumnCount entries because at() is used.
    const int cols = table.ColumnCount();
    worksheet_freeze_panes(sheet, 1, 0);   // the header stays in view while scrolling
    for (int c = 0; c < cols; ++c) {
        const QByteArray h = CellUtf8(table.headers.at(c));
        worksheet_write_string(sheet, 0, lxw_col_t(c), h.constData(), bold);
    }
    for (int r = 0; r < table.RowCount(); ++r) {
        const auto& row = table.rows.at(r);
        // A row shorter than the column count leaves its trailing cells empty, and values beyond
        // the column count are dropped.
        for (int c = 0; c < cols && c < row.size(); ++c) {
            const QVariant& v = row.at(c);
            if (IsNumber(v)) {
                worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(c), v.toDouble(), nullptr);
            } else {
                // A non-number cell uses the table's own text for it, not the raw variant.
                const QString text = table.Text(r, c);
                if (text.isEmpty()) continue;   // an empty cell, as the action column is
                const QByteArray t = CellUtf8(text);
                worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(c), t.constData(), nullptr);
            }
        }
    }
    // Every column but the last takes a quarter of its grid width.
    for (int c = 0; c + 1 < cols && c < table.widths.size(); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), double(table.widths.at(c) / 4), nullptr);

    // workbook_close writes the file and frees the book with its sheet and format, so none of them
    // is used after this.
    const lxw_error err = workbook_close(book);
    if (err != LXW_NO_ERROR) {
        result.error = QString::fromUtf8(lxw_strerror(err));
        QFile::remove(result.path);   // never leave a half-written workbook behind
        return result;
    }
    result.ok = true;
    return result;
}

// Each line, the last one included, ends in CRLF. Unlike the workbook, every record gets exactly
// ColumnCount fields taken from Text().
QByteArray CsvText(const ExportTable& table) {
    QString out;
    auto line = [&out](const QStringList& fields) {
        QStringList quoted;
        quoted.reserve(fields.size());
        for (const QString& f : fields) quoted << CsvField(f);
        out += quoted.join(QLatin1Char(',')) + QLatin1String("\r\n");
    };
    line(table.headers);
    for (int r = 0; r < table.RowCount(); ++r) {
        QStringList fields;
        for (int c = 0; c < table.ColumnCount(); ++c) fields << table.Text(r, c);
        line(fields);
    }
    // The byte-order mark makes common spreadsheet programs read the file as
    // UTF-8, so letters such as ș, ț, ä, é arrive intact.
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

ExportResult ExportToText(const ExportTable& table, const QString& baseName, const QString& folder, bool /*option*/) {
    ExportResult result;
    result.path = ExportFiles::PrepareTarget(folder, baseName, QStringLiteral("csv"), &result.error);
    if (result.path.isEmpty()) return result;
    // QSaveFile writes to a temporary file and replaces the target only on commit. The error
    // string reports whichever of open, write or commit failed.
    QSaveFile file(result.path);
    if (!file.open(QIODevice::WriteOnly) || file.write(CsvText(table)) < 0 || !file.commit()) {
        result.error = file.errorString();
        return result;
    }
    result.ok = true;
    return result;
}
