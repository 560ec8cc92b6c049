#pragma once
#include <QObject>

class TForm1;
class TWorkerThread;

// Viewing, stopping and deleting a report of the report list.
class TReportView : public QObject {
    Q_OBJECT
public:
    explicit TReportView(TForm1* form);

    void View(int id);      // busy, then the report's content into the text viewer
    void Stop(int id);
    void Delete(int id);    // asks first

    void OnReportContentLoaded(TWorkerThread* t, int id);
    void OnReportStopped(TWorkerThread* t, int id);
    void OnReportDeleted(TWorkerThread* t, int id);

private:
    TForm1* Form;
};
