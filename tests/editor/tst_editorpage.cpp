// The editor page in the window: validation, the category form, the pickers
// and the photo strip.
#include <QComboBox>
#include <QJsonDocument>
#include <QListWidget>
#include <QPlainTextEdit>

#include "EditorFixture.h"
#include "account/AccountPages.h"
#include "support/RealInput.h"
#include "app/Controls.h"
#include "editor/EditDesc.h"
#include "config/Paths.h"
#include "editor/Validation.h"
#include "editor/VertScrollBox1.h"
#include "editor/VertScrollBox2.h"
#include "photo/PhotoEditorDialog.h"

// F is rebuilt by init before every test and destroyed by cleanup after it, so every test, and
// every row of a data-driven test, starts with a fresh window and server.
class TstEditorPage : public QObject {
    Q_OBJECT
    std::unique_ptr<EditorFixture> F;

    // The file goes to res/json/<key>.res, where CheckConditions looks for it by key; Truncate
    // drops what an earlier row wrote, and a failed QVERIFY here returns only from this helper.
    void WriteDefinition(const QString& key, const QByteArray& json) {
        QFile f("res/json/" + key + ".res");
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(json);
    }

private slots:
    void init() { F = std::make_unique<EditorFixture>(); }
    void cleanup() { F.reset(); }

    void validation_data();
    void validation();
    void validationMissingOrEmptyDefinition();
    void categoryFormRowsAnswersAndPending();
    void subcategoryChangeRequestsTheForm();
    void locationSearchSupersededAndPicked();
    void stripPositionsRemovalAndFiles();
    void editedPhotoThatCannotBeWrittenLeavesTheStripAsItWas();
    void batchIntakeKeepsOrderAndReportsBadFiles();
    void oversizedPhotoRefusedWithItsOwnMessage();
    void dropTakesOnlyPhotos();
    void removedPhotoCanBeUndoneRightAfter_data();
    void removedPhotoCanBeUndoneRightAfter();
    void editDescLabelsAndFade();
};

