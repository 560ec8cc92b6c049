#include "lists/ListPages.h"

#include "app/Unit1.h"

TListPages::TListPages(TForm1* form) : QObject(form), Form(form) {}
