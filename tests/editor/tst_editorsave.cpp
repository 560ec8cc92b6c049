// The save flow of the editor against the recording server: a new plug with
// photos and optional fields, modifying a stored plug, and the refusals.
#include <QJsonDocument>
#include <QListWidget>
#include <QPlainTextEdit>

#include "EditorFixture.h"
#include "account/AccountPages.h"
#include "support/RealInput.h"
#include "app/Controls.h"
#include "editor/EditDesc.h"
#include "editor/VertScrollBox1.h"
#include "editor/VertScrollBox2.h"

// Drives the editor page's save against a scripted server that records every request, then checks
// what each save sends and what the page shows afterwards. Each test gets a fresh EditorFixture
// from init, which also scripts kForm as the optional-fields form for CAT_2. Picking category 2
// therefore builds a "rooms" edit and a "state" select whose item data is the "name" of each
// value, so "new" is both looked up and sent. Tests fill the page with FillValidPlug or load a
// stored plug with LoadPlugForEdit, script answers per path, and press Button4. They wait until
// SaveRunning turns false before reading the status bar through F->Bar() and the recorded
// requests.
static const QByteArray kForm = R"({"form":[{"type":"edit","name":"rooms"},
    {"type":"select","name":"state","values":[{"name":"used","value":"Used"},{"name":"new","value":"New"}]}]})";

// The fixture F is rebuilt for every test function and every data row by init and dropped by
// cleanup, so scripted answers, recorded requests and temporary photo files never carry over from
// one test to the next.
class TstEditorSave : public QObject {
    Q_OBJECT
    std::unique_ptr<EditorFixture> F;

    // Fills every field the "addp" definition checks, category 2 and a location.
    void FillValidPlug() {
        TEditorPage* ed = F->Ed();
        ed->CEdit5->setText("Mountain bike");
        ed->Memo2->setPlainText("A good bike, barely used.");
        ed->CEdit6->setText("100");
        ed->CEdit8->setText("0740123456");
        // Index 1 is the category whose item data is 2 (modifyPlug57 reads CAT_2 back as data 2);
        // choosing it makes the page fetch the CAT_2 form that init scripted.
        ed->ComboBox2->setCurrentIndex(1);
        // The two rows are the two entries of kForm; waiting for them lets callers look up "rooms"
        // and "state" with Ctl straight after this method returns.
        QTRY_COMPARE(ed->VertScrollBox1->RowCount, 2);
        ed->Edit1->setText("Floresti,Cluj");
        // TagString holds the ids of the picked country, city and subcity (1, 77, 812); the save
        // sends the city id, 77, as a form field. Text in Edit1 without this tag counts as no
        // picked location, which refusedWithoutPickedLocation relies on.
        ed->Edit1->setProperty("TagString", "1,77,812");
    }
    // The path carries the category value CAT_2 from FillValidPlug; init calls this so every test
    // can pick category 2 without scripting it again.
    void AnswerForm() { F->Srv->answer("GET api/plug/optionals/form/CAT_2", ScriptedAnswer::json(200, kForm)); }
    // Takes the answer by value and returns the changed copy, so a delay can be set inline where
    // the answer is scripted; the delays let a test fix the order in which replies arrive.
    static ScriptedAnswer Delayed(ScriptedAnswer a, int ms) {
        a.delayMs = ms;
        return a;
    }
    // Reads the recorded list afresh on each call, so it can be polled inside QTRY macros. It
    // drops the optional-form fetch and the "/site/" photo downloads, leaving only the requests
    // the save itself sends.
    QList<RecordedRequest> SaveRequests() const {
        QList<RecordedRequest> out;
        for (const auto& r : F->Srv->requests())
            if (!r.path.contains("/optionals/form/") && !r.path.contains("/site/")) out << r;
        return out;
    }

private slots:
    void init() {
        F = std::make_unique<EditorFixture>();
        AnswerForm();
    }
    void cleanup() { F.reset(); }

