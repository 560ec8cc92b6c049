/*
 * Checks the list tables behind the window's grids. FillListFromResponse turns a JSON list answer
 * into rows of a TClientDataSet1 prepared by SetupListTable, and TDataSetGridModel shows those
 * rows through the links made by CreateGridLinks. The Table helper bundles a dataset with the
 * total written by the last fill and with readers for the id and checked columns. The slots cover
 * the page count for a total, row order by table, member-to-field mapping, failed answers that
 * must leave the table alone, row marks, deletion and update by key, text sizes, the cut of long
 * texts for display, count label formatting, and the grid columns and their signals.
 */
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "api/TRESTC.h"
#include "lists/ClientDataSet1.h"
#include "lists/GridLink.h"
#include "lists/ListTables.h"

namespace {
// Builds a response from a status, a body and a content type, using JSON unless another type is
// given.
TRESTResponse Answer(int status, const QByteArray& body, const QByteArray& type = "application/json") {
    TRESTResponse r;
    r.StatusCode = status;
    r.RawBytes = body;
    r.ContentType = QString::fromLatin1(type);
    return r;
}

// A table set up as the window sets it up, filled from a JSON list answer.
struct Table {
    TClientDataSet1 ds;
    // Stays -1 until a fill writes it, so a test can see whether the total was touched; a failed
    // fill must leave it as it was.
    int total = -1;
    // The dataset's name decides the fields and the order SetupListTable gives it. The tests
    // expect different results for ReportsDS, PlugsDS, FeedersDS, FeedersListsDS and the website
    // tables.
    explicit Table(const QString& name) : ds(nullptr, name) { SetupListTable(&ds); }
    // Passes the address of total, so a successful fill also updates the count read from the
    // answer's total member.
    bool fill(const QByteArray& json, int status = 200) { return FillListFromResponse(Answer(status, json), &ds, &total); }
    QList<int> ids() const {
        QList<int> out;
        // Reads ids in stored row order, which lets the tests see the order the fill produced.
        for (int r = 0; r < ds.RecordCount(); ++r) out << ds.Value(r, QStringLiteral("id")).toInt();
        return out;
    }
    QStringList marks() const {
        QStringList out;
        // Reads the text of the checked column. A null mark reads as an empty string, while a set
        // mark reads as "True" or "False".
        for (int r = 0; r < ds.RecordCount(); ++r) out << ds.Text(r, QStringLiteral("checked"));
        return out;
    }
};
} // namespace

class TestListTables : public QObject {
    Q_OBJECT
private slots:
    void pageCount_data() {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("pages");
        // Pages hold 50 rows, so the count is total divided by 50, rounded up: 50 gives 1, 51
        // gives 2, 101 gives 3, and 0 gives 0.
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("50") << 50 << 1;
        QTest::newRow("51") << 51 << 2;
        QTest::newRow("100") << 100 << 2;
        QTest::newRow("101") << 101 << 3;
    }
    void pageCount() {
        QFETCH(int, total);
        QFETCH(int, pages);
        QCOMPARE(ListPageCount(total), pages);
    }

