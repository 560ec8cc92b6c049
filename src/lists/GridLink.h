#pragma once
// Grid links: which table a grid shows, with which columns, headers and widths,
// and the item model that presents a linked table to a view. No widgets here;
// the grid view and its painting live in ListGrid.
#include <QAbstractTableModel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class TClientDataSet1;

// One column of a grid link: the field it shows, its header and width.
class TStringColumn : public QObject {
    Q_OBJECT
public:
    TStringColumn(QObject* parent, const QString& member, const QString& header, int width);

    QString Member;
    QString Header;
    int Width;          // 0: the view's default width
    int Tag = 0;        // 1 marks the action column
    bool Checkbox = false;
    bool Secret = false;  // shown as dots unless its row is revealed on purpose
    // What a stored code reads as for a person (a category's name for "CAT_8",
    // a site's name for its type); the grid and the exports show this text.
    std::function<QString(const TClientDataSet1* table, int row, const QString& value)> Display;

    Q_INVOKABLE void setText(const QString& text);
    Q_INVOKABLE QString text() const { return Header; }

signals:
    void HeaderChanged();
};

// Binds one table to a grid with a fixed column set. Column headers are
// interface texts: "LinkGDS1Plugs.2^Title" sets the header of column 2.
class TLinkGridToDataSource : public QObject {
    Q_OBJECT
public:
    TLinkGridToDataSource(QObject* parent, const QString& name, TClientDataSet1* dataSet);

    TClientDataSet1* DataSet;
    bool Active = false;

    // member / header / width; an empty header shows the member name.
    TStringColumn* AddColumn(const QString& member, const QString& header, int width = 0);
    int ColumnCount() const { return int(Columns.size()); }
    TStringColumn* Column(int index) const { return Columns.value(index); }
    int ColumnOf(const QString& member) const;
    QString HeaderText(int index) const;

    // The action column (drawn as an icon, opens the row toolbar); -1 for none.
    int ActionColumn() const;
    void SetActionColumn(int index);

    Q_INVOKABLE void SetColumnHeader(int index, const QString& text);
    // The same columns (headers, widths, marks, display) over another table.
    TLinkGridToDataSource* CloneFor(TClientDataSet1* dataSet, QObject* parent) const;

    // The text a cell shows (the price column shows price, a blank, currency).
    QString CellText(int row, int column) const;
    // A click on a secret cell shows that row's secret, another hides it again;
    // one row at a time. False when the column holds no secret.
    bool ToggleReveal(int row, int column);
    bool CellChecked(int row, int column) const;

signals:
    void ColumnsChanged();
    void RowLooksChanged(int row);

private:
    QList<TStringColumn*> Columns;
    QString RevealedId;  // "id" of the row whose secrets are shown
};

// Presents the linked table of a grid link: one row per table row in the
// table's visible order, one column per link column.
class TDataSetGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Roles { ActionRole = Qt::UserRole + 1, ColumnWidthRole };

    explicit TDataSetGridModel(QObject* parent = nullptr);

    void SetLink(TLinkGridToDataSource* link);   // nullptr: shows nothing
    TLinkGridToDataSource* Link() const { return CurLink; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void Connect();
    void Disconnect();
    QPointer<TLinkGridToDataSource> CurLink;
    QList<QMetaObject::Connection> Conns;
};

struct TGridLinks {
    TLinkGridToDataSource* Plugs = nullptr;          // LinkGDS1Plugs
    TLinkGridToDataSource* Feeders = nullptr;        // LinkGDS2Feeders
    TLinkGridToDataSource* Reports = nullptr;        // LinkGDS3Reports
    TLinkGridToDataSource* NewWebsites = nullptr;    // LinkGDS4NewWebsites (StringGrid2)
    TLinkGridToDataSource* FeedersLists = nullptr;   // LinkGDS5FeedersLists
};

// Creates the five grid links with their column sets, as children of parent.
TGridLinks CreateGridLinks(QObject* parent, TClientDataSet1* plugs, TClientDataSet1* feeders,
                           TClientDataSet1* reports, TClientDataSet1* newWebsites, TClientDataSet1* feedersLists);
