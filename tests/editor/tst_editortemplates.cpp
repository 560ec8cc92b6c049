// Templates on the editor page, through the window: save the ad's reusable
// parts under a name, empty the page, fill it back from the template, the
// default template filling every new ad, replacing and deleting, and a
// damaged templates file.
#include <QListWidget>
#include <QPlainTextEdit>

#include "EditorFixture.h"
#include "app/Controls.h"
#include "config/Config.h"
#include "editor/EditDesc.h"
#include "editor/Templates.h"
#include "editor/VertScrollBox1.h"
#include "editor/VertScrollBox2.h"
#include "lists/ListTables.h"
#include "support/RealInput.h"

// The optional-fields form the scripted service returns for CAT_2: one edit field and one select
// field. Restoring category 2 from the template therefore has to produce two rows in
// VertScrollBox1.
static const QByteArray kForm = R"({"form":[{"type":"edit","name":"rooms"},
    {"type":"select","name":"state","values":[{"name":"used","value":"Used"},{"name":"new","value":"New"}]}]})";

// Each slot gets its own EditorFixture from init(), and cleanup() destroys it. Every test
// therefore starts with a new window, a new scripted server and an empty templates file.
class TstEditorTemplates : public QObject {
    Q_OBJECT
    std::unique_ptr<EditorFixture> F;

    TForm1* W() const { return F->Form.get(); }
    // Builds a fresh store on user "ion"'s file and loads it from disk. The checks therefore see
    // what the window actually wrote, not the state held in memory. The user name matches
    // CurrentUser.user set in init().
    TTemplateStore Stored() const {
        TTemplateStore s(TTemplateStore::FileFor(QStringLiteral("ion")));
        s.Load();
        return s;
    }
    // Opens the templates menu, then clicks the entry with the given object name. The && skips the
    // entry click if the menu button could not be clicked.
    bool Menu(const char* entry) {
        return RealInput::Click(W(), QStringLiteral("SpeedButtonTemplates")) && RealInput::Click(W(), QLatin1String(entry));
    }
    // Saves the page as a template through the menu and the name dialog.
    bool SaveAs(const QString& name) {
        // RealInput::Key returns nothing, so the comma expression makes the last term true. The
        // result only tells that the menu, the name panel and the name field were reached, not
        // that a template was stored. Callers check the status bar or the file afterwards.
        return Menu("TemplateSave") && RealInput::Find(W(), QStringLiteral("PanelTemplateName")) &&
               RealInput::TypeInto(W(), QStringLiteral("EditTemplateName"), name) &&
               (RealInput::Key(W(), Qt::Key_Return), true);
    }
    // Fills the single placeholder of a message looked up by key. For example, key "templsaved"
    // with "Cluj shop" gives the status-bar text expected after saving.
    QString Formatted(const char* key, const QString& arg) const { return FormatText(F->Text(QLatin1String(key)), {arg}); }

private slots:
    void init() {
        F = std::make_unique<EditorFixture>();
        SetConfigPath(F->Dir.filePath("main_conf.ini"));   // the user data folder of this window
        // Registered before the window is shown, so the form is already answerable when a template
        // brings back category 2. That category id is sent as CAT_2.
        F->Srv->answer("GET api/plug/optionals/form/CAT_2", ScriptedAnswer::json(200, kForm));
        // The user name picks the per-user templates file that both the window and Stored() use.
        F->Form->CurrentUser.user = "ion";
        QVERIFY(RealInput::Show(W()));
    }
    void cleanup() {
        F.reset();
        SetConfigPath(QString());
    }

