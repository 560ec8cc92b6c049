// Saving a plug (record, optional fields, photos), loading one for
// modifying, and the side-menu entry for a new plug.
#include <QJsonObject>
#include <algorithm>
#include <QTimer>

#include "account/AccountPages.h"
#include "api/PlugThread.h"
#include "app/Globals.h"
#include "app/Unit1.h"
#include "editor/DraftKeeper.h"
#include "editor/EditDesc.h"
#include "editor/EditorCore.h"
#include "editor/EditorPage.h"
#include "editor/EditorTemplates.h"
#include "editor/OptionalsText.h"
#include "editor/PhotoIntakeQueue.h"
#include "editor/Validation.h"
#include "editor/VertScrollBox1.h"
#include "editor/VertScrollBox2.h"
#include "lists/ListTables.h"

namespace {
const QString kAlert = QStringLiteral("alert");
const QString kDefault = QStringLiteral("default");
} // namespace

void TEditorPage::FillPlugFromEditor(Models::Plug& p) {
    p.id = Form->CurrentPlug.id;
    p.name = CEdit5->text();
    p.description = Memo2->toPlainText();
    p.price = CEdit6->text();
    p.contact = CEdit8->text();
    p.www = CEdit9->text();
    p.wwwname = CEdit10->text();
    p.currency = ComboBox1->currentText();
    p.postcode = CEdit7->text();
    p.price_type = QString::number(ComboBox14->currentIndex());
    p.optionals = VertScrollBox1->GenerateDataChildren();
    p.type = RadioButton1->isChecked()   ? QStringLiteral("sell")
             : RadioButton2->isChecked() ? QStringLiteral("buy")
             : RadioButton3->isChecked() ? QStringLiteral("info")
                                         : QString();
    const QStringList loc = Edit1->property("TagString").toString().split(QLatin1Char(','));
    p.country_id = loc.value(0);
    p.city_id = loc.value(1);
    p.subcity_id = loc.value(2);
    p.category_id = ComboBox2->currentIndex() >= 0 ? ComboBox2->currentData().toInt() : 0;
    p.category = QStringLiteral("CAT_") + QString::number(p.category_id);
    p.subcategory_id = ComboBox3->currentIndex() >= 0 ? ComboBox3->currentData().toInt() : 0;
    p.subcategory = QStringLiteral("SUB_") + QString::number(p.subcategory_id);
    p.image_files = VertScrollBox21->GetFilesList();
    p.img_count = int(p.image_files.size());
    p.post_after_save = CheckBox10->isChecked();
}

// An apostrophe ends a value in the optionals text, so such a value would come
// back cut short. Ask before saving it that way.
bool TEditorPage::ConfirmOptionalsApostrophes() {
    const QStringList names = Optionals::NamesWithApostrophe(VertScrollBox1->Answers());
    if (names.isEmpty()) return true;
    QStringList captions;
    for (const QString& n : names) {
        const QString c = Form->MessageText(QStringLiteral("OPTIONAL") + n);
        captions << (c.isEmpty() ? n : c);
    }
    if (Form->AskConfirmation(Form->MessageText(QStringLiteral("addpoptapos")) + QStringLiteral("\n") +
                              captions.join(QStringLiteral(", "))))
        return true;
    if (QWidget* w = VertScrollBox1->InputOf(names.first())) {
        Form->OpenDialogPanel(PanelAdditionals, 3);
        w->setFocus(Qt::OtherFocusReason);
    }
    return false;
}

