/*
 * Checks the list page inside the real window against a recording server. Each test builds its own
 * Fixture: a server, a TForm1 whose API base URL points at it with a preset token, and hooks that
 * record confirmation texts and answer with the confirm flag. openFeeders scripts the feeders
 * answer, opens the page and waits for one new request and the expected row count. The tests then
 * drive the page through slots, keys and mouse clicks, and check the recorded requests (path,
 * query, method, header), the grid model, the toolbar geometry and the labels.
 */
#include <QtTest>

#include <QAbstractButton>
#include <QHeaderView>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QWidgetAction>

#include "app/Globals.h"
#include "app/ShellWidgets.h"
#include "app/Unit1.h"
#include "i18n/Translater.h"
#include "lists/ClientDataSet1.h"
#include "lists/ListGrid.h"
#include "lists/ListPages.h"
#include "lists/ListTables.h"
#include "support/RealInput.h"
#include "support/RecordingServer.h"

// The list page inside the real window, against a recording server.
namespace {
// Builds {"total":N,"data":[...]} with one feeder per id, named "site<id>.ro". The total is
// independent of the number of rows, so {1} with 120 stands for one row of a longer list; an empty
// id list gives "data":[].
QByteArray FeederRows(const QList<int>& ids, int total) {
    QByteArray rows;
    for (int id : ids) {
        if (!rows.isEmpty()) rows += ',';
        rows += "{\"id\":" + QByteArray::number(id) + ",\"name\":\"site" + QByteArray::number(id) +
                ".ro\",\"type\":\"t\",\"fuser\":\"u\",\"fpass\":\"p\",\"atherror\":0}";
    }
    return "{\"total\":" + QByteArray::number(total) + ",\"data\":[" + rows + "]}";
}

// The server is declared first, so it is built before the form and destroyed after it. confirm
// decides what the confirmation hook answers, and confirmations keeps every text it was asked.
struct Fixture {
    RecordingServer srv;
    TForm1 form;
    TListPages* lists;
    QStringList confirmations;
    bool confirm = true;

    Fixture() : lists(nullptr) {
        // Set anew by every Fixture, which undoes the closed-port URL that noAnswerKeepsRows
        // leaves in the global.
        ApiBaseUrl = srv.baseUrl();
        form.CurrentUser.api_token = QStringLiteral("TK");
        form.ConfirmationHook = [this](const QString& text) {
            confirmations << text;
            return confirm;
        };
        form.MessageBoxHook = [](const QString&) {};
        lists = form.Lists;
        form.resize(TForm1::DesignWidth, TForm1::DesignHeight);
    }
    // Expects at least one recorded request to the path, since it takes the last.
    RecordedRequest lastTo(const char* path) const { return srv.requestsTo(QLatin1String(path)).last(); }
    int requestsTo(const char* path) const { return int(srv.requestsTo(QLatin1String(path)).size()); }
    // Reads the id from column 1 of each model row, in display order.
    QList<int> shownIds() const {
        QList<int> ids;
        const auto* m = lists->Grid1->GridModel();
        for (int r = 0; r < m->rowCount(); ++r) ids << m->data(m->index(r, 1)).toInt();
        return ids;
    }
    // Waits for exactly one new request, so it fits only the first opening for a user.
    // openingTwiceFetchesOnce shows that a second opening sends none.
    void openFeeders(const QList<int>& ids, int total) {
        srv.answer(QStringLiteral("GET feeders"), ScriptedAnswer::json(200, FeederRows(ids, total)));
        const int before = requestsTo("feeders");
        lists->MMenu4Click();
        QTRY_COMPARE(requestsTo("feeders"), before + 1);
        QTRY_COMPARE(lists->Grid1->GridModel()->rowCount(), int(ids.size()));
    }
    // A command of the list page's Options menu, chosen with the mouse.
    bool menu(const char* entry) {
        // Returns false if either click fails, so callers can QVERIFY it.
        return RealInput::Click(&form, QStringLiteral("ComboBox13")) && RealInput::Click(&form, QLatin1String(entry));
    }
    // A click at a point of a control, through the window.
    static void click(QWidget* w, Qt::MouseButton b, QPoint at) { QVERIFY(RealInput::ClickAt(w, at, b)); }
    // Empty when Label40 is absent.
    QString barText() const {
        auto* l = form.Ctl<QLabel>(QStringLiteral("Label40"));
        return l ? l->text() : QString();
    }
};
} // namespace

