// What a person reads after the local service loaded its demo data: every
// page a signed-in user reaches, in each interface language, walked through
// the window. No visible text (labels, buttons, check boxes, drop-down items,
// list cells and headers) may show a code instead of a name, and no text the
// pages asked for may be missing from the language file.
#include "ServiceProcess.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QTableView>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <memory>

#include "account/AccountPages.h"
#include "app/Globals.h"
#include "app/Unit1.h"
#include "config/Config.h"
#include "editor/EditorPage.h"
#include "i18n/Translater.h"
#include "lists/ListGrid.h"
#include "lists/ListPages.h"
#include "maps/MapsCore.h"
#include "posting/ControlPanel.h"
#include "posting/PostingPages.h"
#include "support/RealInput.h"
#include "support/WindowSetup.h"

namespace {

// Codes a person must never read: categories, sites, marker styles and place
// types by their wire names.
QStringList CodesIn(const QString& text, const QStringList& words) {
    // Matches category codes such as CAT_12 or SUB_3, and lowercase tokens ending in _ro, _de,
    // _fr, _md or _com such as abc_ro; the word boundaries keep a code inside a longer word from
    // matching.
    static const QRegularExpression codes(QStringLiteral(R"(\b(?:CAT|SUB)_\d+\b|\b[a-z0-9-]+_(?:ro|de|fr|md|com)\b)"));
    QStringList found;
    for (auto it = codes.globalMatch(text); it.hasNext();) found << it.next().captured();
    for (const QString& w : words)
        if (QRegularExpression(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(w))).match(text).hasMatch()) found << w;
    return found;
}

// Every text of the visible controls of the window and its pop-ups.
QStringList VisibleTexts(TForm1& form) {
    QStringList out;
    QWidgetList all = form.findChildren<QWidget*>();
    // The active pop-up, such as an open drop-down, is its own window and not a child of the form,
    // so it and its children are added by hand.
    if (QWidget* popup = QApplication::activePopupWidget()) all << popup << popup->findChildren<QWidget*>();
    for (QWidget* w : all) {
        // isVisible is false when the widget or any ancestor is hidden, so controls on hidden
        // pages are skipped.
        if (!w->isVisible()) continue;
        if (auto* l = qobject_cast<QLabel*>(w)) out << l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(w)) out << b->text();
        if (auto* g = qobject_cast<QGroupBox*>(w)) out << g->title();
        if (auto* t = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < t->count(); ++i) out << t->tabText(i);
        // Every item of a drop-down is read, not just the selected one.
        if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
        // Header views are item views too; they are skipped here, and their texts are read through
        // headerData below.
        if (auto* v = qobject_cast<QAbstractItemView*>(w); v && v->model() && !qobject_cast<QHeaderView*>(w)) {
            // The cells the view shows, read through its model.
            const QAbstractItemModel* m = v->model();
            auto* table = qobject_cast<QTableView*>(v);
            auto* list = qobject_cast<QListView*>(v);
            // Only table views hide columns, and only tables and lists hide rows; any other view
            // has every row and column read.
            const auto shownColumn = [&](int c) { return !table || !table->isColumnHidden(c); };
            const auto shownRow = [&](int r) { return table ? !table->isRowHidden(r) : !list || !list->isRowHidden(r); };
            for (int c = 0; c < m->columnCount(); ++c)
                if (shownColumn(c)) out << m->headerData(c, Qt::Horizontal).toString();
            // All rows are read, including those scrolled out of sight.
            for (int r = 0; r < m->rowCount(); ++r)
                for (int c = 0; c < m->columnCount(); ++c)
                    if (shownRow(r) && shownColumn(c)) out << w->objectName() + QStringLiteral(": ") + m->index(r, c).data().toString();
        }
    }
    // Empty texts, from icon-only buttons or blank cells, are dropped.
    out.removeAll(QString());
    return out;
}

}  // namespace

