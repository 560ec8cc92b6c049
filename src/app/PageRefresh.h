#pragma once
// Follows a page's figures while the page is shown. Start() when the page
// opens; from then on the tick runs every IntervalMs for as long as that page
// is the one shown and a user is signed in. Leaving the page or signing out
// stops it at once; the next opening starts it again.
#include <QObject>
#include <QString>
#include <functional>

class QTimer;
class TForm1;

class TPageRefresh : public QObject {
    Q_OBJECT
public:
    TPageRefresh(TForm1* form, const QString& pageKey, std::function<void()> tick);

    int IntervalMs = 5000;
    void Start();
    void Stop();
    bool Running() const;

private:
    bool PageShown() const;
    TForm1* Form;
    QString Key;
    std::function<void()> Tick;
    QTimer* Timer;
};