    void newPlugWithPhotosAndOptionals();
    void modifyPlug57();
    void duplicateFromTheEditor();
    void refusedWithoutPickedLocation();
    void failedOptionalsEndTheSaveAndKeepThePage();
    void apostropheInOptionalAsksFirst();
    void failedUploadKeepsThePhotos();
    void undecodableDownloadShowsFailure();
    void newPlugMenuAsksBeforeClearing();
    void storedAdMakesWayForANewOne_data();
    void storedAdMakesWayForANewOne();
    void serviceRefusals_data();
    void serviceRefusals();
};

void TstEditorSave::newPlugWithPhotosAndOptionals() {
    TEditorPage* ed = F->Ed();
    FillValidPlug();
    F->Form->Ctl<TEdit>("rooms")->setText("3");
    auto* state = F->Form->Ctl<TComboBox>("state");
    state->setCurrentIndex(state->findData("new"));
    QStringList photos;
    for (int i = 0; i < 3; ++i)
        QVERIFY(ed->AddImageFromFile(F->MakeJpeg(QString("s%1.jpg").arg(i), QSize(500 + i, 400), QColor(i * 80, 0, 0))));
    const QStringList files = ed->VertScrollBox21->GetFilesList();
    QList<QByteArray> bytes;
    // The bytes are read now because a successful save deletes the photo files, which is checked
    // at the end of this test.
    for (const QString& f : files) bytes << EditorFixture::ReadAll(f);
    ed->CheckBox10->setChecked(true);
    ed->CEdit24->setText("Report A");
    QStringList posted;
    // Only the first two of the four strings are kept: the new plug's id and the report name typed
    // into CEdit24.
    ed->PostAfterSaveHandler = [&](const QString& id, const QString& report, const QString&, const QString&) {
        posted << id << report;
    };

    // The create request answers at once. The optionals reply after 900 ms and photo n after 200·n
    // ms (200, 400, 600), so every photo is through before the optionals arrive.
    F->Srv->answer("POST api/plug", ScriptedAnswer::json(201, R"({"id":91})"));
    F->Srv->answer("PUT api/plug/91/optionals", Delayed(ScriptedAnswer::json(201, "{}"), 900));
    for (int n = 1; n <= 3; ++n)
        F->Srv->answer(QString("POST api/plug/91/imagebody/%1").arg(n), Delayed(ScriptedAnswer::json(201, "{}"), 200 * n));

    QVERIFY(RealInput::Click(F->Form.get(), "Button4"));
    QVERIFY(ed->SaveRunning());
    QVERIFY(!ed->Button4->isEnabled());
    // Five requests: the create, three photo uploads and the optionals. All of them go out before
    // any delayed reply comes back.
    QTRY_COMPARE(SaveRequests().size(), 5);
    // a second save while the first is under way is refused and says so
    ed->Button4Click();
    QCOMPARE(F->Bar(), F->Text("addpsaving"));
    // the photos are through, the optional fields not yet: still waiting
    QTest::qWait(700);
    QVERIFY(ed->SaveRunning());
    QVERIFY(posted.isEmpty());
    QVERIFY(F->Bar() != F->Text("adadd"));
    QTRY_VERIFY_WITH_TIMEOUT(!ed->SaveRunning(), 5000);
    QCOMPARE(F->Bar(), F->Text("adadd"));
    QCOMPARE(posted, (QStringList{"91", "Report A"}));
    QVERIFY(!F->Form->ListLoaded.value("plist"));   // the ad list is fetched again when opened

    const auto reqs = SaveRequests();
    QCOMPARE(reqs.size(), 5);
    // The create request must come first because the others need its id; the four that follow go
    // out together, so their order is not fixed and they are sorted before comparing.
    QCOMPARE(reqs[0].method + " " + reqs[0].path, QByteArray("POST /api/plug"));
    QList<QByteArray> rest;
    for (int i = 1; i < 5; ++i) rest << reqs[i].method + " " + reqs[i].path;
    std::sort(rest.begin(), rest.end());
    QCOMPARE(rest, (QList<QByteArray>{"POST /api/plug/91/imagebody/1", "POST /api/plug/91/imagebody/2",
                                      "POST /api/plug/91/imagebody/3", "PUT /api/plug/91/optionals"}));
    for (int n = 1; n <= 3; ++n)
        QCOMPARE(F->Srv->requestsTo(QString("api/plug/91/imagebody/%1").arg(n)).first().body, bytes[n - 1]);
    QCOMPARE(F->Srv->requestsTo("api/plug/91/optionals").first().body,
             QByteArray("optionals='rooms'%3D%3E'3'%2C'state'%3D%3E'new'%2C"));
    const auto fields = reqs[0].formFields();
    // Form fields are checked by position: index 4 is the category, index 8 the city id taken from
    // TagString, and index 11 the subcategory.
    QCOMPARE(fields.value(4), qMakePair(QByteArray("category"), QByteArray("CAT_2")));
    QCOMPARE(fields.value(11), qMakePair(QByteArray("subcategory"), QByteArray("SUB_2")));
    QCOMPARE(fields.value(8), qMakePair(QByteArray("city"), QByteArray("77")));
    // the page is ready for the next plug, its photo files gone
    QVERIFY(ed->CEdit5->text().isEmpty());
    QCOMPARE(ed->VertScrollBox21->ImageCount, 0);
    for (const QString& f : files) QVERIFY(!QFile::exists(f));
    // Id 0 means the next press of save creates a new plug rather than updating one.
    QCOMPARE(F->Form->CurrentPlug.id, 0);
    QVERIFY(ed->Button4->isEnabled());
}