// Each row: definition, control values, expected result, expected message
// pieces (joined: "$KEY" is the interface text of KEY), the control whose
// caret is checked and where.
void TstEditorPage::validation_data() {
    QTest::addColumn<QByteArray>("def");
    QTest::addColumn<QStringList>("setup");  // "Name=value"; "ComboBox2=#1" selects; "CheckBox10=on/off"
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("message");
    QTest::addColumn<QString>("caretControl");
    QTest::addColumn<int>("caret");

    // The expected bar text is "T" + text(CHECKCONDMIN) + "3 " + text(CHECKCONDWCHAR) + " !", with
    // the caret of CEdit5 at 0.
    QTest::newRow("min, title and unit")
        << QByteArray(R"({"conditions":[{"object":"CEdit5","title":"T","min":3}]})") << QStringList{"CEdit5=ab"} << false
        << QStringList{"T", "$CHECKCONDMIN", "3 ", "$CHECKCONDWCHAR", " !"} << "CEdit5" << 0;
    // With digit_only, the unit word becomes CHECKCONDWDIG instead of CHECKCONDWCHAR.
    QTest::newRow("digit unit word")
        << QByteArray(R"({"conditions":[{"object":"CEdit6","title":"P","min":10,"digit_only":true}]})")
        << QStringList{"CEdit6=123"} << false << QStringList{"P", "$CHECKCONDMIN", "10 ", "$CHECKCONDWDIG", " !"}
        << "CEdit6" << 0;
    // A title beginning with $ is replaced by the interface text of the rest of the title.
    QTest::newRow("$ title and max")
        << QByteArray(R"({"conditions":[{"object":"CEdit5","title":"$condaddpname","max":2}]})")
        << QStringList{"CEdit5=abc"} << false << QStringList{"$condaddpname", "$CHECKCONDMAX", "2 ", "$CHECKCONDWCHAR", " !"}
        << "CEdit5" << 0;
    // With CheckBox10 unchecked, the condition is skipped, so the empty CEdit5 passes despite min
    // 5.
    QTest::newRow("if_checked unchecked passes")
        << QByteArray(R"({"conditions":[{"object":"CEdit5","min":5,"if_checked":["CheckBox10"]}]})")
        << QStringList{"CheckBox10=off"} << true << QStringList{} << "" << 0;
    QTest::newRow("if_checked checked applies")
        << QByteArray(R"({"conditions":[{"object":"CEdit5","title":"X","min":5,"if_checked":["CheckBox10"]}]})")
        << QStringList{"CheckBox10=on"} << false << QStringList{"X", "$CHECKCONDMIN", "5 ", "$CHECKCONDWCHAR", " !"}
        << "CEdit5" << 0;
    // A combo with no selection fails with CHECKCONDSELECTED; no caret is checked for it.
    QTest::newRow("combo without selection")
        << QByteArray(R"({"conditions":[{"object":"ComboBox2","title":"C"}]})") << QStringList{} << false
        << QStringList{"C", "$CHECKCONDSELECTED"} << "" << 0;
    QTest::newRow("combo with selection")
        << QByteArray(R"({"conditions":[{"object":"ComboBox2","title":"C"}]})") << QStringList{"ComboBox2=#1"} << true
        << QStringList{} << "" << 0;
    // Both edits fail, but only the first failing condition is reported, and the caret goes to
    // CEdit5.
    QTest::newRow("first failure only")
        << QByteArray(R"({"conditions":[{"object":"CEdit5","title":"A","min":3},{"object":"CEdit6","title":"B","min":3}]})")
        << QStringList{"CEdit5=x", "CEdit6=y"} << false << QStringList{"A", "$CHECKCONDMIN", "3 ", "$CHECKCONDWCHAR", " !"}
        << "CEdit5" << 0;
    QTest::newRow("memo caret to start")
        << QByteArray(R"({"conditions":[{"object":"Memo2","title":"D","min":10}]})") << QStringList{"Memo2=short"}
        << false << QStringList{"D", "$CHECKCONDMIN", "10 ", "$CHECKCONDWCHAR", " !"} << "Memo2" << 0;
    // rooms is the row that validation() adds to the optional box; its caret must end at 3, the
    // length of 12a.
    QTest::newRow("plain edit, digits, caret to end")
        << QByteArray(R"({"conditions":[{"object":"rooms","title":"R","digit_only":true}]})") << QStringList{"rooms=12a"}
        << false << QStringList{"R", "$CHECKCONDDIGIT"} << "rooms" << 3;
    // The letters message has no " !" ending, while the e-mail message below has one.
    QTest::newRow("letters only")
        << QByteArray(R"({"conditions":[{"object":"CEdit5","title":"L","string_only":true}]})")
        << QStringList{"CEdit5=ab1"} << false << QStringList{"L", "$CHECKCONDLETTER"} << "CEdit5" << 0;
    QTest::newRow("e-mail")
        << QByteArray(R"({"conditions":[{"object":"CEdit5","title":"E","email_only":true}]})")
        << QStringList{"CEdit5=a.b@host"} << false << QStringList{"E", "$CHECKCONDEMAIL", " !"} << "CEdit5" << 0;
    QTest::newRow("all good")
        << QByteArray(R"({"conditions":[{"object":"CEdit5","min":3,"max":10},{"object":"CEdit6","digit_only":true}]})")
        << QStringList{"CEdit5=Bicycle", "CEdit6=100"} << true << QStringList{} << "" << 0;
}

void TstEditorPage::validation() {
    QFETCH(QByteArray, def);
    QFETCH(QStringList, setup);
    QFETCH(bool, ok);
    QFETCH(QStringList, message);
    QFETCH(QString, caretControl);
    QFETCH(int, caret);

    TForm1* form = F->Form.get();
    // The row gives each table row a control named rooms, which the plain-edit row needs.
    form->Editor->VertScrollBox1->AddNewEditChildren("Rooms", "rooms", "");
    for (const QString& s : setup) {
        // The name is the text before the first '=' and the value is everything after it, so a
        // value may itself contain '='.
        const QString name = s.section('=', 0, 0), value = s.section('=', 1);
        QWidget* w = form->Ctl(name);
        QVERIFY2(w, qPrintable(name));
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(value);
        else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) m->setPlainText(value);
        else if (auto* c = qobject_cast<QComboBox*>(w)) c->setCurrentIndex(value.mid(1).toInt());
        else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setChecked(value == "on");
    }
    WriteDefinition("tcheck", def);
    // The bar is preset to "before", so a failing check must overwrite it; when the check passes,
    // the bar is not compared.
    form->ShowMessageBar("default", "before");
    QCOMPARE(CheckConditions(form, "tcheck"), ok);
    if (!ok) {
        QString want;
        // Pieces starting with $ become the fixture's interface text for the rest of the piece,
        // and the others are used as written.
        for (const QString& piece : message) want += piece.startsWith('$') ? F->Text(piece.mid(1)) : piece;
        QCOMPARE(F->Bar(), want);
    }
    // Line edits report the caret with cursorPosition, and plain text edits through textCursor.
    if (!caretControl.isEmpty()) {
        QWidget* w = form->Ctl(caretControl);
        if (auto* e = qobject_cast<QLineEdit*>(w)) QCOMPARE(e->cursorPosition(), caret);
        else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) QCOMPARE(m->textCursor().position(), caret);
    }
}

