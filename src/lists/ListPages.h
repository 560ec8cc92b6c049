#pragma once
#include <QObject>

class TForm1;

// The list pages, the feeder editor and the site catalogue.
class TListPages : public QObject {
    Q_OBJECT
public:
    explicit TListPages(TForm1* form);

private:
    TForm1* Form;
};
