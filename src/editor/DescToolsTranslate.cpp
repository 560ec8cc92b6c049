// The translation dialog (PanelTranslate, Tag 6) and the translation request.
#include <QGridLayout>
#include <QPlainTextEdit>

#include "app/Globals.h"
#include "app/Unit1.h"
#include "editor/DescTools.h"
#include "maps/DescToolsThread.h"
#include "config/Paths.h"

using namespace DescTools;

// Builds the dialog hidden as a child of Form, at 460 by 210; SpeedButton33Click centres it on
// each opening. Detection starts ticked, so the source combo starts disabled to match.
void TDescTools::BuildTranslateDialog() {
    PanelTranslate = Make<TPanel>(Form, QStringLiteral("PanelTranslate"));
    PanelTranslate->setAutoFillBackground(true);
    PanelTranslate->setStyleSheet(
        QStringLiteral("#PanelTranslate { background: #fbfbfb; border: 1px solid #9a9a9a; border-radius: 6px; }"));
    PanelTranslate->resize(460, 210);
    PanelTranslate->hide();
    auto* grid = new QGridLayout(PanelTranslate);
    grid->setContentsMargins(18, 12, 18, 14);
    grid->setVerticalSpacing(10);

    auto* title = Make<TLabel>(PanelTranslate, QStringLiteral("LabelTranslateTitle"));
    title->setText(QStringLiteral("Translate the description"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px;"));
    grid->addWidget(title, 0, 0, 1, 2);

    auto* from = Make<TLabel>(PanelTranslate, QStringLiteral("LabelTranslateFrom"));
    from->setText(QStringLiteral("From"));
    grid->addWidget(from, 1, 0);
    ComboBox21 = Make<TComboBox>(PanelTranslate, QStringLiteral("ComboBox21"));
    ComboBox21->setMaxVisibleItems(16);
    grid->addWidget(ComboBox21, 1, 1);

    CheckBox22 = Make<TCheckBox>(PanelTranslate, QStringLiteral("CheckBox22"));
    CheckBox22->setText(QStringLiteral("Detect the language"));
    CheckBox22->setChecked(true);
    ComboBox21->setEnabled(false);
    grid->addWidget(CheckBox22, 2, 1);

    auto* to = Make<TLabel>(PanelTranslate, QStringLiteral("LabelTranslateTo"));
    to->setText(QStringLiteral("Into"));
    grid->addWidget(to, 3, 0);
    ComboBox22 = Make<TComboBox>(PanelTranslate, QStringLiteral("ComboBox22"));
    ComboBox22->setMaxVisibleItems(16);
    grid->addWidget(ComboBox22, 3, 1);

    Button20 = Make<TButton>(PanelTranslate, QStringLiteral("Button20"));
    Button20->setText(QStringLiteral("Translate"));
    grid->addWidget(Button20, 4, 1, Qt::AlignRight);
    grid->setColumnStretch(1, 1);

    connect(CheckBox22, &QCheckBox::toggled, this, [this] { CheckBox22Change(); });
    connect(Button20, &QPushButton::clicked, this, [this] { Button20Click(); });
    // Key handling on both combos goes through this object's event filter.
    ComboBox21->installEventFilter(this);
    ComboBox22->installEventFilter(this);
}

// Copies each service setting into the static Settings that every TDescToolsThread reads. An empty
// setting leaves the field as it was, so a default or earlier value stays. It runs right before
// each request so the thread sees current values.
void TDescTools::ApplyServiceSettings() {
    auto take = [](QString& field, const char* key) {
        const QString v = ServiceSetting(QString::fromLatin1(key));
        if (!v.isEmpty()) field = v;
    };
    take(TDescToolsThread::Settings.TranslateBaseUrl, "translate_base_url");
    take(TDescToolsThread::Settings.SpellBaseUrl, "spellcheck_base_url");
    take(TDescToolsThread::Settings.SpellCustomerId, "spellcheck_customer_id");
    take(TDescToolsThread::Settings.SpellProxyUrl, "spellcheck_proxy_url");
}

void TDescTools::SpeedButton33Click() {
    // Centres the panel on its parent, clamped at 0. A host of 800 by 600 puts the 460 by 210
    // panel at (170, 195); a host narrower than 460 puts it at x 0.
    QWidget* host = PanelTranslate->parentWidget();
    if (host)
        PanelTranslate->move(qMax(0, (host->width() - PanelTranslate->width()) / 2),
                             qMax(0, (host->height() - PanelTranslate->height()) / 2));
    Form->OpenDialogPanel(PanelTranslate, 6);
    // The lists are read only while LanguageCodes is empty; CloseTranslateDialog clears it, so the
    // next opening reads the files again. Codes and names are matched by index, so both files must
    // list the languages in the same order. The target defaults to index 21 only when the list is
    // long enough, otherwise to no choice.
    if (LanguageCodes.isEmpty()) {
        LanguageCodes = ReadLines(Paths::Resource(QStringLiteral("translations/ccodes.res")));
        const QStringList names = ReadLines(Paths::Resource(QStringLiteral("translations/c.res")));
        ComboBox21->clear();
        ComboBox22->clear();
        ComboBox21->addItems(names);
        ComboBox22->addItems(names);
        ComboBox21->setCurrentIndex(-1);
        ComboBox22->setCurrentIndex(names.size() > 21 ? 21 : -1);
    }
    // With detection ticked, the source combo is kept empty and disabled.
    if (CheckBox22->isChecked()) ComboBox21->setCurrentIndex(-1);
    ComboBox21->setEnabled(!CheckBox22->isChecked());
    Button20->setFocus();
}

// The source choice is cleared in both directions, so unticking detection asks for a fresh choice.
void TDescTools::CheckBox22Change() {
    ComboBox21->setEnabled(!CheckBox22->isChecked());
    ComboBox21->setCurrentIndex(-1);
}

// TypeAhead picks the index from the typed character and the current index. The index is set only
// when it differs, which avoids a change signal for nothing.
void TDescTools::ComboBox22KeyDown(TComboBox* box, QChar ch) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    const int next = TypeAhead(items, box->currentIndex(), ch);
    if (next != box->currentIndex()) box->setCurrentIndex(next);
}

void TDescTools::CloseTranslateDialog() {
    PanelTranslate->hide();
    ComboBox21->clear();
    ComboBox22->clear();
    LanguageCodes.clear();
}

// The checks run in the order lists, source, target, text; each one stops with a message and
// leaves the dialog open. The detection flag goes to LanguageCode with the source index, since
// with detection ticked that index is -1.
void TDescTools::Button20Click() {
    if (!Memo2) return;
    if (LanguageCodes.isEmpty()) {
        Form->ShowModalMessage(Text("transnolist", QStringLiteral("The language lists could not be read; the "
                                                                  "translation cannot be started.")));
        return;
    }
    const QString source = LanguageCode(LanguageCodes, ComboBox21->currentIndex(), CheckBox22->isChecked());
    const QString target = LanguageCode(LanguageCodes, ComboBox22->currentIndex());
    // Never send an empty language code: ask for the language and keep the dialog open.
    if (source.isEmpty()) {
        Form->ShowModalMessage(Text("transnosource", QStringLiteral("Choose the language of the description, or "
                                                                    "tick the language detection.")));
        ComboBox21->setFocus();
        return;
    }
    if (target.isEmpty()) {
        Form->ShowModalMessage(Text("transnotarget", QStringLiteral("Choose the language to translate into.")));
        ComboBox22->setFocus();
        return;
    }
    const QString text = Memo2->toPlainText();
    if (text.trimmed().isEmpty()) {
        Form->ShowModalMessage(Text("transempty", QStringLiteral("The description is empty: there is nothing to translate.")));
        return;
    }
    ApplyServiceSettings();
    Form->ShowBusy(QStringLiteral("Loading ..."));
    auto* t = new TDescToolsThread([this](TWorkerThread* w) { OnTranslated(w); }, Form);
    t->TranslateText(source, target, QStringLiteral("plugdesc"), text);
    // The dialog closes as soon as the request is sent: through Panel6Click when it is the form's
    // open dialog (tag 6), and directly otherwise.
    if (Form->DialogTag() == 6) Form->Panel6Click();
    else CloseTranslateDialog();
}

// A non-200 answer and one ParseTranslation cannot read both count as failure. The busy indicator
// is hidden on either path.
void TDescTools::OnTranslated(TWorkerThread* t) {
    const TRESTResponse& r = t->GetResponse();
    const std::optional<QString> translated =
        r.StatusCode == 200 ? ParseTranslation(r.Content()) : std::optional<QString>();
    Form->HideBusy();
    if (!translated) {
        // The description stays as it was.
        Form->ShowMessageBar(QStringLiteral("alert"),
                             Text("transfailed", QStringLiteral("The translation failed; the description was not changed.")));
        return;
    }
    if (Memo2) ReplaceMemoText(*translated);
}
