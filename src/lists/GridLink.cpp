/*
 * Links TClientDataSet1 tables to Qt item views in two layers. A TLinkGridToDataSource holds a
 * dataset and an ordered list of TStringColumn descriptions, and turns a (row, column) pair into
 * header text, cell text or check state. TDataSetGridModel is a read-only table model that asks
 * its current link for all of this and turns the dataset's signals into model resets, dataChanged
 * and row removals. A column with Tag 1 is the action column; its cells are blank and it is
 * flagged through ActionRole. Secret columns are masked except in the row whose id equals
 * RevealedId. CreateGridLinks builds the five column sets of the list pages.
 */
#include "lists/GridLink.h"

#include "lists/ClientDataSet1.h"

TStringColumn::TStringColumn(QObject* parent, const QString& member, const QString& header, int width)
    : QObject(parent), Member(member), Header(header), Width(width) {}

// AddColumn connects HeaderChanged to the link's ColumnsChanged, so a new header makes a linked
// model reset.
void TStringColumn::setText(const QString& text) {
    Header = text;
    emit HeaderChanged();
}

TLinkGridToDataSource::TLinkGridToDataSource(QObject* parent, const QString& name, TClientDataSet1* dataSet)
    : QObject(parent), DataSet(dataSet) {
    setObjectName(name);
}

// Column names come from the link name and the position. For example, the third column of
// "LinkGDS1Plugs" is "LinkGDS1PlugsColumn2". Only a "checked" member becomes a checkbox column.
TStringColumn* TLinkGridToDataSource::AddColumn(const QString& member, const QString& header, int width) {
    auto* c = new TStringColumn(this, member, header, width);
    c->setObjectName(objectName() + QStringLiteral("Column") + QString::number(Columns.size()));
    c->Checkbox = member == QLatin1String("checked");
    connect(c, &TStringColumn::HeaderChanged, this, &TLinkGridToDataSource::ColumnsChanged);
    Columns.append(c);
    return c;
}

// Returns the first column with this member, or -1.
int TLinkGridToDataSource::ColumnOf(const QString& member) const {
    for (int i = 0; i < Columns.size(); ++i)
        if (Columns[i]->Member == member) return i;
    return -1;
}

// Only an empty header falls back to the member name. "description", added with QString(), shows
// "description"; a " " header shows a blank.
QString TLinkGridToDataSource::HeaderText(int index) const {
    const TStringColumn* c = Column(index);
    if (!c) return {};
    return c->Header.isEmpty() ? c->Member : c->Header;
}

// Returns the first column whose Tag is 1, or -1 when none has it.
int TLinkGridToDataSource::ActionColumn() const {
    for (int i = 0; i < Columns.size(); ++i)
        if (Columns[i]->Tag == 1) return i;
    return -1;
}

void TLinkGridToDataSource::SetActionColumn(int index) {
    // Exactly the given column gets Tag 1 and all others 0, so an out-of-range index leaves no
    // action column.
    for (int i = 0; i < Columns.size(); ++i) Columns[i]->Tag = i == index ? 1 : 0;
    emit ColumnsChanged();
}

void TLinkGridToDataSource::SetColumnHeader(int index, const QString& text) {
    if (TStringColumn* c = Column(index)) c->setText(text);
}

QString TLinkGridToDataSource::CellText(int row, int column) const {
    const TStringColumn* c = Column(column);
    // Action and checkbox columns carry no text; their cells show a button or a check mark
    // instead.
    if (!c || !DataSet || c->Tag == 1 || c->Checkbox) return {};
    if (c->Secret) {
        const QString secret = DataSet->Text(row, c->Member);
        // An empty secret is shown as it is, and so is the one in the revealed row. Any other
        // value becomes eight bullets, whatever its length.
        if (secret.isEmpty() || (!RevealedId.isEmpty() && DataSet->Text(row, QStringLiteral("id")) == RevealedId))
            return secret;
        return QString(8, QChar(0x2022));
    }
    // A Display callback gets the dataset, the row and the raw text, and takes priority over the
    // price rule below.
    if (c->Display) return c->Display(DataSet, row, DataSet->Text(row, c->Member));
    // Example: price "12.50" with currency "EUR" shows "12.50 EUR", but only when the dataset has
    // a currency field.
    if (c->Member == QLatin1String("price") && DataSet->HasField(QStringLiteral("currency")))
        return DataSet->Text(row, QStringLiteral("price")) + QLatin1Char(' ') + DataSet->Text(row, QStringLiteral("currency"));
    return DataSet->Text(row, c->Member);
}

