/*
 * Keeps the editor page's unsaved ad as a per-user draft through TDraftStore and offers it back
 * later. A timer calls Tick, which builds a Record from the page and compares its Signature with
 * the last one written. It then creates or updates the draft row; photos not yet copied go to a
 * low-priority worker thread first, and the write waits for OnCopied. Save hooks remove the draft
 * once the ad reached the service, or mark it unsent with a status. Restore refills the page and
 * rebuilds thumbnails on pool threads. Detach resets the attached-draft state together.
 */
#include "editor/DraftKeeper.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonDocument>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>
#include <QtConcurrent>

#include "app/Unit1.h"
#include "config/Paths.h"
#include "editor/DraftStore.h"
#include "editor/EditDesc.h"
#include "editor/EditorCore.h"
#include "editor/EditorPage.h"
#include "editor/PhotoIntakeQueue.h"
#include "editor/VertScrollBox1.h"
#include "editor/VertScrollBox2.h"
#include "photo/Parallel.h"

namespace {
// Message-bar action keys; the constructor registers their handlers in Form->BarActions.
const QString kRetry = QStringLiteral("draftretry");
const QString kOpen = QStringLiteral("draftopen");

// Sell is the fallback when neither other button is checked; Fill maps the stored text back the
// same way.
QString TypeOf(const TEditorPage* p) {
    if (p->RadioButton2->isChecked()) return QStringLiteral("buy");
    if (p->RadioButton3->isChecked()) return QStringLiteral("info");
    return QStringLiteral("sell");
}
} // namespace

// Joins the fields as compact JSON, the photo paths and the plug id with a separator character. A
// change to any of them, photo order included, changes the signature, and an equal signature lets
// Tick skip a write.
QString TDraftKeeper::Record::Signature() const {
    return QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact)) + QChar(0x1f) +
           files.join(QChar(0x1f)) + QChar(0x1f) + QString::number(plugId);
}

// The copier lives on CopyThread. RequestCopy and Copied are queued across the threads, and the
// copier is deleted once the thread finishes. The page-change hook is deferred by a zero timer, so
// SignInChanged runs after the change is handled.
TDraftKeeper::TDraftKeeper(TEditorPage* page, TForm1* form) : QObject(page), Page(page), Form(form) {
    CopyThread = new QThread(this);
    CopyThread->setObjectName(QStringLiteral("DraftPhotos"));
    Copier = new TDraftPhotoCopier;
    Copier->moveToThread(CopyThread);
    connect(CopyThread, &QThread::finished, Copier, &QObject::deleteLater);
    connect(this, &TDraftKeeper::RequestCopy, Copier, &TDraftPhotoCopier::Copy, Qt::QueuedConnection);
    connect(Copier, &TDraftPhotoCopier::Copied, this, &TDraftKeeper::OnCopied, Qt::QueuedConnection);
    CopyThread->start(QThread::LowPriority);

    Ticker = new QTimer(this);
    Ticker->setInterval(CheckIntervalMs);
    connect(Ticker, &QTimer::timeout, this, &TDraftKeeper::Tick);
    Ticker->start();

    // The signed-in area opens with a page change; the user is known then.
    connect(Form->TabControl1, &QStackedWidget::currentChanged, this,
            [this] { QTimer::singleShot(0, this, &TDraftKeeper::SignInChanged); });

    // With no draft attached, retry opens the next draft. Otherwise it shows the page matching
    // CurrentPlug and runs Page->Button4Click.
    Form->BarActions[kRetry] = [this] {
        if (!DraftId) return OpenNext();
        Form->ShowPage(Form->CurrentPlug.id ? QStringLiteral("modp") : QStringLiteral("addp"));
        Page->Button4Click();
    };
    Form->BarActions[kOpen] = [this] { OpenNext(); };
    Form->UnsentDraftCount = [this] { return DraftCount(); };
    Form->OpenUnsentDrafts = [this] { OpenNext(); };
}

