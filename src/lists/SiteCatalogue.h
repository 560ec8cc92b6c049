#pragma once
#include <QObject>
#include <QString>

class TForm1;
class TWorkerThread;
class QLineEdit;
class QListWidget;
class QTableView;
class TDataSetGridModel;
class TLinkGridToDataSource;
class TLabel;
class TPanel;
class TRectangle;

// The sites without a feeder (control-panel tab 1), automatic feeder creation,
// and the site catalogue side panel.
class TSiteCatalogue : public QObject {
    Q_OBJECT
public:
    explicit TSiteCatalogue(TForm1* form);

    void OpenNewSitesTab(bool fromMenu);      // MMenu3 (true) or SpeedButton42
    void RefreshNewSites();                   // the control panel's refresh of tab 1
    void OnNewSitesLoaded(TWorkerThread* t);
    void StringGrid2DblClick(int row);
    void CornerButton11Click();               // create feeders automatically
    void OnAutoAdded(TWorkerThread* t);

    void Image21Click();                      // slide the catalogue panel in or out
    void OnWebsitesLoaded(TWorkerThread* t);
    void ListView1Change(const QString& domain);
    bool CatalogueLoaded() const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    TForm1* Form;
    QTableView* StringGrid2 = nullptr;
    TDataSetGridModel* NewSitesModel = nullptr;
    TLinkGridToDataSource* NewSitesLink = nullptr;
    TLinkGridToDataSource* SitesLink = nullptr;
    QWidget* Panel4 = nullptr;
    QListWidget* ListView1 = nullptr;
    QLineEdit* ListSearch = nullptr;
    TPanel* Panel5 = nullptr;
    TLabel* Label33 = nullptr;
    TLabel* Label36 = nullptr;
    TLabel* Label37 = nullptr;
    TLabel* Label22 = nullptr;
    TLabel* Label35 = nullptr;
    TRectangle* Rectangle3 = nullptr;
    bool SlideIn = true;
    void BuildNewSitesTab();
    void BuildSidePanel();
    void FillListView();
};