void TstEditorPage::validationMissingOrEmptyDefinition() {
    TForm1* form = F->Form.get();
    // With no definition file, the check fails and shows one modal message with this fixed text.
    QVERIFY(!CheckConditions(form, "nosuchpage"));
    QCOMPARE(F->ModalMessages, QStringList{"Incorrect path for the resource files, please reinstall APP"});
    WriteDefinition("emptydef", R"({"conditions":[]})");
    // An empty definition also fails, but adds no second modal message.
    QVERIFY(!CheckConditions(form, "emptydef"));
    QCOMPARE(F->ModalMessages.size(), 1);
}

static const QByteArray kForm = R"({"form":[{"type":"edit","name":"rooms"},
    {"type":"select","name":"state","values":[{"name":"used","value":"Used"},{"name":"new","value":"New"}]}]})";

void TstEditorPage::categoryFormRowsAnswersAndPending() {
    TVertScrollBox1* box = F->Ed()->VertScrollBox1;
    // The answers arrive before any row exists, so they are kept pending; other never gets a row.
    box->LatePopulateDataPerl("'rooms'=>'3','state'=>'new','other'=>'x',");
    // The lookup returns empty text, so captions are empty and the choices show their "value"
    // texts.
    box->PopulateChildrenJSON(QJsonDocument::fromJson(kForm), [](const QString&) { return QString(); });
    QCOMPARE(box->RowCount, 2);
    auto* rooms = F->Form->Ctl<TEdit>("rooms");
    auto* state = F->Form->Ctl<TComboBox>("state");
    QVERIFY(rooms && state);
    // Rows start at x 160 and are 50 apart (y 5, then 55); the edit is 300 wide, and the combo is
    // 200, the width floor, since "Used" and "New" are short.
    QCOMPARE(rooms->geometry(), QRect(160, 5, 300, 30));
    QCOMPARE(state->geometry(), QRect(160, 55, 200, 30));
    QCOMPARE(state->itemText(0), QString("New"));  // sorted by shown text
    // the pending answers were applied to the new rows
    QCOMPARE(rooms->text(), QString("3"));
    QCOMPARE(state->currentData().toString(), QString("new"));
    // Only existing rows are written, rooms first, so the pending other entry is dropped.
    QCOMPARE(box->GenerateDataChildren(), QString("'rooms'=>'3','state'=>'new',"));
    // an entry missing for an edit empties it; an unknown code leaves a choice as it is
    box->PopulateDataPerl("'state'=>'nosuch',");
    QCOMPARE(rooms->text(), QString());
    QCOMPARE(state->currentData().toString(), QString("new"));
    // Resetting empties the values and the pending answers, but keeps the rows.
    box->ResetAllChildren();
    QCOMPARE(box->GenerateDataChildren(), QString());
    QVERIFY(box->PendingData.isEmpty());
    // Clearing removes the row widgets too, so a lookup of rooms finds nothing.
    box->ClearAllChildren();
    QCOMPARE(box->RowCount, 0);
    QVERIFY(!F->Form->Ctl<TEdit>("rooms"));
}