// Each restore still running is disconnected so its handler never runs, then waited for. A temp
// file its result created is removed, since no slot will take it. The copy thread is stopped last.
TDraftKeeper::~TDraftKeeper() {
    for (RestoreJob& j : Restoring) {
        j.watcher->disconnect(this);
        j.watcher->waitForFinished();
        if (j.watcher->future().resultCount() > 0) {
            const RestoredPhoto r = j.watcher->result();
            if (r.ok) QFile::remove(Strip::TempPath(r.name));
        }
        delete j.watcher;
    }
    Restoring.clear();
    CopyThread->quit();
    CopyThread->wait();
}

// The id wins over the user name, and the prefixes keep an id and a name with the same text apart.
// Empty means nobody is signed in, which makes Active false and Tick do nothing.
QString TDraftKeeper::Owner() const {
    const Models::user_info& u = Form->CurrentUser;
    if (!u.id.isEmpty()) return QStringLiteral("id:") + u.id;
    if (!u.user.isEmpty()) return QStringLiteral("user:") + u.user;
    return {};
}

// When the path differs from the open one, Detach runs first because DraftId belongs to the old
// store. CleanOrphans runs on each new store that opens.
TDraftStore* TDraftKeeper::Store() {
    // The data folder follows the settings file in use.
    const QString path = Paths::DataFile(QStringLiteral("drafts.sqlite"));
    if (!Db || DbPath != path) {
        Detach();
        Db = std::make_unique<TDraftStore>(path);
        DbPath = path;
        if (Db->IsOpen()) Db->CleanOrphans();
    }
    return Db.get();
}

bool TDraftKeeper::Active() { return !Owner().isEmpty() && Store()->IsOpen(); }

// True only with no copy job pending and the page matching the last write.
bool TDraftKeeper::UpToDate() const { return Job == 0 && Build().Signature() == LastWritten; }

TDraftKeeper::Record TDraftKeeper::Build() const {
    Record r;
    QJsonObject& f = r.fields;
    const TEditorPage* p = Page;
    f[QStringLiteral("type")] = TypeOf(p);
    f[QStringLiteral("title")] = p->CEdit5->text();
    f[QStringLiteral("description")] = p->Memo2->toPlainText();
    f[QStringLiteral("price")] = p->CEdit6->text();
    f[QStringLiteral("currency")] = p->ComboBox1->currentText();
    f[QStringLiteral("price_kind")] = p->ComboBox14->currentIndex();
    // A combo with no selection is stored as 0.
    f[QStringLiteral("category")] = p->ComboBox2->currentIndex() >= 0 ? p->ComboBox2->currentData().toInt() : 0;
    f[QStringLiteral("subcategory")] = p->ComboBox3->currentIndex() >= 0 ? p->ComboBox3->currentData().toInt() : 0;
    f[QStringLiteral("location")] = p->Edit1->text();
    f[QStringLiteral("location_tag")] = p->Edit1->property("TagString").toString();
    f[QStringLiteral("postcode")] = p->CEdit7->text();
    f[QStringLiteral("contact")] = p->CEdit8->text();
    f[QStringLiteral("www")] = p->CEdit9->text();
    f[QStringLiteral("wwwname")] = p->CEdit10->text();
    // Until the category's form is shown, its answers are those waiting for it.
    f[QStringLiteral("optionals")] = p->VertScrollBox1->RowCount > 0 ? p->VertScrollBox1->GenerateDataChildren()
                                                                     : p->VertScrollBox1->PendingData;
    f[QStringLiteral("post_after_save")] = p->CheckBox10->isChecked();
    f[QStringLiteral("report_name")] = p->CEdit24->text();
    r.files = p->VertScrollBox21->GetFilesList();
    r.plugId = Form->CurrentPlug.id;
    return r;
}

void TDraftKeeper::CheckNow() { Tick(); }

