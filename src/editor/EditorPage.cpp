#include "editor/EditorPage.h"

#include "app/Unit1.h"

TEditorPage::TEditorPage(TForm1* form) : QObject(form), Form(form) {}

void TEditorPage::InitCategorySelector() {}
