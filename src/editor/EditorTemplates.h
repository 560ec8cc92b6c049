#pragma once
// The editor's templates: the menu of the templates button (save the ad's
// reusable parts as a template, fill the ad from one, choose the default,
// delete one), the dialog that asks a template's name, and the default
// template filling a new ad. The templates themselves live in TTemplateStore.
#include <QObject>
#include <QString>

#include "editor/Templates.h"

class TForm1;
class TEditorPage;
class TPopupMenu;
class TPanel;
class TEdit;

class TEditorTemplates : public QObject {
    Q_OBJECT
public:
    TEditorTemplates(TEditorPage* page, TForm1* form);

    // The reusable parts of the ad on the page.
    TAdTemplate FromPage() const;
    // Fills the template's fields of the page (a field the template leaves
    // empty keeps what the page has); its category loads the category's form.
    void Apply(const TAdTemplate& t);
    // The signed-in user's default template onto a page just emptied for a
    // new ad; the page stays without unsaved work. False when there is none.
    bool ApplyDefault();

    // The signed-in user's templates, read from their file.
    TTemplateStore& Store();

    void OpenMenu();
    void OpenNameDialog();
    void SaveNamed();          // the name dialog's save
    void ApplyNamed(const QString& name);
    void ToggleDefault(const QString& name);
    void DeleteNamed(const QString& name);

    static constexpr int DialogTag = 41;   // the name dialog's Tag (see TForm1::OpenDialogPanel)

private:
    void BuildNameDialog();
    void ApplyTexts();
    QString Text(const char* key) const;

    TEditorPage* Page;
    TForm1* Form;
    TTemplateStore Templates;
    TPopupMenu* Menu = nullptr;
    TPanel* PanelTemplateName = nullptr;
    TEdit* EditTemplateName = nullptr;
};