void TEditorPage::Button4Click() {
    if (Saving) {
        // The running save owns CurrentPlug and its counters until it ends.
        Form->ShowMessageBar(kAlert, Form->MessageText(QStringLiteral("addpsaving")));
        return;
    }
    if (!CheckConditions(Form, QStringLiteral("addp"))) return;
    if (Edit1->property("TagString").toString().isEmpty() || Edit1->text().isEmpty()) {
        Form->ShowMessageBar(kAlert, Form->MessageText(QStringLiteral("addplocer")));
        if (ListBox1->currentRow() > 0) ListBox1->show();
        Edit1->setFocus(Qt::OtherFocusReason);
        Edit1->setCursorPosition(int(Edit1->text().size()));
        return;
    }
    if (Intake->Pending() > 0 || VertScrollBox21->PendingCount() > 0) {
        // A photo still being read or downloaded would be missing from the ad.
        Form->ShowMessageBar(kAlert, Form->MessageText(QStringLiteral("addimgwait")));
        return;
    }
    if (FormPending) {
        // The optional fields shown may still be those of the category chosen before.
        Form->ShowMessageBar(kAlert, Form->MessageText(QStringLiteral("addpformwait")));
        return;
    }
    const int photos = int(VertScrollBox21->GetFilesList().size());
    if (photos > MaxPhotos) {
        // The service refuses photo numbers above its limit: say so before anything is sent.
        Form->ShowMessageBar(kAlert, FormatText(Form->MessageText(QStringLiteral("addpmaximg")),
                                                {MaxPhotos, photos, photos - MaxPhotos}));
        return;
    }
    Models::Plug fresh;
    FillPlugFromEditor(fresh);
    if (fresh.category_id <= 0 || fresh.subcategory_id <= 0 || fresh.subcity_id.isEmpty() || fresh.city_id.isEmpty())
        return;
    if (!ConfirmOptionalsApostrophes()) return;

    Drafts->SaveStarting();
    Form->CurrentPlug = fresh;
    Models::Plug& p = Form->CurrentPlug;
    p.images_sent = 0;
    p.record_saved = p.save_finished = p.aux_flag = p.optionals_saved = false;
    Saving = true;
    OptionalsFailed = false;
    FailedUploads.clear();
    UploadsDoneClock.invalidate();
    SetPageLocked(true);
    const TRequestTicket save = SaveScope.Renew();

    QPointer<TEditorPage> self(this);
    auto* t = new TPlugThread(ApiBaseUrl, [self](TWorkerThread* w) { if (self) self->OnPlugSaved(w); }, Form,
                              Form->CurrentUser.api_token);
    t->BelongsTo(save);
    if (p.id != 0) {
        Form->ShowBusy(QStringLiteral("Loading ..."));
        t->UpdatePlug(p);
    } else {
        Form->ShowBusy(Form->MessageText(QStringLiteral("loading7a")));
        t->CreatePlug(p);
    }
}

// While a save runs, nothing on the page changes: the save's end would clear
// what was typed meanwhile, and a cleared page would lose the save's state.
void TEditorPage::SetPageLocked(bool locked) {
    const QList<QWidget*> fields = {RadioButton1, RadioButton2, RadioButton3, CEdit5, Memo2, CEdit6, ComboBox1,
                                    ComboBox14, ComboBox2, ComboBox3, Edit1, ListBox1, CEdit7, CEdit8, CEdit9,
                                    CEdit10, SpeedButton24, VertScrollBox1, VertScrollBox21, Image45, CheckBox10,
                                    CEdit24, Button4};
    for (QWidget* w : fields)
        if (w) w->setEnabled(!locked);
    for (const char* name : {"SpeedButtonClearF", "SpeedButton23", "SpeedButton18", "SpeedButton32", "SpeedButton33",
                             "SpeedButtonTemplates", "SpeedButtonDuplicate"})
        if (QWidget* w = Form->Ctl<QWidget>(QLatin1String(name))) w->setEnabled(!locked);
}

void TEditorPage::EndSave(bool clearPage) {
    Saving = false;
    SaveScope.End();  // answers of this save still under way change nothing now
    if (SaveTimer) {
        SaveTimer->stop();
        SaveTimer->deleteLater();
        SaveTimer = nullptr;
    }
    SetPageLocked(false);
    if (clearPage) Form->ClearPage(QStringLiteral("addp"));
    SetButton4Caption();
}

