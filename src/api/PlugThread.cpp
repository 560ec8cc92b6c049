/*
 * Builds plug requests with Prepare, then fields, then Start. Create and update share
 * AddPlugFields, which must run after Prepare. The image calls record their image number in ItemId
 * so completions can tell uploads and downloads apart.
 */
#include "api/PlugThread.h"

#include <QFile>

#include "app/Globals.h"

using K = TRESTRequestParameterKind;
using M = TRESTRequestMethod;

void TPlugThread::GetPlug(const QString& id) {
    Prepare(QStringLiteral("plug/{id}"), M::rmGET);
    Rest->AddParam(QStringLiteral("id"), id, K::pkURLSEGMENT);
    Start();
}

void TPlugThread::DeletePlug(int id) {
    // Stored before sending, so the completion knows which plug was deleted.
    ItemId = id;
    Prepare(QStringLiteral("plug/{id}"), M::rmDELETE);
    Rest->AddParam(QStringLiteral("id"), QString::number(id), K::pkURLSEGMENT);
    Start();
}

void TPlugThread::DeleteAllPlugs() {
    Prepare(QStringLiteral("plugs"), M::rmDELETE);
    Start();
}

void TPlugThread::AddPlugFields(const Models::Plug& p) {
    Rest->AddEncodedParam(QStringLiteral("name"), p.name);
    Rest->AddEncodedParam(QStringLiteral("description"), p.description);
    Rest->AddParam(QStringLiteral("price"), p.price);
    Rest->AddParam(QStringLiteral("contact"), p.contact);
    // Category and subcategory ids get a prefix: category_id 7 goes out as "CAT_7", subcategory_id
    // 3 as "SUB_3".
    Rest->AddParam(QStringLiteral("category"), QStringLiteral("CAT_") + QString::number(p.category_id));
    Rest->AddEncodedParam(QStringLiteral("www"), p.www);
    Rest->AddEncodedParam(QStringLiteral("wwwname"), p.wwwname);
    Rest->AddParam(QStringLiteral("type"), p.type);
    Rest->AddParam(QStringLiteral("city"), p.city_id);
    Rest->AddParam(QStringLiteral("currency"), p.currency);
    Rest->AddParam(QStringLiteral("country"), p.country_id);
    Rest->AddParam(QStringLiteral("subcategory"), QStringLiteral("SUB_") + QString::number(p.subcategory_id));
    Rest->AddParam(QStringLiteral("postcode"), p.postcode);
    Rest->AddParam(QStringLiteral("subcity"), p.subcity_id);
    Rest->AddParam(QStringLiteral("price_type"), p.price_type);
}

void TPlugThread::UpdatePlug(const Models::Plug& plug) {
    Prepare(QStringLiteral("plug/{id}"), M::rmPUT);
    Rest->AddParam(QStringLiteral("id"), QString::number(plug.id), K::pkURLSEGMENT);
    AddPlugFields(plug);
    // Every update also sends clear_images=true.
    Rest->AddParam(QStringLiteral("clear_images"), QStringLiteral("true"));
    Start();
}

void TPlugThread::CreatePlug(const Models::Plug& plug) {
    Prepare(QStringLiteral("plug"), M::rmPOST);
    AddPlugFields(plug);
    Start();
}

void TPlugThread::SaveOptionals(int plugId, const QString& text) {
    Prepare(QStringLiteral("plug/{plugId}/optionals"), M::rmPUT);
    Rest->AddParam(QStringLiteral("plugId"), QString::number(plugId), K::pkURLSEGMENT);
    Rest->AddEncodedParam(QStringLiteral("optionals"), text);
    Start();
}

bool TPlugThread::UploadImage(int plugId, const QString& filePath, int n) {
    QFile f(filePath);
    // If the file cannot be opened, the method returns false and nothing is prepared or sent.
    if (!f.open(QIODevice::ReadOnly)) return false;
    ItemId = n;
    // The image number is written straight into the path, while the plug id fills {plugId}. For
    // plug 5, image 2, the path is "plug/5/imagebody/2".
    Prepare(QStringLiteral("plug/{plugId}/imagebody/") + QString::number(n), M::rmPOST);
    Rest->AddParam(QStringLiteral("plugId"), QString::number(plugId), K::pkURLSEGMENT);
    Rest->AddParam(QStringLiteral("Content-Type"), QStringLiteral("multipart/form-data"), K::pkHTTPHEADER);
    // The whole file is read into memory and sent as the body with type image/jpeg.
    Rest->SetBody(f.readAll(), QStringLiteral("image/jpeg"));
    Start();
    return true;
}

void TPlugThread::ListPlugs(int page, const QString& search) {
    Prepare(QStringLiteral("plugs"), M::rmGET);
    Rest->AddParam(QStringLiteral("page"), QString::number(page));
    Rest->AddParam(QStringLiteral("search"), search);
    Start();
}

void TPlugThread::DownloadImage(int plugId, int n) {
    ItemId = n;
    // Set on Rest before Prepare, so this request goes to the site address rather than ApiBaseUrl.
    Rest->BaseURL = SiteBaseUrl;
    Prepare(QStringLiteral("art_images-{Plugid}_{Imgid}.jpg"), M::rmGET);
    Rest->AddParam(QStringLiteral("Plugid"), QString::number(plugId), K::pkURLSEGMENT);
    // For plug 5, image 2, the path becomes "art_images-5_2.jpg".
    Rest->AddParam(QStringLiteral("Imgid"), QString::number(n), K::pkURLSEGMENT);
    Start();
}

void TPlugThread::GetOptionalsForm(const QString& categoryKey) {
    Prepare(QStringLiteral("plug/optionals/form/{id}"), M::rmGET);
    // The category key fills {id} as given, with no prefix added.
    Rest->AddParam(QStringLiteral("id"), categoryKey, K::pkURLSEGMENT);
    Start();
}
