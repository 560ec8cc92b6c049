/*
 * Keeps an in-memory table of QVariant rows typed by field definitions, with a current-row cursor,
 * a one-row edit buffer and an optional sort order. Seq runs parallel to Rows and holds each row's
 * insertion serial, used as the sort's tie-break and to find the current row again after sorting.
 * The sort key is the active named index's field, or OrderField when no index is active. Values
 * written by AppendRow, SetFieldValue and LoadFromJson pass through Convert. Views follow through
 * TableReset, RowChanged and the RowAboutToBeRemoved/RowRemoved pair.
 */
#include "lists/ClientDataSet1.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <algorithm>
#include <numeric>

TClientDataSet1::TClientDataSet1(QObject* parent, const QString& name) : QObject(parent) {
    setObjectName(name);
}

// ---------------------------------------------------------------- structure

void TClientDataSet1::SetFieldDefs(const TFieldDefs& defs) {
    // New definitions drop every row; the index list and the active index stay.
    Defs = defs;
    Rows.clear();
    Seq.clear();
    Cur = 0;
    Editing = false;
    emit TableReset();
}

// Names match without regard to case, and the first match wins.
int TClientDataSet1::FieldIndex(const QString& name) const {
    for (int i = 0; i < Defs.size(); ++i)
        if (Defs[i].Name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// An index with an existing name is redefined in place instead of being added twice.
void TClientDataSet1::AddIndex(const QString& name, const QString& field, bool descending) {
    for (auto& ix : Indexes)
        if (ix.Name == name) {
            ix.Field = field;
            ix.Descending = descending;
            return;
        }
    Indexes.append({name, field, descending});
}

bool TClientDataSet1::HasIndex(const QString& name) const {
    return std::any_of(Indexes.begin(), Indexes.end(), [&](const TIndexDef& ix) { return ix.Name == name; });
}

void TClientDataSet1::SetIndexName(const QString& name) {
    // On an empty table the name is only recorded and sorting waits for rows; choosing the active
    // index again leaves the order alone.
    if (!name.isEmpty() && !HasIndex(name)) return;  // an unknown index leaves the order alone
    if (ActiveIndex == name && !Rows.isEmpty()) return;
    ActiveIndex = name;
    if (Rows.isEmpty()) return;
    Sort();
    emit TableReset();
}

void TClientDataSet1::SetOrderField(const QString& field) {
    OrderField = field;
    if (ActiveIndex.isEmpty() && !Rows.isEmpty()) {
        Sort();
        emit TableReset();
    }
}

int TClientDataSet1::IndexField() const {
    QString field = OrderField;
    for (const auto& ix : Indexes)
        if (ix.Name == ActiveIndex && !ActiveIndex.isEmpty()) field = ix.Field;
    // A key field name that matches no definition gives -1, which leaves rows in insertion order.
    return field.isEmpty() ? -1 : FieldIndex(field);
}

bool TClientDataSet1::ActiveDescending() const {
    for (const auto& ix : Indexes)
        if (ix.Name == ActiveIndex && !ActiveIndex.isEmpty()) return ix.Descending;
    return false;
}

namespace {
// Nulls first; numbers by value; text without regard to case, then exactly.
int CompareValues(const QVariant& a, const QVariant& b) {
    if (a.isNull() && b.isNull()) return 0;
    if (a.isNull()) return -1;
    if (b.isNull()) return 1;
    if (a.typeId() == QMetaType::Int && b.typeId() == QMetaType::Int) return (a.toInt() > b.toInt()) - (a.toInt() < b.toInt());
    if (a.typeId() == QMetaType::Bool && b.typeId() == QMetaType::Bool) return int(a.toBool()) - int(b.toBool());
    const QString sa = a.toString(), sb = b.toString();
    const int c = sa.compare(sb, Qt::CaseInsensitive);
    return c != 0 ? c : sa.compare(sb);
}
} // namespace

// The sort is stable and ties fall back to Seq, so equal keys keep their insertion order.
// Descending reverses only the key comparison, so ties stay oldest first.
void TClientDataSet1::Sort() {
    const int f = IndexField();
    const bool desc = ActiveDescending();
    const QVector<QVariant> current = Rows.isEmpty() ? QVector<QVariant>() : Rows[Cur];
    const qint64 curSeq = Rows.isEmpty() ? -1 : Seq[Cur];

    QVector<int> order(Rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        if (f >= 0) {
            const int c = CompareValues(Rows[x][f], Rows[y][f]);
            if (c != 0) return desc ? c > 0 : c < 0;
        }
        return Seq[x] < Seq[y];
    });
    QList<QVector<QVariant>> rows;
    QVector<qint64> seq;
    rows.reserve(order.size());
    seq.reserve(order.size());
    for (int i : order) {
        rows.append(Rows[i]);
        seq.append(Seq[i]);
    }
    Rows = std::move(rows);
    Seq = std::move(seq);
    // The cursor follows its row through Seq; on an empty table indexOf gives -1 and the cursor
    // goes to 0.
    Cur = std::max<int>(0, int(Seq.indexOf(curSeq)));
}

// ---------------------------------------------------------------- conversion

QVariant TClientDataSet1::Convert(const TFieldDef& def, const QVariant& value) {
    // Invalid and null input stay null.
    if (!value.isValid() || value.isNull()) return {};
    switch (def.DataType) {
    case TFieldType::ftBoolean: {
        if (value.typeId() == QMetaType::Bool) return value.toBool();
        const QString t = value.toString().trimmed();
        // "true" and "false" in any case are accepted, and other text is read as a number with
        // non-zero meaning true, so "2" is true and "yes" becomes null.
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
        bool ok = false;
        const double d = t.toDouble(&ok);
        return ok ? QVariant(d != 0) : QVariant();
    }
    case TFieldType::ftInteger: {
        bool ok = false;
        if (value.typeId() == QMetaType::Double) {
            const double d = value.toDouble();
            // A double in the int range is cut toward zero, so 3.9 gives 3; values outside the
            // range, and NaN, become null.
            if (d >= -2147483648.0 && d <= 2147483647.0) return int(d);
            return {};
        }
        if (value.typeId() == QMetaType::Bool) return value.toBool() ? 1 : 0;
        // Text is trimmed and must be a whole int, so " 12 " gives 12 and "12abc" gives null.
        const int i = value.toString().trimmed().toInt(&ok);
        return ok ? QVariant(i) : QVariant();
    }
    case TFieldType::ftString:
    case TFieldType::ftWideString: {
        QString t = value.toString();
        // Sizes count characters; a cut never splits a surrogate pair.
        if (def.Size > 0 && t.size() > def.Size) {
            // With Size 5 and a high surrogate at position 4, the text is cut to 4 characters so
            // the pair is not split.
            int n = def.Size;
            if (t.at(n - 1).isHighSurrogate()) --n;
            t.truncate(n);
        }
        return t;
    }
    case TFieldType::ftWideMemo: return value.toString();
    case TFieldType::ftGraphic: return {};
    }
    return {};
}

QVariant TClientDataSet1::ConvertJson(const TFieldDef& def, const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined: return {};
    case QJsonValue::Bool: return Convert(def, value.toBool());
    case QJsonValue::Double: {
        const double d = value.toDouble();
        if (def.DataType == TFieldType::ftInteger || def.DataType == TFieldType::ftBoolean) return Convert(def, d);
        // Text fields keep a number as it was written: whole numbers without ".0".
        const QString t = (d == qint64(d) && qAbs(d) < 9e15) ? QString::number(qint64(d)) : QString::number(d, 'g', 17);
        return Convert(def, t);
    }
    case QJsonValue::String: return Convert(def, value.toString());
    case QJsonValue::Array:
    // Nested arrays and objects are not stored; such fields stay null.
    case QJsonValue::Object: return {};
    }
    return {};
}

