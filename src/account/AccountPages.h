#pragma once
#include <QObject>

class TForm1;

// Sign-in, registration, password reset, home, contact, auto-setup and the account page.
class TAccountPages : public QObject {
    Q_OBJECT
public:
    explicit TAccountPages(TForm1* form);

private:
    TForm1* Form;
};