TLinkGridToDataSource* TLinkGridToDataSource::CloneFor(TClientDataSet1* dataSet, QObject* parent) const {
    // The copy's columns keep their settings, get names from "...Copy" through AddColumn, and
    // start with no row revealed.
    auto* copy = new TLinkGridToDataSource(parent, objectName() + QStringLiteral("Copy"), dataSet);
    for (const TStringColumn* c : Columns) {
        TStringColumn* n = copy->AddColumn(c->Member, c->Header, c->Width);
        n->Tag = c->Tag;
        n->Checkbox = c->Checkbox;
        n->Secret = c->Secret;
        n->Display = c->Display;
    }
    return copy;
}

bool TLinkGridToDataSource::ToggleReveal(int row, int column) {
    const TStringColumn* c = Column(column);
    // Returns false for a non-secret column or a row outside the dataset.
    if (!c || !c->Secret || !DataSet || row < 0 || row >= DataSet->RecordCount()) return false;
    const QString id = DataSet->Text(row, QStringLiteral("id"));
    const QString before = RevealedId;
    // Clicking the revealed row again hides it; clicking another row moves the reveal there. For
    // example, with "5" revealed a click on row id "7" reveals "7" and masks "5".
    RevealedId = (before == id) ? QString() : id;
    // Every row whose id matches the new or the previous id is told to repaint, so the row that is
    // masked again is redrawn too.
    for (int r = 0; r < DataSet->RecordCount(); ++r) {
        const QString rid = DataSet->Text(r, QStringLiteral("id"));
        if (rid == id || (!before.isEmpty() && rid == before)) emit RowLooksChanged(r);
    }
    return true;
}

bool TLinkGridToDataSource::CellChecked(int row, int column) const {
    const TStringColumn* c = Column(column);
    // The mark shows ticked exactly when its text is "True".
    return c && DataSet && DataSet->Text(row, c->Member) == QLatin1String("True");
}

// ---------------------------------------------------------------- model

TDataSetGridModel::TDataSetGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void TDataSetGridModel::SetLink(TLinkGridToDataSource* link) {
    // Swapping the link inside a reset means views never mix the old link's row count with the new
    // link's data.
    beginResetModel();
    Disconnect();
    CurLink = link;
    Connect();
    endResetModel();
}

void TDataSetGridModel::Disconnect() {
    // Conns holds every connection made by Connect, so a change of link drops all of them.
    for (const auto& c : Conns) QObject::disconnect(c);
    Conns.clear();
}

// Without a dataset, only column changes are followed.
void TDataSetGridModel::Connect() {
    if (!CurLink) return;
    Conns << connect(CurLink, &TLinkGridToDataSource::ColumnsChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
    TClientDataSet1* ds = CurLink->DataSet;
    if (!ds) return;
    Conns << connect(ds, &TClientDataSet1::TableReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    Conns << connect(ds, &TClientDataSet1::RowChanged, this,
                     [this](int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); });
    // Begin and end of a removal are paired through the dataset's two signals, which must come in
    // that order around each removal.
    Conns << connect(ds, &TClientDataSet1::RowAboutToBeRemoved, this, [this](int row) { beginRemoveRows({}, row, row); });
    Conns << connect(ds, &TClientDataSet1::RowRemoved, this, [this](int) { endRemoveRows(); });
    // A destroyed dataset detaches the link, so the model stops reading through its pointer.
    Conns << connect(ds, &QObject::destroyed, this, [this] { SetLink(nullptr); });
    Conns << connect(CurLink.data(), &TLinkGridToDataSource::RowLooksChanged, this,
                     [this](int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); });
}

int TDataSetGridModel::rowCount(const QModelIndex& parent) const {
    // The model is a flat table with one row per dataset row, in the dataset's visible order.
    if (parent.isValid() || !CurLink || !CurLink->DataSet) return 0;
    return CurLink->DataSet->RecordCount();
}

int TDataSetGridModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid() || !CurLink) return 0;
    return CurLink->ColumnCount();
}

QVariant TDataSetGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !CurLink) return {};
    const TStringColumn* c = CurLink->Column(index.column());
    if (!c) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        const QString t = CurLink->CellText(index.row(), index.column());
        // Long texts (names, dates with seconds) may be cut by the column: the tooltip shows them whole.
        if (role == Qt::ToolTipRole && t.size() < 16) return {};
        return t;
    }
    case Qt::CheckStateRole:
        // Check states go only to checkbox columns that are not the action column; the mark is on
        // when the text is "True".
        if (c->Checkbox && c->Tag != 1)
            return CurLink->CellChecked(index.row(), index.column()) ? Qt::Checked : Qt::Unchecked;
        return {};
    case ActionRole: return c->Tag == 1;
    case Qt::TextAlignmentRole:
        // Id cells are right-aligned and all others left-aligned, matching the header alignment
        // below.
        if (c->Member == QLatin1String("id")) return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default: return {};
    }
}

