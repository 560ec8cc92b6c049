#pragma once
#include <QObject>
#include <QString>

#include "models/Feeder.h"

class TForm1;
class TWorkerThread;
class TButton;
class TEditDesc;
class TLabel;
class TMemo;

// The feeder editor ("addw", "edit_website") and the page that suggests new
// sites to the service ("sendlinks").
class TFeederEditor : public QObject {
    Q_OBJECT
public:
    explicit TFeederEditor(TForm1* form);

    // A site of the new-sites tab was chosen: add at once with the account's
    // default credentials when the site needs none, else open "addw".
    void ChooseSite(const QString& domain, const QString& type, const QString& auth);
    void EditFeeder(int id);                   // the feeder list's edit action
    void OnFeederLoaded(TWorkerThread* t);
    void Button2Click();                       // save
    void OnFeederAdded(TWorkerThread* t, const QString& sentType);
    void OnFeederUpdated(TWorkerThread* t, const Models::Feeder& sent);
    void ResetAddForm();
    void ResetEditForm();
    void Label6Click();

    void Button38Click();                      // send the suggested links
    void OnLinksSent(TWorkerThread* t);
    // The links text: each memo line lower-cased, "http://" put in front unless
    // it has a scheme, each followed by a line feed.
    static QString LinksText(const QStringList& lines);

private:
    TForm1* Form;
    TLabel* Label6;
    TEditDesc* CEdit1;
    TEditDesc* CEdit3;
    TEditDesc* CEdit4;
    TButton* Button2;
    TMemo* Memo6;
    void BuildFeederPage();
    void BuildSendLinksPage();
};
