#pragma once
#include <QObject>

class TForm1;

// The photo editor dialog.
class TPhotoEditorDialog : public QObject {
    Q_OBJECT
public:
    explicit TPhotoEditorDialog(TForm1* form);

private:
    TForm1* Form;
};