void TstEditorSave::modifyPlug57() {
    TEditorPage* ed = F->Ed();
    F->Srv->answer("GET api/plug/57", ScriptedAnswer::json(200, R"({"id":57,"name":"Old bike","description":"Still rides well.",
        "price":"80","contact":"0740","www":"","wwwname":"","type":"buy","currency":"USD","postcode":"400001",
        "optionals":"'rooms'=>'4',","img_count":4,"price_type":2,"category":"CAT_2","subcategory":"SUB_1",
        "country":{"name":"Romania","id":1},"city":{"name":"Cluj","id":77},"subcity":{"name":"Floresti","id":812}})"));
    // Photo n is 300 + n pixels wide, so each downloaded file can be matched to its slot later in
    // this test.
    for (int n = 1; n <= 4; ++n)
        F->Srv->answer(QString("GET site/art_images-57_%1.jpg").arg(n),
                       ScriptedAnswer(200, "image/jpeg", EditorFixture::JpegBytes(QSize(300 + n, 200))));
    ed->LoadPlugForEdit(57);
    QTRY_COMPARE(F->Form->CurrentPlug.id, 57);
    QTRY_COMPARE(ed->VertScrollBox21->GetFilesList().size(), 4);
    QTRY_COMPARE(F->Form->Ctl<TEdit>("rooms") ? F->Form->Ctl<TEdit>("rooms")->text() : QString(), QString("4"));
    // The stored price_type of 2 shows as index 2, CAT_2 as category data 2, SUB_1 as subcategory
    // data 1, and type "buy" as RadioButton2.
    QCOMPARE(ed->ComboBox14->currentIndex(), 2);
    QCOMPARE(ed->ComboBox1->currentText(), QString("USD"));
    QCOMPARE(ed->ComboBox2->currentData().toInt(), 2);
    QCOMPARE(ed->ComboBox3->currentData().toInt(), 1);
    QVERIFY(ed->RadioButton2->isChecked());
    // Edit1 shows the subcity and city names, while TagString gets the country, city and subcity
    // ids, the same form FillValidPlug sets by hand.
    QCOMPARE(ed->Edit1->text(), QString("Floresti,Cluj"));
    QCOMPARE(ed->Edit1->property("TagString").toString(), QString("1,77,812"));
    QVERIFY(!ed->CheckBox10->isChecked());
    QCOMPARE(ed->Button4->text(), F->Text("addpm"));
    // Each stored photo is downloaded exactly once during the load.
    for (int n = 1; n <= 4; ++n) QCOMPARE(F->CountTo(QString("site/art_images-57_%1.jpg").arg(n)), 1);
    const QStringList files = ed->VertScrollBox21->GetFilesList();
    for (int n = 1; n <= 4; ++n) QCOMPARE(QImage(files[n - 1]).width(), 300 + n);  // each slot got its own photo

    F->Srv->answer("PUT api/plug/57", ScriptedAnswer::json(200, R"({"id":"57"})"));
    F->Srv->answer("PUT api/plug/57/optionals", ScriptedAnswer::json(201, "{}"));
    // Unscripted requests, here the four photo uploads, get a 201 reply; clearing the record next
    // leaves only the save traffic to count.
    F->Srv->setDefault(ScriptedAnswer::json(201, "{}"));
    F->Srv->clearRecorded();
    QVERIFY(RealInput::Click(F->Form.get(), "Button4"));
    QTRY_VERIFY_WITH_TIMEOUT(!ed->SaveRunning(), 5000);
    QCOMPARE(F->Bar(), F->Text("adadd"));
    const auto reqs = SaveRequests();
    QCOMPARE(reqs.first().method + " " + reqs.first().path, QByteArray("PUT /api/plug/57"));
    // An update sends clear_images=true as its last field and then uploads every photo again, once
    // each.
    QCOMPARE(reqs.first().formFields().last(), qMakePair(QByteArray("clear_images"), QByteArray("true")));
    QCOMPARE(reqs.first().formFields().value(14), qMakePair(QByteArray("price_type"), QByteArray("2")));
    for (int n = 1; n <= 4; ++n) QCOMPARE(F->CountTo(QString("api/plug/57/imagebody/%1").arg(n)), 1);
    QCOMPARE(F->Srv->requestsTo("api/plug/57/optionals").first().body, QByteArray("optionals='rooms'%3D%3E'4'%2C"));
}

