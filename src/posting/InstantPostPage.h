#pragma once
#include <QObject>
#include <QString>

class TForm1;
class TWorkerThread;
class TButton;
class TCheckBox;
class TEditDesc;
class TLabel;
class TPanel;
class TLayout;
class TRadioButton;
class TSpeedButton;
class TGroupBox;

// The instant post page ("instantpost"): choose a mode, pick the plug and the
// target on the list pages, name the report and send the posting job.
class TInstantPostPage : public QObject {
    Q_OBJECT
public:
    explicit TInstantPostPage(TForm1* form);

    enum Mode { NoMode, SiteMode, AllMode, ListMode };
    Mode CurrentMode() const;

    void Open();                  // MMenu5
    void ResetForm();             // Button41, after a send, ClearPage("instantpost")
    void SpeedButton8Click();     // site mode
    void SpeedButton12Click();    // all plugs to all sites
    void SpeedButton13Click();    // feeder-list mode
    void SpeedButton17Click();    // pick a plug
    void SpeedButton41Click();    // pick a feeder or a feeder list
    void SpeedButton40Click();    // all feeders
    void Button8Click();          // send
    void Label30Click();          // view the picked plug

    // What the list pages hand back when a row is picked.
    void PlugPicked(int id, const QString& name);
    void TargetPicked(int id, const QString& name);
    void FeederListPicked(int id, const QString& name);

    // Posting right after a plug was saved: all sites, the editor's report name
    // (CEdit24) and this page's notification fields.
    void PostAfterSave(int plugId, const QString& reportName);

    // Shows the answer of any of the four submit requests.
    // "before" leads the message (the saved ad, when posting follows a save).
    void ShowSubmitResult(TWorkerThread* t, const QString& before = QString());

private:
    TForm1* Form;
    TGroupBox* GroupBox4;
    TRadioButton* RadioButton4;
    TRadioButton* RadioButton6;
    TRadioButton* RadioButton7;
    TPanel* Panel8;
    TPanel* Panel7;
    TPanel* Panel14;
    TLayout* Layout9;
    TLabel* Label101;
    TLabel* Label61;
    TLabel* Label30;
    TLabel* Label31;
    TCheckBox* CheckBox8;
    TCheckBox* CheckBox18;
    TEditDesc* CEdit19;
    TEditDesc* CEdit22;
    TEditDesc* CEdit23;
    TButton* Button8;
    TButton* Button41;

    void ModeChosen();
    void Build();
};
