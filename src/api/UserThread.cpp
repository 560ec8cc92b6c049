/*
 * Builds the account requests: sign-in, registration, password reset, reading the account and
 * updating its details. Each method prepares its resource and verb, adds its parameters, and
 * starts the worker.
 */
#include "api/UserThread.h"

void TUserThread::Login(const QString& user, const QString& password) {
    Prepare(QStringLiteral("apitoken"), TRESTRequestMethod::rmPOST);
    // No token exists before sign-in; whatever the caller passed is not sent.
    Rest->SetToken(QString());
    Rest->AddParam(QStringLiteral("user"), user);
    Rest->AddParam(QStringLiteral("password"), password);
    Start();
}

void TUserThread::Register(const QString& user, const QString& email, const QString& password) {
    Prepare(QStringLiteral("account"), TRESTRequestMethod::rmPOST);
    Rest->AddParam(QStringLiteral("user"), user);
    Rest->AddParam(QStringLiteral("email"), email);
    Rest->AddParam(QStringLiteral("password"), password);
    // The confirmation is filled from the same password, so the two values sent by this call
    // always match.
    Rest->AddParam(QStringLiteral("password_confirmation"), password);
    Start();
}

void TUserThread::ResetPassword(const QString& email) {
    Prepare(QStringLiteral("password/email"), TRESTRequestMethod::rmPOST);
    Rest->AddParam(QStringLiteral("email"), email);
    Start();
}

void TUserThread::GetAccount() {
    Prepare(QStringLiteral("account"), TRESTRequestMethod::rmGET);
    Start();
}

void TUserThread::UpdateAccountInfo(const Models::UserDefaultInfo& info, bool updateall) {
    Prepare(QStringLiteral("account/info"), TRESTRequestMethod::rmPUT);
    // The free-text fields are pre-encoded with EncodeValue. Country goes as a plain number, and
    // phone gets the standard form encoding.
    Rest->AddEncodedParam(QStringLiteral("email"), info.email);
    Rest->AddEncodedParam(QStringLiteral("name"), info.name);
    Rest->AddParam(QStringLiteral("country"), QString::number(info.country));
    Rest->AddParam(QStringLiteral("phone"), info.phone);
    Rest->AddEncodedParam(QStringLiteral("website"), info.website);
    // Without updateall the parameter is left out entirely rather than sent as false.
    if (updateall) Rest->AddParam(QStringLiteral("updateall"), QStringLiteral("true"));
    Start();
}