void TstEditorSave::duplicateFromTheEditor() {
    TEditorPage* ed = F->Ed();
    F->Srv->answer("GET api/plug/57", ScriptedAnswer::json(200, R"({"id":57,"name":"Old bike","description":"Still rides well.",
        "price":"80","contact":"0740","www":"","wwwname":"","type":"buy","currency":"USD","postcode":"400001",
        "optionals":"'rooms'=>'4',","img_count":2,"price_type":2,"category":"CAT_2","subcategory":"SUB_1",
        "country":{"name":"Romania","id":1},"city":{"name":"Cluj","id":77},"subcity":{"name":"Floresti","id":812}})"));
    for (int n = 1; n <= 2; ++n)
        F->Srv->answer(QString("GET site/art_images-57_%1.jpg").arg(n),
                       ScriptedAnswer(200, "image/jpeg", EditorFixture::JpegBytes(QSize(300 + n, 200))));
    ed->LoadPlugForEdit(57);
    QTRY_COMPARE(ed->VertScrollBox21->GetFilesList().size(), 2);
    QVERIFY(RealInput::Click(F->Form.get(), "SpeedButtonDuplicate"));
    // A count of 2 means the photo was fetched by the first load and again by the duplicate.
    QTRY_COMPARE(F->CountTo("site/art_images-57_2.jpg"), 2);   // the photos come again for the copy
    QTRY_COMPARE(ed->VertScrollBox21->GetFilesList().size(), 2);
    QCOMPARE(F->Form->CurrentPage, QString("addp"));
    // Id 0 together with the "addp" page means the copy is saved as a new plug.
    QCOMPARE(F->Form->CurrentPlug.id, 0);
    QVERIFY(ed->SpeedButtonDuplicate->isHidden());
    QCOMPARE(ed->CEdit5->text(), QString("Old bike"));
    QTRY_COMPARE(F->Form->Ctl<TEdit>("rooms") ? F->Form->Ctl<TEdit>("rooms")->text() : QString(), QString("4"));

    // Unchecked so that no post-after-save step runs after the copy is saved.
    ed->CheckBox10->setChecked(false);
    F->Srv->answer("POST api/plug", ScriptedAnswer::json(201, R"({"id":70})"));
    F->Srv->setDefault(ScriptedAnswer::json(201, "{}"));
    F->Srv->clearRecorded();
    QVERIFY(RealInput::Click(F->Form.get(), "Button4"));
    QTRY_VERIFY_WITH_TIMEOUT(!ed->SaveRunning(), 5000);
    QCOMPARE(F->Bar(), F->Text("adadd"));
    // No save request may touch the source plug 57; the message shows the failing target.
    for (const RecordedRequest& r : SaveRequests()) QVERIFY2(!r.path.contains("/57"), r.target.constData());
    const RecordedRequest created = SaveRequests().first();
    QCOMPARE(created.method + " " + created.path, QByteArray("POST /api/plug"));   // a new ad, not an update
    // The name is form-encoded, so its space is sent as '+'.
    QCOMPARE(created.formFields().value(0), qMakePair(QByteArray("name"), QByteArray("Old+bike")));
    for (int n = 1; n <= 2; ++n) QCOMPARE(F->CountTo(QString("api/plug/70/imagebody/%1").arg(n)), 1);
    QCOMPARE(F->Srv->requestsTo("api/plug/70/optionals").first().body, QByteArray("optionals='rooms'%3D%3E'4'%2C"));
}

