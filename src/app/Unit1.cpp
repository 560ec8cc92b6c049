#include "app/Unit1.h"

#include <QDir>
#include <QMessageBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "account/AccountPages.h"
#include "editor/EditorPage.h"
#include "export/ExportDialog.h"
#include "i18n/Translater.h"
#include "lists/ClientDataSet1.h"
#include "lists/ListPages.h"
#include "maps/MapDialog.h"
#include "photo/PhotoEditorDialog.h"
#include "posting/PostingPages.h"

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("ZANTIRO"));
    BuildShell();

    ReportsDS = new TClientDataSet1(this, QStringLiteral("ReportsDS"));
    PlugsDS = new TClientDataSet1(this, QStringLiteral("PlugsDS"));
    FeedersDS = new TClientDataSet1(this, QStringLiteral("FeedersDS"));
    FeedersListsDS = new TClientDataSet1(this, QStringLiteral("FeedersListsDS"));
    WebsitesDS = new TClientDataSet1(this, QStringLiteral("WebsitesDS"));
    NewWebsitesDS = new TClientDataSet1(this, QStringLiteral("NewWebsitesDS"));

    Translater = new TTranslater(QStringLiteral("EN"));
    Account = new TAccountPages(this);
    Editor = new TEditorPage(this);
    Lists = new TListPages(this);
    Posting = new TPostingPages(this);
    PhotoEditor = new TPhotoEditorDialog(this);
    Maps = new TMapDialog(this);
    Exporter = new TExportDialog(this);
}

TForm1::~TForm1() { delete Translater; }

void TForm1::BuildShell() {
    auto* lay = new QVBoxLayout(this);
    TabControl1 = new QStackedWidget(this);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    for (int i = 0; i < 14; ++i) TabControl1->addWidget(new TTabItem(TabControl1, QStringLiteral("TabItem%1").arg(i + 1)));
    lay->addWidget(TabControl1);
}

TTabItem* TForm1::Page(int index) const { return static_cast<TTabItem*>(TabControl1->widget(index)); }
bool TForm1::ShowPage(const QString&) { return false; }
void TForm1::ClearPage(const QString&) {}
void TForm1::ShowMessageBar(const QString&, const QString&, const QString&, const QString&) {}
void TForm1::ShowTimedMessage(const QString&, const QString&, int, const QString&) {}
void TForm1::HideGlobalMsg() {}
void TForm1::ShowBusy(const QString&) {}
void TForm1::HideBusy() {}
bool TForm1::AskConfirmation(const QString& text) {
    if (ConfirmationHook) return ConfirmationHook(text);
    return QMessageBox::question(this, QString(), text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}
void TForm1::ShowModalMessage(const QString& text) {
    if (MessageBoxHook) return MessageBoxHook(text);
    QMessageBox::information(this, QString(), text);
}
QString TForm1::MessageText(const QString& key) { return Translater->MessageText(key); }
void TForm1::NewUserLogin() {}
void TForm1::MakeAutoScalling(double) {}
void TForm1::ClearFolder(const QString&) {}
void TForm1::OpenDialogPanel(QWidget* panel, int) { panel->show(); }
void TForm1::Panel6Click() {}
std::function<QRect()> TForm1::WorkAreaSource;
int TForm1::DialogTag() const { return 0; }
int TForm1::ClientWidth() const { return width(); }
int TForm1::ClientHeight() const { return height(); }
QWidget* TForm1::DialogParent() const { return const_cast<TForm1*>(this); }
void TForm1::FormKeyUp(int) {}
void TForm1::FormClose() {}
void TForm1::ComboBox12Change() {}
void TForm1::ApplyConfigToOptions() {}
void TForm1::ApplyTranslations() {}
void TForm1::FinishIntro() {}
void TForm1::TabControl1Change() {}
void TForm1::setVisible(bool v) { QWidget::setVisible(v); }
bool TForm1::eventFilter(QObject* o, QEvent* e) { return QWidget::eventFilter(o, e); }
void TForm1::closeEvent(QCloseEvent* e) { QWidget::closeEvent(e); }
void ApplyTranslations(TForm1*) {}
