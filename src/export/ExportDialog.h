#pragma once
#include <QObject>

class TForm1;

// The export dialog.
class TExportDialog : public QObject {
    Q_OBJECT
public:
    explicit TExportDialog(TForm1* form);

private:
    TForm1* Form;
};