void TstEditorSave::refusedWithoutPickedLocation() {
    TEditorPage* ed = F->Ed();
    FillValidPlug();
    ed->Edit1->setText("Clu");
    ed->Edit1KeyUp(Qt::Key_U);  // typing empties the picked location
    ed->Button4Click();
    QCOMPARE(F->Bar(), F->Text("addplocer"));
    // The cursor ends at the end of "Clu", with the field ready for the user to finish picking a
    // location.
    QCOMPARE(ed->Edit1->cursorPosition(), 3);
    // The refusal happens before anything is sent, and no save is left running.
    QCOMPARE(F->CountTo("api/plug"), 0);
    QVERIFY(!ed->SaveRunning());
}

void TstEditorSave::failedOptionalsEndTheSaveAndKeepThePage() {
    TEditorPage* ed = F->Ed();
    FillValidPlug();
    F->Form->Ctl<TEdit>("rooms")->setText("3");
    QVERIFY(ed->AddImageFromFile(F->MakeJpeg("o.jpg", QSize(300, 200))));
    ed->CheckBox10->setChecked(false);
    F->Srv->answer("POST api/plug", ScriptedAnswer::json(201, R"({"id":92})"));
    // The photo upload succeeds but the optionals fail, so the save ends with the optionals error.
    F->Srv->answer("PUT api/plug/92/optionals", ScriptedAnswer::json(500, "{}"));
    F->Srv->answer("POST api/plug/92/imagebody/1", ScriptedAnswer::json(201, "{}"));
    QVERIFY(RealInput::Click(F->Form.get(), "Button4"));
    QTRY_VERIFY_WITH_TIMEOUT(!ed->SaveRunning(), 5000);
    QCOMPARE(F->Bar(), F->Text("addpopter"));
    QCOMPARE(ed->CEdit5->text(), QString("Mountain bike"));  // nothing typed is lost
    QCOMPARE(ed->VertScrollBox21->ImageCount, 1);
    // The plug was created, so its id 92 is kept; the second half of this test therefore sends PUT
    // api/plug/92.
    QCOMPARE(F->Form->CurrentPlug.id, 92);  // pressing save again updates it
    QVERIFY(ed->Button4->isEnabled());
    QCOMPARE(ed->Button4->text(), F->Text("addpm"));

    // optionals that never arrive end the save after the time limit
    ed->OptionalsWaitLimitMs = 600;
    F->Srv->answer("PUT api/plug/92", ScriptedAnswer::json(200, R"({"id":92})"));
    // A hanging answer never replies, so only the 600 ms limit set above can end this save.
    F->Srv->answer("PUT api/plug/92/optionals", ScriptedAnswer::hang());
    F->Srv->clearRecorded();
    QVERIFY(RealInput::Click(F->Form.get(), "Button4"));
    QTRY_VERIFY_WITH_TIMEOUT(!ed->SaveRunning(), 5000);
    QCOMPARE(F->Bar(), F->Text("addpopter"));
    QCOMPARE(ed->CEdit5->text(), QString("Mountain bike"));
    // Releases the request still held by the hanging answer before the fixture is torn down.
    F->Srv->closeConnections();
}

