#include "posting/PostingPages.h"

#include <QAbstractButton>

#include "app/Unit1.h"
#include "editor/EditorPage.h"
#include "editor/PlugView.h"
#include "lists/FeederEditor.h"
#include "lists/ListPages.h"
#include "lists/SiteCatalogue.h"
#include "posting/ControlPanel.h"
#include "posting/InstantPostPage.h"
#include "posting/JobsPage.h"
#include "posting/ReportView.h"

TPostingPages::TPostingPages(TForm1* form) : QObject(form), Form(form) {
    // The pages below reach each other through the window while they are built.
    Form->Posting = this;
    InstantPost = new TInstantPostPage(form);
    Jobs = new TJobsPage(form);
    ControlPanel = new TControlPanel(form);
    Reports = new TReportView(form);
    PlugView = new TPlugView(form);
    FeederEditor = new TFeederEditor(form);
    SiteCatalogue = new TSiteCatalogue(form);

    // The list pages hand picked rows and row actions to these pages.
    TListPages* lists = Form->Lists;
    lists->RowPicked = [this](int mode, int id, const QString& name) {
        if (mode == 1) InstantPost->PlugPicked(id, name);
        else if (mode == 2) InstantPost->TargetPicked(id, name);
        else if (mode == 3) InstantPost->FeederListPicked(id, name);
    };
    lists->ViewPlug = [this](int id) { PlugView->ShowPlug(QString::number(id)); };
    lists->ViewReport = [this](int id) { Reports->View(id); };
    lists->StopReport = [this](int id) { Reports->Stop(id); };
    lists->DeleteReport = [this](int id) { Reports->Delete(id); };
    lists->EditFeeder = [this](int id) { FeederEditor->EditFeeder(id); };

    // Saving a plug with "post after save" hands over here; the notification
    // address and name are this page's own fields.
    Form->Editor->PostAfterSaveHandler = [this](const QString& plugId, const QString& reportName, const QString&,
                                                const QString&) { InstantPost->PostAfterSave(plugId.toInt(), reportName); };

    ConnectMenu("MMenu3", [this] { SiteCatalogue->OpenNewSitesTab(true); });
    ConnectMenu("MMenu5", [this] { InstantPost->Open(); });
    ConnectMenu("MMenu6", [this] { Jobs->Open(); });
    ConnectMenu("MMenu7", [this] { ControlPanel->Open(); });
}

void TPostingPages::ConnectMenu(const char* entry, std::function<void()> action) {
    if (auto* b = Form->Ctl<QAbstractButton>(QLatin1String(entry)))
        connect(b, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}