    void roundTripAndDefault() {
        TEditorPage* ed = F->Ed();
        QVERIFY(RealInput::TypeInto(W(), "CEdit8", "0740 111 222"));
        QVERIFY(RealInput::TypeInto(W(), "CEdit9", "https://ion.ro"));
        QVERIFY(RealInput::TypeInto(W(), "CEdit10", "Ion's shop"));
        QVERIFY(RealInput::TypeInto(W(), "CEdit7", "400001"));
        QVERIFY(RealInput::TypeInto(W(), "CEdit5", "Mountain bike"));
        // The category is chosen by its data value 2, the id the template stores. The subcategory
        // is chosen by position, and its id is read back into sub, because the test does not fix
        // which id sits at index 2.
        ed->ComboBox2->setCurrentIndex(ed->ComboBox2->findData(2));
        ed->ComboBox3->setCurrentIndex(2);
        const int sub = ed->ComboBox3->currentData().toInt();
        ed->Edit1->setText("Floresti,Cluj");
        // The three ids match the stored ad used further down: country 1, city 77, subcity 812.
        ed->Edit1->setProperty("TagString", "1,77,812");
        // Index 1 of this combo is the currency the template must store as the text "EUR" (checked
        // below).
        ed->ComboBox1->setCurrentIndex(1);
        ed->ComboBox14->setCurrentIndex(2);

        QVERIFY(SaveAs("Cluj shop"));
        // The name panel closes asynchronously. The bar and the file are checked only once it is
        // gone.
        QTRY_VERIFY(!F->Form->Ctl<QWidget>("PanelTemplateName")->isVisible());
        QCOMPARE(F->Bar(), Formatted("templsaved", "Cluj shop"));
        const TTemplateStore saved = Stored();
        QCOMPARE(saved.Count(), 1);
        const TAdTemplate t = saved.All().first();
        QCOMPARE(t.contact, QString("0740 111 222"));
        QCOMPARE(t.locationChoice, QString("1,77,812"));
        // The three ints are compared as one list, so a failure shows all of them together.
        QCOMPARE((QList<int>{t.category, t.subcategory, t.priceKind}), (QList<int>{2, sub, 2}));
        QCOMPARE(t.currency, QString("EUR"));

        // Emptied, then filled back from the template; the category brings its form.
        QVERIFY(RealInput::Click(W(), "SpeedButtonClearF"));
        // Clearing empties text fields and also leaves the category combo with no selection (index
        // -1).
        QVERIFY(ed->CEdit8->text().isEmpty() && ed->ComboBox2->currentIndex() < 0);
        QVERIFY(Menu("TemplateApply1"));
        // Reused after the default fills a cleared page. The last check waits for the two rows of
        // kForm, which arrive only after the category's form request is answered.
        const auto filledFromTemplate = [&] {
            QCOMPARE(ed->CEdit8->text(), QString("0740 111 222"));
            QCOMPARE(ed->CEdit9->text(), QString("https://ion.ro"));
            QCOMPARE(ed->CEdit10->text(), QString("Ion's shop"));
            QCOMPARE(ed->CEdit7->text(), QString("400001"));
            QCOMPARE(ed->Edit1->text(), QString("Floresti,Cluj"));
            QCOMPARE(ed->Edit1->property("TagString").toString(), QString("1,77,812"));
            QCOMPARE(ed->ComboBox1->currentText(), QString("EUR"));
            QCOMPARE(ed->ComboBox14->currentIndex(), 2);
            QCOMPARE(ed->ComboBox2->currentData().toInt(), 2);
            QCOMPARE(ed->ComboBox3->currentData().toInt(), sub);
            QTRY_COMPARE(ed->VertScrollBox1->RowCount, 2);
        };
        filledFromTemplate();
        // The title field is not among the template's fields, so applying the template leaves it
        // empty.
        QVERIFY(ed->CEdit5->text().isEmpty());

        // On typed content only the template's fields change.
        QVERIFY(RealInput::TypeInto(W(), "CEdit5", "Road bike"));
        // The contact field is part of the template, so this typed value is overwritten. The title
        // typed just above is not touched.
        QVERIFY(RealInput::TypeInto(W(), "CEdit8", "0799"));
        QVERIFY(Menu("TemplateApply1"));
        QCOMPARE(ed->CEdit5->text(), QString("Road bike"));
        QCOMPARE(ed->CEdit8->text(), QString("0740 111 222"));

        // The default fills every new ad, and a page so filled holds nothing unsaved.
        QVERIFY(Menu("TemplateDefault1"));
        QCOMPARE(F->Bar(), Formatted("templdefset", "Cluj shop"));
        QCOMPARE(Stored().DefaultName(), QString("Cluj shop"));
        // Earlier questions are dropped, so only the one asked by the next clear is counted.
        F->Confirmations.clear();
        QVERIFY(RealInput::Click(W(), "SpeedButtonClearF"));
        // The page still holds the typed title "Road bike", so clearing asks exactly once before
        // discarding it.
        QCOMPARE(F->Confirmations, QStringList{F->Text("ASKDISCARDAD")});
        QVERIFY(ed->CEdit5->text().isEmpty());
        filledFromTemplate();
        // A page filled only from the default template counts as having no unsaved work.
        QVERIFY(!ed->HasUnsavedWork());

        // A stored ad opened for modifying shows its own fields, not the default's.
        F->Srv->answer("GET api/plug/57", ScriptedAnswer::json(200, R"({"id":57,"name":"Old bike","description":"Rides.",
            "price":"80","contact":"0740","www":"","wwwname":"","type":"buy","currency":"USD","postcode":"",
            "optionals":"","img_count":0,"price_type":0,"category":"CAT_2","subcategory":"SUB_1",
            "country":{"name":"Romania","id":1},"city":{"name":"Cluj","id":77},"subcity":{"name":"Floresti","id":812}})"));
        // The stored ad has empty www, wwwname and postcode fields and the currency USD. The
        // template's values for these must not leak into it.
        ed->LoadPlugForEdit(57);
        QTRY_COMPARE(F->Form->CurrentPlug.id, 57);
        QVERIFY(ed->CEdit9->text().isEmpty() && ed->CEdit10->text().isEmpty() && ed->CEdit7->text().isEmpty());
        QCOMPARE(ed->ComboBox1->currentText(), QString("USD"));

        // The same name in other letters replaces, after asking; Cancel keeps the old one.
        QVERIFY(RealInput::TypeInto(W(), "CEdit8", "0755"));
        // The replace question is now answered with Cancel.
        F->ConfirmAnswer = false;
        F->Confirmations.clear();
        // The name differs only in letter case. The question quotes the stored spelling, and after
        // Cancel the file still holds the old contact.
        QVERIFY(SaveAs("CLUJ SHOP"));
        QCOMPARE(F->Confirmations, QStringList{Formatted("templreplace", "Cluj shop")});
        QVERIFY(F->Form->Ctl<QWidget>("PanelTemplateName")->isVisible());
        QCOMPARE(Stored().All().first().contact, QString("0740 111 222"));
        F->ConfirmAnswer = true;
        // The name panel stayed open with "CLUJ SHOP" still typed. Saving again asks again, is
        // accepted this time, and replaces the entry in place.
        QVERIFY(RealInput::Click(W(), "ButtonTemplateSave"));
        QCOMPARE(Stored().Count(), 1);
        QCOMPARE(Stored().All().first().contact, QString("0755"));
        // Replacing under a different spelling keeps the default, which still reads "Cluj shop".
        QCOMPARE(Stored().DefaultName(), QString("Cluj shop"));

        // Deleting asks, and takes the default with it.
        F->Confirmations.clear();
        // ConfirmAnswer is still true, so the delete question is accepted.
        QVERIFY(Menu("TemplateDelete1"));
        QCOMPARE(F->Confirmations, QStringList{Formatted("templdelask", "Cluj shop")});
        QCOMPARE(Stored().Count(), 0);
        QVERIFY(RealInput::Click(W(), "SpeedButtonTemplates"));
        // With no templates left, the menu shows its TemplateNone entry.
        QVERIFY(RealInput::Find(W(), "TemplateNone"));
    }