void TEditorPage::OnPlugSaved(TWorkerThread* t) {
    const TRESTResponse& r = t->GetResponse();
    QString id;
    bool hasId = r.GetSimpleValue(QStringLiteral("id"), id);
    if (!hasId && r.JSONValue().isObject()) {  // JSON sent under another media type
        const QJsonObject o = r.JSONValue().object();
        hasId = o.contains(QStringLiteral("id"));
        id = PlugDoc::JsonText(o.value(QStringLiteral("id")));
    }
    if ((r.StatusCode == 200 || r.StatusCode == 201) && hasId && !id.isEmpty() && id != QLatin1String("0")) {
        Models::Plug& p = Form->CurrentPlug;
        p.id = id.toInt();
        p.record_saved = true;
        const TRequestTicket save = SaveScope.Ticket();
        if (p.optionals_saved || p.optionals.isEmpty()) {
            p.optionals_saved = true;
        } else {
            Form->ShowBusy(Form->MessageText(QStringLiteral("loading7b")));
            QPointer<TEditorPage> self(this);
            auto* o = new TPlugThread(ApiBaseUrl, [self](TWorkerThread* w) { if (self) self->OnOptionalsSaved(w); }, Form,
                                      Form->CurrentUser.api_token);
            o->BelongsTo(save);
            o->SaveOptionals(p.id, p.optionals);
        }
        for (int i = p.images_sent; i < p.img_count; ++i) {
            QPointer<TEditorPage> self(this);
            auto* u = new TPlugThread(ApiBaseUrl, [self](TWorkerThread* w) { if (self) self->OnImageUploaded(w); }, Form,
                                      Form->CurrentUser.api_token);
            u->BelongsTo(save);
            if (!u->UploadImage(p.id, p.image_files.value(i), i + 1)) {
                // The file is gone: count it as a finished, failed upload.
                delete u;
                FailedUploads << i + 1;
                ++p.images_sent;
            }
        }
        if (!SaveTimer) {
            SaveTimer = new QTimer(this);
            SaveTimer->setInterval(500);
            connect(SaveTimer, &QTimer::timeout, this, &TEditorPage::OnSaveProgressTimer);
        }
        SaveTimer->start();
        if (p.images_sent < p.img_count) ShowUploadProgress();
        else Form->HideBusy();
        return;
    }
    Drafts->NoteStatus(r.StatusCode);
    if (r.StatusCode == 422) {
        Form->ShowMessageBar(kAlert, Form->MessageText(QStringLiteral("FORMFATALL")));
        EndSave(false);
        Drafts->SaveEnded(false);
    } else if (r.StatusCode == 404) {
        Form->ShowMessageBar(kAlert, Form->MessageText(QStringLiteral("addnotfound")));
        Drafts->SaveEnded(false);
        Drafts->AdGone();
        EndSave(true);
    } else {
        EndSave(false);
        // Kept as an unsent draft when the service could not be reached (the bar offers the retry).
        if (!Drafts->SaveEnded(false)) Form->ShowMessageBar(kAlert, Form->MessageText(QStringLiteral("actnewer6")));
    }
    Form->HideBusy();
}

void TEditorPage::OnOptionalsSaved(TWorkerThread* t) {
    const int s = t->GetResponse().StatusCode;
    Drafts->NoteStatus(s);
    if (s == 201) {
        Form->CurrentPlug.optionals_saved = true;
    } else if (s == 422) {
        // refused without a message; the save still has to end (below)
        OptionalsFailed = true;
    } else {
        Form->ShowMessageBar(kAlert, Form->MessageText(s == 404 ? QStringLiteral("addnotfound") : QStringLiteral("actnewer6")));
        OptionalsFailed = true;
    }
    Form->HideBusy();
}