void TstEditorPage::subcategoryChangeRequestsTheForm() {
    // The scripted server answers by method and path; CAT_4 gets a form with no fields.
    F->Srv->answer("GET api/plug/optionals/form/CAT_2", ScriptedAnswer::json(200, kForm));
    F->Srv->answer("GET api/plug/optionals/form/CAT_4", ScriptedAnswer::json(200, R"({"form":[]})"));
    TEditorPage* ed = F->Ed();
    // The subcategory combo fills with the 10 entries of category 2, selects the first, and
    // carries tag 2 as its data, not 1.
    ed->ComboBox2->setCurrentIndex(1);  // category 2
    QCOMPARE(ed->ComboBox3->count(), 10);
    QCOMPARE(ed->ComboBox3->currentIndex(), 0);
    QCOMPARE(ed->ComboBox3->currentData().toInt(), 2);
    // The form is fetched asynchronously, so the row count is polled.
    QTRY_COMPARE(ed->VertScrollBox1->RowCount, 2);
    QCOMPARE(F->CountTo("api/plug/optionals/form/CAT_2"), 1);
    QVERIFY(!ed->SpeedButton24->isHidden());
    // Choosing another subcategory fetches CAT_2 again; the path carries the category only.
    ed->ComboBox3->setCurrentIndex(1);
    QCOMPARE(ed->ComboBox3->currentData().toInt(), 1);
    QTRY_COMPARE(F->CountTo("api/plug/optionals/form/CAT_2"), 2);
    // a category without optional fields hides the button
    ed->ComboBox2->setCurrentIndex(3);
    QTRY_COMPARE(F->CountTo("api/plug/optionals/form/CAT_4"), 1);
    QTRY_VERIFY(ed->SpeedButton24->isHidden());
    QCOMPARE(ed->VertScrollBox1->RowCount, 0);
    // the form panel opens as dialog Tag 3
    ed->SpeedButton24Click();
    QVERIFY(!ed->PanelAdditionals->isHidden());
    QCOMPARE(F->Form->DialogTag(), 3);
    // Closing dialog 3 via Panel6Click hides PanelAdditionals.
    F->Form->Panel6Click();  // closing dialog 3 hides the form panel
    QVERIFY(ed->PanelAdditionals->isHidden());
}

void TstEditorPage::locationSearchSupersededAndPicked() {
    TEditorPage* ed = F->Ed();
    const QString path = "api/plug/location/country/1/cities/subcities/search";
    // The first queued answer waits 600 ms, so the first search receives it and the second, quick
    // answer comes back first.
    ScriptedAnswer slow = ScriptedAnswer::json(
        200, R"({"locations":[{"id":1,"name":"Old","id_city":2,"city_name":"Town","country_id":1}]})");
    slow.delayMs = 600;
    F->Srv->enqueue(slow);
    F->Srv->enqueue(ScriptedAnswer::json(200, R"({"locations":[
        {"id":812,"name":"Floresti","id_city":77,"city_name":"Cluj","country_id":1},
        {"id":813,"name":"A locality with a long name","id_city":77,"city_name":"Cluj","country_id":1}]})"));
    ed->Edit1->setText("Cl");
    // Released with Cl and then Clu, the keys L and A leave no request recorded after 50 ms.
    ed->Edit1KeyUp(Qt::Key_L);
    ed->Edit1->setText("Clu");
    ed->Edit1KeyUp(Qt::Key_A);  // A, C and X start nothing
    QTest::qWait(50);
    QCOMPARE(F->CountTo(path), 0);
    // Releasing U with Clu in the field sends the first search.
    ed->Edit1KeyUp(Qt::Key_U);
    QTRY_COMPARE(F->CountTo(path), 1);
    ed->Edit1->setText("Cluj");
    ed->Edit1KeyUp(Qt::Key_J);
    QTRY_COMPARE(F->CountTo(path), 2);
    // The second search sends the whole current text as subcityterm.
    QCOMPARE(F->Srv->requestsTo(path).last().rawQuery, QByteArray("subcityterm=Cluj"));
    QTRY_COMPARE(ed->ListBox1->count(), 2);
    QTest::qWait(800);  // the superseded answer arrives and is dropped
    QCOMPARE(ed->ListBox1->count(), 2);
    QCOMPARE(ed->ListBox1->item(0)->text(), QString("Floresti,Cluj"));
    // The longest line, "A locality with a long name,Cluj", has 32 characters, so the list is 32 ×
    // 8 = 256 wide.
    QCOMPARE(ed->ListBox1->width(), 8 * int(QString("A locality with a long name,Cluj").size()));
    // Picking row 0 copies its display text into Edit1 and its tag string into TagString, then
    // hides the list.
    ed->ListBox1Click(0);
    QCOMPARE(ed->Edit1->text(), QString("Floresti,Cluj"));
    QCOMPARE(ed->Edit1->property("TagString").toString(), QString("1,77,812"));
    QVERIFY(ed->ListBox1->isHidden());
    ed->Edit1KeyUp(Qt::Key_Shift);  // any key released empties the choice
    QVERIFY(ed->Edit1->property("TagString").toString().isEmpty());
}