// ---------------------------------------------------------------- rows

void TClientDataSet1::SetRecNo(int recNo) {
    if (Rows.isEmpty()) return;
    // Record numbers are 1-based and clamped: 0 selects the first row and 99 of 5 selects the
    // last. Any pending edit is dropped.
    Cur = std::clamp(recNo, 1, int(Rows.size())) - 1;
    Editing = false;
}

QVariant TClientDataSet1::FieldValue(const QString& field) const {
    if (Rows.isEmpty()) return {};
    const int f = FieldIndex(field);
    if (f < 0) return {};
    // During an edit, reads see the unposted buffer.
    if (Editing) return EditBuf.value(f);
    return Rows[Cur][f];
}

namespace {
QString AsText(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return {};
    // Booleans read as "True" and "False".
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}
} // namespace

QString TClientDataSet1::FieldText(const QString& field) const { return AsText(FieldValue(field)); }

QVariant TClientDataSet1::Value(int row, int field) const {
    // Out-of-range rows and fields, including a name FieldIndex cannot find, give null.
    if (row < 0 || row >= Rows.size() || field < 0 || field >= Defs.size()) return {};
    return Rows[row][field];
}
QVariant TClientDataSet1::Value(int row, const QString& field) const { return Value(row, FieldIndex(field)); }
QString TClientDataSet1::Text(int row, int field) const { return AsText(Value(row, field)); }
QString TClientDataSet1::Text(int row, const QString& field) const { return AsText(Value(row, field)); }

