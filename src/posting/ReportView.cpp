/*
 * Carries out the report actions the list pages hand over: viewing, stopping and deleting a report
 * by id. Each action starts a TReportThread whose callback receives the same id, checks the status
 * code and shows the result, and each callback ends with HideBusy. Viewing decodes the log's
 * tokens with Posting::DecodeJobMessages and shows the text in the report panel.
 */
#include "posting/ReportView.h"

#include <QPlainTextEdit>

#include "api/ReportThread.h"
#include "app/Globals.h"
#include "app/Unit1.h"
#include "lists/ClientDataSet1.h"
#include "lists/ListPages.h"
#include "posting/JobMessages.h"
#include "posting/PostingUi.h"

using PostingUi::Alert;

TReportView::TReportView(TForm1* form) : QObject(form), Form(form) {}

void TReportView::View(int id, const QString& name) {
    Form->ShowBusy(QStringLiteral("Loading ..."));
    // id and name are captured so that the callback can look up the row and fall back to the name
    // it was given.
    auto* t = new TReportThread(ApiBaseUrl, [this, id, name](TWorkerThread* w) { OnReportContentLoaded(w, id, name); }, Form,
                                Form->CurrentUser.api_token);
    t->GetReportContent(QString::number(id));
}

void TReportView::OnReportContentLoaded(TWorkerThread* t, int id, const QString& given) {
    const TRESTResponse& r = t->GetResponse();
    if (r.StatusCode == 200) {
        const QString text = Posting::DecodeJobMessages(r.Content(), [this](const QString& k) { return Form->MessageText(k); });
        if (auto* memo = Form->Ctl<QPlainTextEdit>(QStringLiteral("Memo4"))) memo->setPlainText(text);
        // A name held in ReportsDS takes precedence; the given name is used when no row matches or
        // the name is null.
        const QVariant held = Form->ReportsDS->Lookup(QStringLiteral("id"), id, QStringLiteral("name"));
        const QString name = held.isValid() && !held.isNull() ? held.toString() : given;
        // Without a name the title of the report shown before must not stay.
        if (auto* label = Form->Ctl<QLabel>(QStringLiteral("Label7"))) label->setText(name);
        if (auto* panel = Form->Ctl<QWidget>(QStringLiteral("Panel13"))) {
            panel->show();
            panel->raise();
        }
    } else if (r.StatusCode == 404) {
        Alert(Form, QStringLiteral("raporter1"));
    } else {
        Alert(Form, QStringLiteral("actnewer6"));
    }
    Form->HideBusy();
}

void TReportView::Stop(int id) {
    Form->ShowBusy(QStringLiteral("Loading ..."));
    auto* t = new TReportThread(ApiBaseUrl, [this, id](TWorkerThread* w) { OnReportStopped(w, id); }, Form,
                                Form->CurrentUser.api_token);
    t->StopReport(id);
}

void TReportView::OnReportStopped(TWorkerThread* t, int id) {
    const TRESTResponse& r = t->GetResponse();
    if (r.StatusCode == 200) {
        // A "success" that is absent or not numeric reads as 0 and ends in the generic alert.
        if (PostingUi::Field(t, QStringLiteral("success")).toInt() != 0) {
            PostingUi::Info(Form, QStringLiteral("raportst"));
            // The row to update is the one the request was sent for; the answer's
            // "report_id" only confirms it.
            Form->ReportsDS->UpdateRowByID(id, QStringLiteral("enddate"), PostingUi::Field(t, QStringLiteral("enddate")));
        } else {
            Alert(Form, QStringLiteral("actnewer6"));
        }
    } else if (r.StatusCode == 404) {
        Alert(Form, QStringLiteral("raporter1"));
    } else if (r.StatusCode == 409) {
        Alert(Form, QStringLiteral("raporter2"));
    } else {
        Alert(Form, QStringLiteral("actnewer6"));
    }
    Form->HideBusy();
}

void TReportView::Delete(int id) {
    // The question includes the report's id. Declining sends nothing.
    if (!Form->AskConfirmation(Form->MessageText(QStringLiteral("dialogdelr")) + QString::number(id) + QStringLiteral(" ?"), TForm1::Ask::Destructive))
        return;
    auto* t = new TReportThread(ApiBaseUrl, [this, id](TWorkerThread* w) { OnReportDeleted(w, id); }, Form,
                                Form->CurrentUser.api_token);
    t->DeleteReport(id);
}

void TReportView::OnReportDeleted(TWorkerThread* t, int id) {
    const TRESTResponse& r = t->GetResponse();
    if (r.StatusCode == 200) {
        if (PostingUi::Field(t, QStringLiteral("success")).toInt() != 0) {
            PostingUi::Info(Form, QStringLiteral("raportdelok"));
            // Only the row with this id is removed from the "rlist" list; the list is not fetched
            // again.
            Form->Lists->RemoveListRow(QStringLiteral("rlist"), id);
        } else {
            Alert(Form, QStringLiteral("actnewer6"));
        }
    } else if (r.StatusCode == 404) {
        Alert(Form, QStringLiteral("raporter1"));
    } else if (r.StatusCode == 409) {
        Alert(Form, QStringLiteral("raportdelnostop"));
    } else {
        Alert(Form, QStringLiteral("actnewer6"));
    }
    Form->HideBusy();
}
