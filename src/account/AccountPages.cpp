#include "account/AccountPages.h"

#include "app/Unit1.h"

TAccountPages::TAccountPages(TForm1* form) : QObject(form), Form(form) {}

void TAccountPages::RequestAccount(const QString&) {}
void TAccountPages::ShowLoginPage() {}
