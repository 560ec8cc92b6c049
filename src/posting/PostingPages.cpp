#include "posting/PostingPages.h"

#include "app/Unit1.h"

TPostingPages::TPostingPages(TForm1* form) : QObject(form), Form(form) {}
