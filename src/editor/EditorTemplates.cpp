/*
 * Keeps named ad templates for each user and applies them to the editor page. The templates button
 * opens a popup menu that is rebuilt from the store on every opening. Each row applies its
 * template, toggles it as the default, or deletes it, and the save entry opens a name dialog that
 * stores the page's reusable fields. Every operation reloads the store from the current user's
 * file first and saves after a change. Applying a template selects the category the way a person
 * would, so the subcategories and the optional-fields form follow through the page's own handlers.
 */
#include "editor/EditorTemplates.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>

#include "app/Controls.h"
#include "app/ShellWidgets.h"
#include "app/Unit1.h"
#include "editor/EditDesc.h"
#include "editor/EditorPage.h"
#include "lists/ListTables.h"

namespace {
const QString kAlert = QStringLiteral("alert");
const QString kDefault = QStringLiteral("default");
// Style for the menu's clickable entries, left-aligned with a hover tint.
const QString kEntryStyle = QStringLiteral("TListBoxItem { text-align: left; padding: 4px 14px; border: none; }"
                                           "TListBoxItem:hover { background: #e3eef6; }");
} // namespace

// The page is the QObject parent, so this object lives exactly as long as the page. The close hook
// registered under DialogTag hides the name panel and returns true. The translation hook re-runs
// ApplyTexts whenever the catalogue changes language.
TEditorTemplates::TEditorTemplates(TEditorPage* page, TForm1* form) : QObject(page), Page(page), Form(form) {
    Menu = new TPopupMenu(Page->SpeedButtonTemplates, QStringLiteral("TemplateMenu"));
    connect(Page->SpeedButtonTemplates, &QToolButton::clicked, this, &TEditorTemplates::OpenMenu);
    BuildNameDialog();
    Form->DialogCloseHooks[DialogTag] = [this] {
        PanelTemplateName->hide();
        return true;
    };
    Form->AfterTranslationHooks.append([this] { ApplyTexts(); });
    ApplyTexts();
}

QString TEditorTemplates::Text(const char* key) const { return Form->MessageText(QLatin1String(key)); }

void TEditorTemplates::ApplyTexts() {
    Page->SpeedButtonTemplates->setText(Text("templbutton"));
    Page->SpeedButtonTemplates->setToolTip(Text("templbuttonhint"));
    Page->SpeedButtonDuplicate->setText(Text("plugdup"));
    Page->SpeedButtonDuplicate->setToolTip(Text("plugduphint"));
    // Labels and buttons are looked up by object name; any that cannot be found are skipped.
    if (auto* l = Form->Ctl<QLabel>(QStringLiteral("LabelTemplateName"))) l->setText(Text("templnametitle"));
    EditTemplateName->setPlaceholderText(Text("templname"));
    if (auto* b = Form->Ctl<QPushButton>(QStringLiteral("ButtonTemplateSave"))) b->setText(Text("templsavebtn"));
}

void TEditorTemplates::BuildNameDialog() {
    PanelTemplateName = Make<TPanel>(Form, QStringLiteral("PanelTemplateName"));
    // Centred across the design width, e.g. a design width of 1000 puts the 460-wide panel at x
    // 270.
    PanelTemplateName->setGeometry((TForm1::DesignWidth - 460) / 2, 230, 460, 156);
    PanelTemplateName->setAutoFillBackground(true);
    PanelTemplateName->setStyleSheet(QStringLiteral("#PanelTemplateName { background: white; border: 1px solid #c8ccd0;"
                                                    " border-radius: 6px; }"));
    auto* title = Make<TLabel>(PanelTemplateName, QStringLiteral("LabelTemplateName"));
    title->setGeometry(20, 12, 380, 28);
    title->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold;"));
    EditTemplateName = Make<TEdit>(PanelTemplateName, QStringLiteral("EditTemplateName"));
    EditTemplateName->setGeometry(20, 54, 420, 32);
    EditTemplateName->setMaxLength(TTemplateStore::MaxNameChars);
    auto* save = Make<TButton>(PanelTemplateName, QStringLiteral("ButtonTemplateSave"));
    save->setGeometry(300, 104, 140, 36);
    // The button and Enter in the name field both lead to SaveNamed.
    connect(save, &QPushButton::clicked, this, &TEditorTemplates::SaveNamed);
    connect(EditTemplateName, &QLineEdit::returnPressed, this, &TEditorTemplates::SaveNamed);
    PanelTemplateName->hide();
}

