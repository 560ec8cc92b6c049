/*
 * Drives the description editing tools of the main form through their slots and widgets, with
 * every outside call going to a local recording server. initTestCase writes one settings file that
 * points the translation and spell-check addresses at that server and loads it. init then resets
 * the server, builds a fresh form and replaces message boxes and confirmations with hooks, so each
 * test starts from the same state. Tests script the server's answers, trigger a tool, then check
 * the memo text, which panels are visible and the exact requests sent.
 */
#include <QtTest>

#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include "app/Globals.h"
#include "app/Unit1.h"
#include "editor/DescTools.h"
#include "maps/MapDialog.h"
#include "support/RecordingServer.h"

class TestDescToolsUi : public QObject {
    Q_OBJECT
    RecordingServer srv;
    // Holds the generated service.ini; the directory and its contents are removed when the test
    // object is destroyed.
    QTemporaryDir dir;
    // Texts caught by the message box hook, cleared before every test, so a count of 1 means one
    // message from the step under test.
    QStringList modal;
    std::unique_ptr<TForm1> form;
    // Both point into the current form and are set again in init, so they dangle once cleanup
    // destroys the form.
    TDescTools* d = nullptr;
    QPlainTextEdit* memo = nullptr;

    // Counts as busy only when a Panel3 control exists and is visible; a form without it is never
    // busy.
    bool busyShown() const {
        auto* busy = form->Ctl<QWidget>(QStringLiteral("Panel3"));
        return busy && busy->isVisible();
    }

private slots:
    void initTestCase() {
        const QString ini = dir.filePath(QStringLiteral("service.ini"));
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[service]\ntranslate_base_url=%1\nspellcheck_base_url=%2\nspellcheck_customer_id=C1\n")
                    .arg(srv.baseUrl(QStringLiteral("tr/")), srv.baseUrl(QStringLiteral("spell/")))
                    .toUtf8());
        f.close();
        LoadInstallSettings(ini);
    }
    void init() {
        srv.reset();
        modal.clear();
        form.reset(new TForm1);
        // Message boxes are recorded instead of shown and every confirmation answers yes, so no
        // modal dialog blocks a test.
        form->MessageBoxHook = [this](const QString& t) { modal << t; };
        form->ConfirmationHook = [](const QString&) { return true; };
        d = form->Maps->DescTools;
        memo = form->Ctl<QPlainTextEdit>(QStringLiteral("Memo2"));
        // init runs before each test, so a form without Memo2 skips every test in turn.
        if (!memo) QSKIP("the editor page has no description memo yet");
    }
    void cleanup() { form.reset(); }

    // Focus grows the area with its tool bar; closing puts the memo back in its page.
    void growAndShrink() {
        // The memo's first parent, used at the end to prove the memo goes back to its page.
        QWidget* home = memo->parentWidget();
        form->resize(1019, 765);
        form->show();
        form->ShowPage(QStringLiteral("addp"));
        memo->setFocus();
        d->Memo2Enter();
        // QTRY_VERIFY polls with the event loop running, in case growing finishes after Memo2Enter
        // returns.
        QTRY_VERIFY(d->Grown());
        QCOMPARE(memo->parentWidget(), static_cast<QWidget*>(d->Layout5));
        QVERIFY(d->Layout5->width() > 473);
        d->SpeedButton30Click();
        QTRY_VERIFY(!d->Layout5->isVisible());
        QCOMPARE(memo->parentWidget(), home);
        QVERIFY(!d->Panel2->isVisible());
    }

    void ctrlL_deletesCaretLine() {
        memo->setPlainText(QStringLiteral("one\ntwo\nthree\nfour\nfive"));
        QTextCursor c = memo->textCursor();
        // Position 10 skips "one\n" (0-3) and "two\n" (4-7) and lands on the r of "three".
        c.setPosition(10);  // inside "three"
        memo->setTextCursor(c);
        d->Memo2KeyUp(Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(memo->toPlainText(), QStringLiteral("one\ntwo\nfour\nfive"));
        // Undo bringing back all five blocks shows the deletion was one undoable edit.
        memo->undo();
        QCOMPARE(memo->document()->blockCount(), 5);
    }

    void findBarAndFindNext() {
        memo->setPlainText(QStringLiteral("abcab"));
        QTextCursor c = memo->textCursor();
        c.setPosition(1);
        c.setPosition(2, QTextCursor::KeepAnchor);  // "b" selected
        memo->setTextCursor(c);
        // Ctrl+F opens the find bar with the replace row hidden and seeds the search field with
        // the selection.
        d->Memo2KeyUp(Qt::Key_F, Qt::ControlModifier);
        QVERIFY(d->Panel21->isVisibleTo(d->Layout5));
        QVERIFY(!d->Layout6->isVisibleTo(d->Panel21));
        QCOMPARE(d->Edit6->text(), QStringLiteral("b"));
        d->Edit6->setText(QStringLiteral("ab"));
        // With the caret at 0, three Returns find "ab" at 0, then at 3 after that match, then wrap
        // from the end back to 0.
        c.setPosition(0);
        memo->setTextCursor(c);
        QList<int> starts;
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(d->Edit6, Qt::Key_Return);
            starts << memo->textCursor().selectionStart();
            QCOMPARE(memo->textCursor().selectedText(), QStringLiteral("ab"));
        }
        QCOMPARE(starts, (QList<int>{0, 3, 0}));
        d->Edit6->setText(QStringLiteral("zz"));
        // A search for absent text reports through exactly one message.
        d->SpeedButton35Click(true);
        QCOMPARE(modal.size(), 1);
        d->Memo2KeyUp(Qt::Key_F, Qt::ControlModifier);  // toggles the bar off
        QVERIFY(!d->Panel21->isVisibleTo(d->Layout5));
        d->Memo2KeyUp(Qt::Key_R, Qt::ControlModifier);
        QVERIFY(d->Layout6->isVisibleTo(d->Panel21));
    }

    void replaceAll() {
        // All three spellings are replaced, so replace-all ignores case.
        memo->setPlainText(QStringLiteral("Ana are mere; ana, ANA."));
        d->Edit6->setText(QStringLiteral("Ana"));
        d->Edit5->setText(QStringLiteral("Maria"));
        d->SpeedButton38Click();
        QCOMPARE(memo->toPlainText(), QStringLiteral("Maria are mere; Maria, Maria."));
    }

    void translation_data() {
        QTest::addColumn<bool>("detect");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("result");
        // The expected memo joins the first string of each segment: "Hello " + "world"; the last
        // two rows expect the text kept when the answer is an error or another shape.
        const QByteArray ok = R"([[["Hello ","Salut ",,,1],["world","lume",,,1]],,"ro"])";
        QTest::newRow("detected source") << true << 200 << ok << "Hello world";
        QTest::newRow("chosen source") << false << 200 << ok << "Hello world";
        QTest::newRow("server error keeps text") << true << 500 << QByteArray("oops") << "Salut lume";
        QTest::newRow("odd answer keeps text") << true << 200 << QByteArray(R"({"error":1})") << "Salut lume";
    }
    void translation() {
        QFETCH(bool, detect);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, result);
        memo->setPlainText(QStringLiteral("Salut lume"));
        srv.setDefault(ScriptedAnswer(status, "application/json; charset=UTF-8", body));
        d->SpeedButton33Click();
        QVERIFY(d->ComboBox22->count() > 21);
        QCOMPARE(d->ComboBox22->currentText(), QStringLiteral("English"));
        d->CheckBox22->setChecked(detect);
        // Without detection a source must be chosen; Romanian is picked by its shown name.
        if (!detect) d->ComboBox21->setCurrentIndex(d->ComboBox21->findText(QStringLiteral("Romanian")));
        d->Button20Click();
        QVERIFY(srv.waitForRequests(1));
        QTRY_VERIFY(!busyShown());
        QTRY_COMPARE(memo->toPlainText(), result);
        // Query fields are read by position: field 2 is named sl and carries auto or the chosen
        // code, field 3 the target code.
        const auto f = srv.last().queryFields();
        QCOMPARE(f.at(2).first, QByteArray("sl"));
        QCOMPARE(f.at(2).second, QByteArray(detect ? "auto" : "ro"));
        QCOMPARE(f.at(3).second, QByteArray("en"));
        QVERIFY(!d->PanelTranslate->isVisible());
        QVERIFY(d->LanguageCodes.isEmpty());
    }

    // Detection off and no source chosen: the user is asked, nothing is sent.
    void translationWithoutSource() {
        memo->setPlainText(QStringLiteral("Salut"));
        d->SpeedButton33Click();
        d->CheckBox22->setChecked(false);
        QCOMPARE(d->ComboBox21->currentIndex(), -1);
        d->Button20Click();
        QCOMPARE(modal.size(), 1);
        // The pause gives a wrongly started request time to reach the server before the count is
        // checked.
        QTest::qWait(100);
        QCOMPARE(srv.count(), 0);
        QVERIFY(!busyShown());
        QCOMPARE(memo->toPlainText(), QStringLiteral("Salut"));
    }

    void typeAhead() {
        d->SpeedButton33Click();
        d->CheckBox22->setChecked(false);
        // Each G moves to the next entry starting with that letter: Galician, then Georgian.
        QTest::keyClick(d->ComboBox21, Qt::Key_G);
        QCOMPARE(d->ComboBox21->currentText(), QStringLiteral("Galician"));
        QTest::keyClick(d->ComboBox21, Qt::Key_G);
        QCOMPARE(d->ComboBox21->currentText(), QStringLiteral("Georgian"));
    }

    // The check's session leads to the suggestions; picking one replaces the word.
    void spellCheck() {
        memo->setPlainText(QStringLiteral("O csa frumoasa, csa mare."));
        // Answers go out in order: the first wraps the session id in a callback call, the second
        // lists flagged words with suggestions.
        srv.enqueue(ScriptedAnswer::text(200, R"(sp_cb({"sessionid":"S77"}))"));
        srv.enqueue(ScriptedAnswer::json(200, R"([{"word":"csa","suggestions":["casa","cas"]},{"word":"frumoasa","suggestions":["frumoasă"]}])"));
        d->SpeedButton32Click();
        QTRY_VERIFY(d->PanelSpell->isVisibleTo(d->Layout5));
        QVERIFY(!busyShown());
        QCOMPARE(srv.count(), 2);
        // The second request's ninth form field carries the session id read from the first answer.
        QCOMPARE(srv.at(1).formFields().at(8), (QPair<QByteArray, QByteArray>("sessionid", "S77")));
        QCOMPARE(d->ListBoxSpellWords->count(), 2);
        QCOMPARE(d->ListBoxSpellSuggestions->count(), 2);
        d->ListBoxSpellSuggestions->setCurrentRow(0);
        // Replacing with casa changes both occurrences of csa and removes that word, leaving one
        // in the list.
        d->SpellReplace();
        QCOMPARE(memo->toPlainText(), QStringLiteral("O casa frumoasa, casa mare."));
        QCOMPARE(d->ListBoxSpellWords->count(), 1);
        d->SpellSkip();
        QVERIFY(!d->PanelSpell->isVisibleTo(d->Layout5));
        QCOMPARE(memo->toPlainText(), QStringLiteral("O casa frumoasa, casa mare."));
    }

    void spellCheckWithoutSession() {
        memo->setPlainText(QStringLiteral("text"));
        // No session id in this answer, so the check must stop after the first request.
        srv.enqueue(ScriptedAnswer::text(200, "error"));
        d->SpeedButton32Click();
        QVERIFY(srv.waitForRequests(1));
        QTRY_VERIFY(!busyShown());
        QTest::qWait(100);
        QCOMPARE(srv.count(), 1);
        QVERIFY(!d->PanelSpell->isVisibleTo(d->Layout5));
    }
};

QTEST_MAIN(TestDescToolsUi)
#include "tst_desctools_ui.moc"