void TEditorPage::OnImageUploaded(TWorkerThread* t) {
    const int s = t->GetResponse().StatusCode;
    // Only 201 means the photo is on the service: a refused one (422) is lost
    // there and is told with the others at the end of the save.
    if (s == 404) Form->ShowMessageBar(kAlert, Form->MessageText(QStringLiteral("addnotfound")));
    else if (s != 201 && s != 422) Form->ShowMessageBar(kAlert, Form->MessageText(QStringLiteral("actnewer6")));
    if (s != 201) FailedUploads << static_cast<TPlugThread*>(t)->ItemId;
    if (s != 201) Drafts->NoteStatus(s);
    Models::Plug& p = Form->CurrentPlug;
    p.images_sent += 1;
    ShowUploadProgress();
}

void TEditorPage::OnSaveProgressTimer() {
    Models::Plug& p = Form->CurrentPlug;
    if (!Saving) {
        EndSave(false);
        return;
    }
    const bool photosDone = p.images_sent >= p.img_count;
    if (photosDone && p.optionals_saved) {
        p.save_finished = true;
        Form->ListLoaded[QStringLiteral("plist")] = false;   // the ad list is fetched again when opened
        p.aux_flag = false;
        if (!FailedUploads.isEmpty()) {
            // Keep the page: the photos are still here and a new save sends them again.
            std::sort(FailedUploads.begin(), FailedUploads.end());
            QStringList numbers;
            for (int n : FailedUploads) numbers << QString::number(n);
            Form->HideBusy();
            EndSave(false);
            if (!Drafts->SaveEnded(false))
                Form->ShowMessageBar(kAlert, Form->MessageText(QStringLiteral("addpimger")) + QLatin1Char(' ') +
                                                 FormatText(Form->MessageText(QStringLiteral("addpimgnr")),
                                                            {numbers.join(QStringLiteral(", "))}));
            return;
        }
        // The service has the ad whole: its draft goes.
        Drafts->SaveEnded(true);
        // With posting after the save, the posting's answer repeats this in its own message.
        Form->ShowTimedMessage(kDefault, Form->MessageText(QStringLiteral("adadd")), 8);
        if (p.post_after_save) {
            Form->ShowBusy(Form->MessageText(QStringLiteral("loading7d")));
            PostAfterSave();
        } else {
            Form->HideBusy();
        }
        EndSave(true);
        return;
    }
    if (photosDone) {
        // The optional fields did not arrive: stop waiting after a while (or at
        // once when their request failed) and keep everything on the page.
        if (!UploadsDoneClock.isValid()) UploadsDoneClock.start();
        if (OptionalsFailed || UploadsDoneClock.elapsed() >= OptionalsWaitLimitMs) {
            Form->HideBusy();
            EndSave(false);
            if (!Drafts->SaveEnded(false)) Form->ShowMessageBar(kAlert, Form->MessageText(QStringLiteral("addpopter")));
            return;
        }
    }
    // The progress reads on the busy overlay ("Photos uploaded: 1 of 3"); the
    // message bar stays free for alerts.
    if (p.img_count > 0) ShowUploadProgress();
}

void TEditorPage::ShowUploadProgress() {
    const Models::Plug& p = Form->CurrentPlug;
    // The catalogue text carries two "%d" places: photos sent, photos in all.
    QString text = Form->MessageText(QStringLiteral("loading7c"));
    for (int v : {p.images_sent, p.img_count}) {
        const int at = int(text.indexOf(QLatin1String("%d")));
        if (at < 0) {
            text += QLatin1Char(' ') + QString::number(v);
            continue;
        }
        text.replace(at, 2, QString::number(v));
    }
    Form->ShowBusy(text);
}

void TEditorPage::PostAfterSave() {
    const Models::Plug& p = Form->CurrentPlug;
    auto text = [this](const char* name) {
        auto* e = Form->Ctl<QLineEdit>(QLatin1String(name));
        return e ? e->text() : QString();
    };
    if (PostAfterSaveHandler) PostAfterSaveHandler(QString::number(p.id), CEdit24->text(), text("CEdit23"), text("CEdit22"));
    else Form->HideBusy();
}

