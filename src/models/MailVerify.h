#pragma once
#include <QString>

namespace Models {

// The mailbox settings the service uses to confirm postings, in wire order.
struct MailVerify {
    QString verifymail;
    QString verifymailpass;
    QString verifytype;
    QString verifyevery;
    bool auto_offset = false;
    QString mail_offset;
    bool mail_unknown_st = false;
    bool mail_imposible_st = false;
    bool oldmail_delete = false;
    int oldmail_days = 0;
    QString activated_moveto;
    QString server;
    int port = 0;
};

} // namespace Models