void TstEditorPage::stripPositionsRemovalAndFiles() {
    TEditorPage* ed = F->Ed();
    TVertScrollBox2* strip = ed->VertScrollBox21;
    // Five photos, the second one (i == 1) portrait at 300x400 and the others 400x300.
    for (int i = 0; i < 5; ++i)
        QVERIFY(ed->AddImageFromFile(F->MakeJpeg(QString("p%1.jpg").arg(i), i == 1 ? QSize(300, 400) : QSize(400, 300))));
    const QList<QPoint> want{{10, 25}, {141, 25}, {10, 155}, {141, 155}, {10, 285}};
    // Positions match Strip::SlotPosition, and the sizes match Strip::SlotSizeFor.
    for (int n = 1; n <= 5; ++n) QCOMPARE(strip->Slot(n)->pos(), want[n - 1]);
    QCOMPARE(strip->Slot(1)->size(), QSize(114, 85));  // landscape keeps the width
    QCOMPARE(strip->Slot(2)->size(), QSize(79, 106));  // portrait keeps the height
    const QStringList files = strip->GetFilesList();
    QCOMPARE(files.size(), 5);
    for (const QString& f : files) {
        QVERIFY(QFileInfo(f).absolutePath() == QFileInfo(Paths::TempDir()).absoluteFilePath() && QFile::exists(f));
    }
    // Removing slot 2 deletes its file and renumbers the later slots, which move up a place; slot
    // 3's TagString is now the name of files[3].
    strip->RemoveImage(2);
    QVERIFY(!QFile::exists(files[1]));
    QCOMPARE(strip->ImageCount, 4);
    QCOMPARE(strip->Files, (QStringList{files[0], files[2], files[3], files[4]}));
    QCOMPARE(strip->Slot(2)->Tag, 2);
    QCOMPARE(strip->Slot(3)->Tag, 3);
    QCOMPARE(strip->Slot(2)->pos(), want[1]);
    QCOMPARE(strip->Slot(3)->TagString + ".jpg", QFileInfo(files[3]).fileName());
    // replacing a slot's picture deletes its old file
    const QString old3 = strip->Files[2];
    QImage pic(200, 100, QImage::Format_RGB32);
    pic.fill(Qt::red);
    QVERIFY(ed->AddImageFromBitmap(pic, 3));
    QVERIFY(!QFile::exists(old3));
    QVERIFY(QFile::exists(strip->Files[2]) && strip->Files[2] != old3);
    QCOMPARE(strip->ImageCount, 4);
    // the photo editor's result replaces slot 2 the same way
    ed->InstallPhotoEditorHandler();
    QVERIFY(F->Form->PhotoEditor->OnSaved);
    const QString old2 = strip->Files[1];
    const QString edited = Paths::TempFile("0A0B0C0D-0000-0000-0000-000000000001");
    QVERIFY(pic.save(edited, "JPG"));
    QVERIFY(F->Form->PhotoEditor->OnSaved(2, edited));
    QCOMPARE(strip->Files[1], edited);
    QCOMPARE(strip->Slot(2)->TagString, QString("0A0B0C0D-0000-0000-0000-000000000001"));
    QVERIFY(!QFile::exists(old2));
    // a large picture is stored at most 2560 x 1920
    QImage big(4000, 3000, QImage::Format_RGB32);
    big.fill(Qt::gray);
    QVERIFY(ed->AddImageFromBitmap(big));
    // Stored at 2560x1920, as ShrinkSize gives for 4000x3000.
    QCOMPARE(QImage(strip->Files.last()).size(), QSize(2560, 1920));
    const QStringList all = strip->GetFilesList();
    // Removing all photos deletes every file listed beforehand and leaves the photo folder without
    // files.
    strip->RemoveAllImages();
    for (const QString& f : all) QVERIFY(!QFile::exists(f));
    QCOMPARE(strip->ImageCount, 0);
    QVERIFY(QDir(Paths::TempDir()).entryList(QDir::Files).isEmpty());
}