// With nothing unsaved, the draft row is removed unless a save runs or it is marked unsent. An
// unchanged signature does nothing. Otherwise the row is created on the first change and then
// written, at once or after its missing photos are copied.
void TDraftKeeper::Tick() {
    if (Job || !Restoring.isEmpty()) return;   // the copy's or the restore's end looks again
    const QString owner = Owner();
    if (owner.isEmpty()) return;
    if (DraftId && owner != DraftOwner) Detach();   // another user signed in: that ad stays theirs
    if (!Page->HasUnsavedWork()) {
        // Back to what was loaded or to an empty page: nothing to keep, unless
        // the service still lacks it.
        if (DraftId && !Page->SaveRunning() && Store()->IsOpen() && !Store()->Get(DraftId).Unsent()) {
            Store()->Remove(DraftId);
            Detach();
        }
        return;
    }
    const Record r = Build();
    const QString sig = r.Signature();
    if (sig == LastWritten) return;
    if (!Store()->IsOpen()) return;
    if (!DraftId) {
        DraftId = Store()->Create(owner, r.plugId, r.fields);
        DraftOwner = owner;
        if (!DraftId) return;
    }
    // Only photos without an entry in Copies are sent. With page files [a.jpg, b.jpg] and a.jpg
    // copied, the job copies b.jpg alone, and Pending keeps the record that OnCopied writes.
    QStringList missing;
    for (const QString& f : r.files)
        if (!Copies.contains(f)) missing << f;
    if (missing.isEmpty()) {
        Write(r);
        return;
    }
    // The counter is shared by every keeper, so each job number is new and a Copied answer from an
    // abandoned job never matches Job.
    static qint64 jobs = 0;
    Job = ++jobs;
    Pending = r;
    emit RequestCopy(Job, Store()->PhotoFolder(DraftId), missing);
}

// A failed Update returns false and leaves LastWritten as it was, so the next Tick tries again.
// Otherwise, files the row no longer names are deleted and their Copies entries dropped: before
// [p1, p2] and names [p2, p3] delete p1.
bool TDraftKeeper::Write(const Record& r) {
    QStringList names;
    for (const QString& f : r.files) {
        const QString n = Copies.value(f);
        if (!n.isEmpty()) names << n;   // a photo that could not be copied is left out
    }
    if (!Store()->Update(DraftId, r.plugId, r.fields, names)) return false;
    // Copies the row no longer names go now (none is being written: no copy runs).
    const QStringList before = WrittenPhotos;
    WrittenPhotos = names;
    for (const QString& old : before) {
        if (names.contains(old)) continue;
        QFile::remove(Store()->PhotoPath(DraftId, old));
        for (auto it = Copies.begin(); it != Copies.end();)
            it = it.value() == old ? Copies.erase(it) : std::next(it);
    }
    LastWritten = r.Signature();
    emit Written(DraftId);
    return true;
}

void TDraftKeeper::OnCopied(qint64 job, const QStringList& sources, const QStringList& names) {
    if (job != Job) return;   // given up (the page was cleared or written another way)
    Job = 0;
    // An empty name marks a photo whose copy failed; it is not recorded, so Write leaves it out.
    for (int i = 0; i < sources.size() && i < names.size(); ++i)
        if (!names[i].isEmpty()) Copies.insert(sources[i], names[i]);
    if (DraftId && Store()->Exists(DraftId)) Write(Pending);
    else if (Db) Db->CleanOrphans();   // the draft went while its photos were copied
    Tick();                             // changes made meanwhile
}

// Writes the page now on the calling thread, copying missing photos with CopyOne instead of the
// worker. It returns true when there is nothing to keep, and false only when the row cannot be
// created or written.
bool TDraftKeeper::FlushNow() {
    // The ad stays with the user it was being kept for (also while signing out).
    const QString owner = DraftId ? DraftOwner : Owner();
    if (owner.isEmpty() || !Store()->IsOpen() || !Page->HasUnsavedWork()) return true;
    Job = 0;   // a copy still running is not waited for
    const Record r = Build();
    if (r.Signature() == LastWritten && DraftId) return true;
    if (!DraftId) {
        DraftId = Store()->Create(owner, r.plugId, r.fields);
        DraftOwner = owner;
        if (!DraftId) return false;
    }
    for (const QString& f : r.files) {
        if (Copies.contains(f)) continue;
        const QString n = TDraftPhotoCopier::CopyOne(f, Store()->PhotoFolder(DraftId));
        if (!n.isEmpty()) Copies.insert(f, n);
    }
    return Write(r);
}