class TstServiceScreens : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Working folder from before the test, captured at construction and restored in
    // cleanupTestCase.
    QString oldCwd = QDir::currentPath();
    ServiceProcess svc;
    // Rebuilt for each language row, so the language is read from the freshly written config.
    std::unique_ptr<TForm1> form;
    QStringList words;   // marker styles and place types whose name differs from their code

    // Waits up to 15 s for the control Panel3 to be hidden, then pauses ms more; returns false if
    // Panel3 stays shown.
    bool Settle(int ms = 250) {
        if (!QTest::qWaitFor([this] { return form->Ctl(QStringLiteral("Panel3"))->isHidden(); }, 15000)) return false;
        QTest::qWait(ms);
        return true;
    }
    // Sends a real click on the named control, followed by Settle; returns false if either fails.
    bool Click(const QString& name) {
        const bool ok = RealInput::Click(form.get(), name);
        return ok && Settle();
    }
    // Opens the menu through Image74, then clicks the entry.
    bool Menu(const char* entry) { return Click(QStringLiteral("Image74")) && Click(QLatin1String(entry)); }
    // Waits up to 15 s for the list grid to have a model with at least one row, then settles.
    bool ListRows() {
        TGrid* grid = form->Lists->Grid1;
        return QTest::qWaitFor([grid] { return grid->model() && grid->model()->rowCount() > 0; }, 15000) && Settle();
    }

