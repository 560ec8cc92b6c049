#pragma once
// The description tools of the ad editor: when the description memo Memo2 gets
// the focus it grows into a large editing area (Layout5) with a title (Panel12)
// and a tool bar (Panel2): find and replace (Panel21), translation
// (PanelTranslate, Tag 6), spell check (PanelSpell), the shortcut information
// text and the map tool. The text logic lives in maps/DescToolsCore.
//   DescTools.cpp           building, growing and shrinking, shortcuts, find and replace
//   DescToolsTranslate.cpp  the translation dialog and its request
//   DescToolsSpell.cpp      the spell check and the list of misspelt words
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include "maps/DescToolsCore.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPropertyAnimation;
class QVBoxLayout;
class QHBoxLayout;
class TForm1;
class TMapDialog;
class TWorkerThread;
class TPanel;
class TLayout;
class TEdit;
class TLabel;
class TButton;
class TSpeedButton;
class TComboBox;
class TCheckBox;

class TDescTools : public QObject {
    Q_OBJECT
public:
    TDescTools(TForm1* form, TMapDialog* maps);

    // --- controls (designer names) ---
    QPointer<QPlainTextEdit> Memo2;  // the editor's description (may be missing)
    TLayout* Layout5 = nullptr;      // the large editing area
    TPanel* Panel12 = nullptr;       // its title
    TPanel* Panel2 = nullptr;        // its tool bar
    TSpeedButton* SpeedButton30 = nullptr;  // close the large area
    TSpeedButton* SpeedButton31 = nullptr;  // not yet available
    TSpeedButton* SpeedButton32 = nullptr;  // spell check
    TSpeedButton* SpeedButton33 = nullptr;  // translation
    TSpeedButton* SpeedButton37 = nullptr;  // information text
    TSpeedButton* SpeedButton18 = nullptr;  // map and places
    TPanel* Panel21 = nullptr;       // find and replace bar
    TEdit* Edit6 = nullptr;          // search text
    TLayout* Layout6 = nullptr;      // replace row
    TEdit* Edit5 = nullptr;          // replacement
    TSpeedButton* SpeedButton39 = nullptr;  // replace
    TSpeedButton* SpeedButton38 = nullptr;  // replace all
    TSpeedButton* SpeedButton34 = nullptr;  // find previous
    TSpeedButton* SpeedButton35 = nullptr;  // find next
    TSpeedButton* SpeedButton36 = nullptr;  // close the bar
    TPanel* PanelTranslate = nullptr;
    TComboBox* ComboBox21 = nullptr;  // source language
    TComboBox* ComboBox22 = nullptr;  // target language
    TCheckBox* CheckBox22 = nullptr;  // detect the source language
    TButton* Button20 = nullptr;      // translate
    TPanel* PanelSpell = nullptr;     // misspelt words and their suggestions
    QListWidget* ListBoxSpellWords = nullptr;
    QListWidget* ListBoxSpellSuggestions = nullptr;
    TButton* ButtonSpellReplace = nullptr;
    TButton* ButtonSpellSkip = nullptr;
    TButton* ButtonSpellClose = nullptr;

    // Language codes of the translation dialog (line i of ccodes.res), loaded
    // while the dialog is open.
    QStringList LanguageCodes;
    // Misspelt words still to be looked at.
    QList<DescTools::Misspelling> Misspellings;

    bool Grown() const;   // the large area is shown with its tool bar
    bool Animating() const;

    // --- handlers ---
    void Memo2Enter();
    void FloatAnimation10Finish();
    void SpeedButton30Click();
    void Memo2KeyUp(int key, Qt::KeyboardModifiers mods);
    static bool IsShortcut(int key);           // F, R, L, T, E with Ctrl
    void LeaveDescription(bool backwards);     // Tab / Shift+Tab in the description
    bool FindNext(QPlainTextEdit* memo, const QString& text, bool focus);
    bool FindPrevious(QPlainTextEdit* memo, const QString& text, bool focus);
    void ShowFindBar(bool withReplace);
    void SpeedButton35Click(bool clicked = true);
    void SpeedButton34Click();
    void Edit6KeyDown(int key);
    void SpeedButton38Click();
    void SpeedButton36Click();
    void SpeedButton39Click();
    void Edit5KeyDown(int key);
    void DeleteCaretLine();
    void SpeedButton31Click();
    void SpeedButton37Click();

    void SpeedButton33Click();
    void CheckBox22Change();
    void ComboBox22KeyDown(TComboBox* box, QChar ch);
    void Button20Click();
    void OnTranslated(TWorkerThread* t);
    void CloseTranslateDialog();

    void SpeedButton32Click();
    void OnSpellChecked(TWorkerThread* t);
    void OnSpellSuggested(TWorkerThread* t, const QList<DescTools::Misspelling>& fromCheck);
    void ShowSpellResult(const QList<DescTools::Misspelling>& words);
    void SpellWordSelected();
    void SpellReplace();
    void SpellSkip();
    void CloseSpellPanel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TForm1* Form;
    TMapDialog* Maps;
    QWidget* MemoPlaceholder = nullptr;   // keeps Memo2's place in the page while it is in Layout5
    QWidget* MemoHome = nullptr;          // Memo2's parent in the page
    QRect MemoHomeGeometry;
    QRect SmallRect;                      // where the area grows from (Memo2 in the page)
    QHBoxLayout* MemoRow = nullptr;
    QPropertyAnimation* AreaAnimation = nullptr;
    bool Shrinking = false;
    QPointer<QWidget> FocusAfterShrink;   // Shift+Tab: the field before the description
    QList<QPair<QWidget*, QLabel*>> Hints;

    void BuildArea();
    void BuildFindBar(QVBoxLayout* column);
    void BuildTranslateDialog();
    void BuildSpellPanel();
    void AttachMemo();
    void MoveMemoIntoArea();
    void MoveMemoBack();
    void FinishShrink();
    QRect GrownRect() const;
    QWidget* AreaHost() const;
    void ReplaceMemoText(const QString& text);
    void ApplyServiceSettings();
    QString Text(const char* key, const QString& fallback) const;
};
