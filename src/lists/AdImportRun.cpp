/*
 * Runs an import's requests strictly one after another, each on a worker thread of its own. LookUp
 * walks the queries into Places and then emits LookedUp. Start walks the rows: the plug record is
 * created, then its photos are uploaded in turn, and then FinishRow stores an Outcome, emits
 * RowFinished and moves on. Results.size() is always the index of the row in flight. Scope is
 * renewed by LookUp and Start and ended by Abort, and each callback checks its QPointer before
 * touching the run.
 */
#include "lists/AdImportRun.h"

#include <QJsonObject>
#include <QPointer>

#include "api/LocationThread.h"
#include "api/PlugThread.h"
#include "editor/EditorCore.h"
#include "lists/ListTables.h"
#include "photo/PhotoIntake.h"

using K = TRESTRequestParameterKind;

// ItemId is set to the photo's number, and photo n is sent to imagebody/n of the plug given as the
// URL segment.
void TImportPhotoThread::UploadPhoto(int plugId, const QString& path, int n) {
    ItemId = n;
    Path = path;
    Prepare(QStringLiteral("plug/{plugId}/imagebody/") + QString::number(n), TRESTRequestMethod::rmPOST);
    Rest->AddParam(QStringLiteral("plugId"), QString::number(plugId), K::pkURLSEGMENT);
    Rest->AddParam(QStringLiteral("Content-Type"), QStringLiteral("multipart/form-data"), K::pkHTTPHEADER);
    Start();
}

void TImportPhotoThread::run() {
    const QImage img = PhotoIntake::LoadUpright(Path, QSize(Strip::MaxPhotoWidth, Strip::MaxPhotoHeight));
    const QByteArray jpeg = img.isNull() ? QByteArray() : PhotoIntake::EncodeJpeg(img, Strip::JpegQuality);
    // Returning before TWorkerThread::run sends no request, so the callback sees a status other
    // than 201 and lists the photo as failed.
    if (jpeg.isEmpty()) return;   // nothing sent: the photo counts as not uploaded
    Rest->SetBody(jpeg, QStringLiteral("image/jpeg"));
    TWorkerThread::run();
}

TAdImportRun::TAdImportRun(const QString& apiBaseUrl, const QString& token, TForm1* form, QObject* parent)
    : QObject(parent), ApiBase(apiBaseUrl), Token(token), Form(form) {}

// Without a Text function the message key itself is returned.
QString TAdImportRun::T(const char* key) const { return Text ? Text(QLatin1String(key)) : QString::fromLatin1(key); }

// Clearing Active makes NextRow do nothing, even if an answer still arrives.
void TAdImportRun::Abort() {
    Scope.End();
    Active = false;
    StopAsked = false;
}

// ---------------------------------------------------------------- locations

void TAdImportRun::LookUp(const QStringList& queries, const QString& countryId) {
    Scope.Renew();
    // Only the first AdImport::MaxLocations queries are looked up. An empty list makes NextLookUp
    // emit LookedUp at once, within this call.
    Queries = queries.mid(0, AdImport::MaxLocations);
    Country = countryId;
    QueryAt = 0;
    Places.clear();
    NextLookUp();
}

void TAdImportRun::NextLookUp() {
    if (QueryAt >= Queries.size()) {
        emit LookedUp(Places);
        return;
    }
    const QString query = Queries.at(QueryAt);
    QPointer<TAdImportRun> self(this);
    auto* t = new TLocationThread(ApiBase, [self, query](TWorkerThread* w) {
        if (!self) return;
        const TRESTResponse& r = w->GetResponse();
        // Every query gets an entry in Places, including those the service did not answer with
        // 200.
        AdImport::Place place;   // not looked up unless the service answered
        if (r.StatusCode == 200) {
            QList<QPair<QString, QString>> found;
            for (const Locations::Suggestion& s : Locations::Parse(r.JSONValue())) found.append({s.display, s.tagString});
            place = AdImport::ChoosePlace(query, found);
        }
        self->Places.insert(query, place);
        ++self->QueryAt;
        self->NextLookUp();
    }, Form, Token);
    t->BelongsTo(Scope.Ticket());
    t->SearchLocations(Country, AdImport::SearchTerm(query));
}

