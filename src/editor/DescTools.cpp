/*
 * Turns the description memo into a large editing area and back, and runs the find, replace,
 * shortcut and information tools of that area. The constructor builds the hidden area (title, tool
 * bar, find bar, memo row) and installs this object as event filter on the memo, the find edits
 * and the tool buttons. A focus on the small memo queues Memo2Enter, which lends the memo to the
 * area while a placeholder holds its place in the page, then animates the area's geometry from the
 * memo's rectangle to GrownRect(). The same animation runs backwards on close, and its finished
 * signal picks the ending by the Shrinking flag. MemoPlaceholder being set marks the memo as lent
 * out, and FocusAfterShrink carries a Shift+Tab target across the shrink.
 */
#include "editor/DescTools.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

#include "app/Unit1.h"
#include "maps/MapDialog.h"

using namespace DescTools;

namespace {
// Wanted place and size of the grown area in the host's coordinates; GrownRect() clips it to the
// host.
const QRect kGrownRect(50, 95, 945, 615);
const int kAnimationMs = 200;
} // namespace

// Memo2 is looked up before BuildArea because AreaHost() walks up from the memo's parents to find
// the page the area must cover. The close hook is registered under 6, the Tag of the translation
// panel.
TDescTools::TDescTools(TForm1* form, TMapDialog* maps) : QObject(form), Form(form), Maps(maps) {
    Memo2 = Form->Ctl<QPlainTextEdit>(QStringLiteral("Memo2"));
    BuildArea();
    BuildTranslateDialog();
    BuildSpellPanel();
    AttachMemo();
    Form->CloseDescriptionEditor = [this] { SpeedButton30Click(); };
    Form->DialogCloseHooks.insert(6, [this] {
        CloseTranslateDialog();
        return true;
    });
}

// A message the form has no text for (empty result) falls back to the given default.
QString TDescTools::Text(const char* key, const QString& fallback) const {
    const QString t = Form->MessageText(QString::fromLatin1(key));
    return t.isEmpty() ? fallback : t;
}

// Panel2 is shown only when the grow animation ends and is hidden first thing on close, so this is
// false during both animations; Animating() covers those.
bool TDescTools::Grown() const { return Panel2 && !Panel2->isHidden(); }

bool TDescTools::Animating() const { return AreaAnimation && AreaAnimation->state() == QAbstractAnimation::Running; }

QWidget* TDescTools::AreaHost() const {
    // The page that holds the memo, so the area covers the editor page.
    for (QWidget* w = Memo2 ? Memo2->parentWidget() : nullptr; w; w = w->parentWidget())
        if (qobject_cast<TTabItem*>(w)) return w;
    // Used when the memo is missing or sits in no TTabItem; the form itself is the last resort.
    if (QWidget* page = Form->Page(5)) return page;
    return Form;
}

// Example: a host of 800x500 gives room (8,8)-(791,491); clipped, the wanted rect becomes
// (50,95)-(791,491), 742x397, which is kept. A host of 300x250 gives a width of 242, under 300, so
// the whole room is used instead.
QRect TDescTools::GrownRect() const {
    const QRect room = AreaHost()->rect().adjusted(8, 8, -8, -8);
    const QRect r = kGrownRect.intersected(room);
    return r.width() >= 300 && r.height() >= 200 ? r : room;
}

