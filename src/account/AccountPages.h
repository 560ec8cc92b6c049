#pragma once
#include <QObject>

class TForm1;

// Sign-in, registration, password reset, home, contact, auto-setup and the account page.
class TAccountPages : public QObject {
    Q_OBJECT
public:
    explicit TAccountPages(TForm1* form);

    // Sends the account request with the given token (automatic sign-in).
    void RequestAccount(const QString& token);
    // Leaves the signed-in area and shows the login page.
    void ShowLoginPage();

private:
    TForm1* Form;
};
