/*
 * Builds the shared layout pieces of the account pages: a hover callback through an event filter,
 * edit rows indented by TitleRoom, captioned rows that line up with those edits, and a fixed-width
 * column centred on a page. Callers take a column from CentredColumn first and then add their rows
 * to it with AddEditDesc and AddTitled.
 */
#include "account/AccountUi.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

#include "app/Controls.h"
#include "editor/EditDesc.h"

namespace AccountUi {
namespace {
class HoverFilter : public QObject {
public:
    // The filter is parented to the widget, so it is deleted together with it.
    HoverFilter(QWidget* w, std::function<void(bool)> f) : QObject(w), F(std::move(f)) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Enter) F(true);
        else if (e->type() == QEvent::Leave) F(false);
        // Returning false passes every event on, so the widget still gets its own enter and leave
        // events.
        return false;
    }
    std::function<void(bool)> F;
};
} // namespace

void OnHover(QWidget* w, std::function<void(bool)> f) {
    w->setAttribute(Qt::WA_Hover);
    w->installEventFilter(new HoverFilter(w, std::move(f)));
}

QWidget* AddEditDesc(QWidget* parent, QVBoxLayout* col, const QString& name, bool password) {
    auto* e = new TEditDesc(parent, name);
    e->setMinimumHeight(30);
    if (password) e->setEchoMode(QLineEdit::Password);
    auto* row = new QHBoxLayout;
    row->addSpacing(TitleRoom);
    row->addWidget(e, 1);
    col->addLayout(row);
    col->addSpacing(22);  // room for the description line under the edit
    return e;
}

void AddTitled(QWidget* parent, QVBoxLayout* col, QWidget* w, const QString& labelName, const QString& caption) {
    auto* l = Make<TLabel>(parent, labelName);
    l->setText(caption);
    l->setFixedWidth(170);
    auto* row = new QHBoxLayout;
    // With TitleRoom at 200 this gives a left margin of 10, the 170-wide label, then spacing of
    // 20, so the field starts at 200, in line with AddEditDesc's edits.
    row->setContentsMargins(TitleRoom - 190, 0, 0, 0);  // in line with the edits' titles
    row->setSpacing(TitleRoom - 170 - (TitleRoom - 190));
    row->addWidget(l);
    row->addWidget(w, 1);
    col->addLayout(row);
}

QVBoxLayout* CentredColumn(QWidget* page, int width, const QString& name) {
    auto* outer = qobject_cast<QVBoxLayout*>(page->layout());
    if (!outer) outer = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    auto* col = Make<TLayout>(page, name);
    col->setFixedWidth(width);
    auto* lay = new QVBoxLayout(col);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(10);
    row->addStretch(1);
    row->addWidget(col);
    row->addStretch(1);
    // Stretch 1 above and 2 below puts the column a third of the way down the spare height; a
    // vertical layout the page already has is reused.
    outer->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(2);
    return lay;
}

} // namespace AccountUi
