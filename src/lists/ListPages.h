#pragma once
// The list page (tab 1) for the page keys "plist", "flist", "flistmanage" and
// "rlist": the grid, paging, search, the row toolbar, the list menu, row
// marking, deletes, picking a row for a posting job and the text viewer.
#include <QMap>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>

#include "api/RequestScope.h"

#include "lists/GridLink.h"

class TForm1;
class TClientDataSet1;
class TWorkerThread;
class TGrid;
class TLabel;
class TSpinBox;
class TSpeedButton;
class TEdit;
class TButton;
class TPanel;
class TImage;
class TMemo;
class TListBoxItem;
class QMenu;
class TPopupMenu;
class QTimer;
class QWidgetAction;

class TListPages : public QObject {
    Q_OBJECT
public:
    explicit TListPages(TForm1* form);

    // --- entry points for other parts ---
    // Opens a list page by key: sets up toolbar and menu when coming from
    // another page, shows it, fetches it the first time after sign-in and
    // otherwise shows the rows already held.
    void OpenListPage(const QString& key);
    void MMenu2Click();     // plugs
    void MMenu4Click();     // feeders
    void MMenu8Click();     // reports
    void MMenu4BClick();    // feeder lists (list menu of the feeder page, picking a feeder list)

    // Row toolbar and list menu for a page key (others, e.g. "jobslist", get none).
    void ConfigureForPage(const QString& key);
    void ConfigureRowToolbar(const QString& key);
    void ConfigureListMenu(const QString& key);

    // Fetches the current page's list again (page number and search of the page).
    void RefreshList();
    // Binds a list to Grid1 and brings paging, search box and count label up to date.
    void ShowList(const QString& key);
    void UpdateListCountLabel(int rowCount, int total);
    // After a single delete succeeded: drops the row, lowers the total, rewrites the label.
    void RemoveListRow(const QString& key, int id);

    // Picking a row for a posting job. Mode 1 picks a plug ("plist"), 2 a feeder
    // ("flist"), 3 a feeder list ("flistmanage"); the matching list page opens.
    // The pick goes to `picked` when given, otherwise to RowPicked.
    void BeginSelection(int mode, std::function<void(int id, const QString& name)> picked = {});
    // The same by page key: "plist", "flist" or "flistmanage".
    void BeginSelection(const QString& pageKey, std::function<void(int id, const QString& name)> picked);
    int SelectionMode() const;
    void SetSelectionMode(int mode);
    std::function<void(int mode, int id, const QString& name)> RowPicked;

    // Set by the parts that own these views; the list page calls them with the row's id.
    std::function<void(int)> ViewPlug;       // "plist" view
    std::function<void(int)> ViewReport;     // "rlist" view: fetch the content, show the text viewer
    std::function<void(int)> StopReport;     // "rlist" stop
    std::function<void(int)> DeleteReport;   // "rlist" delete: asks, sends, handles the answer
    std::function<void(int)> EditFeeder;     // "flist" edit: fetch the feeder, open its editor

    // The text viewer overlay Panel13 (title Label7, text Memo4, close Button28).
    void ShowTextViewer(const QString& title, const QString& text);
    void Button28Click();

    // The list behind a page key, for the exporters and the posting pages.
    TLinkGridToDataSource* LinkFor(const QString& key) const;
    TClientDataSet1* DataSetFor(const QString& key) const;
    int TotalFor(const QString& key) const;
    // Fetches every page of a list, as it is searched now, one after another
    // with the progress on the busy overlay. done gets a table of all rows (of
    // the list's field set), or nullptr when a page could not be had.
    void FetchWholeList(const QString& key, std::function<void(std::shared_ptr<TClientDataSet1>)> done);

    TGridLinks Links;
    int PlugsTotal = 0;
    int FeedersTotal = 0;
    int ReportsTotal = 0;
    int FeederListsTotal = 0;

    // --- handlers ---
    void SpinBox2Change();
    void SpeedButton25Click();
    void Edit3Change();
    void Edit3KeyDown(int key);
    void Timer1Timer();
    void Button35Click();
    void Image6Click();     // view
    void Image8Click();     // edit
    void Image7Click();     // stop
    void Image5Click();     // delete
    void Image9Click();     // duplicate (a new ad from the row's ad)
    void Grid1DblClick(int row);
    void Grid1SelectCell(int row);
    void ShowRowToolbar(QPoint gridPoint);
    void ListBoxItem40Click();   // mark all
    void ListBoxItem43Click();   // delete all
    void ListBoxItem44Click();   // export
    void ListBoxItem48Click();   // stop all reports

    // Completions.
    void OnListLoaded(TWorkerThread* t, const QString& key);
    void OnFeederDeleted(TWorkerThread* t);
    void OnPlugDeleted(TWorkerThread* t);
    void OnAllDeleted(TWorkerThread* t, const QString& key);
    void OnAllReportsStopped(TWorkerThread* t);

    // Controls of the page.
    TGrid* Grid1 = nullptr;
    TLabel* Label67 = nullptr;
    TSpinBox* SpinBox2 = nullptr;
    TSpeedButton* SpeedButton25 = nullptr;
    TEdit* Edit3 = nullptr;
    TButton* Button35 = nullptr;
    QTimer* Timer1 = nullptr;
    TSpeedButton* SpeedButton21 = nullptr;
    TSpeedButton* ComboBox13 = nullptr;
    TPopupMenu* ListMenu = nullptr;
    TPanel* Panel1TB = nullptr;
    TImage* Image5 = nullptr;
    TImage* Image6 = nullptr;
    TImage* Image7 = nullptr;
    TImage* Image8 = nullptr;
    TImage* Image9 = nullptr;
    TPanel* Panel13 = nullptr;
    TLabel* Label7 = nullptr;
    TMemo* Memo4 = nullptr;
    TButton* Button28 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ListKind {
        QString key;
        TClientDataSet1* table = nullptr;
        TLinkGridToDataSource* link = nullptr;
        int actionColumn = -1;
        QString busyKey;
        int* total = nullptr;
    };
    const ListKind* Kind(const QString& key) const;
    QString Current() const;
    // Sends the list request of a page key with a page number and search text.
    void SendListRequest(const QString& key, int page, const QString& search);
    void RefreshListFor(const QString& key);
    // Sets the page number without triggering paging; ListPage follows.
    void SetPageNumber(int page);
    int SelectedRecord() const;              // 1-based record of the selected grid row; 0 for none
    int SelectedId() const;
    void HideSearchBox();
    void BuildPage();
    void BuildToolbar(QWidget* page);
    void BuildListMenu();
    void BuildTextViewer(QWidget* page);
    void ConnectSideMenu();
    TListBoxItem* AddMenuItem(const QString& name, void (TListPages::*handler)());

    TForm1* Form;
    QList<ListKind> Kinds;
    QMap<QString, QWidgetAction*> MenuItems;
    std::function<void(int, const QString&)> PickOnce;
    int PageCount = 0;       // of the list shown
    // Per page key, the list request sent last: an older answer arriving after
    // it (another page number or search) is dropped.
    std::map<QString, TRequestScope> ListScopes;
};
