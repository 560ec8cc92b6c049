// Category and subcategory, the category's optional-fields form and the
// location search.
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QTimer>

#include "api/LocationThread.h"
#include "api/PlugThread.h"
#include "app/Globals.h"
#include "app/Unit1.h"
#include "editor/EditDesc.h"
#include "editor/EditorCore.h"
#include "editor/EditorPage.h"
#include "editor/OptionalsText.h"
#include "editor/VertScrollBox1.h"
#include "editor/VertScrollBox2.h"

// Refills the subcategory box for the chosen category. No selection counts as category 0, which
// hides the box and leaves it empty. Both the clearing and the refilling run under a
// QSignalBlocker, so ComboBox3Change does not fire for each added or removed item.
void TEditorPage::ComboBox2Change() {
    {
        const QSignalBlocker b(ComboBox3);
        ComboBox3->clear();
    }
    const int cat = ComboBox2->currentIndex() >= 0 ? ComboBox2->currentData().toInt() : 0;
    ComboBox3->setVisible(cat > 0);
    if (cat <= 0) return;
    {
        const QSignalBlocker b(ComboBox3);
        for (const Categories::SubItem& s : Categories::SubcategoriesOf(cat)) {
            const QString text = Form->MessageText(s.key);
            ComboBox3->addItem(text.isEmpty() ? s.key : text, s.tag);
            // Each item carries its tag as the current data and its message key under Qt::UserRole
            // + 1. A key with no catalogue text is shown as the key itself.
            ComboBox3->setItemData(ComboBox3->count() - 1, s.key, Qt::UserRole + 1);
        }
        // The index is left at -1 inside the blocker, so setting it to 0 after the block is a real
        // change and fires ComboBox3Change exactly once.
        ComboBox3->setCurrentIndex(-1);
    }
    if (ComboBox3->count() > 0) ComboBox3->setCurrentIndex(0);  // runs ComboBox3Change
}

void TEditorPage::ComboBox3Change() {
    // Both boxes must hold a choice, because the category key comes from ComboBox2's current data.
    if (ComboBox3->currentIndex() < 0 || ComboBox2->currentIndex() < 0) return;
    const QString category = Categories::CategoryKey(ComboBox2->currentData().toInt());
    if (VertScrollBox1->property("Category").toString() != category) {
        // The rows shown belong to another category: they go now, not when the
        // new form arrives, so they can never be saved with this category.
        VertScrollBox1->ClearAllChildren();
        VertScrollBox1->setProperty("Category", QString());
        SpeedButton24->hide();
    }
    // The page may be gone when the answer arrives; the QPointer turns that answer into a no-op.
    QPointer<TEditorPage> self(this);
    auto* t = new TPlugThread(ApiBaseUrl, [self, category](TWorkerThread* w) {
        if (self) self->OnOptionalsFormLoaded(w, category);
    }, Form, Form->CurrentUser.api_token);
    // Only the form of the category chosen last, for the plug on the page, is shown.
    t->BelongsTo(FormScope.Renew() & AdScope.Ticket());
    // Stays true until OnOptionalsFormLoaded runs; Button4Click refuses to save while it is set.
    FormPending = true;
    t->GetOptionalsForm(category);
}

// Clears the rows again even when they were kept above, so the form is always rebuilt whole from
// this answer and tagged with its category.
void TEditorPage::OnOptionalsFormLoaded(TWorkerThread* t, const QString& category) {
    FormPending = false;
    VertScrollBox1->ClearAllChildren();
    VertScrollBox1->setProperty("Category", category);
    const QString content = t->GetResponse().Content();
    if (Optionals::IsEmptyForm(content)) {
        SpeedButton24->hide();
        return;
    }
    VertScrollBox1->PopulateChildrenJSON(t->GetResponse().JSONValue(),
                                         [this](const QString& key) { return Form->MessageText(key); });
    // A form that is not empty but yields no rows is treated the same as an empty one.
    if (VertScrollBox1->RowCount == 0) {  // not a usable form: nothing to offer
        SpeedButton24->hide();
        return;
    }
    SpeedButton24->show();
    // Stopping first makes a hint that is already running start over. The 200 ms single shot uses
    // the animation as its context, so it is dropped if the animation is deleted.
    SpeedButton24Hint->stop();
    QTimer::singleShot(200, SpeedButton24Hint, [a = SpeedButton24Hint] { a->start(); });
}

void TEditorPage::SpeedButton24Click() {
    SpeedButton24Hint->stop();
    Form->OpenDialogPanel(PanelAdditionals, 3);
}

// Any key drops the chosen location tag, so typed text alone never passes Button4Click's check.
// Enter, Shift, Ctrl, A, C and X clear the tag but start no search. Fewer than 3 characters start
// none either: "Be" does not search, "Ber" does.
void TEditorPage::Edit1KeyUp(int key) {
    Edit1->setProperty("TagString", QString());
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Shift || key == Qt::Key_Control ||
        key == Qt::Key_A || key == Qt::Key_C || key == Qt::Key_X)
        return;
    if (Edit1->text().size() < 3) return;
    auto* spin = static_cast<TBusySpinner*>(AniIndicator2);
    // Stop then Start restarts the spinner rather than stacking a second one.
    spin->Stop();
    spin->Start();
    QPointer<TEditorPage> self(this);
    auto* t = new TLocationThread(ApiBaseUrl, [self](TWorkerThread* w) { if (self) self->OnLocationsLoaded(w); }, Form,
                                  Form->CurrentUser.api_token);
    // A newer search supersedes this one; so does another plug on the page.
    t->BelongsTo(SearchScope.Renew() & AdScope.Ticket());
    t->SearchLocations(Form->CurrentUser.dfcountry, Edit1->text());
}

void TEditorPage::OnLocationsLoaded(TWorkerThread* t) {
    SearchScope.End();
    static_cast<TBusySpinner*>(AniIndicator2)->Stop();
    // A non-200 status or a body that is not JSON leaves the previous suggestions as they were.
    if (t->GetResponse().StatusCode != 200) return;
    const QJsonDocument doc = t->GetResponse().JSONValue();
    if (doc.isNull()) return;
    const QList<Locations::Suggestion> items = Locations::Parse(doc);
    ListBox1->clear();
    // Raised above its siblings so the list shows over the fields beneath the location edit.
    ListBox1->raise();
    ListBox1->show();
    for (const auto& s : items) {
        auto* it = new QListWidgetItem(s.display, ListBox1);
        it->setData(Qt::UserRole, s.tagString);
        it->setSizeHint(QSize(0, 25));
    }
    // The width is fitted only when there are suggestions; an empty result shows an empty list at
    // its old width.
    if (!items.isEmpty()) ListBox1->resize(Locations::ListWidth(items), ListBox1->height());
}

// Picking a suggestion is the only way here to set both the text and the tag string that saving
// needs.
void TEditorPage::ListBox1Click(int row) {
    QListWidgetItem* it = ListBox1->item(row);
    if (!it) return;
    ListBox1->hide();
    Edit1->setText(it->text());
    Edit1->setProperty("TagString", it->data(Qt::UserRole).toString());
}
