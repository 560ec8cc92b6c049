#pragma once
#include <QObject>

class TForm1;

// Posting jobs, the jobs page, reports, the plug view and the control panel.
class TPostingPages : public QObject {
    Q_OBJECT
public:
    explicit TPostingPages(TForm1* form);

private:
    TForm1* Form;
};
