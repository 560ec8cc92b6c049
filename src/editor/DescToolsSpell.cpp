// The spell check: the check request gives a session, the suggestion request
// the misspelt words; the panel beside the description lets the user pick a
// suggestion for each word.
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "app/Unit1.h"
#include "editor/DescTools.h"
#include "maps/DescToolsThread.h"

using namespace DescTools;

// Builds the side panel hidden and appends it to MemoRow. Both lists get stretch 1, so they split
// the free height equally. The connections make up the panel's flow: a new word row refills the
// suggestions, and a double-click on a suggestion acts like Replace.
void TDescTools::BuildSpellPanel() {
    PanelSpell = Make<TPanel>(Layout5, QStringLiteral("PanelSpell"));
    PanelSpell->setStyleSheet(QStringLiteral("#PanelSpell { background: #f3f3f3; border-left: 1px solid #bbb; }"));
    PanelSpell->setFixedWidth(250);
    auto* col = new QVBoxLayout(PanelSpell);
    col->setContentsMargins(8, 6, 8, 8);
    auto* wordsLabel = Make<TLabel>(PanelSpell, QStringLiteral("LabelSpellWords"));
    wordsLabel->setText(QStringLiteral("Misspelt words"));
    col->addWidget(wordsLabel);
    ListBoxSpellWords = new QListWidget(PanelSpell);
    ListBoxSpellWords->setObjectName(QStringLiteral("ListBoxSpellWords"));
    col->addWidget(ListBoxSpellWords, 1);
    auto* suggLabel = Make<TLabel>(PanelSpell, QStringLiteral("LabelSpellSuggestions"));
    suggLabel->setText(QStringLiteral("Suggestions"));
    col->addWidget(suggLabel);
    ListBoxSpellSuggestions = new QListWidget(PanelSpell);
    ListBoxSpellSuggestions->setObjectName(QStringLiteral("ListBoxSpellSuggestions"));
    col->addWidget(ListBoxSpellSuggestions, 1);
    auto* buttons = new QHBoxLayout;
    ButtonSpellReplace = Make<TButton>(PanelSpell, QStringLiteral("ButtonSpellReplace"));
    ButtonSpellReplace->setText(QStringLiteral("Replace"));
    ButtonSpellSkip = Make<TButton>(PanelSpell, QStringLiteral("ButtonSpellSkip"));
    ButtonSpellSkip->setText(QStringLiteral("Skip"));
    ButtonSpellClose = Make<TButton>(PanelSpell, QStringLiteral("ButtonSpellClose"));
    ButtonSpellClose->setText(QStringLiteral("Close"));
    buttons->addWidget(ButtonSpellReplace);
    buttons->addWidget(ButtonSpellSkip);
    buttons->addWidget(ButtonSpellClose);
    col->addLayout(buttons);
    PanelSpell->hide();
    MemoRow->addWidget(PanelSpell);

    // SpellWordSelected checks the row itself, so a change to no row (-1), as when the list is
    // cleared, only empties the suggestions.
    connect(ListBoxSpellWords, &QListWidget::currentRowChanged, this, [this] { SpellWordSelected(); });
    connect(ListBoxSpellSuggestions, &QListWidget::itemDoubleClicked, this, [this] { SpellReplace(); });
    connect(ButtonSpellReplace, &QPushButton::clicked, this, [this] { SpellReplace(); });
    connect(ButtonSpellSkip, &QPushButton::clicked, this, [this] { SpellSkip(); });
    connect(ButtonSpellClose, &QPushButton::clicked, this, [this] { CloseSpellPanel(); });
}

// Starts a chain of two requests: this check, then the suggestion request in OnSpellChecked. Blank
// text sends nothing. The busy indicator stays up until OnSpellSuggested or a failed check hides
// it. The QPointer lets an answer that arrives after this object is gone be dropped.
void TDescTools::SpeedButton32Click() {
    if (!Memo2) return;
    const QString text = Memo2->toPlainText();
    if (text.trimmed().isEmpty()) return;
    // The thread reads the shared Settings, so the current service values are copied in before it
    // is created.
    ApplyServiceSettings();
    Form->ShowBusy(QStringLiteral("Loading ..."));
    QPointer<TDescTools> self(this);
    auto* t = new TDescToolsThread([self](TWorkerThread* w) { if (self) self->OnSpellChecked(w); }, Form);
    BelongsToPage(t, SpellScope, true);
    t->SpellCheck(text);
}

// A non-200 answer, or one without a session id, ends the chain here. The check's misspellings are
// captured by value for the second callback. The suggestion request sends SentText, the text the
// check was made on, so edits made meanwhile stay out of the session.
void TDescTools::OnSpellChecked(TWorkerThread* t) {
    const TRESTResponse& r = t->GetResponse();
    const QString answer = r.Content();
    const QString session = r.StatusCode == 200 ? ParseSessionId(answer) : QString();
    if (session.isEmpty()) {
        Form->HideBusy();
        Form->ShowMessageBar(QStringLiteral("alert"),
                             Text("spellfailed", QStringLiteral("The spell check is not available now.")));
        return;
    }
    const QList<Misspelling> fromCheck = ParseSuggestions(answer);
    const QString text = static_cast<TDescToolsThread*>(t)->SentText;
    QPointer<TDescTools> self(this);
    auto* next = new TDescToolsThread([self, fromCheck](TWorkerThread* w) {
        if (self) self->OnSpellSuggested(w, fromCheck);
    }, Form);
    BelongsToPage(next, SpellScope, false);
    next->SpellSuggest(session, text);
}

