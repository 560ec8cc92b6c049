/*
 * Builds control-panel requests on the worker's Rest object. Each method calls Prepare with a
 * resource and an HTTP verb, attaches its fields, then calls Start to send. Fields must be added
 * between Prepare and Start. Booleans go out as "1" or "0" through Flag, numbers in decimal, and
 * free text through AddEncodedParam.
 */
#include "api/CpanelThread.h"

void TCpanelThread::GetVersion() {
    Prepare(QStringLiteral("version/window"), TRESTRequestMethod::rmGET);
    Start();
}

namespace {
// Maps true to "1" and false to "0" for every boolean field in this file.
QString Flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }
} // namespace

void TCpanelThread::TransferPlugs(const QString& toUser, int count, bool newAccount, const QString& user,
                                  const QString& pass, bool autoConf) {
    Prepare(QStringLiteral("plugs"), TRESTRequestMethod::rmGET);
    Rest->AddParam(QStringLiteral("ToUser"), toUser);
    // The count goes out in decimal; for 5 the field reads "5".
    Rest->AddParam(QStringLiteral("Count"), QString::number(count));
    Rest->AddParam(QStringLiteral("NewAccount"), Flag(newAccount));
    Rest->AddEncodedParam(QStringLiteral("User"), user);
    Rest->AddEncodedParam(QStringLiteral("Pass"), pass);
    Rest->AddParam(QStringLiteral("AutoConf"), Flag(autoConf));
    Start();
}

void TCpanelThread::GetMailVerify() {
    Prepare(QStringLiteral("mail-verify"), TRESTRequestMethod::rmGET);
    Start();
}

// The five booleans go through Flag. oldmail_days and port are turned into decimal text. The other
// fields are passed as the record holds them, with the mail address, its password, the move-to
// folder and the server pre-encoded.
void TCpanelThread::UpdateMailVerify(const Models::MailVerify& m) {
    Prepare(QStringLiteral("mail-verify"), TRESTRequestMethod::rmPUT);
    Rest->AddEncodedParam(QStringLiteral("verifymail"), m.verifymail);
    Rest->AddEncodedParam(QStringLiteral("verifymailpass"), m.verifymailpass);
    Rest->AddParam(QStringLiteral("verifytype"), m.verifytype);
    Rest->AddParam(QStringLiteral("verifyevery"), m.verifyevery);
    Rest->AddParam(QStringLiteral("auto_offset"), Flag(m.auto_offset));
    Rest->AddParam(QStringLiteral("mail_offset"), m.mail_offset);
    Rest->AddParam(QStringLiteral("mail_unknown_st"), Flag(m.mail_unknown_st));
    Rest->AddParam(QStringLiteral("mail_imposible_st"), Flag(m.mail_imposible_st));
    Rest->AddParam(QStringLiteral("oldmail_delete"), Flag(m.oldmail_delete));
    Rest->AddParam(QStringLiteral("oldmail_days"), QString::number(m.oldmail_days));
    Rest->AddEncodedParam(QStringLiteral("activated_moveto"), m.activated_moveto);
    Rest->AddEncodedParam(QStringLiteral("server"), m.server);
    Rest->AddParam(QStringLiteral("port"), QString::number(m.port));
    Start();
}

void TCpanelThread::GetDaemon() {
    Prepare(QStringLiteral("daemon"), TRESTRequestMethod::rmGET);
    Start();
}

void TCpanelThread::SetDaemonSpeed(const QString& speed) {
    Prepare(QStringLiteral("daemon"), TRESTRequestMethod::rmPUT);
    // The speed is sent unchanged as a plain field.
    Rest->AddParam(QStringLiteral("speed"), speed);
    Start();
}

void TCpanelThread::RestartDaemon() {
    // A PUT with no fields; the path alone names the action.
    Prepare(QStringLiteral("daemon/restart"), TRESTRequestMethod::rmPUT);
    Start();
}
