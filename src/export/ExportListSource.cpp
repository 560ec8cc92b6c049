/*
 * Builds an ExportTable from a grid link in two passes. The first pass over the grid columns
 * chooses the exported ones and copies their headers and widths. The second pass goes over the
 * data set's records and fills one value per chosen column, in the same order as the headers.
 */
#include "export/ExportListSource.h"

#include "lists/ClientDataSet1.h"
#include "lists/GridLink.h"

namespace {

// Numbers stay numbers; anything else is exported as the field's text, so a
// price is its number alone and the action column an empty cell.
QVariant ExportValue(const TClientDataSet1* ds, int row, const QString& member) {
    const QVariant v = ds->Value(row, member);
    if (!v.isValid() || v.isNull()) return {};
    // Integer and double values pass through unchanged; any other type, bools and dates included,
    // falls back to the field's text, and an empty text becomes a null cell.
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Double:
        return v;
    default:
        break;
    }
    const QString text = ds->Text(row, member);
    return text.isEmpty() ? QVariant() : QVariant(text);
}

}  // namespace

ExportTable ExportTableFromLink(const TLinkGridToDataSource* link, const QString& title, bool withSecrets) {
    ExportTable table;
    table.title = title;
    if (!link) return table;
    QList<int> columns;
    for (int i = 1; i < link->ColumnCount(); ++i) {
        const TStringColumn* c = link->Column(i);
        // Columns tagged 1, the "button" member, and secret columns without withSecrets are
        // skipped; headers and widths stay index-aligned with the columns list.
        if (c->Tag == 1 || c->Member == QLatin1String("button") || (c->Secret && !withSecrets)) continue;
        columns << i;
        table.headers << link->HeaderText(i);
        table.widths << c->Width;
    }
    const TClientDataSet1* ds = link->DataSet;
    // Without a data set the table keeps its headers and widths but has no rows.
    if (!ds) return table;
    const bool hasCurrency = ds->HasField(QStringLiteral("currency"));
    for (int r = 0; r < ds->RecordCount(); ++r) {
        QList<QVariant> row;
        row.reserve(columns.size());
        for (int i : columns) {
            const QString& member = link->Column(i)->Member;
            // Display columns export the text the grid shows in that cell rather than the field
            // value.
            if (link->Column(i)->Display) {
                const QString shown = link->CellText(r, i);
                row << (shown.isEmpty() ? QVariant() : QVariant(shown));
            } else if (member == QLatin1String("price") && hasCurrency) {
                const QString price = ds->Text(r, member);
                row << (price.isEmpty() ? QVariant() : QVariant(price + QLatin1Char(' ') + ds->Text(r, QStringLiteral("currency"))));
            } else {
                row << ExportValue(ds, r, member);
            }
        }
        table.rows << row;
    }
    return table;
}