class TestListPages : public QObject {
    Q_OBJECT
private slots:
    void openingTwiceFetchesOnce() {
        Fixture f;
        f.openFeeders({3, 17, 9}, 3);
        QCOMPARE(f.form.CurrentPage, QStringLiteral("flist"));
        // Rows come back shown in descending id order: 3, 17, 9 are shown as 17, 9, 3.
        QCOMPARE(f.shownIds(), (QList<int>{17, 9, 3}));
        QCOMPARE(f.lists->FeedersTotal, 3);
        QVERIFY(f.lists->Grid1->Link() == f.lists->Links.Feeders);
        const auto r = f.lastTo("feeders");
        // The first opening asks for page 1 with an empty search and sends the user's token in the
        // "token" header.
        QCOMPARE(r.rawQuery, QByteArray("page=1&search="));
        QCOMPARE(r.header("token"), QByteArray("TK"));

        f.lists->MMenu2Click();   // another list in between
        f.form.Ctl<QAbstractButton>(QStringLiteral("MMenu4"))->click();   // the side-menu entry
        QTest::qWait(200);
        // Opening the page again, after another list in between, sends no second request because
        // the page is already marked loaded; the side-menu button and MMenu4Click lead to the same
        // place.
        QCOMPARE(f.requestsTo("feeders"), 1);
        QCOMPARE(f.shownIds(), (QList<int>{17, 9, 3}));

        // Another user signs in: the page fetches again when first opened. Here the
        // fetch fails, and the page shows its own (now empty) list, not the one before.
        f.lists->MMenu8Click();
        // Signing in as another user makes the next opening fetch again. The 500 answer scripted
        // next checks that a failed first fetch leaves an empty list with total 0, not the
        // previous user's rows.
        f.form.NewUserLogin();
        f.srv.answer(QStringLiteral("GET feeders"), ScriptedAnswer(500, "application/json", "{}"));
        f.lists->MMenu4Click();
        QTRY_COMPARE(f.requestsTo("feeders"), 2);
        QTRY_VERIFY(!f.form.ListLoaded.value(QStringLiteral("flist")));
        QVERIFY(f.lists->Grid1->Link() == f.lists->Links.Feeders);
        QCOMPARE(f.shownIds(), QList<int>{});
        QCOMPARE(f.lists->FeedersTotal, 0);
    }