void TDescTools::BuildArea() {
    QWidget* host = AreaHost();
    Layout5 = Make<TLayout>(host, QStringLiteral("Layout5"));
    // The area lies over the page's other controls, so it paints its own background instead of
    // letting them show through.
    Layout5->setAutoFillBackground(true);
    Layout5->hide();
    auto* column = new QVBoxLayout(Layout5);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    Panel12 = Make<TPanel>(Layout5, QStringLiteral("Panel12"));
    Panel12->setStyleSheet(QStringLiteral("#Panel12 { background: #2f5d8a; } QLabel { color: white; font-weight: bold; }"));
    Panel12->setFixedHeight(30);
    auto* titleRow = new QHBoxLayout(Panel12);
    titleRow->setContentsMargins(10, 2, 10, 2);
    auto* title = Make<TLabel>(Panel12, QStringLiteral("LabelDescTitle"));
    title->setText(QStringLiteral("Description"));
    titleRow->addWidget(title);
    // The title and the tool bar stay hidden until the grow animation finishes
    // (FloatAnimation10Finish).
    Panel12->hide();
    column->addWidget(Panel12);

    Panel2 = Make<TPanel>(Layout5, QStringLiteral("Panel2"));
    Panel2->setStyleSheet(QStringLiteral("#Panel2 { background: #e9eef3; }"));
    Panel2->setFixedHeight(36);
    auto* bar = new QHBoxLayout(Panel2);
    bar->setContentsMargins(6, 2, 6, 2);
    struct ToolDef {
        TSpeedButton** button;
        const char* name;
        const char* caption;
        const char* hint;
        const char* hintText;
    };
    // Each entry fills a member pointer and pairs the button with a hint label. The labels are
    // children of Layout5, not of the bar, so they can be placed below it.
    const ToolDef tools[] = {
        {&SpeedButton33, "SpeedButton33", "Translate", "Label16", "Translate the description (Ctrl+T)"},
        {&SpeedButton32, "SpeedButton32", "Spelling", "Label15", "Spell check (Ctrl+E)"},
        {&SpeedButton31, "SpeedButton31", "Format", "Label13", "Text formatting"},
        {&SpeedButton18, "SpeedButton18", "Map", "Label14", "Map picture and nearby places"},
        {&SpeedButton37, "SpeedButton37", "Info", "Label26", "Keyboard shortcuts of the editor"},
        {&SpeedButton30, "SpeedButton30", "Close", "Label10", "Close the large editor (Esc)"},
    };
    for (const ToolDef& d : tools) {
        auto* b = Make<TSpeedButton>(Panel2, QString::fromLatin1(d.name));
        b->setText(QString::fromLatin1(d.caption));
        b->setAutoRaise(true);
        b->setMinimumHeight(30);
        // The stretch before the close button pushes it to the right end of the bar.
        if (d.button == &SpeedButton30) bar->addStretch(1);
        bar->addWidget(b);
        *d.button = b;
        auto* hint = Make<TLabel>(Layout5, QString::fromLatin1(d.hint));
        hint->setText(QString::fromLatin1(d.hintText));
        hint->setStyleSheet(QStringLiteral("background: #333; color: white; padding: 3px 6px; border-radius: 3px;"));
        hint->hide();
        b->installEventFilter(this);
        // eventFilter uses these pairs to show and place hints; closing the area hides them all.
        Hints.append({b, hint});
    }
    Panel2->hide();
    column->addWidget(Panel2);

    connect(SpeedButton30, &QToolButton::clicked, this, [this] { SpeedButton30Click(); });
    connect(SpeedButton31, &QToolButton::clicked, this, [this] { SpeedButton31Click(); });
    connect(SpeedButton32, &QToolButton::clicked, this, [this] { SpeedButton32Click(); });
    connect(SpeedButton33, &QToolButton::clicked, this, [this] { SpeedButton33Click(); });
    connect(SpeedButton37, &QToolButton::clicked, this, [this] { SpeedButton37Click(); });
    connect(SpeedButton18, &QToolButton::clicked, this, [this] { Maps->SpeedButton23Click(); });

    BuildFindBar(column);

    MemoRow = new QHBoxLayout;
    MemoRow->setSpacing(4);
    // Stretch 1 gives the memo row all height the bars leave over; MoveMemoIntoArea puts Memo2 at
    // its front.
    column->addLayout(MemoRow, 1);

    // One animation on Layout5's geometry serves both directions; Shrinking, set before each
    // start, tells the finished handler which ending to run.
    AreaAnimation = new QPropertyAnimation(Layout5, "geometry", this);
    AreaAnimation->setDuration(kAnimationMs);
    connect(AreaAnimation, &QAbstractAnimation::finished, this, [this] {
        if (Shrinking) FinishShrink();
        else FloatAnimation10Finish();
    });
}

