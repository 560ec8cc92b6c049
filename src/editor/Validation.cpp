/*
 * Runs a page's input checks against its definition file. CheckConditions reads json/<page
 * key>.res through Paths::Resource, parses it with Validation::ParseDefinition, resolves "$"
 * titles through the form's message catalogue, finds each condition's control by object name and
 * passes it to CheckCondition in file order, stopping at the first failure. CheckCondition reads
 * the control's text by its exact class name, skips the condition when a named check box is
 * unchecked, runs Validation::TestText and on failure shows the message and moves the focus.
 */
#include "editor/Validation.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "app/Unit1.h"
#include "editor/ValidationRules.h"
#include "config/Paths.h"

namespace {

// The exact runtime class name, not inheritance: a subclass declaring its own Q_OBJECT name
// matches none of the class branches in this file.
QString ClassOf(const QObject* o) { return QString::fromLatin1(o->metaObject()->className()); }

// The text a condition looks at depends on the exact class of the control.
QString ControlText(QWidget* c) {
    const QString cls = ClassOf(c);
    if (cls == QLatin1String("TEdit") || cls == QLatin1String("TEditDesc")) {
        if (auto* e = qobject_cast<QLineEdit*>(c)) return e->text();
    } else if (cls == QLatin1String("TComboEdit")) {
        if (auto* cb = qobject_cast<QComboBox*>(c)) return cb->currentText();
    } else if (cls == QLatin1String("TMemo")) {
        if (auto* m = qobject_cast<QPlainTextEdit*>(c)) return m->toPlainText();
    }
    // Any other class gives empty text, which the length and character tests then judge.
    return QString();
}

// Focus the offending control: an edit with the caret after its text; a memo,
// an editable list or a titled edit with the caret before it; others keep the focus.
void FocusFailed(QWidget* c) {
    const QString cls = ClassOf(c);
    if (cls == QLatin1String("TEdit")) {
        auto* e = qobject_cast<QLineEdit*>(c);
        e->setFocus(Qt::OtherFocusReason);
        e->setCursorPosition(int(e->text().size()));
    } else if (cls == QLatin1String("TEditDesc")) {
        auto* e = qobject_cast<QLineEdit*>(c);
        e->setFocus(Qt::OtherFocusReason);
        e->setCursorPosition(0);
    } else if (cls == QLatin1String("TMemo")) {
        auto* m = qobject_cast<QPlainTextEdit*>(c);
        m->setFocus(Qt::OtherFocusReason);
        QTextCursor tc = m->textCursor();
        tc.movePosition(QTextCursor::Start);
        m->setTextCursor(tc);
    } else if (cls == QLatin1String("TComboEdit")) {
        auto* cb = qobject_cast<QComboBox*>(c);
        cb->setFocus(Qt::OtherFocusReason);
        if (cb->lineEdit()) cb->lineEdit()->setCursorPosition(0);
    }
}

} // namespace

bool CheckCondition(TForm1* form, QWidget* control, int min, int max, bool digitOnly, bool stringOnly,
                    bool emailOnly, const QStringList& ifChecked, const QString& title, bool hasIfChecked) {
    if (!control) return true;
    // A plain combo box with nothing selected fails before the check-box rule is looked at, and
    // the focus is not moved.
    if (ClassOf(control) == QLatin1String("TComboBox")) {
        auto* cb = qobject_cast<QComboBox*>(control);
        if (cb && cb->currentIndex() < 0) {
            form->ShowMessageBar(QStringLiteral("alert"), title + form->MessageText(QStringLiteral("CHECKCONDSELECTED")));
            return false;
        }
    }
    const QString text = ControlText(control);

    if (hasIfChecked) {
        for (const QString& name : ifChecked) {
            auto* box = form->findChild<QAbstractButton*>(name);
            // A box that cannot be found does not switch the condition off; only a found,
            // unchecked box does.
            if (box && !box->isChecked()) return true;
        }
    }

    Validation::Condition c;
    c.Min = min;
    c.Max = max;
    c.DigitOnly = digitOnly;
    c.StringOnly = stringOnly;
    c.EmailOnly = emailOnly;
    const Validation::Failure failure = Validation::TestText(c, text);
    if (failure == Validation::Failure::None) return true;
    const QString msg = Validation::FailureText(failure, c, title, [form](const QString& key) { return form->MessageText(key); });
    form->ShowMessageBar(QStringLiteral("alert"), msg);
    FocusFailed(control);
    return false;
}

bool CheckConditions(TForm1* form, const QString& pageKey) {
    // The previous message is hidden first, so a passing check leaves no old alert showing.
    form->HideGlobalMsg();
    QFile f(Paths::Resource(QStringLiteral("json/") + pageKey + QStringLiteral(".res")));
    QList<Validation::Condition> conds;
    Validation::LoadResult r = Validation::LoadResult::Unreadable;
    if (f.open(QIODevice::ReadOnly)) r = Validation::ParseDefinition(f.readAll(), &conds);
    if (r == Validation::LoadResult::Unreadable || r == Validation::LoadResult::Malformed) {
        // A broken definition must not let the page send unchecked input.
        form->ShowModalMessage(QStringLiteral("Incorrect path for the resource files, please reinstall APP"));
        return false;
    }
    // A definition with an empty conditions list also blocks the page, without any message.
    if (r == Validation::LoadResult::Empty) return false;

    for (const Validation::Condition& c : conds) {
        QString title = c.Title;
        // A title such as "$NAME" becomes the catalogue text for "NAME"; other titles are used as
        // written.
        if (title.startsWith(QLatin1Char('$'))) title = form->MessageText(title.mid(1));
        auto* control = form->findChild<QWidget*>(c.Object);
        if (!control) continue;  // a definition naming no control of this window checks nothing
        if (!CheckCondition(form, control, c.Min, c.Max, c.DigitOnly, c.StringOnly, c.EmailOnly, c.IfChecked, title,
                            c.HasIfChecked))
            return false;
    }
    return true;
}