// The file is keyed by the user id, then the user name, then "local". The path is set again on
// every call, so after a change of login the next Load reads that user's own file. It returns the
// member store.
TTemplateStore& TEditorTemplates::Store() {
    const Models::user_info& u = Form->CurrentUser;
    const QString key = !u.id.isEmpty() ? u.id : !u.user.isEmpty() ? u.user : QStringLiteral("local");
    Templates.SetFilePath(TTemplateStore::FileFor(key));
    return Templates;
}

TAdTemplate TEditorTemplates::FromPage() const {
    TEditorPage* p = Page;
    TAdTemplate t;
    t.contact = p->CEdit8->text().trimmed();
    const QString choice = p->Edit1->property("TagString").toString();
    // A location is kept only when a suggestion was chosen and text is still shown, so a typed but
    // unchosen place never goes into a template.
    if (!choice.isEmpty() && !p->Edit1->text().trimmed().isEmpty()) {
        t.location = p->Edit1->text();
        t.locationChoice = choice;
    }
    t.postcode = p->CEdit7->text().trimmed();
    t.www = p->CEdit9->text().trimmed();
    t.wwwname = p->CEdit10->text().trimmed();
    // A subcategory is recorded only together with its category.
    if (p->ComboBox2->currentIndex() >= 0) {
        t.category = p->ComboBox2->currentData().toInt();
        if (p->ComboBox3->currentIndex() >= 0) t.subcategory = p->ComboBox3->currentData().toInt();
    }
    t.currency = p->ComboBox1->currentText();
    t.priceKind = p->ComboBox14->currentIndex();
    return t;
}

void TEditorTemplates::Apply(const TAdTemplate& t) {
    TEditorPage* p = Page;
    // Empty template values leave the page's fields as they are instead of clearing them.
    const auto fill = [](QLineEdit* e, const QString& v) {
        if (!v.isEmpty()) e->setText(v);
    };
    fill(p->CEdit8, t.contact);
    fill(p->CEdit7, t.postcode);
    fill(p->CEdit9, t.www);
    fill(p->CEdit10, t.wwwname);
    if (!t.location.isEmpty() && !t.locationChoice.isEmpty()) {
        p->ListBox1->hide();
        p->Edit1->setText(t.location);
        p->Edit1->setProperty("TagString", t.locationChoice);
    }
    if (const int c = p->ComboBox1->findText(t.currency, Qt::MatchExactly); c >= 0 && !t.currency.isEmpty())
        p->ComboBox1->setCurrentIndex(c);
    if (t.priceKind >= 0 && t.priceKind < p->ComboBox14->count()) p->ComboBox14->setCurrentIndex(t.priceKind);
    // The category as a person picks it: the subcategories and the form follow.
    const int cat = t.category > 0 ? p->ComboBox2->findData(t.category) : -1;
    if (cat < 0) return;
    // Changing the index runs ComboBox2Change, which refills ComboBox3. The subcategory is
    // therefore looked up only afterwards, in the refilled box. When the category is already
    // current, the subcategories are left unchanged.
    if (p->ComboBox2->currentIndex() != cat) p->ComboBox2->setCurrentIndex(cat);
    const int sub = t.subcategory > 0 ? p->ComboBox3->findData(t.subcategory) : -1;
    if (sub >= 0 && p->ComboBox3->currentIndex() != sub) p->ComboBox3->setCurrentIndex(sub);
}

bool TEditorTemplates::ApplyDefault() {
    // Refused for a stored ad or during a save. It returns false when nothing was applied,
    // including when no default is set.
    if (Form->CurrentPlug.id != 0 || Page->SaveRunning()) return false;
    Store().Load();
    const TAdTemplate* t = Templates.DefaultTemplate();
    if (!t) return false;
    Apply(*t);
    Page->MarkClean();   // what the default puts there is not the person's work
    return true;
}