// Forgets the attached draft without deleting its row or files; the next change starts a new row.
void TDraftKeeper::Detach() {
    DraftId = 0;
    DraftOwner.clear();
    Copies.clear();
    WrittenPhotos.clear();
    LastWritten.clear();
    Job = 0;
}

// --- the save ---

void TDraftKeeper::SaveStarting() {
    WorstStatus = -1;
    CheckNow();
}

// Only no answer (0) and statuses of 500 and above are kept, and a later one replaces an earlier
// one: 503 then 0 leaves 0, and 404 is ignored. SaveStarting resets the value to -1, meaning
// nothing to report.
void TDraftKeeper::NoteStatus(int status) {
    if (status == 0 || status >= 500) WorstStatus = status;
}

// The row keeps its fields and photos, but its plug id becomes 0, so Restore shows it on the
// "addp" page.
void TDraftKeeper::AdGone() {
    if (!DraftId || !Store()->IsOpen()) return;
    // The service no longer has the ad this draft changes: it is kept as a new ad.
    const TDraft d = Store()->Get(DraftId);
    if (d.id) Store()->Update(d.id, 0, d.fields, d.photos);
}

// Returns true only when the draft was marked unsent and the bar shown. Without a noted status the
// draft stays an ordinary one. Otherwise it is flushed and the status number is stored as its
// reason.
bool TDraftKeeper::SaveEnded(bool completed) {
    const int status = WorstStatus;
    WorstStatus = -1;
    if (!Active()) return false;
    if (completed) {
        // The service has the ad with every photo: the kept copy has done its work.
        if (DraftId) Store()->Remove(DraftId);
        Detach();
        return false;
    }
    if (status < 0) return false;
    if (!FlushNow() || !DraftId) return false;
    const QString reason = QString::number(status);
    Store()->SetReason(DraftId, reason);
    ShowUnsent(reason);
    return true;
}

// A reason that does not parse as a number reads as 0 and gets the no-answer text.
QString TDraftKeeper::ReasonText(const QString& reason) const {
    const int status = reason.toInt();
    if (status == 0) return Form->MessageText(QStringLiteral("draftnoanswer"));
    return Form->MessageText(QStringLiteral("drafterror")).arg(status);
}

void TDraftKeeper::ShowUnsent(const QString& reason) {
    Form->ShowMessageBar(QStringLiteral("alert"), Form->MessageText(QStringLiteral("draftunsent")).arg(ReasonText(reason)),
                         kRetry);
}

// --- the page ---

void TDraftKeeper::DiscardOnNextClear() {
    // The flag lasts until the event loop runs once, so only a clear triggered in the same call
    // chain discards the draft.
    DiscardNext = true;
    QTimer::singleShot(0, this, [this] { DiscardNext = false; });
}

void TDraftKeeper::PageCleared() {
    // Without the flag, the row stays in the store and can be offered later.
    if (DiscardNext && DraftId && Db) Db->Remove(DraftId);
    DiscardNext = false;
    Detach();
    for (RestoreJob& j : Restoring) j.slot = nullptr;   // their results have no slot any more
}

// --- offering and restoring ---

void TDraftKeeper::SignInChanged() {
    if (!Form->LoggedIn) {
        OfferedFor.clear();
        // Signed out: the ad goes with its user's drafts and leaves the page,
        // so whoever signs in next never sees it.
        if (DraftId && !Page->SaveRunning() && FlushNow()) Form->ClearPage(QStringLiteral("addp"));
        return;
    }
    const QString owner = Owner();
    // Each owner is offered drafts once, until a sign-out clears OfferedFor.
    if (owner.isEmpty() || owner == OfferedFor) return;
    OfferedFor = owner;
    Offer();
}

int TDraftKeeper::DraftCount() {
    if (!Active()) return 0;
    return int(Store()->List(Owner()).size());
}

