#pragma once
#include <QObject>

class TForm1;

// The map picture and nearby places dialog.
class TMapDialog : public QObject {
    Q_OBJECT
public:
    explicit TMapDialog(TForm1* form);

private:
    TForm1* Form;
};
