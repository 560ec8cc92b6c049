#include "export/ExportListSource.h"

#include "lists/ClientDataSet1.h"
#include "lists/GridLink.h"

namespace {

// Numbers stay numbers; anything else is exported as the field's text, so a
// price is its number alone and the action column an empty cell.
QVariant ExportValue(const TClientDataSet1* ds, int row, const QString& member) {
    const QVariant v = ds->Value(row, member);
    if (!v.isValid() || v.isNull()) return {};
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

ExportTable ExportTableFromLink(const TLinkGridToDataSource* link, const QString& title) {
    ExportTable table;
    table.title = title;
    if (!link) return table;
    const int n = link->ColumnCount();
    for (int i = 1; i < n; ++i) {
        table.headers << link->HeaderText(i);
        table.widths << link->Column(i)->Width;
    }
    const TClientDataSet1* ds = link->DataSet;
    if (!ds) return table;
    for (int r = 0; r < ds->RecordCount(); ++r) {
        QList<QVariant> row;
        row.reserve(n - 1);
        for (int i = 1; i < n; ++i) row << ExportValue(ds, r, link->Column(i)->Member);
        table.rows << row;
    }
    return table;
}
