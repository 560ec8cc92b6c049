#pragma once
// Small helpers the posting, control-panel and feeder pages share.
#include <QString>

class TForm1;
class TWorkerThread;

namespace PostingUi {

// Closes the side menu before a menu entry opens its page.
void CloseSideMenu(TForm1* form);

// Alert bar with the text of a catalogue key, no link.
void Alert(TForm1* form, const QString& key);
// Information bar with the text of a catalogue key, hidden after seconds (0: stays).
void Info(TForm1* form, const QString& key, int seconds = 4);
void InfoText(TForm1* form, const QString& text, int seconds = 4);

// A top-level member of a JSON answer as text ("" when absent).
QString Field(TWorkerThread* t, const QString& name);

} // namespace PostingUi
