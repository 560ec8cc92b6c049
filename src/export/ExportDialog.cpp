#include "export/ExportDialog.h"

#include "app/Unit1.h"

TExportDialog::TExportDialog(TForm1* form) : QObject(form), Form(form) {}