void TEditorTemplates::OpenMenu() {
    if (Page->SaveRunning()) return;
    const TTemplateStore::ReadState read = Store().Load();
    // An unreadable file gives an alert, but the menu is still built from whatever the store
    // holds.
    if (read == TTemplateStore::ReadState::Unreadable) Form->ShowMessageBar(kAlert, Text("templunread"));
    // The old entries are removed now and deleted later, so deletion waits for the event loop.
    for (QAction* a : Menu->actions()) {
        Menu->removeAction(a);
        a->deleteLater();
    }
    auto* save = Make<TListBoxItem>(nullptr, QStringLiteral("TemplateSave"));
    save->setText(Text("templsave"));
    save->setMinimumHeight(30);
    save->setStyleSheet(kEntryStyle);
    connect(save, &QPushButton::clicked, this, [this] {
        Menu->hide();
        OpenNameDialog();
    });
    Menu->AddWidget(save);
    // With no templates, the header reads as "none" and no rows follow.
    auto* header = Make<TLabel>(nullptr, Templates.Count() ? QStringLiteral("TemplateHeader") : QStringLiteral("TemplateNone"));
    header->setText(Text(Templates.Count() ? "templapply" : "templnone"));
    header->setStyleSheet(QStringLiteral("font-weight: bold; color: #6b7a86; padding: 6px 10px 2px 10px;"));
    Menu->AddWidget(header);
    int n = 0;
    for (const TAdTemplate& t : Templates.All()) {
        ++n;
        const QString name = t.name;
        const bool isDefault = name == Templates.DefaultName();
        auto* row = Make<TLayout>(nullptr, QStringLiteral("TemplateRow%1").arg(n));
        auto* box = new QHBoxLayout(row);
        box->setContentsMargins(0, 0, 6, 0);
        box->setSpacing(2);
        auto* apply = Make<TListBoxItem>(row, QStringLiteral("TemplateApply%1").arg(n));
        // A single & would be taken as a shortcut marker, so it is doubled: "A&B" becomes "A&&B"
        // and shows as "A&B".
        apply->setText(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")));
        apply->setToolTip(FormatText(Text("templapplyhint"), {name}));
        apply->setMinimumSize(220, 30);
        apply->setStyleSheet(kEntryStyle + (isDefault ? QStringLiteral("TListBoxItem { font-weight: bold; }") : QString()));
        auto* star = Make<TSpeedButton>(row, QStringLiteral("TemplateDefault%1").arg(n));
        star->setText(isDefault ? QStringLiteral("\u2605") : QStringLiteral("\u2606"));
        star->setToolTip(Text(isDefault ? "templdefoff" : "templdefon"));
        star->setAutoRaise(true);
        star->setFixedSize(30, 30);
        auto* del = Make<TSpeedButton>(row, QStringLiteral("TemplateDelete%1").arg(n));
        del->setText(QStringLiteral("\u2715"));
        del->setToolTip(Text("templdelete"));
        del->setAutoRaise(true);
        del->setFixedSize(30, 30);
        box->addWidget(apply, 1);
        box->addWidget(star);
        box->addWidget(del);
        // Each handler captures the name by value and hides the menu before acting, so it works on
        // the name, not on the row widgets.
        connect(apply, &QPushButton::clicked, this, [this, name] {
            Menu->hide();
            ApplyNamed(name);
        });
        connect(star, &QToolButton::clicked, this, [this, name] {
            Menu->hide();
            ToggleDefault(name);
        });
        connect(del, &QToolButton::clicked, this, [this, name] {
            Menu->hide();
            DeleteNamed(name);
        });
        Menu->AddWidget(row);
    }
    Menu->PopupAt(Page->SpeedButtonTemplates);
}

void TEditorTemplates::OpenNameDialog() {
    // Currency and price kind always hold a choice: only the first ones count as something to keep.
    const TAdTemplate t = FromPage();
    if (t.IsEmpty() || (t.contact.isEmpty() && t.location.isEmpty() && t.postcode.isEmpty() && t.www.isEmpty() &&
                        t.wwwname.isEmpty() && t.category <= 0 && Page->ComboBox1->currentIndex() <= 0 &&
                        t.priceKind <= 0)) {
        Form->ShowMessageBar(kAlert, Text("templempty"));
        return;
    }
    // The name field starts empty at every opening.
    EditTemplateName->clear();
    Form->OpenDialogPanel(PanelTemplateName, DialogTag);
    EditTemplateName->setFocus(Qt::OtherFocusReason);
}

void TEditorTemplates::SaveNamed() {
    TAdTemplate t = FromPage();
    // A name that cleans to empty is refused, and focus stays in the field.
    t.name = TTemplateStore::CleanName(EditTemplateName->text());
    if (t.name.isEmpty()) {
        Form->ShowMessageBar(kAlert, Text("templnoname"));
        EditTemplateName->setFocus(Qt::OtherFocusReason);
        return;
    }
    TTemplateStore& store = Store();
    store.Load();
    if (const TAdTemplate* old = store.Find(t.name)) {
        if (!Form->AskConfirmation(FormatText(Text("templreplace"), {old->name}), TForm1::Ask::Destructive)) return;
        // Replacing keeps the stored spelling of the old name.
        t.name = old->name;
    }
    // Put fails when the store is full; the alert names TTemplateStore::MaxTemplates.
    if (!store.Put(t)) {
        Form->ShowMessageBar(kAlert, FormatText(Text("templfull"), {TTemplateStore::MaxTemplates}));
        return;
    }
    if (!store.Save()) {
        Form->ShowMessageBar(kAlert, Text("templsaveer"));
        return;
    }
    // The dialog is closed only if it is still the open one.
    if (Form->DialogTag() == DialogTag) Form->Panel6Click();
    Form->ShowTimedMessage(kDefault, FormatText(Text("templsaved"), {t.name}), 5);
}

void TEditorTemplates::ApplyNamed(const QString& name) {
    if (Page->SaveRunning()) return;
    Store().Load();
    const TAdTemplate* t = Templates.Find(name);
    if (!t) {
        Form->ShowMessageBar(kAlert, Text("templgone"));
        return;
    }
    // The template is copied first, so Apply and the message work on their own copy rather than on
    // the store's entry.
    const TAdTemplate copy = *t;
    Apply(copy);
    Form->ShowTimedMessage(kDefault, FormatText(Text("templapplied"), {copy.name}), 5);
}

void TEditorTemplates::ToggleDefault(const QString& name) {
    TTemplateStore& store = Store();
    store.Load();
    if (!store.Find(name)) {
        Form->ShowMessageBar(kAlert, Text("templgone"));
        return;
    }
    // Clicking the current default, compared without regard to case, clears it; any other name
    // becomes the default. The message shows the name as the store holds it.
    const bool off = store.DefaultName().compare(name, Qt::CaseInsensitive) == 0;
    store.SetDefault(off ? QString() : name);
    if (!store.Save()) {
        Form->ShowMessageBar(kAlert, Text("templsaveer"));
        return;
    }
    Form->ShowTimedMessage(kDefault, off ? Text("templdefnone") : FormatText(Text("templdefset"), {store.DefaultName()}), 5);
}

void TEditorTemplates::DeleteNamed(const QString& name) {
    // The person confirms before the store is read; a name already gone then gives the "gone"
    // alert.
    if (!Form->AskConfirmation(FormatText(Text("templdelask"), {name}), TForm1::Ask::Destructive)) return;
    TTemplateStore& store = Store();
    store.Load();
    if (!store.Remove(name)) {
        Form->ShowMessageBar(kAlert, Text("templgone"));
        return;
    }
    if (!store.Save()) {
        Form->ShowMessageBar(kAlert, Text("templsaveer"));
        return;
    }
    Form->ShowTimedMessage(kDefault, FormatText(Text("templdeleted"), {name}), 5);
}
