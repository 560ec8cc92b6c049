#pragma once
#include <QObject>
#include <QString>

#include "models/MailVerify.h"

class TForm1;
class TWorkerThread;
class QTabWidget;
class TButton;
class TCheckBox;
class TComboBox;
class TComboEdit;
class TEdit;
class TEditDesc;
class TPanel;
class TSpinBox;

// The control panel ("cpanel"): the tabs of TabControl2 with the account's
// default data, the sites without a feeder, mail verification, the posting
// speed and restart, and the transfer of plugs.
class TControlPanel : public QObject {
    Q_OBJECT
public:
    explicit TControlPanel(TForm1* form);

    QTabWidget* TabControl2 = nullptr;

    void Open();                         // MMenu7
    void ShowTab(int index);             // switch tab (runs its first-selection fetch)
    void TabControl2Change();
    void Refresh();                      // SpeedButton27

    // Mail verification
    void OnMailVerifyLoaded(TWorkerThread* t);
    void MailVerifyToForm(const Models::MailVerify& m);
    Models::MailVerify MailVerifyFromForm() const;
    void Button6Click();
    void OnMailVerifySaved(TWorkerThread* t);
    void CEdit15Change();

    // Posting process
    void OnDaemonLoaded(TWorkerThread* t);
    void SelectSpeed(const QString& seconds);
    void ComboBox7ClosePopup();
    void OnDaemonSpeedSet(TWorkerThread* t);
    void RestartDaemon();                // Button7 and the jobs page's Button37
    void OnDaemonRestarted(TWorkerThread* t);

    // Transfer of plugs
    void Button34Click();
    void OnPlugsTransferred(TWorkerThread* t);

private:
    TForm1* Form;
    TEditDesc* CEdit15 = nullptr;
    TEditDesc* CEdit16 = nullptr;
    TComboBox* ComboBox6 = nullptr;
    TComboBox* ComboBox5 = nullptr;
    TComboEdit* ComboEdit2 = nullptr;
    TComboEdit* ComboEdit3 = nullptr;
    TCheckBox* CheckBox3 = nullptr;
    TEditDesc* CEdit17 = nullptr;
    TCheckBox* CheckBox4 = nullptr;
    TCheckBox* CheckBox5 = nullptr;
    TCheckBox* CheckBox6 = nullptr;
    TEditDesc* CEdit18 = nullptr;
    TEditDesc* CEdit34 = nullptr;
    TComboBox* ComboBox7 = nullptr;
    TSpinBox* SpinBox6 = nullptr;
    TEdit* Edit12 = nullptr;
    TCheckBox* CheckBox19 = nullptr;
    TPanel* Panel9 = nullptr;
    TEdit* Edit13 = nullptr;
    TEdit* Edit14 = nullptr;
    TCheckBox* CheckBox20 = nullptr;

    QWidget* BuildMailTab(QWidget* tab);
    QWidget* BuildDaemonTab(QWidget* tab);
    QWidget* BuildTransferTab(QWidget* tab);
    void Send(std::function<void(TWorkerThread*)> done, const std::function<void(class TCpanelThread*)>& op);
};
