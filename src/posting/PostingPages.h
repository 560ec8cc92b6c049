#pragma once
#include <QObject>

class TForm1;
class TInstantPostPage;
class TJobsPage;
class TControlPanel;
class TReportView;
class TPlugView;
class TFeederEditor;
class TSiteCatalogue;

// Posting jobs, the jobs page, reports, the control panel, and the pages that
// hang off them: the plug view, the feeder editor and the site catalogue.
class TPostingPages : public QObject {
    Q_OBJECT
public:
    explicit TPostingPages(TForm1* form);

    TInstantPostPage* InstantPost = nullptr;
    TJobsPage* Jobs = nullptr;
    TControlPanel* ControlPanel = nullptr;
    TReportView* Reports = nullptr;
    TPlugView* PlugView = nullptr;
    TFeederEditor* FeederEditor = nullptr;
    TSiteCatalogue* SiteCatalogue = nullptr;

private:
    TForm1* Form;
    void ConnectMenu(const char* entry, std::function<void()> action);
};