// The draft attached to the page is not offered. Only the first remaining one is asked about; the
// others are counted in the text and stay in the store.
void TDraftKeeper::Offer() {
    if (!Active()) return;
    QList<TDraft> drafts = Store()->List(Owner());
    drafts.erase(std::remove_if(drafts.begin(), drafts.end(), [this](const TDraft& d) { return d.id == DraftId; }),
                 drafts.end());
    if (drafts.isEmpty()) return;
    const TDraft& d = drafts.first();
    QString title = d.fields.value(QStringLiteral("title")).toString().trimmed();
    if (title.isEmpty()) title = Form->MessageText(QStringLiteral("draftuntitled"));
    QString text = Form->MessageText(QStringLiteral("draftoffer")).arg(title).arg(d.photos.size());
    if (d.Unsent()) text += QLatin1Char('\n') + Form->MessageText(QStringLiteral("draftofferunsent")).arg(ReasonText(d.reason));
    if (drafts.size() > 1) text += QLatin1Char('\n') + Form->MessageText(QStringLiteral("draftmore")).arg(drafts.size() - 1);
    if (Form->AskConfirmation(text)) {
        Restore(d.id);
        return;
    }
    // Not now: thrown away only when the person says so; kept by default.
    if (Form->AskConfirmation(Form->MessageText(QStringLiteral("draftthrow")), TForm1::Ask::Destructive))
        Store()->Remove(d.id);
}

void TDraftKeeper::OpenNext() {
    if (!Active()) return;
    for (const TDraft& d : Store()->List(Owner()))
        if (d.id != DraftId) {
            Restore(d.id);
            return;
        }
    Form->ShowPage(Form->CurrentPlug.id ? QStringLiteral("modp") : QStringLiteral("addp"));
}

// The optional answers are handed over before the category changes, so the category's form finds
// them. If the category is current already no change signal fires, so ComboBox2Change is called
// directly, as CheckBox10Change is after setChecked. A missing post_after_save reads as true.
void TDraftKeeper::Fill(const QJsonObject& f) {
    TEditorPage* p = Page;
    auto text = [&f](const char* key) { return f.value(QLatin1String(key)).toString(); };
    const QString type = text("type");
    (type == QLatin1String("buy") ? p->RadioButton2 : type == QLatin1String("info") ? p->RadioButton3 : p->RadioButton1)
        ->setChecked(true);
    p->CEdit5->setText(text("title"));
    p->Memo2->setPlainText(text("description"));
    p->CEdit6->setText(text("price"));
    const int cur = p->ComboBox1->findText(text("currency"), Qt::MatchExactly);
    if (cur >= 0) p->ComboBox1->setCurrentIndex(cur);
    const int kind = f.value(QStringLiteral("price_kind")).toInt();
    if (kind >= 0 && kind < p->ComboBox14->count()) p->ComboBox14->setCurrentIndex(kind);
    // The answers wait for the category's form, which the category asks for.
    const QString optionals = text("optionals");
    p->VertScrollBox1->LatePopulateDataPerl(optionals);
    const int cat = p->ComboBox2->findData(f.value(QStringLiteral("category")).toInt());
    if (cat >= 0) {
        if (p->ComboBox2->currentIndex() == cat) p->ComboBox2Change();
        else p->ComboBox2->setCurrentIndex(cat);
        const int sub = p->ComboBox3->findData(f.value(QStringLiteral("subcategory")).toInt());
        if (sub >= 0) p->ComboBox3->setCurrentIndex(sub);
    }
    p->Edit1->setText(text("location"));
    p->Edit1->setProperty("TagString", text("location_tag"));
    p->CEdit7->setText(text("postcode"));
    p->CEdit8->setText(text("contact"));
    p->CEdit9->setText(text("www"));
    p->CEdit10->setText(text("wwwname"));
    p->CheckBox10->setChecked(f.value(QStringLiteral("post_after_save")).toBool(true));
    p->CheckBox10Change();
    p->CEdit24->setText(text("report_name"));
}