// ---------------------------------------------------------------- creating

void TAdImportRun::Start(const QList<AdImport::Row>& rows) {
    Scope.Renew();
    Rows = rows;
    Results.clear();
    Active = true;
    StopAsked = false;
    NextRow();
}

void TAdImportRun::Stop() {
    if (Active) StopAsked = true;
}

void TAdImportRun::NextRow() {
    if (!Active) return;
    // Finished reports stopped only when rows are left. A Stop asked during the last of 3 rows
    // still ends with 3 results and stopped false.
    if (StopAsked || Results.size() >= Rows.size()) {
        Active = false;
        const bool stopped = Results.size() < Rows.size();
        emit Finished(stopped);
        return;
    }
    const AdImport::Row& row = Rows.at(Results.size());
    PlugId = 0;
    PhotoAt = 0;
    FailedPhotos.clear();
    QPointer<TAdImportRun> self(this);
    auto* t = new TPlugThread(ApiBase, [self](TWorkerThread* w) { if (self) self->OnCreated(w); }, Form, Token);
    t->BelongsTo(Scope.Ticket());
    t->CreatePlug(row.plug);
}

void TAdImportRun::OnCreated(TWorkerThread* t) {
    const TRESTResponse& r = t->GetResponse();
    QString id;
    bool hasId = r.GetSimpleValue(QStringLiteral("id"), id);
    if (!hasId && r.JSONValue().isObject()) {
        const QJsonObject o = r.JSONValue().object();
        hasId = o.contains(QStringLiteral("id"));
        id = PlugDoc::JsonText(o.value(QStringLiteral("id")));
    }
    const int n = id.toInt();
    // A status other than 200 or 201, a missing id or an id of 0 or below fails the row before any
    // photo is sent. A 422 gets the refused text and everything else the generic one; the
    // outcome's id stays 0.
    if ((r.StatusCode != 200 && r.StatusCode != 201) || !hasId || n <= 0) {
        FinishRow(T(r.StatusCode == 422 ? "importerrefused" : "actnewer6"));
        return;
    }
    PlugId = n;
    NextPhoto();
}

void TAdImportRun::NextPhoto() {
    const AdImport::Row& row = Rows.at(Results.size());
    // After the last photo, the row succeeds only if no upload failed; otherwise the reason names
    // the ad and the 1-based numbers of the failed photos.
    if (PhotoAt >= row.photos.size()) {
        if (FailedPhotos.isEmpty()) {
            FinishRow(QString());
        } else {
            QStringList numbers;
            for (int k : FailedPhotos) numbers << QString::number(k);
            FinishRow(FormatText(T("importerphotoup"), {PlugId, numbers.join(QStringLiteral(", "))}));
        }
        return;
    }
    // Photo numbers are 1-based: number n uploads row.photos[n - 1].
    const int n = ++PhotoAt;
    QPointer<TAdImportRun> self(this);
    auto* u = new TImportPhotoThread(ApiBase, [self, n](TWorkerThread* w) {
        if (!self) return;
        // Only 201 means the photo is on the service.
        if (w->GetResponse().StatusCode != 201) self->FailedPhotos << n;
        self->NextPhoto();
    }, Form, Token);
    u->BelongsTo(Scope.Ticket());
    u->UploadPhoto(PlugId, row.photos.at(n - 1), n);
}

void TAdImportRun::FinishRow(const QString& reason) {
    const AdImport::Row& row = Rows.at(Results.size());
    Outcome o;
    o.number = row.number;
    o.id = PlugId;
    o.title = row.plug.name;
    o.reason = reason;
    Results << o;
    emit RowFinished(int(Results.size()) - 1, o);
    NextRow();
}
