#pragma once
#include <QObject>

class TForm1;

// The ad editor page with its category form, strip, pickers and description tools.
class TEditorPage : public QObject {
    Q_OBJECT
public:
    explicit TEditorPage(TForm1* form);

    // Fills the category selector at start-up.
    void InitCategorySelector();

private:
    TForm1* Form;
};