// Refuses during a save, for a missing row, or for another owner's draft. DraftId and DraftOwner
// are set only after the clear and Fill, and only then are the photos restored.
bool TDraftKeeper::Restore(qint64 id) {
    if (!Active()) return false;
    if (Page->SaveRunning()) {
        Form->ShowMessageBar(QStringLiteral("alert"), Form->MessageText(QStringLiteral("addpsaving")));
        return false;
    }
    const TDraft d = Store()->Get(id);
    if (!d.id || d.owner != Owner()) return false;
    FlushNow();   // what the page holds now stays a draft of its own
    Page->FillingFromPlug = true;   // the draft's fields, not a template's
    Form->ClearPage(QStringLiteral("addp"));
    Page->FillingFromPlug = false;
    Form->CurrentPlug.id = d.plugId;
    Fill(d.fields);
    DraftId = d.id;
    DraftOwner = d.owner;
    Form->ShowPage(d.plugId ? QStringLiteral("modp") : QStringLiteral("addp"));
    Page->SetButton4Caption();
    Page->InstallPhotoEditorHandler();
    RestorePhotos(d.id, d.photos);
    // The page holds work the service does not have.
    ++Page->UserPhotoChanges;
    if (d.Unsent()) ShowUnsent(d.reason);
    emit Restored(d.id);
    return true;
}

// Runs on a pool thread. It copies the draft file to a fresh temp name, then reads its size and a
// thumbnail scaled to the slot size. Any failure removes the temp file and leaves ok false, so
// only an ok result leaves a file behind.
TDraftKeeper::RestoredPhoto TDraftKeeper::TakeBack(const QString& draftFile) {
    const PhotoParallel::BackgroundScope background;
    RestoredPhoto r;
    r.name = Strip::NewTempName();
    const QString temp = Strip::TempPath(r.name);
    if (!QFile::copy(draftFile, temp)) return r;
    QImageReader reader(temp);
    r.size = reader.size();
    if (!r.size.isValid()) {
        QFile::remove(temp);
        return r;
    }
    reader.setScaledSize(Strip::SlotSizeFor(r.size));
    r.thumbnail = reader.read();
    r.ok = !r.thumbnail.isNull();
    if (!r.ok) QFile::remove(temp);
    return r;
}

// Slots are added at once, in the draft's order, and filled as each load finishes. Indexes start
// at 1: with two images shown, the first restored photo takes slot 3.
void TDraftKeeper::RestorePhotos(qint64 id, const QStringList& names) {
    TVertScrollBox2* strip = Page->VertScrollBox21;
    for (const QString& name : names) {
        const int n = strip->ImageCount + 1;
        strip->AddNewImageChildren(n);
        RestoreJob job;
        job.slot = strip->Slot(n);
        job.watcher = new QFutureWatcher<RestoredPhoto>(this);
        const QString file = Store()->PhotoPath(id, name);
        connect(job.watcher, &QFutureWatcherBase::finished, this, [this, w = job.watcher, name] {
            auto it = std::find_if(Restoring.begin(), Restoring.end(), [w](const RestoreJob& j) { return j.watcher == w; });
            if (it == Restoring.end()) return;
            QPointer<TStripImage> slot = it->slot;
            Restoring.erase(it);
            w->deleteLater();
            const RestoredPhoto r = w->result();
            TVertScrollBox2* s = Page->VertScrollBox21;
            const int at = slot ? s->IndexOf(slot) : 0;
            // An index of 0 or less means the slot is gone, as after PageCleared; the temp file is
            // then deleted.
            if (at <= 0) {
                if (r.ok) QFile::remove(Strip::TempPath(r.name));
            } else if (!r.ok || !s->LoadPictureToImage(at, QImage(), r.thumbnail, r.name, r.size)) {
                if (r.ok) QFile::remove(Strip::TempPath(r.name));
                s->MarkFailed(at, Form->MessageText(QStringLiteral("addimgser1")));
            } else if (DraftId) {
                // The copy in the draft is this photo already: nothing to copy again.
                Copies.insert(Strip::TempPath(r.name), name);
                if (!WrittenPhotos.contains(name)) WrittenPhotos << name;
            }
            // The last restore to end runs Tick, which returned while restores were pending.
            if (Restoring.isEmpty()) Tick();
        });
        job.watcher->setFuture(QtConcurrent::run(&TDraftKeeper::TakeBack, file));
        Restoring << job;
    }
}
