#pragma once
#include <QString>

namespace Models {

// The mailbox settings the service uses to confirm postings.
struct MailVerify {
};

} // namespace Models
