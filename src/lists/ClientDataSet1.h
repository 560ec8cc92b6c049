#pragma once
// The in-memory list table behind every list of the window: typed fields, an
// ordered set of rows with a 1-based current record, named indexes that give
// the visible order, and the five row operations the list pages use.
// Interface thread only; no widgets.
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>

class QJsonArray;
class QJsonValue;

enum class TFieldType { ftBoolean, ftInteger, ftString, ftWideString, ftWideMemo, ftGraphic };

// One field of a list: its JSON member name, type and (for text) its size in
// characters; 0 means no limit.
struct TFieldDef {
    QString Name;
    TFieldType DataType = TFieldType::ftString;
    int Size = 0;
};
using TFieldDefs = QList<TFieldDef>;

// A named index over one field. An empty name stands for the table's
// natural order (rows as appended, or ordered by OrderField when set).
struct TIndexDef {
    QString Name;
    QString Field;
    bool Descending = false;
};

class TClientDataSet1 : public QObject {
    Q_OBJECT
public:
    TClientDataSet1(QObject* parent, const QString& name);

    // --- structure ---
    // Replaces the fields; every row is gone afterwards.
    void SetFieldDefs(const TFieldDefs& defs);
    const TFieldDefs& FieldDefs() const { return Defs; }
    int FieldCount() const { return int(Defs.size()); }
    int FieldIndex(const QString& name) const;   // -1 when the field does not exist
    bool HasField(const QString& name) const { return FieldIndex(name) >= 0; }

    // Named indexes; SetIndexName activates one ("" for the natural order).
    void AddIndex(const QString& name, const QString& field, bool descending = false);
    bool HasIndex(const QString& name) const;
    void SetIndexName(const QString& name);
    QString IndexName() const { return ActiveIndex; }
    // Field that orders the rows when no index is active ("" keeps append order).
    void SetOrderField(const QString& field);

    // --- rows ---
    int RecordCount() const { return int(Rows.size()); }
    bool IsEmpty() const { return Rows.isEmpty(); }
    // 1-based position of the current row in the visible order; 0 on an empty table.
    int RecNo() const { return Rows.isEmpty() ? 0 : Cur + 1; }
    void SetRecNo(int recNo);
    bool Eof() const { return Rows.isEmpty() || Cur >= Rows.size() - 1; }

    // Values of the current row (null QVariant for a null field or no row).
    QVariant FieldValue(const QString& field) const;
    QString FieldText(const QString& field) const;   // "" for null; booleans as "True"/"False"
    // Values by visible position (0-based) for views and exporters.
    QVariant Value(int row, int field) const;
    QVariant Value(int row, const QString& field) const;
    QString Text(int row, int field) const;
    QString Text(int row, const QString& field) const;

    // Edit the current row, change fields, then Post to store and notify.
    void Edit();
    void SetFieldValue(const QString& field, const QVariant& value);
    void Post();
    void Cancel();
    // Appends one row (values by field position; missing ones are null) and makes it current.
    void AppendRow(const QVector<QVariant>& values = {});
    void Delete();          // removes the current row
    void EmptyDataSet();    // removes every row, keeps the fields

    // Makes the row whose active-index field equals key current; false when none.
    bool FindKey(const QVariant& key);
    // The value of resultField in the first row whose keyField equals keyValue; null when none.
    QVariant Lookup(const QString& keyField, const QVariant& keyValue, const QString& resultField) const;

    // Rebuilds the table from a JSON array of objects: fields := defs, one row
    // per element, each field from the same-named member (missing members null).
    void LoadFromJson(const QJsonArray& data, const TFieldDefs& defs);

    // --- the five row operations of the list pages ---
    void CheckRow(int recNo);
    void CheckAllRows();
    bool DeleteRowByID(int id);
    bool DeleteRowBy(const QString& field, const QString& value);
    void UpdateRowByID(int id, const QString& field, const QString& value);

    // Converts a value to what a field of this definition holds (sizes enforced).
    static QVariant Convert(const TFieldDef& def, const QVariant& value);
    static QVariant ConvertJson(const TFieldDef& def, const QJsonValue& value);

signals:
    // The rows, their order or the fields changed as a whole.
    void TableReset();
    // The row at this visible position (0-based) changed its values in place.
    void RowChanged(int row);
    // The row at this visible position is about to leave / has left.
    void RowAboutToBeRemoved(int row);
    void RowRemoved(int row);

private:
    void Sort();                       // reorders Rows by the active index / order field
    int IndexField() const;            // field of the active index, -1 for none
    bool ActiveDescending() const;
    static bool SameKey(const QVariant& a, const QVariant& b);
    int RowOf(const QString& field, const QVariant& key) const;  // visible position, -1 when none

    TFieldDefs Defs;
    QList<TIndexDef> Indexes;
    QString ActiveIndex;
    QString OrderField;
    QList<QVector<QVariant>> Rows;     // kept in visible order
    QVector<qint64> Seq;               // append sequence of each row, for stable ordering
    qint64 NextSeq = 0;
    int Cur = 0;
    bool Editing = false;
    QVector<QVariant> EditBuf;
};