void TEditorPage::LoadPlugForEdit(int plugId) { RequestPlug(plugId, false); }

void TEditorPage::DuplicatePlug(int plugId) { RequestPlug(plugId, true); }

void TEditorPage::SpeedButtonDuplicateClick() {
    if (Form->CurrentPlug.id > 0) DuplicatePlug(Form->CurrentPlug.id);
}

// Both the ad opened for modifying and a copy of it come through here: the
// record, its optional fields and its photos, read from the service.
void TEditorPage::RequestPlug(int plugId, bool asCopy) {
    if (RefuseWhileSaving() || !ConfirmDiscard()) {
        Form->HideBusy();
        return;
    }
    Form->ShowBusy(QStringLiteral("Loading ..."));
    QPointer<TEditorPage> self(this);
    auto* t = new TPlugThread(ApiBaseUrl, [self, asCopy](TWorkerThread* w) { if (self) self->OnPlugEditLoaded(w, asCopy); },
                              Form, Form->CurrentUser.api_token);
    // Only the plug asked for last opens; an older answer just ends its wait.
    t->BelongsTo(LoadScope.Renew());
    t->OnDropped = [self](TWorkerThread*) { if (self) self->Form->HideBusy(); };
    t->GetPlug(QString::number(plugId));
}

void TEditorPage::OnPlugEditLoaded(TWorkerThread* t, bool asCopy) {
    const TRESTResponse& r = t->GetResponse();
    if (r.StatusCode == 404) {
        Form->ShowMessageBar(kAlert, Form->MessageText(QStringLiteral("addnotfound")));
        Form->HideBusy();
        return;
    }
    const QJsonDocument doc = r.JSONValue();
    if (r.StatusCode != 200 || !doc.isObject()) {
        Form->ShowMessageBar(kAlert, Form->MessageText(QStringLiteral("actnewer6")));
        Form->HideBusy();
        return;
    }
    if (Saving) {
        // Loading another plug now would mix it into the running save.
        Form->ShowMessageBar(kAlert, Form->MessageText(QStringLiteral("addpsaving")));
        Form->HideBusy();
        return;
    }
    FillingFromPlug = true;   // no template fills a page that takes a stored ad
    Form->ClearPage(QStringLiteral("addp"));
    FillingFromPlug = false;
    Models::Plug p;
    PlugDoc::ReadPlugResponse(doc.object(), p);
    Form->CurrentPlug = p;
    // A copy has no id: saving it creates a new ad and sends the photos again.
    if (asCopy) Form->CurrentPlug.id = 0;

    CEdit5->setText(p.name);
    Memo2->setPlainText(p.description);
    CEdit6->setText(p.price);
    CEdit8->setText(p.contact);
    CEdit9->setText(p.www);
    CEdit10->setText(p.wwwname);
    RadioButton1->setAutoExclusive(false);
    RadioButton2->setAutoExclusive(false);
    RadioButton3->setAutoExclusive(false);
    RadioButton1->setChecked(p.type == QLatin1String("sell"));
    RadioButton2->setChecked(p.type == QLatin1String("buy"));
    RadioButton3->setChecked(p.type == QLatin1String("info"));
    RadioButton1->setAutoExclusive(true);
    RadioButton2->setAutoExclusive(true);
    RadioButton3->setAutoExclusive(true);
    CEdit7->setText(p.postcode);

    VertScrollBox1->LatePopulateDataPerl(p.optionals);
    VertScrollBox1->PopulateDataPerl(p.optionals);

    const int kind = p.price_type.toInt();
    if (kind >= 0 && kind < ComboBox14->count()) ComboBox14->setCurrentIndex(kind);

    Edit1->setText(p.subcity_name + QLatin1Char(',') + p.city_name);
    Edit1->setProperty("TagString", p.country_id + QLatin1Char(',') + p.city_id + QLatin1Char(',') + p.subcity_id);

    const int cur = ComboBox1->findText(p.currency, Qt::MatchExactly);
    if (cur >= 0) ComboBox1->setCurrentIndex(cur);
    const int cat = ComboBox2->findData(p.category_id);
    if (cat >= 0) {
        if (ComboBox2->currentIndex() == cat) ComboBox2Change();
        else ComboBox2->setCurrentIndex(cat);  // refills the subcategories and asks for the form
    }
    const int sub = ComboBox3->findData(p.subcategory_id);
    if (sub >= 0) ComboBox3->setCurrentIndex(sub);

    if (!asCopy) CheckBox10->setChecked(false);  // a copy keeps the choice made for new ads
    CheckBox10Change();
    Form->ShowPage(asCopy ? QStringLiteral("addp") : QStringLiteral("modp"));
    SetButton4Caption();

    InstallPhotoEditorHandler();
    // Each photo goes to the slot made for it, while this plug is on the page.
    const TRequestTicket ad = AdScope.Ticket();
    for (int n = 1; n <= p.img_count; ++n) {
        VertScrollBox21->AddNewImageChildren(n);
        QPointer<TEditorPage> self(this);
        QPointer<TStripImage> slot(VertScrollBox21->Slot(n));
        auto* d = new TPlugThread(ApiBaseUrl, [self, slot](TWorkerThread* w) {
            if (self && slot) self->OnStripImageLoaded(w, slot);
        }, Form, Form->CurrentUser.api_token);
        d->BelongsTo(ad);
        d->DownloadImage(p.id, n);
    }
    MarkClean();  // the ad as stored, its photos on their way: nothing typed yet
    Form->HideBusy();
    if (asCopy)
        Form->ShowTimedMessage(kDefault, FormatText(Form->MessageText(QStringLiteral("plugdupopened")), {p.id}), 8);
}