// The editor's save cannot write its new file: the strip keeps its photo and
// the photo's file, and the editor stays open with the work.
void TstEditorPage::editedPhotoThatCannotBeWrittenLeavesTheStripAsItWas() {
    TEditorPage* ed = F->Ed();
    auto* strip = ed->VertScrollBox21;
    QVERIFY(ed->AddImageFromFile(F->MakeJpeg("p.jpg", QSize(600, 400))));
    TStripImage* slot = strip->Slot(1);
    const QString name = slot->TagString, file = strip->Files[0];
    auto* pe = F->Form->PhotoEditor;
    // The editor opens on slot 1, and Button21Click makes one edit; the later 400x600 result from
    // a 600x400 photo shows it swaps the sides.
    pe->OnClickOnImage(slot);
    QVERIFY(pe->IsOpen());
    pe->Button21Click();
    // The photo folder becomes a plain file: nothing can be written below it.
    const QString tmp = Paths::TempDir(), aside = tmp + QStringLiteral("-aside");
    // The photo folder is moved aside, and an empty file takes its path, so saving below it cannot
    // succeed.
    QVERIFY(QDir().rename(tmp, aside));
    {
        QFile block(tmp);
        QVERIFY(block.open(QIODevice::WriteOnly));
    }
    // The save fails; the folder is then put back before the checks, which find the editor open
    // with its one edit and the strip unchanged.
    pe->Button19Click();
    QVERIFY(QFile::remove(tmp));
    QVERIFY(QDir().rename(aside, tmp));
    QVERIFY(pe->IsOpen());
    QCOMPARE(pe->Edits.Count(), 1);
    QCOMPARE(slot->TagString, name);
    QCOMPARE(strip->Files[0], file);
    QVERIFY(QFile::exists(file));
    QVERIFY(!slot->pixmap().isNull());
    // Only the original photo's file is in the folder: the failed save left nothing behind.
    QCOMPARE(QDir(tmp).entryList(QDir::Files).size(), 1);
    // Once it can be written, the strip takes the turned photo and the old file goes.
    pe->Button19Click();
    QVERIFY(!pe->IsOpen());
    QVERIFY(!QFile::exists(file));
    QCOMPARE(QImage(strip->Files[0]).size(), QSize(400, 600));
    QCOMPARE(QDir(tmp).entryList(QDir::Files).size(), 1);
}