void TClientDataSet1::Edit() {
    if (Rows.isEmpty()) return;
    EditBuf = Rows[Cur];
    Editing = true;
}

void TClientDataSet1::SetFieldValue(const QString& field, const QVariant& value) {
    // A write starts an edit of the current row when none is open; on an empty table it does
    // nothing.
    if (!Editing) Edit();
    if (!Editing) return;
    const int f = FieldIndex(field);
    if (f < 0) return;
    EditBuf[f] = Convert(Defs[f], value);
}

void TClientDataSet1::Post() {
    if (!Editing || Rows.isEmpty()) return;
    Editing = false;
    const int f = IndexField();
    // Only a change to the sort key re-sorts the table and resets views; any other change reports
    // just the current row.
    const bool keyChanged = f >= 0 && !SameKey(Rows[Cur][f], EditBuf[f]);
    Rows[Cur] = EditBuf;
    if (keyChanged) {
        Sort();
        emit TableReset();
    } else {
        emit RowChanged(Cur);
    }
}

void TClientDataSet1::Cancel() { Editing = false; }

void TClientDataSet1::AppendRow(const QVector<QVariant>& values) {
    QVector<QVariant> row(Defs.size());
    // Missing values stay null and extra values are ignored. The new row becomes current, and Sort
    // keeps the cursor on it.
    for (int i = 0; i < Defs.size() && i < values.size(); ++i) row[i] = Convert(Defs[i], values[i]);
    Rows.append(row);
    Seq.append(NextSeq++);
    Cur = int(Rows.size()) - 1;
    Editing = false;
    if (IndexField() >= 0) Sort();
    emit TableReset();
}

void TClientDataSet1::Delete() {
    if (Rows.isEmpty()) return;
    Editing = false;
    const int row = Cur;
    // Views hear the row's position before and after it goes. The cursor stays at that position,
    // which is the next row, or moves back to the last row.
    emit RowAboutToBeRemoved(row);
    Rows.removeAt(row);
    Seq.removeAt(row);
    if (Cur >= Rows.size()) Cur = std::max(0, int(Rows.size()) - 1);
    emit RowRemoved(row);
}

void TClientDataSet1::EmptyDataSet() {
    Rows.clear();
    Seq.clear();
    Cur = 0;
    Editing = false;
    emit TableReset();
}

// If either side is an int, both are parsed as integers, so 5 matches "5" and "05" but never
// "abc"; otherwise the texts must be identical.
bool TClientDataSet1::SameKey(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    if (a.typeId() == QMetaType::Int || b.typeId() == QMetaType::Int) {
        bool oka = false, okb = false;
        const int x = a.toString().toInt(&oka), y = b.toString().toInt(&okb);
        return oka && okb && x == y;
    }
    return a.toString() == b.toString();  // text keys compare exactly
}

bool TClientDataSet1::FindKey(const QVariant& key) {
    const int f = IndexField();
    // Only the sort key field is searched, and the first match in the current order becomes
    // current.
    if (f < 0) return false;
    for (int i = 0; i < Rows.size(); ++i)
        if (SameKey(Rows[i][f], key)) {
            Cur = i;
            Editing = false;
            return true;
        }
    return false;
}