    // Ids come out highest first for the three id-indexed lists; feeder lists keep the order received.
    void fillOrdersByIdDescending_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QList<int>>("expected");
        // Ids arrive as 5, "9", 7, with the 9 sent as text. The three id-indexed tables store them
        // as 9, 7, 5, while FeedersListsDS keeps the order received.
        QTest::newRow("reports") << "ReportsDS" << QList<int>{9, 7, 5};
        QTest::newRow("plugs") << "PlugsDS" << QList<int>{9, 7, 5};
        QTest::newRow("feeders") << "FeedersDS" << QList<int>{9, 7, 5};
        QTest::newRow("feeder lists keep order") << "FeedersListsDS" << QList<int>{5, 9, 7};
    }
    void fillOrdersByIdDescending() {
        QFETCH(QString, table);
        QFETCH(QList<int>, expected);
        Table t(table);
        // A total sent as the text "3" is read as the number 3.
        QVERIFY(t.fill(R"({"total":"3","data":[{"id":5},{"id":"9"},{"id":7}]})"));
        QCOMPARE(t.total, 3);
        QCOMPARE(t.ids(), expected);
    }

    void fillMapsMembersByFieldSet() {
        Table t(QStringLiteral("ReportsDS"));
        // The row's own "total" of "12" is a report field, separate from the answer's top-level
        // total of 1, and "extra" has no field to land in.
        QVERIFY(t.fill(R"({"total":1,"data":[{"id":4,"name":"Job","startdate":"2025-01-02","total":"12",
                           "totalsub":3,"errorsub":null,"extra":"ignored"}]})"));
        QCOMPARE(t.ds.RecordCount(), 1);
        QCOMPARE(t.ds.Text(0, "name"), QStringLiteral("Job"));
        QCOMPARE(t.ds.Value(0, "total").toInt(), 12);           // numeric text converted
        // totalsub sent as the number 3 is stored with type Int.
        QCOMPARE(t.ds.Value(0, "totalsub").typeId(), int(QMetaType::Int));
        QVERIFY(t.ds.Value(0, "errorsub").isNull());           // JSON null stays null
        QVERIFY(t.ds.Value(0, "enddate").isNull());            // missing member: null
        QVERIFY(t.ds.Value(0, "checked").isNull());
        // A member with no matching field is dropped; the dataset does not grow a field for it.
        QCOMPARE(t.ds.FieldIndex("extra"), -1);
    }

    void fillWithoutDataEmptiesTheTable() {
        Table t(QStringLiteral("FeedersDS"));
        QVERIFY(t.fill(R"({"total":2,"data":[{"id":1},{"id":2}]})"));
        // An answer with a total but no data member counts as success. It clears every row and
        // sets total to 0.
        QVERIFY(t.fill(R"({"total":0})"));
        QCOMPARE(t.ds.RecordCount(), 0);
        QCOMPARE(t.total, 0);
    }

    // A failed list answer keeps the rows and the total held before.
    void failedAnswerKeepsRows_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Status decides first: 0, 500 and 404 fail even when the body is a valid list. A 200
        // fails when the body is not a JSON object, lacks total, or has a total that is not a
        // number.
        QTest::newRow("no answer") << 0 << QByteArray();
        QTest::newRow("500") << 500 << QByteArray(R"({"total":1,"data":[]})");
        QTest::newRow("404") << 404 << QByteArray(R"({"total":1,"data":[]})");
        QTest::newRow("not json") << 200 << QByteArray("<html>oops</html>");
        QTest::newRow("json array") << 200 << QByteArray("[1,2]");
        QTest::newRow("no total") << 200 << QByteArray(R"({"data":[]})");
        QTest::newRow("total not numeric") << 200 << QByteArray(R"({"total":"many","data":[]})");
    }
    void failedAnswerKeepsRows() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        Table t(QStringLiteral("PlugsDS"));
        // Seeds two rows and a total of 77, sent as text. After the failed fill, the ids must
        // still read 2, 1 (highest first) and the total 77.
        QVERIFY(t.fill(R"({"total":"77","data":[{"id":1},{"id":2}]})"));
        QVERIFY(!t.fill(body, status));
        QCOMPARE(t.ids(), (QList<int>{2, 1}));
        QCOMPARE(t.total, 77);
    }

    void catalogueHasNoTotalAndIsOrderedByType() {
        TClientDataSet1 ds(nullptr, QStringLiteral("WebsitesDS"));
        SetupListTable(&ds);
        // A null total pointer is accepted for a list answer with no total. Rows are ordered by
        // type, so "a" comes first even though "c" arrived first.
        QVERIFY(FillListFromResponse(Answer(200, R"({"data":[{"type":"c","domain":"x.ro"},{"type":"a","domain":"y.ro"}]})"),
                                     &ds, nullptr));
        QCOMPARE(ds.Text(0, "type"), QStringLiteral("a"));
        // After the index is switched to domain, FindKey moves to the x.ro row, and FieldText
        // reads type from that current row.
        ds.SetIndexName(QStringLiteral("domain"));
        QVERIFY(ds.FindKey(QStringLiteral("x.ro")));
        QCOMPARE(ds.FieldText("type"), QStringLiteral("c"));
    }

    // The mark column: only "True" ticks; null counts as not ticked.
    void checkAllRows_data() {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QStringList>("after");
        // Rows are stored highest id first. Before the call, the first case reads True, False,
        // True; the second False, True; and the null case null, True.
        QTest::newRow("ticked,clear,ticked") << QByteArray(R"([{"id":3,"checked":true},{"id":2,"checked":false},{"id":1,"checked":true}])")
                                             << QStringList{"False", "False", "False"};
        QTest::newRow("clear,ticked") << QByteArray(R"([{"id":2,"checked":false},{"id":1,"checked":true}])")
                                      << QStringList{"True", "True"};
        QTest::newRow("null marks") << QByteArray(R"([{"id":2},{"id":1,"checked":true}])") << QStringList{"True", "True"};
        QTest::newRow("empty") << QByteArray("[]") << QStringList{};
    }
    void checkAllRows() {
        QFETCH(QByteArray, rows);
        QFETCH(QStringList, after);
        Table t(QStringLiteral("FeedersDS"));
        // The total given here is fixed at 2 whatever the row count; only the rows matter to
        // CheckAllRows.
        QVERIFY(t.fill("{\"total\":2,\"data\":" + rows + "}"));
        t.ds.CheckAllRows();
        QCOMPARE(t.marks(), after);
    }

    void checkRowTogglesFromNull() {
        Table t(QStringLiteral("PlugsDS"));
        QVERIFY(t.fill(R"({"total":2,"data":[{"id":1},{"id":2}]})"));
        // CheckRow numbers records from 1. From a null mark, the first toggle gives True and the
        // second gives False.
        t.ds.CheckRow(2);                        // row 2 is id 1 (highest id first)
        QCOMPARE(t.marks(), (QStringList{"", "True"}));
        t.ds.CheckRow(2);
        QCOMPARE(t.marks(), (QStringList{"", "False"}));
        t.ds.CheckRow(5);                        // no such record: nothing happens
        QCOMPARE(t.marks(), (QStringList{"", "False"}));
    }

    void deleteRowByExactKey() {
        TClientDataSet1 ds(nullptr, QStringLiteral("NewWebsitesDS"));
        SetupListTable(&ds);
        QVERIFY(FillListFromResponse(
            Answer(200, R"({"data":[{"type":"olx","domain":"a"},{"type":"olx2","domain":"b"},{"type":"OLX","domain":"c"}]})"),
            &ds, nullptr));
        // The match is on the whole value, and case matters. A prefix matches nothing, the exact
        // type removes one row, and the types that differ by a suffix or by case stay.
        QVERIFY(!ds.DeleteRowBy(QStringLiteral("type"), QStringLiteral("ol")));
        QVERIFY(ds.DeleteRowBy(QStringLiteral("type"), QStringLiteral("olx")));
        QCOMPARE(ds.RecordCount(), 2);
        QStringList left;
        for (int r = 0; r < ds.RecordCount(); ++r) left << ds.Text(r, "domain");
        // Sorted before comparing, so only which rows remain is checked, not their order.
        left.sort();
        QCOMPARE(left, (QStringList{"b", "c"}));
        // An unknown field name makes DeleteRowBy return false and leaves the rows as they were.
        QVERIFY(!ds.DeleteRowBy(QStringLiteral("nosuchfield"), QStringLiteral("b")));
    }

    void deleteAndUpdateById() {
        Table t(QStringLiteral("ReportsDS"));
        QVERIFY(t.fill(R"({"total":3,"data":[{"id":5},{"id":9},{"id":7}]})"));
        QVERIFY(t.ds.DeleteRowByID(7));
        QVERIFY(!t.ds.DeleteRowByID(7));          // already gone: nothing changes
        // After id 7 is removed, the rest keep highest-first order: 9, 5.
        QCOMPARE(t.ids(), (QList<int>{9, 5}));
        t.ds.UpdateRowByID(5, QStringLiteral("enddate"), QStringLiteral("2025-03-04 10:00"));
        // Updating an id that is not in the table changes nothing and does not add a row.
        t.ds.UpdateRowByID(42, QStringLiteral("enddate"), QStringLiteral("x"));
        QCOMPARE(t.ds.Lookup("id", 5, "enddate").toString(), QStringLiteral("2025-03-04 10:00"));
        // Row 0 is id 9, whose enddate was never set, so it reads empty.
        QCOMPARE(t.ds.Text(0, "enddate"), QString());
        // The value "31", given as text, reads back as the int 31 from the total field.
        t.ds.UpdateRowByID(9, QStringLiteral("total"), QStringLiteral("31"));
        QCOMPARE(t.ds.Lookup("id", 9, "total").toInt(), 31);
    }

    // Plug names are Unicode; text fields are cut to their size in characters.
    void unicodeAndSizes() {
        Table plugs(QStringLiteral("PlugsDS"));
        const QString name = QStringLiteral("Apartament ș ț ă — 日本 😀");
        // The description is 5000 copies of 'ș' and is kept at full length.
        QJsonObject row{{"id", 1}, {"name", name}, {"description", QString(5000, QChar(0x0219))}};
        QVERIFY(plugs.fill(QJsonDocument(QJsonObject{{"total", 1}, {"data", QJsonArray{row}}}).toJson()));
        QCOMPARE(plugs.ds.Text(0, "name"), name);
        QCOMPARE(plugs.ds.Text(0, "description").size(), 5000);   // memo: no limit

        Table feeders(QStringLiteral("FeedersDS"));
        // 99 letters plus "ăbc" make 102 characters. The name field holds 100, so the cut keeps
        // 'ă' and 'b' and drops 'c'; the limit counts characters, not UTF-8 bytes. The
        // 120-character type is cut to 100 the same way.
        const QString longName = QString(99, QLatin1Char('a')) + QStringLiteral("ăbc");
        row = QJsonObject{{"id", 1}, {"name", longName}, {"type", QString(120, QLatin1Char('t'))}};
        QVERIFY(feeders.fill(QJsonDocument(QJsonObject{{"total", 1}, {"data", QJsonArray{row}}}).toJson()));
        QCOMPARE(feeders.ds.Text(0, "name"), longName.left(100));
        QCOMPARE(feeders.ds.Text(0, "type").size(), 100);
    }

    // Megabyte texts reach the grid cut (the table keeps them whole for the
    // editor and the exports); a cut never splits a character.
    void longTextsCutForDisplay() {
        TClientDataSet1 plugs(nullptr, QStringLiteral("PlugsDS"));
        SetupListTable(&plugs);
        QObject owner;
        // Only the plugs table is linked; the other four table arguments are null.
        const TGridLinks links = CreateGridLinks(&owner, &plugs, nullptr, nullptr, nullptr, nullptr);
        // 1 << 20 gives 1048576 characters of 'T'.
        const QString title(1 << 20, QLatin1Char('T'));
        // 5 << 19 gives 2621440 emoji. Each emoji is a surrogate pair of two UTF-16 units, so the
        // text is 5242880 units long.
        const QString description = QStringLiteral("😀").repeated(5 << 19);  // 5 MB of UTF-16
        QJsonObject row{{"id", 1}, {"name", title}, {"description", description}};
        QVERIFY(FillListFromResponse(Answer(200, QJsonDocument(QJsonObject{{"total", 1}, {"data", QJsonArray{row}}}).toJson()),
                                     &plugs, nullptr));
        QCOMPARE(plugs.Text(0, "description").size(), description.size());
        TDataSetGridModel model;
        model.SetLink(links.Plugs);
        // Column 3 of the plugs link shows the description member, so index(0, 3) reads it.
        QCOMPARE(links.Plugs->Column(3)->Member, QStringLiteral("description"));
        for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole)}) {
            const QString shown = model.data(model.index(0, 3), role).toString();
            // The display role is cut to CellChars and the tooltip to TipChars, with an ellipsis
            // (U+2026) as the last unit. The length may be one short of the limit, because the cut
            // must not end on a high surrogate, which would split an emoji.
            const int max = role == Qt::DisplayRole ? TDataSetGridModel::CellChars : TDataSetGridModel::TipChars;
            QVERIFY(shown.size() <= max && shown.size() >= max - 1);
            QVERIFY(shown.endsWith(QChar(0x2026)));
            QVERIFY(!shown.chopped(1).back().isHighSurrogate());
            QVERIFY(description.startsWith(shown.chopped(1)));
        }
        // Compared with what the table holds for name, not with the 1M-character title given in
        // the answer.
        QCOMPARE(model.data(model.index(0, 2)).toString(), plugs.Text(0, "name"));  // short texts whole
    }

    void countLabelFormats() {
        // plist, flist and rlist map to their label keys, and flistmanage gives an empty key.
        QCOMPARE(CountLabelKey("plist"), QStringLiteral("PLUGSHOWC"));
        QCOMPARE(CountLabelKey("flist"), QStringLiteral("WSITESHOWC"));
        QCOMPARE(CountLabelKey("rlist"), QStringLiteral("RAPORTSHOWC"));
        QCOMPARE(CountLabelKey("flistmanage"), QString());
        // Each %d takes the next argument in order, and %% prints a single percent sign.
        QCOMPARE(FormatText("%d of %d (page %d/%d) 100%%", {50, 120, 1, 3}), QStringLiteral("50 of 120 (page 1/3) 100%"));
        // %1:s and %0:s pick arguments by index, so with "a" and "b" the pattern gives "b then a".
        QCOMPARE(FormatText("%1:s then %0:s", {"a", "b"}), QStringLiteral("b then a"));
        // A placeholder with no argument left becomes empty, which leaves "7 " with its trailing
        // blank.
        QCOMPARE(FormatText("%d %d", {7}), QStringLiteral("7 "));
    }

    // Grid links: the action column shows no text, the price column shows price and currency.
    void gridModel() {
        TClientDataSet1 plugs(nullptr, QStringLiteral("PlugsDS")), feeders(nullptr, QStringLiteral("FeedersDS")),
            reports(nullptr, QStringLiteral("ReportsDS")), sites(nullptr, QStringLiteral("NewWebsitesDS")),
            flists(nullptr, QStringLiteral("FeedersListsDS"));
        // Each table gets the setup for its own name before the links are created over all five.
        for (auto* ds : {&plugs, &feeders, &reports, &sites, &flists}) SetupListTable(ds);
        QObject owner;
        const TGridLinks links = CreateGridLinks(&owner, &plugs, &feeders, &reports, &sites, &flists);
        QCOMPARE(links.Plugs->ColumnCount(), 8);
        QCOMPARE(links.Reports->ColumnCount(), 9);
        QCOMPARE(links.FeedersLists->ColumnCount(), 5);
        QCOMPARE(links.Plugs->Column(1)->Width, 68);

        QVERIFY(FillListFromResponse(Answer(200, R"({"total":1,"data":[{"id":3,"name":"Lista","public":"yes"}]})"),
                                     &flists, nullptr));
        // Column 4 becomes the action column: its cell shows no text, and ActionRole reads true.
        links.FeedersLists->SetActionColumn(4);
        TDataSetGridModel model;
        model.SetLink(links.FeedersLists);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.data(model.index(0, 2)).toString(), QStringLiteral("Lista"));
        QCOMPARE(model.data(model.index(0, 4)).toString(), QString());   // "public" replaced by the icon
        QVERIFY(model.data(model.index(0, 4), TDataSetGridModel::ActionRole).toBool());
        // Column 0 shows the checked field as a check state. A null mark reads as Unchecked, and
        // CheckRow(1) on the only row turns it to Checked.
        QCOMPARE(model.data(model.index(0, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        flists.CheckRow(1);
        QCOMPARE(model.data(model.index(0, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));

        QVERIFY(FillListFromResponse(Answer(200, R"({"total":1,"data":[{"id":3,"price":"1500","currency":"EUR"}]})"),
                                     &plugs, nullptr));
        model.SetLink(links.Plugs);
        // The model joins price "1500" and currency "EUR" with a blank in column 4 of the plugs
        // grid.
        QCOMPARE(model.data(model.index(0, 4)).toString(), QStringLiteral("1500 EUR"));

        // SetColumnHeader is reached through the meta-object, so it has to stay a slot or be
        // invokable. It renames header 2, while header 3 still shows its member name.
        QMetaObject::invokeMethod(links.Plugs, "SetColumnHeader", Q_ARG(int, 2), Q_ARG(QString, QStringLiteral("Titlu")));
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Titlu"));
        QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("description"));

        // Removing a row through the table reaches the model as a row removal.
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        // Deleting through the dataset reaches the model as exactly one rowsRemoved signal,
        // leaving zero rows.
        QVERIFY(plugs.DeleteRowByID(3));
        QCOMPARE(removed.count(), 1);
        QCOMPARE(model.rowCount(), 0);
    }
};

QTEST_MAIN(TestListTables)
#include "tst_listtables.moc"
