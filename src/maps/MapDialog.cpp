#include "maps/MapDialog.h"

#include "app/Unit1.h"

TMapDialog::TMapDialog(TForm1* form) : QObject(form), Form(form) {}