void TstEditorSave::apostropheInOptionalAsksFirst() {
    TEditorPage* ed = F->Ed();
    FillValidPlug();
    // The value holds an apostrophe, the same character the optionals format uses to quote names
    // and values.
    F->Form->Ctl<TEdit>("rooms")->setText("5'6");
    // The first attempt is declined, so exactly one question is asked and nothing is sent.
    F->ConfirmAnswer = false;
    ed->Button4Click();
    QCOMPARE(F->Confirmations.size(), 1);
    QVERIFY(F->Confirmations[0].startsWith(F->Text("addpoptapos")));
    QCOMPARE(F->CountTo("api/plug"), 0);
    QVERIFY(!ed->SaveRunning());
    // accepted: saved as typed, the text format unchanged
    F->ConfirmAnswer = true;
    F->Srv->answer("POST api/plug", ScriptedAnswer::json(201, R"({"id":93})"));
    F->Srv->answer("PUT api/plug/93/optionals", ScriptedAnswer::json(201, "{}"));
    ed->Button4Click();
    QTRY_VERIFY_WITH_TIMEOUT(!ed->SaveRunning(), 5000);
    // The value goes out as typed, '5'6', with its apostrophe not escaped.
    QCOMPARE(F->Srv->requestsTo("api/plug/93/optionals").first().body, QByteArray("optionals='rooms'%3D%3E'5'6'%2C"));
}

void TstEditorSave::failedUploadKeepsThePhotos() {
    TEditorPage* ed = F->Ed();
    FillValidPlug();
    ed->CheckBox10->setChecked(true);
    bool posted = false;
    ed->PostAfterSaveHandler = [&](const QString&, const QString&, const QString&, const QString&) { posted = true; };
    QVERIFY(ed->AddImageFromFile(F->MakeJpeg("u1.jpg", QSize(300, 200))));
    QVERIFY(ed->AddImageFromFile(F->MakeJpeg("u2.jpg", QSize(300, 200))));
    F->Srv->answer("POST api/plug", ScriptedAnswer::json(201, R"({"id":94})"));
    F->Srv->answer("POST api/plug/94/imagebody/1", ScriptedAnswer::json(201, "{}"));
    // The second of the two uploads fails.
    F->Srv->answer("POST api/plug/94/imagebody/2", ScriptedAnswer::json(500, "{}"));
    ed->Button4Click();
    QTRY_VERIFY_WITH_TIMEOUT(!ed->SaveRunning(), 5000);
    // the failure names the photo that did not go up
    QCOMPARE(F->Bar(), F->Text("addpimger") + " " + F->Text("addpimgnr").replace("%s", "2"));
    QCOMPARE(ed->VertScrollBox21->GetFilesList().size(), 2);  // nothing photographed is lost
    QCOMPARE(F->Form->CurrentPlug.id, 94);
    QVERIFY(!posted);  // an incomplete ad is not posted
}

void TstEditorSave::undecodableDownloadShowsFailure() {
    TEditorPage* ed = F->Ed();
    F->Srv->answer("GET api/plug/58", ScriptedAnswer::json(200, R"({"id":58,"name":"Chair","description":"Wooden chair.",
        "type":"sell","currency":"RON","img_count":2,"price_type":0,"category":"CAT_4","subcategory":"SUB_1",
        "country":{"name":"Romania","id":1},"city":{"name":"Cluj","id":77},"subcity":{"name":"Floresti","id":812}})"));
    // An HTML body cannot be decoded as a photo; the second download is a real JPEG.
    F->Srv->answer("GET site/art_images-58_1.jpg", ScriptedAnswer(200, "text/html", "<html>not found</html>"));
    F->Srv->answer("GET site/art_images-58_2.jpg", ScriptedAnswer(200, "image/jpeg", EditorFixture::JpegBytes(QSize(40, 30))));
    ed->LoadPlugForEdit(58);
    // Waits until the failed download marks its slot as failed; only the decodable photo is then
    // in the file list.
    QTRY_VERIFY(ed->VertScrollBox21->Slot(1) && ed->VertScrollBox21->Slot(1)->Failed);
    QTRY_COMPARE(ed->VertScrollBox21->GetFilesList().size(), 1);
    // The failed slot drops its spinner and nothing is left pending, so the load counts as
    // finished.
    QVERIFY(!ed->VertScrollBox21->Slot(1)->Spinner);
    QCOMPARE(ed->VertScrollBox21->PendingCount(), 0);
}

