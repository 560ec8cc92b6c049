#pragma once
#include <QObject>
#include <QString>

class TForm1;
class TWorkerThread;

// Viewing, stopping and deleting a report of the report list.
class TReportView : public QObject {
    Q_OBJECT
public:
    explicit TReportView(TForm1* form);

    // Busy, then the report's content into the text viewer, titled with the
    // report's name from the report list, or with `name` when the list does
    // not hold the report (it was opened from elsewhere).
    void View(int id, const QString& name = QString());
    void Stop(int id);
    void Delete(int id);    // asks first

    void OnReportContentLoaded(TWorkerThread* t, int id, const QString& name = QString());
    void OnReportStopped(TWorkerThread* t, int id);
    void OnReportDeleted(TWorkerThread* t, int id);

private:
    TForm1* Form;
};
