#pragma once
#include <QJsonObject>
#include <QString>

#include "models/MailVerify.h"

namespace Posting {

// Reads the mail-verification settings from the service's answer. Flags and
// numbers are taken only when present and not null; a null text reads "null".
Models::MailVerify ReadMailVerify(const QJsonObject& answer);

// The IMAP host of a known mail provider whose domain occurs in the address
// (first match in table order), or an empty text.
QString GuessMailServer(const QString& address);

// The providers' IMAP hosts, in table order, for the server drop-down.
QStringList KnownMailServers();

} // namespace Posting