QVariant TDataSetGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (!CurLink) return {};
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole) return CurLink->HeaderText(section);
        if (role == Qt::TextAlignmentRole) {
            const TStringColumn* c = CurLink->Column(section);
            return int((c && c->Member == QLatin1String("id") ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        }
        // ColumnWidthRole hands the width given to AddColumn to the view.
        if (role == ColumnWidthRole) {
            const TStringColumn* c = CurLink->Column(section);
            return c ? c->Width : 0;
        }
        return {};
    }
    // The vertical header numbers rows from 1.
    if (role == Qt::DisplayRole) return section + 1;
    return {};
}

Qt::ItemFlags TDataSetGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // No cell is editable or user-checkable through the model, so marks change only through the
    // dataset.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;  // read-only grid
}

// ---------------------------------------------------------------- the five links

TGridLinks CreateGridLinks(QObject* parent, TClientDataSet1* plugs, TClientDataSet1* feeders,
                           TClientDataSet1* reports, TClientDataSet1* newWebsites, TClientDataSet1* feedersLists) {
    // A " " header shows blank, while a QString() header shows the member name instead.
    const QString blank = QStringLiteral(" ");
    TGridLinks l;

    l.Plugs = new TLinkGridToDataSource(parent, QStringLiteral("LinkGDS1Plugs"), plugs);
    // All but the NewWebsites link start with a "checked" column, so those grids show a check mark
    // first.
    l.Plugs->AddColumn("checked", blank, 35);
    l.Plugs->AddColumn("id", "ID", 68);
    l.Plugs->AddColumn("name", blank, 255);
    l.Plugs->AddColumn("description", QString(), 255);
    l.Plugs->AddColumn("price", blank, 80);
    l.Plugs->AddColumn("contact", blank, 80);
    l.Plugs->AddColumn("category", blank, 150);
    l.Plugs->AddColumn("button", blank, 40);

    l.Feeders = new TLinkGridToDataSource(parent, QStringLiteral("LinkGDS2Feeders"), feeders);
    l.Feeders->AddColumn("checked", blank, 35);
    l.Feeders->AddColumn("id", "ID", 68);
    l.Feeders->AddColumn("name", blank, 220);
    l.Feeders->AddColumn("type", blank, 150);
    l.Feeders->AddColumn("fuser", blank, 205);
    // Feeder passwords are masked until ToggleReveal shows one row's value.
    l.Feeders->AddColumn("fpass", blank, 160)->Secret = true;
    l.Feeders->AddColumn("atherror", blank, 85);
    l.Feeders->AddColumn("button", blank, 40);

    l.Reports = new TLinkGridToDataSource(parent, QStringLiteral("LinkGDS3Reports"), reports);
    l.Reports->AddColumn("checked", blank, 35);
    l.Reports->AddColumn("id", "ID", 68);
    l.Reports->AddColumn("name", blank, 280);
    l.Reports->AddColumn("startdate", blank, 142);
    l.Reports->AddColumn("enddate", blank, 142);
    l.Reports->AddColumn("total", blank, 90);
    l.Reports->AddColumn("totalsub", blank, 100);
    l.Reports->AddColumn("errorsub", blank, 70);
    l.Reports->AddColumn("button", blank, 40);

    l.NewWebsites = new TLinkGridToDataSource(parent, QStringLiteral("LinkGDS4NewWebsites"), newWebsites);
    l.NewWebsites->AddColumn("domain", blank, 250);
    l.NewWebsites->AddColumn("type", QString(), 150);
    l.NewWebsites->AddColumn("auth", "AUTH", 0);
    l.NewWebsites->AddColumn("pagerank", QString(), 80);
    l.NewWebsites->AddColumn("alexarank", QString(), 100);
    l.NewWebsites->AddColumn("max_life", QString(), 0);
    l.NewWebsites->AddColumn("max_images", QString(), 0);

    // This link gives zero widths to every column except "name".
    l.FeedersLists = new TLinkGridToDataSource(parent, QStringLiteral("LinkGDS5FeedersLists"), feedersLists);
    l.FeedersLists->AddColumn("checked", blank, 0);
    l.FeedersLists->AddColumn("id", "ID", 0);
    l.FeedersLists->AddColumn("name", blank, 250);
    l.FeedersLists->AddColumn("rank", blank, 0);
    l.FeedersLists->AddColumn("public", blank, 0);
    return l;
}