void TDescTools::BuildFindBar(QVBoxLayout* column) {
    Panel21 = Make<TPanel>(Layout5, QStringLiteral("Panel21"));
    Panel21->setStyleSheet(QStringLiteral("#Panel21 { background: #f4f4d8; }"));
    Panel21->setFixedHeight(36);
    auto* row = new QHBoxLayout(Panel21);
    row->setContentsMargins(6, 2, 6, 2);
    auto* findLabel = Make<TLabel>(Panel21, QStringLiteral("LabelFind21"));
    findLabel->setText(QStringLiteral("Cautare:"));
    row->addWidget(findLabel);
    Edit6 = Make<TEdit>(Panel21, QStringLiteral("Edit6"));
    row->addWidget(Edit6, 1);
    SpeedButton34 = Make<TSpeedButton>(Panel21, QStringLiteral("SpeedButton34"));
    SpeedButton34->setText(QStringLiteral("<"));
    row->addWidget(SpeedButton34);
    SpeedButton35 = Make<TSpeedButton>(Panel21, QStringLiteral("SpeedButton35"));
    SpeedButton35->setText(QStringLiteral(">"));
    row->addWidget(SpeedButton35);

    Layout6 = Make<TLayout>(Panel21, QStringLiteral("Layout6"));
    auto* replaceRow = new QHBoxLayout(Layout6);
    replaceRow->setContentsMargins(8, 0, 0, 0);
    auto* replaceLabel = Make<TLabel>(Layout6, QStringLiteral("LabelReplace21"));
    replaceLabel->setText(QStringLiteral("Inlocuire:"));
    replaceRow->addWidget(replaceLabel);
    Edit5 = Make<TEdit>(Layout6, QStringLiteral("Edit5"));
    replaceRow->addWidget(Edit5, 1);
    SpeedButton39 = Make<TSpeedButton>(Layout6, QStringLiteral("SpeedButton39"));
    SpeedButton39->setText(QStringLiteral("Replace"));
    replaceRow->addWidget(SpeedButton39);
    SpeedButton38 = Make<TSpeedButton>(Layout6, QStringLiteral("SpeedButton38"));
    SpeedButton38->setText(QStringLiteral("Replace All"));
    replaceRow->addWidget(SpeedButton38);
    // The replace row is toggled by ShowFindBar: hidden for Ctrl+F, shown for Ctrl+R.
    row->addWidget(Layout6, 2);

    SpeedButton36 = Make<TSpeedButton>(Panel21, QStringLiteral("SpeedButton36"));
    SpeedButton36->setText(QStringLiteral("X"));
    row->addWidget(SpeedButton36);
    Panel21->hide();
    column->addWidget(Panel21);

    connect(SpeedButton35, &QToolButton::clicked, this, [this] { SpeedButton35Click(true); });
    connect(SpeedButton34, &QToolButton::clicked, this, [this] { SpeedButton34Click(); });
    connect(SpeedButton38, &QToolButton::clicked, this, [this] { SpeedButton38Click(); });
    connect(SpeedButton36, &QToolButton::clicked, this, [this] { SpeedButton36Click(); });
    connect(SpeedButton39, &QToolButton::clicked, this, [this] { SpeedButton39Click(); });
    // Filtered so Return and Escape in either edit work the bar instead of reaching the edit.
    Edit6->installEventFilter(this);
    Edit5->installEventFilter(this);
}

void TDescTools::AttachMemo() {
    if (!Memo2) return;
    Memo2->installEventFilter(this);
}

