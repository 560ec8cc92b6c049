#pragma once
// Requests about plugs: read, list, create, update, delete, optional fields,
// photos up and down, and the optional-fields form of a category.
#include "api/WorkerThread.h"
#include "models/Plug.h"

class TPlugThread : public TWorkerThread {
    Q_OBJECT
public:
    ZT_WORKER_CTOR(TPlugThread)

    // Kept for the completion handler: the plug id of DeletePlug, the image
    // number of DownloadImage and UploadImage; 0 otherwise.
    int ItemId = 0;
    // Target language of a description translation (set by that operation).
    QString TargetText;

    void GetPlug(const QString& id);
    void DeletePlug(int id);
    void DeleteAllPlugs();
    // Sends the record; the service drops the stored photos, the save uploads them again.
    void UpdatePlug(const Models::Plug& plug);
    void CreatePlug(const Models::Plug& plug);
    void SaveOptionals(int plugId, const QString& text);
    // The file's bytes are the whole body. False (and nothing started) when
    // the file cannot be read.
    bool UploadImage(int plugId, const QString& filePath, int n);
    void ListPlugs(int page, const QString& search);
    // Photo n (1-based) of a plug from the web site, not the API.
    void DownloadImage(int plugId, int n);
    void GetOptionalsForm(const QString& categoryKey);

    // The fifteen record fields shared by CreatePlug and UpdatePlug, in wire order.
    void AddPlugFields(const Models::Plug& plug);
};
