#pragma once
// Page validation: every page checks its input against the conditions of
// <resources>/json/ + page key + ".res" (Paths::Resource) before it sends anything. The first failing
// condition shows its message in the message bar, puts the cursor into the
// control and stops the check.
#include <QString>
#include <QStringList>

class QWidget;
class TForm1;

// True when every condition of the page holds.
bool CheckConditions(TForm1* form, const QString& pageKey);

// One condition on one control; shows the message and moves the focus itself.
// ifChecked: names of check boxes that must all be checked for the condition
// to apply (pass hasIfChecked=false when the definition gives none).
bool CheckCondition(TForm1* form, QWidget* control, int min, int max, bool digitOnly, bool stringOnly,
                    bool emailOnly, const QStringList& ifChecked, const QString& title,
                    bool hasIfChecked = true);
