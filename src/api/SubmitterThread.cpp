/*
 * Builds the posting-job requests. Each Submit method prepares a POST to "submitter", names the
 * plugs and the target feeders, adds the three job fields, and starts the worker. ReadSubmitResult
 * pulls two counts out of the answer. The ids are passed as plain parameters and so get the
 * standard form encoding. The job fields are pre-encoded instead.
 */
#include "api/SubmitterThread.h"

#include <QJsonObject>

void TSubmitterThread::GetSubmitterStats() {
    Prepare(QStringLiteral("stat/submitter"), TRESTRequestMethod::rmGET);
    Start();
}

// All three fields are pre-encoded with EncodeValue and sent exactly as encoded. Every caller adds
// them after its ids, so they come last in the form body.
void TSubmitterThread::AddJobFields(const QString& reportName, const QString& notifyMail, const QString& notifyName) {
    Rest->AddEncodedParam(QStringLiteral("report_name"), reportName);
    Rest->AddEncodedParam(QStringLiteral("otf_mail"), notifyMail);
    Rest->AddEncodedParam(QStringLiteral("otf_name"), notifyName);
}

void TSubmitterThread::SubmitToAllSites(const QString& plugId, const QString& reportName, const QString& notifyMail,
                                        const QString& notifyName) {
    Prepare(QStringLiteral("submitter"), TRESTRequestMethod::rmPOST);
    Rest->AddParam(QStringLiteral("plug_ids"), plugId);
    // The flag is the text "1". No feeder ids are sent in this mode.
    Rest->AddParam(QStringLiteral("all_feeders"), QStringLiteral("1"));
    AddJobFields(reportName, notifyMail, notifyName);
    Start();
}

void TSubmitterThread::SubmitToFeeders(const QString& plugId, const QString& feederId, const QString& reportName,
                                       const QString& notifyMail, const QString& notifyName) {
    Prepare(QStringLiteral("submitter"), TRESTRequestMethod::rmPOST);
    Rest->AddParam(QStringLiteral("plug_ids"), plugId);
    Rest->AddParam(QStringLiteral("feeder_ids"), feederId);
    AddJobFields(reportName, notifyMail, notifyName);
    Start();
}

void TSubmitterThread::SubmitToFeederList(const QString& plugId, const QString& feederListId,
                                          const QString& reportName, const QString& notifyMail,
                                          const QString& notifyName) {
    Prepare(QStringLiteral("submitter"), TRESTRequestMethod::rmPOST);
    Rest->AddParam(QStringLiteral("plug_ids"), plugId);
    Rest->AddParam(QStringLiteral("feeders_list_id"), feederListId);
    AddJobFields(reportName, notifyMail, notifyName);
    Start();
}

void TSubmitterThread::SubmitAllPlugs(const QString& reportName, const QString& notifyMail, const QString& notifyName) {
    Prepare(QStringLiteral("submitter"), TRESTRequestMethod::rmPOST);
    // With both flags set, neither plug ids nor feeder ids are sent.
    Rest->AddParam(QStringLiteral("all_plugs"), QStringLiteral("1"));
    Rest->AddParam(QStringLiteral("all_feeders"), QStringLiteral("1"));
    AddJobFields(reportName, notifyMail, notifyName);
    Start();
}

void TSubmitterThread::ReadSubmitResult(const TRESTResponse& response, QString& plugsCount, QString& reportTotal) {
    // If "plugs_count" is missing, plugsCount keeps whatever the caller passed in. reportTotal is
    // always reset to "0" before the nested lookup.
    response.GetSimpleValue(QStringLiteral("plugs_count"), plugsCount);
    reportTotal = QStringLiteral("0");
    const QJsonDocument doc = response.JSONValue();
    if (!doc.isObject()) return;
    const QJsonValue report = doc.object().value(QStringLiteral("report"));
    if (!report.isObject()) return;
    const QJsonValue t = report.toObject().value(QStringLiteral("total"));
    // A string total is taken as written. A number is truncated to a whole count, so 3.7 becomes
    // "3". Any other type, such as null or a bool, keeps "0".
    if (t.isString()) reportTotal = t.toString();
    else if (t.isDouble()) reportTotal = QString::number(qint64(t.toDouble()));
}
