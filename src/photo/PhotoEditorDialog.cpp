#include "photo/PhotoEditorDialog.h"

#include "app/Unit1.h"

TPhotoEditorDialog::TPhotoEditorDialog(TForm1* form) : QObject(form), Form(form) {}