QVariant TClientDataSet1::Lookup(const QString& keyField, const QVariant& keyValue, const QString& resultField) const {
    const int k = FieldIndex(keyField), r = FieldIndex(resultField);
    if (k < 0 || r < 0) return {};
    for (const auto& row : Rows)
        if (SameKey(row[k], keyValue)) return row[r];
    return {};
}

void TClientDataSet1::LoadFromJson(const QJsonArray& data, const TFieldDefs& defs) {
    Defs = defs;
    Rows.clear();
    Seq.clear();
    Editing = false;
    Cur = 0;
    Rows.reserve(data.size());
    for (const QJsonValue& el : data) {
        const QJsonObject o = el.toObject();
        QVector<QVariant> row(Defs.size());
        for (int i = 0; i < Defs.size(); ++i) {
            // Fields are matched to JSON keys with exact case, unlike FieldIndex, and a missing
            // key leaves the cell null.
            const auto it = o.constFind(Defs[i].Name);
            if (it != o.constEnd()) row[i] = ConvertJson(Defs[i], *it);
        }
        Rows.append(row);
        Seq.append(NextSeq++);
    }
    if (IndexField() >= 0) Sort();
    Cur = 0;
    emit TableReset();
}

// ---------------------------------------------------------------- row operations

void TClientDataSet1::CheckRow(int recNo) {
    if (recNo < 1 || recNo > Rows.size() || !HasField(QStringLiteral("checked"))) return;
    SetRecNo(recNo);
    Edit();
    // The toggle goes through Edit and Post, so a "checked" sort key re-sorts the table.
    const bool was = FieldValue(QStringLiteral("checked")).toBool();  // null counts as not ticked
    SetFieldValue(QStringLiteral("checked"), !was);
    Post();
}

void TClientDataSet1::CheckAllRows() {
    if (Rows.isEmpty() || !HasField(QStringLiteral("checked"))) return;
    const int f = FieldIndex(QStringLiteral("checked"));
    // Every row gets the opposite of the first row's value, written directly without Convert or
    // re-sorting, with one RowChanged per row.
    const bool mark = !Rows[0][f].toBool();
    Editing = false;
    for (int i = 0; i < Rows.size(); ++i) {
        Rows[i][f] = mark;
        emit RowChanged(i);
    }
}

int TClientDataSet1::RowOf(const QString& field, const QVariant& key) const {
    const int f = FieldIndex(field);
    if (f < 0 || key.isNull()) return -1;
    for (int i = 0; i < Rows.size(); ++i)
        if (SameKey(Rows[i][f], key)) return i;
    return -1;
}

bool TClientDataSet1::DeleteRowByID(int id) {
    if (RowOf(QStringLiteral("id"), id) < 0) return false;
    // Switching to the id index may re-sort, so the row's position is looked up again afterwards.
    if (HasIndex(QStringLiteral("id"))) SetIndexName(QStringLiteral("id"));
    Cur = RowOf(QStringLiteral("id"), id);
    Delete();
    return true;
}

bool TClientDataSet1::DeleteRowBy(const QString& field, const QString& value) {
    const int f = FieldIndex(field);
    if (f < 0) return false;
    // The text is converted to the field's type first, so an integer field matches "7" against its
    // stored 7.
    const QVariant key = Convert(Defs[f], value);
    if (RowOf(field, key) < 0) return false;
    if (HasIndex(field)) SetIndexName(field);
    Cur = RowOf(field, key);
    Delete();
    return true;
}

void TClientDataSet1::UpdateRowByID(int id, const QString& field, const QString& value) {
    // Unknown fields and absent ids change nothing; otherwise the value goes through Edit,
    // SetFieldValue and Post, so a changed sort key re-sorts.
    if (!HasField(field) || RowOf(QStringLiteral("id"), id) < 0) return;
    if (HasIndex(QStringLiteral("id"))) SetIndexName(QStringLiteral("id"));
    Cur = RowOf(QStringLiteral("id"), id);
    Edit();
    SetFieldValue(field, value);
    Post();
}
