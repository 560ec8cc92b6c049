#pragma once
// The main window: owns every page, the signed-in user, the list state, the
// catalogue and the subsystem parts. Each subsystem builds its own pages and
// handlers in its folder; this class keeps what the whole program shares.
#include <QMap>
#include <QString>
#include <QWidget>
#include <functional>

#include "app/Controls.h"
#include "models/Models.h"

class QStackedWidget;
class TTranslater;
class TClientDataSet1;
class TAccountPages;
class TEditorPage;
class TListPages;
class TPostingPages;
class TPhotoEditorDialog;
class TMapDialog;
class TExportDialog;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // --- state shared by the whole window ---
    QString CurrentPage;
    bool LoggedIn = false;
    TTranslater* Translater = nullptr;
    Models::user_info CurrentUser;
    Models::Plug CurrentPlug;
    QMap<QString, int> ListPage;
    QMap<QString, QString> ListSearch;
    QMap<QString, bool> ListLoaded;
    TClientDataSet1* ReportsDS = nullptr;
    TClientDataSet1* PlugsDS = nullptr;
    TClientDataSet1* FeedersDS = nullptr;
    TClientDataSet1* FeedersListsDS = nullptr;
    TClientDataSet1* WebsitesDS = nullptr;
    TClientDataSet1* NewWebsitesDS = nullptr;

    // --- subsystem parts (each builds its pages and handlers) ---
    TAccountPages* Account = nullptr;
    TEditorPage* Editor = nullptr;
    TListPages* Lists = nullptr;
    TPostingPages* Posting = nullptr;
    TPhotoEditorDialog* PhotoEditor = nullptr;
    TMapDialog* Maps = nullptr;
    TExportDialog* Exporter = nullptr;

    // --- shell facilities used by every page ---
    QStackedWidget* TabControl1 = nullptr;
    TTabItem* Page(int index) const;                 // page of TabControl1 by tab index
    bool ShowPage(const QString& key);
    void ClearPage(const QString& key);
    void ShowMessageBar(const QString& kind, const QString& text, const QString& link1 = QStringLiteral("0"),
                        const QString& link2 = QStringLiteral("0"));
    void ShowTimedMessage(const QString& kind, const QString& text, int seconds,
                          const QString& link = QStringLiteral("0"));
    void HideGlobalMsg();
    void ShowBusy(const QString& text);
    void HideBusy();
    bool AskConfirmation(const QString& text);
    QString MessageText(const QString& key);
    void NewUserLogin();
    void MakeAutoScalling(double factor);
    static void ClearFolder(const QString& path);

    // Dialog panels over the shading panel Panel6, known by Tag.
    void OpenDialogPanel(QWidget* panel, int tag);
    void Panel6Click();

    // Finds a control by its designer name.
    template <class T = QWidget>
    T* Ctl(const QString& name) const { return findChild<T*>(name); }

    // Tests replace the modal dialogs with these when set.
    std::function<bool(const QString&)> ConfirmationHook;
    std::function<void(const QString&)> MessageBoxHook;
    void ShowModalMessage(const QString& text);

private:
    void BuildShell();
};