void TDescTools::OnSpellSuggested(TWorkerThread* t, const QList<Misspelling>& fromCheck) {
    Form->HideBusy();
    const TRESTResponse& r = t->GetResponse();
    if (r.StatusCode != 200) {
        Form->ShowMessageBar(QStringLiteral("alert"),
                             Text("spellfailed", QStringLiteral("The spell check is not available now.")));
        return;
    }
    // For a word both answers name, the suggestion answer's entry wins. For example, suggestions
    // [teh] and check [teh, recieve] give teh with its suggestions, then recieve from the check.
    QList<Misspelling> words = ParseSuggestions(r.Content());
    // Words the check answer named but the suggestion answer did not.
    for (const Misspelling& m : fromCheck) {
        bool known = false;
        for (const Misspelling& w : words) known = known || w.Word == m.Word;
        if (!known) words << m;
    }
    ShowSpellResult(words);
}

// Misspellings and the rows of ListBoxSpellWords stay index-parallel; each method here looks a
// word up by the list's current row. Selecting row 0 fires currentRowChanged, which fills the
// suggestions for the first word.
void TDescTools::ShowSpellResult(const QList<Misspelling>& words) {
    Misspellings = words;
    ListBoxSpellWords->clear();
    ListBoxSpellSuggestions->clear();
    if (words.isEmpty()) {
        PanelSpell->hide();
        Form->ShowTimedMessage(QStringLiteral("default"), Text("spellok", QStringLiteral("No spelling mistakes found.")), 4);
        return;
    }
    for (const Misspelling& m : words) ListBoxSpellWords->addItem(m.Word);
    PanelSpell->show();
    ListBoxSpellWords->setCurrentRow(0);
}

void TDescTools::SpellWordSelected() {
    ListBoxSpellSuggestions->clear();
    const int row = ListBoxSpellWords->currentRow();
    if (row < 0 || row >= Misspellings.size()) return;
    const Misspelling& m = Misspellings.at(row);
    ListBoxSpellSuggestions->addItems(m.Suggestions);
    if (!m.Suggestions.isEmpty()) ListBoxSpellSuggestions->setCurrentRow(0);
    // Replace is enabled only when the word has suggestions.
    ButtonSpellReplace->setEnabled(!m.Suggestions.isEmpty());
    // Show the word in its place in the description.
    if (Memo2) {
        // The cursor goes back to the start before FindNext, so the search does not begin where
        // the previous word left it.
        QTextCursor c = Memo2->textCursor();
        c.setPosition(0);
        Memo2->setTextCursor(c);
        FindNext(Memo2, m.Word, false);
    }
}

// Each input is checked again because the lists can change between clicks. The text is replaced
// only when ReplaceWord changed it. The word is then dropped as in a skip, so each word is offered
// once.
void TDescTools::SpellReplace() {
    const int row = ListBoxSpellWords->currentRow();
    QListWidgetItem* pick = ListBoxSpellSuggestions->currentItem();
    if (!Memo2 || row < 0 || row >= Misspellings.size() || !pick) return;
    const QString replaced = ReplaceWord(Memo2->toPlainText(), Misspellings.at(row).Word, pick->text());
    if (replaced != Memo2->toPlainText()) ReplaceMemoText(replaced);
    SpellSkip();
}

void TDescTools::SpellSkip() {
    const int row = ListBoxSpellWords->currentRow();
    if (row < 0 || row >= Misspellings.size()) return;
    // The entry and its list row go together to keep them parallel.
    Misspellings.removeAt(row);
    delete ListBoxSpellWords->takeItem(row);
    if (Misspellings.isEmpty()) {
        CloseSpellPanel();
        Form->ShowTimedMessage(QStringLiteral("default"), Text("spelldone", QStringLiteral("Spell check finished.")), 3);
        return;
    }
    // The same row number now holds the next word; past the end it falls back to the new last one.
    // With three words, skipping row 2 selects row 1, while skipping row 0 keeps row 0.
    // SpellWordSelected is called directly because setCurrentRow signals nothing when the row is
    // already current.
    ListBoxSpellWords->setCurrentRow(qMin(row, int(Misspellings.size()) - 1));
    SpellWordSelected();
}

// Each widget is checked for null, so this can run before BuildSpellPanel has created them.
void TDescTools::CloseSpellPanel() {
    if (PanelSpell) PanelSpell->hide();
    Misspellings.clear();
    if (ListBoxSpellWords) ListBoxSpellWords->clear();
    if (ListBoxSpellSuggestions) ListBoxSpellSuggestions->clear();
}