void TstEditorPage::batchIntakeKeepsOrderAndReportsBadFiles() {
    TEditorPage* ed = F->Ed();
    QStringList paths;
    // Six paths, with a file that is not a picture at index 3.
    for (int i = 0; i < 6; ++i) {
        if (i == 3) {
            const QString bad = F->Dir.filePath("broken.jpg");
            QFile f(bad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("this is not a picture");
            paths << bad;
            continue;
        }
        // widths tell the photos apart: 400, 410, 420, ...
        paths << F->MakeJpeg(QString("b%1.jpg").arg(i), QSize(400 + 10 * i, 300));
    }
    // A slot appears for every path at once while decoding continues; PendingPhotos counts the
    // unfinished ones, polled for up to 20 s.
    ed->AddImagesFromFiles(paths);
    QCOMPARE(ed->VertScrollBox21->ImageCount, 6);  // slots appear at once
    QTRY_COMPARE_WITH_TIMEOUT(ed->PendingPhotos(), 0, 20000);
    QCOMPARE(ed->VertScrollBox21->ImageCount, 5);
    const QStringList files = ed->VertScrollBox21->GetFilesList();
    QCOMPARE(files.size(), 5);
    // 430 is absent because index 3 failed; the other photos keep their order.
    const QList<int> widths{400, 410, 420, 440, 450};
    for (int i = 0; i < 5; ++i) QCOMPARE(QImage(files[i]).width(), widths[i]);
    // The bar starts with the addimgser1 text and names the failed file.
    QVERIFY(F->Bar().startsWith(F->Text("addimgser1")));
    QVERIFY(F->Bar().contains("broken.jpg"));
}

void TstEditorPage::oversizedPhotoRefusedWithItsOwnMessage() {
    TEditorPage* ed = F->Ed();
    // A small file whose frame declares 20000 x 20000 pixels.
    QFile small(F->MakeJpeg("small.jpg", QSize(64, 48)));
    QVERIFY(small.open(QIODevice::ReadOnly));
    QByteArray jpeg = small.readAll();
    // The search finds the frame header marker; its position must be past 0 for the offsets below
    // to land inside the file.
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    QVERIFY(sof > 0);
    // Offsets 5–6 and 7–8 after the marker hold the frame's two dimensions, high byte first: 20000
    // >> 8 = 78 and 20000 & 0xFF = 32, and 78 × 256 + 32 = 20000.
    for (int i : {5, 7}) {
        jpeg[sof + i] = char(20000 >> 8);
        jpeg[sof + i + 1] = char(20000 & 0xFF);
    }
    const QString huge = F->Dir.filePath("huge.jpg"), broken = F->Dir.filePath("broken.jpg");
    QFile h(huge), b(broken);
    QVERIFY(h.open(QIODevice::WriteOnly) && h.write(jpeg) == jpeg.size());
    QVERIFY(b.open(QIODevice::WriteOnly) && b.write("not a picture") > 0);
    h.close();
    b.close();
    // Of the three files, only ok.jpg enters the strip.
    ed->AddImagesFromFiles({F->MakeJpeg("ok.jpg", QSize(80, 60)), huge, broken});
    QTRY_COMPARE_WITH_TIMEOUT(ed->PendingPhotos(), 0, 20000);
    QCOMPARE(ed->VertScrollBox21->ImageCount, 1);
    const QString bar = F->Bar();
    // The oversized file gets its own addimgbig text, followed by a space and its name, at the
    // start of the bar; the broken file follows with addimgser1.
    QVERIFY2(bar.startsWith(F->Text("addimgbig") + " huge.jpg"), qPrintable(bar));
    QVERIFY2(bar.contains(F->Text("addimgser1") + " broken.jpg"), qPrintable(bar));
}

void TstEditorPage::dropTakesOnlyPhotos() {
    TEditorPage* ed = F->Ed();
    const QString png = F->Dir.filePath("a.PNG");
    QImage img(50, 40, QImage::Format_RGB32);
    img.fill(Qt::yellow);
    QVERIFY(img.save(png, "PNG"));
    const QString gif = F->Dir.filePath("b.gif");
    QFile(gif).open(QIODevice::WriteOnly);
    // DropFiles drops the three files on the window: the empty .gif adds nothing, while the
    // upper-case .PNG and the .jpeg are both taken.
    QVERIFY(RealInput::DropFiles(F->Form.get(), {gif, png, F->MakeJpeg("c.jpeg", QSize(60, 40))}));
    QTRY_COMPARE_WITH_TIMEOUT(ed->PendingPhotos(), 0, 10000);
    QCOMPARE(ed->VertScrollBox21->GetFilesList().size(), 2);
}

// Removing a photo from the strip keeps its file while the message offers to
// undo it; a click on the message puts it back at its place. Anything else
// that happens first ends the chance and the file goes.
void TstEditorPage::removedPhotoCanBeUndoneRightAfter_data() {
    QTest::addColumn<QString>("then");
    QTest::newRow("undo") << "undo";
    QTest::newRow("another photo") << "drop";
    QTest::newRow("another removal") << "remove";
    QTest::newRow("page left") << "leave";
    QTest::newRow("message over") << "wait";
}

void TstEditorPage::removedPhotoCanBeUndoneRightAfter() {
    QFETCH(QString, then);
    TEditorPage* ed = F->Ed();
    TForm1* form = F->Form.get();
    TVertScrollBox2* strip = ed->VertScrollBox21;
    // For the wait row, the undo window is cut to 1 second, so the bar hides well within the 5 s
    // poll.
    if (then == "wait") ed->PhotoUndoSeconds = 1;
    for (int i = 0; i < 3; ++i) QVERIFY(ed->AddImageFromFile(F->MakeJpeg(QString("u%1.jpg").arg(i), QSize(400 + 10 * i, 300))));
    // Marking the page clean makes HasUnsavedWork reflect only the removal that follows.
    ed->MarkClean();
    const QStringList files = strip->GetFilesList();
    const QSize size2 = strip->Slot(2)->size();
    // Rectangle6 is the message bar; clicking it is what undoes the removal.
    auto* bar = form->Ctl<QWidget>("Rectangle6");

    // Clicking slot 2's remove button takes the photo off the strip but keeps its file on disk.
    QVERIFY(RealInput::Click(strip->Slot(2)->RemoveButton));
    QTRY_COMPARE(strip->ImageCount, 2);
    QCOMPARE(strip->GetFilesList(), (QStringList{files[0], files[2]}));
    QVERIFY(QFile::exists(files[1]));
    QCOMPARE(F->Bar(), F->Text("PhotoRemovedUndo"));
    QVERIFY(ed->HasUnsavedWork());
    QTRY_COMPARE(bar->y(), 727);   // slid in

    if (then == "undo") {
        // The undo restores the file order and tags 1 to 3, slot 2 with its size and picture, slot
        // 3 at the third position (10,155), the hidden bar and the clean state.
        QVERIFY(RealInput::Click(form, QStringLiteral("Rectangle6")));
        QCOMPARE(strip->GetFilesList(), files);
        QCOMPARE(strip->ImageCount, 3);
        for (int n = 1; n <= 3; ++n) QCOMPARE(strip->Slot(n)->Tag, n);
        QCOMPARE(strip->Slot(2)->size(), size2);
        QVERIFY(!strip->Slot(2)->pixmap().isNull());
        QCOMPARE(strip->Slot(3)->pos(), QPoint(10, 155));
        QVERIFY(bar->isHidden());
        QVERIFY(!ed->HasUnsavedWork());
        // Put back, the photo is one of the strip again: removable, and undoable once more.
        QVERIFY(RealInput::Click(strip->Slot(2)->RemoveButton));
        QTRY_COMPARE(strip->ImageCount, 2);
        QVERIFY(QFile::exists(files[1]));
        return;
    }
    if (then == "drop") {
        // A newly dropped photo ends the chance to undo.
        QVERIFY(RealInput::DropFiles(form, {F->MakeJpeg("more.jpg", QSize(60, 40))}));
        QTRY_COMPARE_WITH_TIMEOUT(ed->PendingPhotos(), 0, 10000);
    } else if (then == "remove") {
        // Removing slot 1 ends the chance for files[1] and opens a new one for files[0], whose
        // file is kept.
        QVERIFY(RealInput::Click(strip->Slot(1)->RemoveButton));
        QTRY_COMPARE(strip->ImageCount, 1);
        QVERIFY(QFile::exists(files[0]));   // the new chance is for this one
    } else if (then == "leave") {
        // The side menu needs a logged-in state, and MMenu9 leads away from the addp page.
        form->LoggedIn = true;
        form->Account->OpenSideMenu();
        QVERIFY(RealInput::Click(form, QStringLiteral("MMenu9")));
        QVERIFY(form->CurrentPage != QLatin1String("addp"));
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(bar->isHidden(), 5000);
    }
    // In every row except undo, the removed photo's file is deleted.
    QTRY_VERIFY(!QFile::exists(files[1]));
    // The bar, if still shown, no longer brings this photo back.
    if (!bar->isHidden()) {
        // After the remove row, the bar still shows; clicking it restores files[0], never
        // files[1].
        QTRY_COMPARE(bar->y(), 727);
        QVERIFY(RealInput::Click(form, QStringLiteral("Rectangle6")));
    }
    QVERIFY(!strip->GetFilesList().contains(files[1]));
    // drop: 2 + 1 = 3; remove: 1 + the restored files[0] = 2; leave and wait stay at 2.
    QCOMPARE(strip->ImageCount, then == "drop" ? 3 : 2);   // after "remove": the second photo came back
}

void TstEditorPage::editDescLabelsAndFade() {
    TEditDesc* e = F->Ed()->CEdit8;
    // Setting the Title and Desc properties fills the two labels.
    e->setProperty("Title", "Contact");
    e->setProperty("Desc", "Your phone");
    QCOMPARE(e->TitleLabel->objectName(), QString("TitleLabel"));
    QCOMPARE(e->DescLabel->objectName(), QString("DescLabel"));
    QCOMPARE(e->TitleLabel->text(), QString("Contact"));
    // The description label is 90 wide and sits 8 below the edit's bottom, while the title label
    // is placed left of the edit.
    QCOMPARE(e->DescLabel->width(), 90);
    QCOMPARE(e->DescLabel->y(), e->y() + e->height() + 8);
    QVERIFY(e->TitleLabel->x() < e->x());
    // The description starts invisible, fades to 1 on EditEnter and back to 0 on EditExit; the
    // value is polled because the fade runs over time.
    QCOMPARE(e->DescOpacity(), 0.0);
    e->EditEnter();
    QTRY_COMPARE(e->DescOpacity(), 1.0);
    e->EditExit();
    QTRY_COMPARE(e->DescOpacity(), 0.0);
    QCOMPARE(QString(e->metaObject()->className()), QString("TEditDesc"));
}

// Widgets are created, so this needs the full application rather than the GUI-less main.
QTEST_MAIN(TstEditorPage)
#include "tst_editorpage.moc"