bool TDescTools::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (Memo2 && watched == Memo2.data()) {
        // Growing is queued with a zero timer, so the memo is reparented after this focus event
        // has returned rather than inside it.
        if (type == QEvent::FocusIn && !Grown() && !Animating())
            QTimer::singleShot(0, this, [this] { Memo2Enter(); });
        else if (type == QEvent::KeyPress) {
            // The shortcuts act when pressed, so releasing Ctrl first keeps them.
            auto* k = static_cast<QKeyEvent*>(event);
            // Returning true keeps Ctrl+F, R, L, T and E from reaching the memo itself.
            if ((k->modifiers() & Qt::ControlModifier) && IsShortcut(k->key())) {
                Memo2KeyUp(k->key(), k->modifiers());
                return true;
            }
            // Tab leaves the description for the next field (the price),
            // Shift+Tab for the one before it; the large area closes.
            const Qt::KeyboardModifiers mods = k->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
            if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && mods == Qt::NoModifier) {
                const bool back = k->key() == Qt::Key_Backtab || (k->modifiers() & Qt::ShiftModifier);
                LeaveDescription(back);
                return true;
            }
        }
        // Every other memo event reaches the memo, and the hint and combo checks below are skipped
        // for it.
        return false;
    }
    // Return in the search box finds the next match; in the replacement box it replaces and finds
    // the next.
    if ((watched == Edit6 || watched == Edit5) && type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == Edit6) Edit6KeyDown(key);
            else Edit5KeyDown(key);
            return true;
        }
        if (key == Qt::Key_Escape) {
            SpeedButton36Click();
            return true;
        }
    }
    if ((watched == Edit6 || watched == Edit5) && type == QEvent::KeyRelease &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        event->accept();  // the bar is closed; the large editor stays
        return true;
    }
    // Not consumed: the buttons still receive their Enter and Leave.
    if (type == QEvent::Enter || type == QEvent::Leave) {
        for (const auto& h : Hints) {
            if (h.first != watched) continue;
            if (type == QEvent::Enter) {
                h.second->adjustSize();
                const QPoint below = h.first->mapTo(Layout5, QPoint(0, h.first->height() + 2));
                // The hint goes 2 pixels below its button; x is clamped to keep it inside the
                // area. Example: an area 600 wide, a hint 150 wide and a button at x 520 give x
                // 450.
                h.second->move(qBound(0, below.x(), qMax(0, Layout5->width() - h.second->width())), below.y());
                h.second->show();
                h.second->raise();
            } else {
                h.second->hide();
            }
        }
    }
    // A single typed letter or digit in a language list goes to ComboBox22KeyDown and is consumed;
    // other keys reach the list.
    if (watched == ComboBox21 || watched == ComboBox22) {
        if (type == QEvent::KeyPress) {
            const QString typed = static_cast<QKeyEvent*>(event)->text();
            if (typed.size() == 1 && typed.at(0).isLetterOrNumber()) {
                ComboBox22KeyDown(static_cast<TComboBox*>(watched), typed.at(0));
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

// --- growing and shrinking -------------------------------------------------

void TDescTools::MoveMemoIntoArea() {
    MemoHome = Memo2->parentWidget();
    MemoHomeGeometry = Memo2->geometry();
    MemoPlaceholder = new QWidget(MemoHome);
    MemoPlaceholder->setObjectName(QStringLiteral("Memo2Place"));
    // The placeholder copies the memo's size policy and limits, so the page layout keeps the same
    // room while the memo is away.
    MemoPlaceholder->setSizePolicy(Memo2->sizePolicy());
    MemoPlaceholder->setMinimumSize(Memo2->minimumSize());
    MemoPlaceholder->setMaximumSize(Memo2->maximumSize());
    MemoPlaceholder->setGeometry(MemoHomeGeometry);
    bool inLayout = false;
    if (MemoHome && MemoHome->layout()) {
        // replaceWidget hands back the old layout item, which is deleted here; a null result means
        // the layout did not manage Memo2, and the placeholder then only gets its geometry.
        if (QLayoutItem* old = MemoHome->layout()->replaceWidget(Memo2, MemoPlaceholder)) {
            delete old;
            inLayout = true;
        }
    }
    // Stored on the placeholder so MoveMemoBack knows whether to swap in the layout or restore
    // geometry.
    MemoPlaceholder->setProperty("inLayout", inLayout);
    MemoPlaceholder->show();
    MemoRow->insertWidget(0, Memo2, 1);
    Memo2->show();
}

void TDescTools::MoveMemoBack() {
    // Without a placeholder the memo is not lent out, so a repeated or early call does nothing.
    if (!Memo2 || !MemoPlaceholder) return;
    MemoRow->removeWidget(Memo2);
    const bool inLayout = MemoPlaceholder->property("inLayout").toBool();
    // Qt hides a widget when its parent changes, hence the show() after the swap.
    Memo2->setParent(MemoHome);
    if (inLayout && MemoHome && MemoHome->layout()) {
        if (QLayoutItem* old = MemoHome->layout()->replaceWidget(MemoPlaceholder, Memo2)) delete old;
    } else {
        Memo2->setGeometry(MemoHomeGeometry);
    }
    Memo2->show();
    // Clearing the pointer marks the memo as back home, which lets Memo2Enter grow again.
    delete MemoPlaceholder;
    MemoPlaceholder = nullptr;
}

void TDescTools::Memo2Enter() {
    // Nothing happens while grown, animating, or while the memo is still in the area.
    if (!Memo2 || Grown() || Animating() || MemoPlaceholder) return;
    QWidget* host = AreaHost();
    Memo2->setProperty("StyleLookup", QStringLiteral("Memo2Style1"));
    Memo2->setStyleSheet(QStringLiteral("QPlainTextEdit { font-size: 14px; background: #fffef6; }"));
    // The memo's rectangle in host coordinates, taken before the move; the area starts there, so
    // it seems to grow out of the memo.
    SmallRect = QRect(Memo2->mapTo(host, QPoint(0, 0)), Memo2->size());
    MoveMemoIntoArea();
    Layout5->setGeometry(SmallRect);
    Layout5->show();
    Layout5->raise();
    if (QWidget* clear = Form->Ctl(QStringLiteral("SpeedButtonClearF"))) clear->hide();
    Shrinking = false;
    // Stopped first so a running shrink or grow is replaced by this one from the small rectangle.
    AreaAnimation->stop();
    AreaAnimation->setStartValue(SmallRect);
    AreaAnimation->setEndValue(GrownRect());
    AreaAnimation->start();
    Memo2->setFocus();
}

void TDescTools::FloatAnimation10Finish() {
    // Showing Panel2 is what makes Grown() true.
    Panel2->show();
    Panel12->show();
    Panel2->raise();
    if (Memo2) Memo2->setFocus();
}

void TDescTools::SpeedButton30Click() {
    // Ignored when the area is hidden or already shrinking, so repeated Escape or clicks start one
    // shrink.
    if (Layout5->isHidden() || Shrinking) return;
    Panel2->hide();
    Panel12->hide();
    Panel21->hide();
    CloseSpellPanel();
    for (const auto& h : Hints) h.second->hide();
    // Recomputed from the placeholder, so the area shrinks to where the memo's place is now, even
    // if the page was laid out anew while grown.
    if (MemoPlaceholder) SmallRect = QRect(MemoPlaceholder->mapTo(AreaHost(), QPoint(0, 0)), MemoPlaceholder->size());
    Shrinking = true;
    AreaAnimation->stop();
    AreaAnimation->setStartValue(Layout5->geometry());
    AreaAnimation->setEndValue(SmallRect);
    AreaAnimation->start();
}

void TDescTools::FinishShrink() {
    // The memo goes home before the area is hidden, so it is never hidden together with it.
    MoveMemoBack();
    Layout5->hide();
    Shrinking = false;
    if (Memo2) {
        Memo2->setProperty("StyleLookup", QString());
        Memo2->setStyleSheet(QString());
    }
    if (QWidget* clear = Form->Ctl(QStringLiteral("SpeedButtonClearF"))) clear->show();
    // Reset before use, so a target from Shift+Tab never carries over to a later close. Without
    // one, focus goes to the price field CEdit6.
    QWidget* next = FocusAfterShrink;
    FocusAfterShrink = nullptr;
    if (next && next->isVisible()) next->setFocus();
    else if (QWidget* price = Form->Ctl(QStringLiteral("CEdit6"))) price->setFocus();
    else if (Memo2) Memo2->clearFocus();
}

// --- shortcuts ---------------------------------------------------------------

bool TDescTools::IsShortcut(int key) {
    return key == Qt::Key_F || key == Qt::Key_R || key == Qt::Key_L || key == Qt::Key_T || key == Qt::Key_E;
}

void TDescTools::LeaveDescription(bool backwards) {
    QWidget* next = nullptr;
    if (backwards) {
        // The field before the description in the page's tab order.
        QWidget* from = MemoPlaceholder ? MemoPlaceholder : static_cast<QWidget*>(Memo2.data());
        // While the memo is lent out, its own place in the focus chain is inside the area, so the
        // walk starts at the placeholder. It skips the memo and everything in the area, takes the
        // first visible, enabled, tab-focusable widget, and stops if it comes back to its start.
        for (QWidget* w = from ? from->previousInFocusChain() : nullptr; w && w != from; w = w->previousInFocusChain()) {
            if (w == Memo2.data() || Layout5->isAncestorOf(w)) continue;
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
                next = w;
                break;
            }
        }
    }
    // While grown or growing, the target is kept and applied by FinishShrink; forward Tab leaves
    // it null, which ends on the price field.
    if (Grown() || Animating()) {
        FocusAfterShrink = next;
        SpeedButton30Click();
    } else if (next) {
        next->setFocus(Qt::BacktabFocusReason);
    } else if (QWidget* price = Form->Ctl(QStringLiteral("CEdit6"))) {
        price->setFocus(Qt::TabFocusReason);
    }
}

// Called from eventFilter on key press, not release.
void TDescTools::Memo2KeyUp(int key, Qt::KeyboardModifiers mods) {
    if (!(mods & Qt::ControlModifier)) return;
    switch (key) {
    case Qt::Key_F: ShowFindBar(false); break;
    case Qt::Key_R: ShowFindBar(true); break;
    case Qt::Key_L: DeleteCaretLine(); break;
    case Qt::Key_T: SpeedButton33Click(); break;
    case Qt::Key_E: SpeedButton32Click(); break;
    default: break;
    }
}

void TDescTools::ShowFindBar(bool withReplace) {
    // A second Ctrl+F or Ctrl+R closes the bar whatever mode it was opened in.
    if (!Panel21->isHidden()) {
        Panel21->hide();
        return;
    }
    Layout6->setVisible(withReplace);
    Panel21->show();
    // The search box starts with the memo's selected text, all selected so typing replaces it.
    if (Memo2) Edit6->setText(Memo2->textCursor().selectedText());
    Edit6->setFocus();
    Edit6->selectAll();
}

void TDescTools::DeleteCaretLine() {
    if (!Memo2) return;
    QTextCursor c = Memo2->textCursor();
    int from = 0, to = 0;
    // LineSpan gives the bounds of the caret's line in the plain text; the whole span goes in one
    // edit.
    LineSpan(Memo2->toPlainText(), c.position(), from, to);
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    c.removeSelectedText();  // one undo step
    Memo2->setTextCursor(c);
}

// --- find and replace --------------------------------------------------------

bool TDescTools::FindNext(QPlainTextEdit* memo, const QString& text, bool focus) {
    if (!memo) return false;
    QTextCursor c = memo->textCursor();
    bool wrapped = false;
    // The search starts from the current selection, passed as start and length, so repeated calls
    // step past the match already selected.
    const int at = FindNextIn(memo->toPlainText(), text, c.selectionStart(), c.selectionEnd() - c.selectionStart(),
                              &wrapped);
    // On a wrap the view and caret go back to the start, even when nothing is found after it.
    if (wrapped) {
        memo->verticalScrollBar()->setValue(0);
        c.setPosition(0);
        memo->setTextCursor(c);
    }
    if (at < 0) return false;
    c.setPosition(at);
    c.setPosition(at + int(text.size()), QTextCursor::KeepAnchor);
    memo->setTextCursor(c);
    if (focus) memo->setFocus();
    return true;
}

bool TDescTools::FindPrevious(QPlainTextEdit* memo, const QString& text, bool focus) {
    if (!memo) return false;
    QTextCursor c = memo->textCursor();
    // Searches backwards from the start of the current selection.
    const int at = FindPrevIn(memo->toPlainText(), text, c.selectionStart());
    if (at < 0) return false;
    c.setPosition(at);
    c.setPosition(at + int(text.size()), QTextCursor::KeepAnchor);
    memo->setTextCursor(c);
    if (focus) memo->setFocus();
    return true;
}

void TDescTools::SpeedButton35Click(bool clicked) {
    // The flag decides whether the memo takes the focus: Enter in the search box passes false, so
    // focus stays there and Enter can be pressed again.
    if (!FindNext(Memo2, Edit6->text(), clicked)) Form->ShowModalMessage(Text("descnotfound", QStringLiteral("not found")));
}

void TDescTools::SpeedButton34Click() {
    if (!FindPrevious(Memo2, Edit6->text(), true)) Form->ShowModalMessage(Text("descnotfound", QStringLiteral("not found")));
}

void TDescTools::Edit6KeyDown(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) SpeedButton35Click(false);
}

void TDescTools::ReplaceMemoText(const QString& text) {
    if (!Memo2) return;
    QTextCursor c(Memo2->document());
    c.select(QTextCursor::Document);
    c.insertText(text);  // one undo step, unlike setPlainText
}

void TDescTools::SpeedButton38Click() {
    // An empty search text does nothing.
    if (!Memo2 || Edit6->text().isEmpty()) return;
    int count = 0;
    const QString replaced = ReplaceAllIgnoreCase(Memo2->toPlainText(), Edit6->text(), Edit5->text(), &count);
    // With no match the memo's text and undo history stay untouched.
    if (count == 0) {
        Form->ShowModalMessage(Text("descnotfound", QStringLiteral("not found")));
        return;
    }
    ReplaceMemoText(replaced);
    // The message text may use %d or %1 for the count; e.g. 3 replacements turn "Replaced: %d"
    // into "Replaced: 3".
    Form->ShowTimedMessage(QStringLiteral("default"),
                           Text("descreplaced", QStringLiteral("Replaced: %d"))
                               .replace(QStringLiteral("%d"), QString::number(count))
                               .replace(QStringLiteral("%1"), QString::number(count)),
                           3);
}

void TDescTools::SpeedButton36Click() {
    Panel21->hide();
    if (Memo2) Memo2->setFocus();
}

// The current match (selected, same case) is replaced, then the next one is looked for.
void TDescTools::SpeedButton39Click() {
    if (!Memo2 || Edit6->text().isEmpty()) return;
    QTextCursor c = Memo2->textCursor();
    // Only a selection equal to the search text, same case, is replaced; without one the first
    // press just finds the next match.
    if (c.hasSelection() && c.selectedText() == Edit6->text()) {
        c.insertText(Edit5->text());
        Memo2->setTextCursor(c);
    }
    if (!FindNext(Memo2, Edit6->text(), false)) Form->ShowModalMessage(Text("descnotfound", QStringLiteral("not found")));
}

void TDescTools::Edit5KeyDown(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) SpeedButton39Click();
}

void TDescTools::SpeedButton31Click() {
    // The format button only shows this message.
    Form->ShowModalMessage(Text("descnotimpl", QStringLiteral("functie in curs de implementare")));
}

void TDescTools::SpeedButton37Click() {
    QString info = Form->MessageText(QStringLiteral("InfoTxtEditor"));
    // The information text stores line breaks as the literal sequence "#13#10", turned here into
    // newlines.
    info.replace(QStringLiteral("#13#10"), QStringLiteral("\n"));
    Form->ShowModalMessage(info);
}