void TstEditorSave::newPlugMenuAsksBeforeClearing() {
    TEditorPage* ed = F->Ed();
    TForm1* form = F->Form.get();
    form->LoggedIn = true;
    // "New ad" as a person picks it: the side menu, then its entry.
    const auto newAd = [form] {
        form->Account->OpenSideMenu();
        return RealInput::Click(form, QStringLiteral("MMenu1"));
    };
    form->ShowPage("plist");
    // Coming from the ad list with nothing typed, "New ad" opens the editor without asking.
    QVERIFY(newAd());
    QVERIFY(F->Confirmations.isEmpty());
    QCOMPARE(form->CurrentPage, QString("addp"));
    // The kept report name is not an ad: nothing to ask about, here or on leaving.
    if (!ed->CheckBox10->isChecked()) QVERIFY(RealInput::Click(form, QStringLiteral("CheckBox10")));
    QVERIFY(RealInput::TypeInto(form, QStringLiteral("CEdit24"), QStringLiteral("Raport")));
    QVERIFY(newAd());
    QVERIFY(!ed->HasUnsavedWork());
    QVERIFY(form->MayClose());
    QVERIFY(F->Confirmations.isEmpty());
    // A typed title is: closing the window and "Clear fields" ask, and Cancel keeps it.
    QVERIFY(RealInput::TypeInto(form, QStringLiteral("CEdit5"), QStringLiteral("Bicicletă")));
    F->ConfirmAnswer = false;
    // With a typed title and Cancel chosen, the window refuses to close.
    QVERIFY(!form->MayClose());
    QVERIFY(RealInput::Click(form, QStringLiteral("SpeedButtonClearF")));
    QCOMPARE(ed->CEdit5->text(), QStringLiteral("Bicicletă"));
    // Two questions with the same key: one from closing the window and one from "Clear fields".
    QCOMPARE(F->Confirmations, (QStringList{F->Text("ASKDISCARDAD"), F->Text("ASKDISCARDAD")}));
    F->ConfirmAnswer = true;
    QVERIFY(RealInput::Click(form, QStringLiteral("SpeedButtonClearF")));
    QVERIFY(ed->CEdit5->text().isEmpty());
    QVERIFY(!ed->HasUnsavedWork());
    F->Confirmations.clear();
    // A photo also counts as unsaved work; "New ad" asks with ASKCLEARFORM, a different key from
    // the one "Clear fields" uses.
    QVERIFY(ed->AddImageFromFile(F->MakeJpeg("m.jpg", QSize(80, 60))));
    const QString file = ed->VertScrollBox21->GetFilesList().first();
    F->ConfirmAnswer = false;
    QVERIFY(newAd());
    QCOMPARE(F->Confirmations, QStringList{F->Text("ASKCLEARFORM")});
    QCOMPARE(ed->VertScrollBox21->ImageCount, 1);
    F->ConfirmAnswer = true;
    QVERIFY(newAd());
    QCOMPARE(ed->VertScrollBox21->ImageCount, 0);
    // Accepting clears the slots and deletes the photo file from disk.
    QVERIFY(!QFile::exists(file));
    // the caption follows the post-after-save option
    for (int i = 0; i < 2; ++i) {
        const bool was = ed->CheckBox10->isChecked();
        QVERIFY(RealInput::Click(form, QStringLiteral("CheckBox10")));
        QCOMPARE(ed->CheckBox10->isChecked(), !was);
        QCOMPARE(ed->Button4->text(), F->Text(was ? "addp" : "addpp"));
        QCOMPARE(ed->CEdit24->isVisibleTo(ed->CEdit24->parentWidget()), !was);
    }
}