private slots:
    void initTestCase() {
        WindowSetup::WorkIn(dir.path());
        QVERIFY(svc.start({"--speed-factor", "0.002"}));
        // Every outside service is the local one.
        QFile ini(dir.filePath(QStringLiteral("res/service.ini")));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QByteArray text = ini.readAll();
        ini.close();
        // The install settings name port 8642; each occurrence is replaced by the port the service
        // listens on before the file is loaded.
        text.replace("127.0.0.1:8642", "127.0.0.1:" + QByteArray::number(svc.port));
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(text);
        ini.close();
        LoadInstallSettings(ini.fileName());

        // Builds the list of codes to look for: a marker or place-type code whose English name is
        // missing or differs from it other than in case. A code equal to its name, such as a code
        // shop named Shop, would flag every correct label, so it is left out, as is STANDARD.
        TTranslater en(QStringLiteral("EN"));
        for (const QStringList* list : {&Maps::MarkerIcons(), &Maps::PlaceTypes()})
            for (const QString& code : *list) {
                // The mapicon_ name is tried first, with the placetype_ name as the fallback; with
                // neither, the name is empty and the code counts.
                const QString name = en.Messages.value(QStringLiteral("mapicon_") + code,
                                                       en.Messages.value(QStringLiteral("placetype_") + code));
                if (code != QLatin1String("STANDARD") && name.compare(code, Qt::CaseInsensitive) != 0) words << code;
            }
        // Two codes known to differ from their names must be present, which shows the list was
        // built from both catalogues.
        QVERIFY(words.contains(QStringLiteral("convienancestore")));
        QVERIFY(words.contains(QStringLiteral("local_government_office")));
    }
    void cleanupTestCase() {
        // The window is destroyed before the settings and config path it read are cleared.
        form.reset();
        LoadInstallSettings(QString());
        SetConfigPath(QString());
        QDir::setCurrent(oldCwd);
    }

    void pagesShowNamesNotCodes_data() {
        QTest::addColumn<QString>("language");
        for (const char* l : {"RO", "EN", "DE", "FR"}) QTest::newRow(l) << QString::fromLatin1(l);
    }
    void pagesShowNamesNotCodes() {
        QFETCH(QString, language);
        // The previous language's window is destroyed before its config file is rewritten.
        form.reset();
        QFile conf(dir.filePath(QStringLiteral("main_conf.ini")));
        QVERIFY(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Auto login and update checks are off and the token is empty, so the window starts signed
        // out and is signed in through its form below.
        conf.write("[mainconfig]\nlanguage=" + language.toLatin1() +
                   "\nauto_login=0\nauto_scalling=0\nscalling=10\ncheck_update=0\napitoken=\n");
        conf.close();
        SetConfigPath(conf.fileName());
        // Both base addresses point to the local service.
        ApiBaseUrl = QString::fromLatin1(svc.root()) + QStringLiteral("/api/");
        SiteBaseUrl = QString::fromLatin1(svc.root()) + QStringLiteral("/site/");
        form = std::make_unique<TForm1>();
        // Confirmations are answered no, and message boxes and URLs are swallowed, so no dialog or
        // browser blocks the walk.
        form->ConfirmationHook = [](const QString&) { return false; };
        form->MessageBoxHook = [](const QString&) {};
        form->OpenUrlHook = [](const QUrl&) {};
        form->FinishIntro();
        QVERIFY(RealInput::Show(form.get()));
        // The window must have taken its language from the config written above.
        QCOMPARE(form->CurrentLanguage, language);
        QVERIFY(WindowSetup::SignIn(form.get(), QStringLiteral("demo"), QStringLiteral("demo1234")));
        QVERIFY(Settle());

        QStringList faults;
        // Records each code found, with the page, the code and the first 80 characters of the text
        // holding it.
        const auto look = [&](const QString& where) {
            for (const QString& t : VisibleTexts(*form))
                for (const QString& code : CodesIn(t, words)) faults << where + QStringLiteral(": \"") + code + QStringLiteral("\" in \"") + t.left(80) + '"';
        };
        look(QStringLiteral("home"));
        for (const auto& [entry, name] : QList<QPair<const char*, const char*>>{
                 {"MMenu2", "plug list"}, {"MMenu4", "site-account list"}, {"MMenu8", "reports"}}) {
            // Each list page must load at least one row before it is read, so its cells are
            // checked too.
            QVERIFY2(Menu(entry) && ListRows(), name);
            look(QLatin1String(name));
        }
        QVERIFY(Menu("MMenu6"));
        QVERIFY(Settle(600));
        look(QStringLiteral("jobs"));
        QVERIFY(Menu("MMenu5"));
        look(QStringLiteral("instant post"));
        QVERIFY(Menu("MMenu7"));
        QTabWidget* tabs = form->Posting->ControlPanel->TabControl2;
        // Hidden or disabled tabs are skipped; each other tab is clicked at its middle and read,
        // numbered from 1.
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i) || !tabs->isTabEnabled(i)) continue;
            QVERIFY(RealInput::ClickAt(tabs->tabBar(), tabs->tabBar()->tabRect(i).center()));
            QVERIFY(Settle(400));
            look(QStringLiteral("control panel tab %1").arg(i + 1));
        }

        // An ad opened for modifying: its category form, location and photos.
        QVERIFY(Menu("MMenu2") && ListRows());
        TGrid* grid = form->Lists->Grid1;
        // The first row's last column is clicked to select the ad before Image8 opens it in the
        // editor, which must switch the page to modp.
        const QRect cell = grid->visualRect(grid->model()->index(0, grid->model()->columnCount() - 1));
        QVERIFY(RealInput::ClickAt(grid->viewport(), cell.center()));
        QVERIFY(Settle());
        QVERIFY(Click(QStringLiteral("Image8")));
        QCOMPARE(form->CurrentPage, QStringLiteral("modp"));
        // The page is read only after no photo is pending, waiting up to 15 s.
        QTRY_VERIFY_WITH_TIMEOUT(form->Editor->PendingPhotos() == 0, 15000);
        QVERIFY(Settle(600));
        look(QStringLiteral("editor"));
        // SpeedButton23 must show PanelGMaps; Button16 then brings up the map that is read.
        QVERIFY(Click(QStringLiteral("SpeedButton23")));
        QVERIFY(form->Ctl(QStringLiteral("PanelGMaps"))->isVisible());
        QVERIFY(Click(QStringLiteral("Button16")));
        QVERIFY(Settle(600));
        look(QStringLiteral("map"));

        // Texts the pages asked for that the language file does not have.
        TTranslater file(language);
        // Any key the window's translater holds after the walk that a freshly loaded file for the
        // same language lacks is reported.
        for (auto it = form->Translater->Messages.cbegin(); it != form->Translater->Messages.cend(); ++it)
            if (!file.Messages.contains(it.key())) faults << QStringLiteral("no text for message \"%1\"").arg(it.key());
        // The same code can show on several pages, or twice on one, so repeats are dropped before
        // all faults are reported in one message.
        faults.removeDuplicates();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

// QTEST_MAIN creates the application object the window needs and runs each slot, the screen walk
// once per language row.
QTEST_MAIN(TstServiceScreens)
#include "tst_service_screens.moc"