void TEditorPage::MMenu1Click() {
    if (Form->Account) Form->Account->CloseSideMenu();
    LoadScope.End();  // a plug still being read for modifying no longer opens
    // A stored ad left as the service has it is not carried into the new ad.
    const bool storedUnchanged = !Saving && Form->CurrentPlug.id != 0 && !HasUnsavedWork();
    if (!Saving) Form->CurrentPlug.id = 0;
    CEdit5->setFocus(Qt::OtherFocusReason);
    if (Form->CurrentPage != QLatin1String("addp"))
        if (auto* b = Form->Ctl<QWidget>(QStringLiteral("SpeedButtonClearF"))) b->show();
    Form->ShowPage(QStringLiteral("addp"));
    SetButton4Caption();
    if (!RadioButton1->isChecked() && !RadioButton2->isChecked() && !RadioButton3->isChecked())
        RadioButton1->setChecked(true);
    // Only what the person typed or added counts: the kept report name and
    // the currency are not an ad.
    if (HasUnsavedWork() && !Saving &&
        Form->AskConfirmation(Form->MessageText(QStringLiteral("ASKCLEARFORM")), TForm1::Ask::Destructive)) {
        Drafts->DiscardOnNextClear();   // the person threw the ad away: its draft goes too
        Form->ClearPage(QStringLiteral("addp"));
    } else if (storedUnchanged) {
        Form->ClearPage(QStringLiteral("addp"));
    } else if (!Saving && !HasUnsavedWork() && PageBlank())
        Templates->ApplyDefault();   // the first new ad of a session starts from the default template too
}

bool TEditorPage::PageBlank() const {
    for (const TEditDesc* e : {CEdit5, CEdit6, CEdit7, CEdit8, CEdit9, CEdit10, Edit1})
        if (!e->text().isEmpty()) return false;
    return Form->CurrentPlug.id == 0 && Memo2->toPlainText().isEmpty() && ComboBox2->currentIndex() < 0 &&
           VertScrollBox21->ImageCount == 0;
}