    // A failed refresh keeps the rows held, hides the busy overlay and tells the user.
    void failedListKeepsRows_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("500") << 500 << QByteArray("{}");
        QTest::newRow("not json") << 200 << QByteArray("<html>");
        QTest::newRow("no total") << 200 << QByteArray(R"({"data":[]})");
    }
    void failedListKeepsRows() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        Fixture f;
        f.openFeeders({1, 2}, 2);
        f.srv.answer(QStringLiteral("GET feeders"), ScriptedAnswer(status, "application/json", body));
        f.lists->RefreshList();
        QTRY_COMPARE(f.requestsTo("feeders"), 2);
        auto* busy = f.form.Ctl<QWidget>(QStringLiteral("Panel3"));
        // A missing overlay is accepted; a present one must end up hidden.
        QTRY_VERIFY(!busy || busy->isHidden());
        // A short wait lets any late model update land before checking that the rows were kept.
        QTest::qWait(50);
        QCOMPARE(f.shownIds(), (QList<int>{2, 1}));
        QCOMPARE(f.lists->FeedersTotal, 2);
        QCOMPARE(f.barText(), f.form.MessageText(QStringLiteral("actnewer6")));
    }

    void noAnswerKeepsRows() {
        Fixture f;
        f.openFeeders({4}, 1);
        // Nothing listens on this port, so the refresh fails without any HTTP answer.
        ApiBaseUrl = QStringLiteral("http://127.0.0.1:%1/").arg(RecordingServer::closedPort());
        f.lists->RefreshList();
        QTRY_VERIFY(!f.form.ListLoaded.value(QStringLiteral("flist")));   // the next opening fetches again
        QCOMPARE(f.shownIds(), (QList<int>{4}));
    }

    // Typing quickly searches once, 1500 ms after the first key, for page 1.
    void delayedSearchFiresOnce() {
        Fixture f;
        f.openFeeders({1}, 120);
        f.lists->SpinBox2->setValue(2);                 // paging: one request for page 2
        QTRY_COMPARE(f.requestsTo("feeders"), 2);
        QCOMPARE(f.lastTo("feeders").rawQuery, QByteArray("page=2&search="));
        f.lists->SpeedButton25Click();
        QVERIFY(f.lists->Edit3->isVisibleTo(f.lists->Edit3->parentWidget()));
        QElapsedTimer sinceFirstKey;
        sinceFirstKey.start();
        QTest::keyClicks(f.lists->Edit3, QStringLiteral("ab"));
        QTest::qWait(700);
        QTest::keyClicks(f.lists->Edit3, QStringLiteral("c d"));
        QTest::qWait(400);
        if (sinceFirstKey.elapsed() < 1400) QCOMPARE(f.requestsTo("feeders"), 2);   // nothing before 1500 ms
        QTRY_COMPARE_WITH_TIMEOUT(f.requestsTo("feeders"), 3, 4000);
        QVERIFY(sinceFirstKey.elapsed() >= 1450);
        QTest::qWait(1800);
        QCOMPARE(f.requestsTo("feeders"), 3);          // and only once
        QCOMPARE(f.srv.requestsTo("feeders").last().rawQuery, QByteArray("page=1&search=abc+d"));
        QCOMPARE(f.form.ListSearch.value("flist"), QStringLiteral("abc d"));
        QCOMPARE(f.form.ListPage.value("flist"), 1);
    }

    // A list answer arriving while a new search is being typed keeps the typed text.
    void lateAnswerKeepsTypedSearch() {
        Fixture f;
        f.openFeeders({1}, 120);
        f.lists->SpeedButton25Click();
        QTest::keyClicks(f.lists->Edit3, QStringLiteral("ab"));
        // Calling ShowList as a completion would must leave both the typed text and the visible
        // search field untouched.
        f.lists->ShowList(QStringLiteral("flist"));   // what a completion does
        QCOMPARE(f.lists->Edit3->text(), QStringLiteral("ab"));
        QVERIFY(!f.lists->Edit3->isHidden());
    }

    // Return searches at once and keeps page 3. Escape sends page 1 with an empty search, hides
    // Edit3 and shows SpeedButton25 again. The 1700 ms wait, longer than the 1500 ms delay, shows
    // that no delayed search was left pending.
    void enterSearchesCurrentPageEscapeCloses() {
        Fixture f;
        f.openFeeders({1}, 150);
        f.lists->SpinBox2->setValue(3);
        QTRY_COMPARE(f.requestsTo("feeders"), 2);
        f.lists->SpeedButton25Click();
        QTest::keyClicks(f.lists->Edit3, QStringLiteral("x"));
        QTest::keyClick(f.lists->Edit3, Qt::Key_Return);
        QTRY_COMPARE(f.requestsTo("feeders"), 3);
        QCOMPARE(f.lastTo("feeders").rawQuery, QByteArray("page=3&search=x"));
        QTest::keyClick(f.lists->Edit3, Qt::Key_Escape);
        QTRY_COMPARE(f.requestsTo("feeders"), 4);
        QCOMPARE(f.lastTo("feeders").rawQuery, QByteArray("page=1&search="));
        QVERIFY(f.lists->Edit3->isHidden());
        QVERIFY(!f.lists->SpeedButton25->isHidden());
        QTest::qWait(1700);                            // the timer was stopped: nothing more
        QCOMPARE(f.requestsTo("feeders"), 4);
    }

    // Which toolbar images each page shows, in layout order; jobslist shows none.
    void toolbarPerPageKey_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("shown");   // in layout order
        QTest::newRow("flist") << "flist" << QStringList{"Image5", "Image8"};
        QTest::newRow("plist") << "plist" << QStringList{"Image5", "Image6", "Image8", "Image9"};
        QTest::newRow("rlist") << "rlist" << QStringList{"Image5", "Image6", "Image7"};
        QTest::newRow("jobslist") << "jobslist" << QStringList{};
    }
    void toolbarPerPageKey() {
        QFETCH(QString, key);
        QFETCH(QStringList, shown);
        Fixture f;
        f.lists->ConfigureForPage(key);
        for (const char* n : {"Image5", "Image6", "Image7", "Image8", "Image9"}) {
            auto* img = f.form.Ctl<QWidget>(QLatin1String(n));
            QVERIFY(img);
            const int at = int(shown.indexOf(QLatin1String(n)));
            QCOMPARE(!img->isHidden(), at >= 0);
            // Shown images sit 33 px apart after an 8 px start: on plist, Image8 at index 2 has x
            // 74. The panel width follows the same rule, so jobslist's is 8.
            if (at >= 0) QCOMPARE(img->x(), 33 * at + 8);
        }
        QCOMPARE(f.lists->Panel1TB->width(), 33 * int(shown.size()) + 8);
        // The list menu: feeder lists only on the feeder page, stop-all only on the report page.
        auto* item41 = f.form.Ctl<QAbstractButton>(QStringLiteral("ListBoxItem41"));
        auto* item48 = f.form.Ctl<QAbstractButton>(QStringLiteral("ListBoxItem48"));
        QVERIFY(item41 && item48);
        QCOMPARE(f.lists->ListMenu->actions().size() > 0, true);
        bool vis41 = false, vis48 = false;
        // The menu entries are QWidgetActions wrapping the ListBoxItem widgets, so visibility is
        // read from the action, not the widget.
        for (QAction* a : f.lists->ListMenu->actions()) {
            auto* wa = qobject_cast<QWidgetAction*>(a);
            if (wa && wa->defaultWidget() == item41) vis41 = a->isVisible();
            if (wa && wa->defaultWidget() == item48) vis48 = a->isVisible();
        }
        QCOMPARE(vis41, key == "flist");
        QCOMPARE(vis48, key == "rlist");
    }

    // The action column opens the toolbar next to the row; a right click at the pointer.
    void actionColumnAndRightClick() {
        Fixture f;
        f.form.show();
        f.openFeeders({5, 6, 7}, 3);
        TGrid* g = f.lists->Grid1;
        QCOMPARE(g->verticalHeader()->defaultSectionSize(), 35);
        QVERIFY(g->alternatingRowColors());
        // Column 7 is the feeder grid's action column, and row height is 35.
        const QRect cell = g->visualRect(g->GridModel()->index(1, 7));
        QVERIFY(cell.isValid());
        Fixture::click(g->viewport(), Qt::LeftButton, cell.center());
        QTRY_VERIFY(!f.lists->Panel1TB->isHidden());
        QCOMPARE(g->SelectedRow(), 1);
        // The toolbar's bottom edge lands 35 px below the clicked point, in grid coordinates
        // shifted by the grid's position. Its right edge sits 50 px inside the grid's right edge,
        // clamped to x ≥ 30.
        const int y = g->viewport()->mapTo(g, cell.center()).y() + 35;
        QCOMPARE(f.lists->Panel1TB->x(), qMax(30, g->width() - 50 + g->x() - f.lists->Panel1TB->width()));
        QCOMPARE(f.lists->Panel1TB->y(), y + g->y() - f.lists->Panel1TB->height());

        f.lists->Panel1TB->hide();
        const QRect first = g->visualRect(g->GridModel()->index(0, 2));
        Fixture::click(g->viewport(), Qt::RightButton, QPoint(5, first.center().y()));
        QTRY_VERIFY(!f.lists->Panel1TB->isHidden());
        QCOMPARE(g->SelectedRow(), 0);
        QCOMPARE(f.lists->Panel1TB->x(), 30);   // never closer than 30 to the left edge
    }

    // Delete with confirmation: the text, the 204 answer, the row, the total and the label.
    void deleteFeeder() {
        Fixture f;
        f.openFeeders({17, 9}, 40);
        const QString labelBefore = f.lists->Label67->text();
        f.lists->Grid1->SelectRow(0);
        f.confirm = false;
        f.lists->Image5Click();
        // Cancelling sends nothing. The question text is the "dialogdelw" message followed by the
        // selected row's id.
        QCOMPARE(f.confirmations, QStringList{f.form.MessageText("dialogdelw") + "17 ?"});
        QTest::qWait(100);
        QCOMPARE(f.requestsTo("feeder/17"), 0);                      // Cancel sends nothing
        f.confirm = true;
        f.srv.answer(QStringLiteral("DELETE feeder/17"), ScriptedAnswer(204, "", ""));
        f.lists->Image5Click();
        QTRY_COMPARE(f.requestsTo("feeder/17"), 1);
        QCOMPARE(f.lastTo("feeder/17").method, QByteArray("DELETE"));
        QTRY_COMPARE(f.shownIds(), QList<int>{9});
        // The 204 removes row 17 and lowers the total from 40 to 39; the label is rebuilt from
        // "WSITESHOWC" with the new values.
        QCOMPARE(f.lists->FeedersTotal, 39);
        QCOMPARE(f.lists->Label67->text(), FormatText(f.form.MessageText("WSITESHOWC"), {1, 39, 1, 1}));
        QVERIFY(f.lists->Label67->text() != labelBefore);
    }

    // A delete answered after a refresh already dropped the row changes neither total nor label.
    void deleteOfRowAlreadyRemoved() {
        Fixture f;
        f.openFeeders({17, 9}, 40);
        f.lists->Grid1->SelectRow(0);
        ScriptedAnswer slow(204, "", "");
        slow.delayMs = 1500;
        f.srv.answer(QStringLiteral("DELETE feeder/17"), slow);
        f.lists->Image5Click();
        QTRY_COMPARE(f.requestsTo("feeder/17"), 1);
        f.srv.answer(QStringLiteral("GET feeders"), ScriptedAnswer::json(200, FeederRows({9, 8}, 41)));
        f.lists->RefreshList();
        QTRY_COMPARE(f.requestsTo("feeders"), 2);
        QTRY_COMPARE(f.shownIds(), (QList<int>{9, 8}));
        const QString label = f.lists->Label67->text();
        // The late 204 arrives and is handled (its message shows).
        QTRY_VERIFY_WITH_TIMEOUT(!f.barText().isEmpty() && f.barText() == f.form.MessageText("webdel"), 6000);
        QCOMPARE(f.lists->FeedersTotal, 41);
        QCOMPARE(f.shownIds(), (QList<int>{9, 8}));
        QCOMPARE(f.lists->Label67->text(), label);
    }

    // Deleting all asks for confirmation. The test then expects three requests to "feeders": the
    // opening GET, the DELETE, and a GET to refetch, which leaves the list empty with total 0.
    void deleteAllFeedersRefreshes() {
        Fixture f;
        f.openFeeders({1, 2}, 2);
        f.srv.answer(QStringLiteral("DELETE feeders"), ScriptedAnswer::json(200, R"({"DeletedFeeders":"2"})"));
        f.srv.answer(QStringLiteral("GET feeders"), ScriptedAnswer::json(200, FeederRows({}, 0)));
        QVERIFY(f.menu("ListBoxItem43"));
        QCOMPARE(f.confirmations, QStringList{f.form.MessageText("DELETEALLFEEDERS")});
        QTRY_COMPARE(f.requestsTo("feeders"), 3);
        QCOMPARE(f.srv.requestsTo("feeders").at(1).method, QByteArray("DELETE"));
        QCOMPARE(f.srv.requestsTo("feeders").at(2).method, QByteArray("GET"));
        QTRY_COMPARE(f.lists->Grid1->GridModel()->rowCount(), 0);
        QCOMPARE(f.lists->FeedersTotal, 0);
    }

    // Double click and mark-all tick rows; on the feeder-list page mark-all does nothing.
    void marking() {
        Fixture f;
        f.openFeeders({1, 2}, 2);
        // The same model pointer is used after the page switch below, so the test relies on Grid1
        // keeping one model object.
        const auto* m = f.lists->Grid1->GridModel();
        f.lists->Grid1DblClick(1);
        QCOMPARE(m->data(m->index(1, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QVERIFY(f.menu("ListBoxItem40"));   // row 1 was clear: all ticked
        QCOMPARE(m->data(m->index(0, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(m->data(m->index(1, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));

        f.srv.answer(QStringLiteral("GET feeder-lists"),
                     ScriptedAnswer::json(200, R"({"total":1,"data":[{"id":4,"name":"L","public":"1"}]})"));
        QVERIFY(f.menu("ListBoxItem41"));
        QTRY_COMPARE(f.form.CurrentPage, QStringLiteral("flistmanage"));
        QTRY_COMPARE(f.lists->Grid1->GridModel()->rowCount(), 1);
        f.lists->ListBoxItem40Click();
        // On flistmanage, mark-all leaves every "checked" value empty.
        QCOMPARE(f.form.FeedersListsDS->Text(0, "checked"), QString());
        // The fifth column is the action column: icon, not the "public" text.
        QCOMPARE(m->data(m->index(0, 4)).toString(), QString());
        QVERIFY(m->data(m->index(0, 4), TDataSetGridModel::ActionRole).toBool());
    }

    // Picking a row for a posting job only on the matching list.
    void selectionMode() {
        Fixture f;
        f.srv.answer(QStringLiteral("GET feeders"), ScriptedAnswer::json(200, FeederRows({8, 3}, 2)));
        f.srv.answer(QStringLiteral("GET plugs"),
                     ScriptedAnswer::json(200, R"({"total":1,"data":[{"id":5,"name":"Casă ș"}]})"));
        QList<QPair<int, QString>> picks;
        // Mode 2 opens the feeder page. A pick there calls the callback with the row's id and name
        // and resets the mode to 0; a pick on the plug page is ignored and the mode stays 2.
        f.lists->BeginSelection(2, [&picks](int id, const QString& name) { picks << qMakePair(id, name); });
        QCOMPARE(f.form.CurrentPage, QStringLiteral("flist"));
        QCOMPARE(f.lists->SelectionMode(), 2);
        QTRY_COMPARE(f.lists->Grid1->GridModel()->rowCount(), 2);

        f.lists->MMenu2Click();                      // mode 2 on the plug page: nothing
        QTRY_COMPARE(f.lists->Grid1->GridModel()->rowCount(), 1);
        f.lists->Grid1SelectCell(0);
        QVERIFY(picks.isEmpty());
        QCOMPARE(f.lists->SelectionMode(), 2);

        f.lists->MMenu4Click();
        // Row 1 holds id 3, since the rows 8, 3 are shown in that order.
        f.lists->Grid1SelectCell(1);
        QCOMPARE(picks, (QList<QPair<int, QString>>{{3, QStringLiteral("site3.ro")}}));
        QCOMPARE(f.lists->SelectionMode(), 0);

        int mode = -1, id = 0;
        QString name;
        // Without a callback passed to BeginSelection, a pick reaches RowPicked with the mode, id
        // and name; the plug page matches mode 1.
        f.lists->RowPicked = [&](int m, int i, const QString& n) { mode = m, id = i, name = n; };
        f.lists->BeginSelection(1);
        QTRY_COMPARE(f.lists->Grid1->GridModel()->rowCount(), 1);
        f.lists->Grid1SelectCell(0);
        QCOMPARE(mode, 1);
        QCOMPARE(id, 5);
        QCOMPARE(name, QStringLiteral("Casă ș"));
    }

    // Interface texts reach the grid headers and the list menu by component name.
    void headerTextsByName() {
        Fixture f;
        QObject* link = f.form.findChild<QObject*>(QStringLiteral("LinkGDS1Plugs"));
        QVERIFY(link);
        QCOMPARE(QByteArray(link->metaObject()->className()), QByteArray("TLinkGridToDataSource"));
        // Interface texts are applied by object name and method name, so the link and its column
        // are found with findChild and called through invokeMethod. Each call must land in the
        // header text the grid reports.
        QVERIFY(QMetaObject::invokeMethod(link, "SetColumnHeader", Q_ARG(int, 2), Q_ARG(QString, QStringLiteral("Titlu"))));
        QCOMPARE(f.lists->Links.Plugs->HeaderText(2), QStringLiteral("Titlu"));
        QObject* col = f.form.findChild<QObject*>(QStringLiteral("LinkGDS1PlugsColumn4"));
        QVERIFY(col);
        QCOMPARE(QByteArray(col->metaObject()->className()), QByteArray("TStringColumn"));
        QVERIFY(QMetaObject::invokeMethod(col, "setText", Q_ARG(QString, QStringLiteral("Preț"))));
        QCOMPARE(f.lists->Links.Plugs->HeaderText(4), QStringLiteral("Preț"));
        // Every name that interface texts address must exist as a child object of the window.
        for (const char* n : {"ListBoxItem40", "ListBoxItem43", "ListBoxItem44", "ListBoxItem48", "ListBoxItem41",
                              "Panel13", "Memo4", "Button28", "Label67", "SpinBox2", "Edit3", "Button35", "SpeedButton21",
                              "SpeedButton25", "ComboBox13", "Grid1", "Panel1TB"})
            QVERIFY2(f.form.findChild<QObject*>(QLatin1String(n)), n);
    }

    void textViewer() {
        Fixture f;
        f.form.ShowPage(QStringLiteral("rlist"));   // the viewer opens over the report list
        // The viewer is opened over the report list. Button28 closes it and clears Memo4.
        f.lists->ShowTextViewer(QStringLiteral("Raport 1"), QStringLiteral("line 1\nline 2"));
        QVERIFY(!f.lists->Panel13->isHidden());
        QVERIFY(RealInput::Click(&f.form, QStringLiteral("Button28")));
        QVERIFY(f.lists->Panel13->isHidden());
        QVERIFY(f.form.Ctl<QPlainTextEdit>(QStringLiteral("Memo4"))->toPlainText().isEmpty());
    }
};

// Runs the slots in declaration order. Each test builds its own Fixture, so no window or server
// state carries from one test to the next, apart from the global base URL that the Fixture
// constructor sets again.
QTEST_MAIN(TestListPages)
#include "tst_listpages.moc"
