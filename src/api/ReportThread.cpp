/*
 * Builds the report requests and reads two kinds of fields from their answers. Each request method
 * prepares the resource and verb, adds its parameters, then calls Start. The methods about one
 * report set ReportId before Prepare, so the completion handler knows which report was asked
 * about.
 */
#include "api/ReportThread.h"

using PK = TRESTRequestParameterKind;

void TReportThread::ListReports(int page, const QString& search) {
    Prepare(QStringLiteral("reports"), TRESTRequestMethod::rmGET);
    Rest->AddParam(QStringLiteral("page"), QString::number(page));
    Rest->AddParam(QStringLiteral("search"), search);
    Start();
}

void TReportThread::GetReportContent(const QString& id) {
    // An empty or non-numeric id gives ReportId 0, because toInt fails. The raw text still fills
    // the URL segment, which the request layer encodes.
    ReportId = id.trimmed().toInt();
    Prepare(QStringLiteral("report/{id}/content"), TRESTRequestMethod::rmGET);
    Rest->AddParam(QStringLiteral("id"), id, PK::pkURLSEGMENT);
    Start();
}

void TReportThread::DeleteReport(int id) {
    ReportId = id;
    Prepare(QStringLiteral("report/{id}"), TRESTRequestMethod::rmDELETE);
    Rest->AddParam(QStringLiteral("id"), QString::number(id), PK::pkURLSEGMENT);
    Start();
}

void TReportThread::DeleteAllReports() {
    Prepare(QStringLiteral("reports"), TRESTRequestMethod::rmDELETE);
    Start();
}

void TReportThread::StopReport(int id) {
    ReportId = id;
    Prepare(QStringLiteral("report/{id}/stop"), TRESTRequestMethod::rmPUT);
    Rest->AddParam(QStringLiteral("id"), QString::number(id), PK::pkURLSEGMENT);
    Start();
}

void TReportThread::StopAllReports() {
    Prepare(QStringLiteral("reports/stop"), TRESTRequestMethod::rmPUT);
    Start();
}

bool TReportThread::Succeeded(const TRESTResponse& response) {
    QString v;
    // Accepts the exact text "true", or any integer other than 0 after trimming, such as "1" or "
    // 2 ". "false", "0" and a missing member all give false.
    if (!response.GetSimpleValue(QStringLiteral("success"), v)) return false;
    if (v == QLatin1String("true")) return true;
    bool ok = false;
    const int n = v.trimmed().toInt(&ok);
    return ok && n != 0;
}

QString TReportThread::CountValue(const TRESTResponse& response, const QString& name) {
    // Preset to "0" because GetSimpleValue leaves the value untouched when the member is absent or
    // the body is neither JSON nor form text.
    QString v = QStringLiteral("0");
    response.GetSimpleValue(name, v);
    return v;
}