// An ad opened for editing and left as the service has it: "Clear fields"
// and "New ad" both start an empty new ad (nothing to ask, nothing sent).
void TstEditorSave::storedAdMakesWayForANewOne_data() {
    // One row per way of leaving the stored ad.
    QTest::addColumn<bool>("byClearFields");
    QTest::newRow("Clear fields") << true;
    QTest::newRow("New ad") << false;
}

void TstEditorSave::storedAdMakesWayForANewOne() {
    QFETCH(bool, byClearFields);
    TEditorPage* ed = F->Ed();
    TForm1* form = F->Form.get();
    form->LoggedIn = true;
    F->Srv->answer("GET api/plug/57", ScriptedAnswer::json(200, R"({"id":57,"name":"Old bike","description":"Still rides well.",
        "price":"80","contact":"0740","www":"","wwwname":"","type":"buy","currency":"USD","postcode":"400001",
        "optionals":"","img_count":1,"price_type":2,"category":"CAT_2","subcategory":"SUB_1",
        "country":{"name":"Romania","id":1},"city":{"name":"Cluj","id":77},"subcity":{"name":"Floresti","id":812}})"));
    F->Srv->answer("GET site/art_images-57_1.jpg", ScriptedAnswer(200, "image/jpeg", EditorFixture::JpegBytes(QSize(300, 200))));
    ed->LoadPlugForEdit(57);
    QTRY_COMPARE(ed->VertScrollBox21->GetFilesList().size(), 1);
    // A stored ad opens on the "modp" page, and while it is unchanged it counts as no unsaved
    // work.
    QCOMPARE(form->CurrentPage, QString("modp"));
    QVERIFY(!ed->HasUnsavedWork());
    // Cleared so the final count sees only requests sent after leaving the ad.
    F->Srv->clearRecorded();
    if (byClearFields) {
        QVERIFY(RealInput::Click(form, QStringLiteral("SpeedButtonClearF")));
    } else {
        form->Account->OpenSideMenu();
        QVERIFY(RealInput::Click(form, QStringLiteral("MMenu1")));
    }
    QCOMPARE(form->CurrentPage, QString("addp"));
    QCOMPARE(form->CurrentPlug.id, 0);
    QVERIFY(ed->CEdit5->text().isEmpty());
    QVERIFY(ed->Memo2->toPlainText().isEmpty());
    QCOMPARE(ed->VertScrollBox21->ImageCount, 0);
    // The caption follows the checkbox, as it does for any new ad.
    QCOMPARE(ed->Button4->text(), F->Text(ed->CheckBox10->isChecked() ? "addpp" : "addp"));
    QVERIFY(F->Confirmations.isEmpty());
    // Waits 200 ms so that a late request to plug 57 would be recorded before counting.
    QTest::qWait(200);
    QCOMPARE(F->CountTo("api/plug/57"), 0);
}

// Each row gives the reply status and body to the create request, the status-bar text key
// expected, and whether the title field ends up cleared.
void TstEditorSave::serviceRefusals_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("422") << 422 << QByteArray("{}") << "FORMFATALL" << false;
    QTest::newRow("404") << 404 << QByteArray("{}") << "addnotfound" << true;
    // A 201 reply whose id is "0" shows the same message as a 500 reply.
    QTest::newRow("id 0") << 201 << QByteArray(R"({"id":"0"})") << "actnewer6" << false;
    QTest::newRow("500") << 500 << QByteArray("{}") << "actnewer6" << false;
}

void TstEditorSave::serviceRefusals() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, key);
    QFETCH(bool, cleared);
    TEditorPage* ed = F->Ed();
    FillValidPlug();
    F->Srv->answer("POST api/plug", ScriptedAnswer::json(status, body));
    ed->Button4Click();
    QTRY_VERIFY_WITH_TIMEOUT(!ed->SaveRunning(), 5000);
    QCOMPARE(F->Bar(), F->Text(key));
    // Only the 404 row clears the page; for the other rows the typed title stays.
    QCOMPARE(ed->CEdit5->text().isEmpty(), cleared);
    QVERIFY(ed->Button4->isEnabled());
}

// Builds the main function that creates the application object the widget tests need and runs
// every test slot in order.
QTEST_MAIN(TstEditorSave)
#include "tst_editorsave.moc"