    void damagedFileIsToldAndKeptAside() {
        const QString path = TTemplateStore::FileFor(QStringLiteral("ion"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The content is three times the size limit, so the store cannot read it.
        f.write(QByteArray(TTemplateStore::MaxFileBytes * 3, '{'));
        f.close();
        // Opening the menu reads the file. The unreadable file is reported on the bar and the menu
        // lists no templates.
        QVERIFY(RealInput::Click(W(), "SpeedButtonTemplates"));
        QCOMPARE(F->Bar(), F->Text("templunread"));
        QVERIFY(RealInput::Find(W(), "TemplateNone"));
        RealInput::Key(W(), Qt::Key_Escape);   // the menu closes
        QVERIFY(RealInput::TypeInto(W(), "CEdit8", "0740"));
        // Saving over an unreadable file first moves it to path + ".bad". The .bad file keeps the
        // full original size, and the new file holds just the "Fresh" template.
        QVERIFY(SaveAs("Fresh"));
        QTRY_COMPARE(Stored().Count(), 1);
        QCOMPARE(QFileInfo(path + ".bad").size(), TTemplateStore::MaxFileBytes * 3);
        // An empty page has nothing to keep: no dialog, a word why.
        QVERIFY(RealInput::Click(W(), "SpeedButtonClearF"));
        // Menu() returns true because the entry was clicked. The bar text and the hidden panel
        // show that no dialog was opened.
        QVERIFY(Menu("TemplateSave"));
        QCOMPARE(F->Bar(), F->Text("templempty"));
        QVERIFY(!F->Form->Ctl<QWidget>("PanelTemplateName")->isVisible());
    }
};

QTEST_MAIN(TstEditorTemplates)
#include "tst_editortemplates.moc"
