/*
 * Checks how ApplyTranslations copies the catalogue in Translater->Components onto the window's
 * widgets. A widget is matched only when its class name equals a handled class exactly. Dotted
 * keys reach parts of a widget: the title and description of a TEditDesc, or a numbered column of
 * a grid link. An unhandled class, a non-numeric index or an unknown name is reported through
 * MessageBoxHook, and the remaining entries are still applied. AfterTranslationHooks then run
 * once. languageChange switches the language through the ComboBox12 combo box and checks that
 * texts are reloaded without being written to the settings.
 */
#include <QtTest>

#include <QComboBox>
#include <QGroupBox>
#include <QTemporaryDir>

#include "app/Unit1.h"
#include "config/Config.h"
#include "editor/EditDesc.h"
#include "i18n/Translater.h"

// Stand-ins for the grid classes: only their class names and header calls matter.
namespace fake {
// setText is Q_INVOKABLE, so it can be reached through Qt's meta-object system by name. The test
// reads Header to see whether the "ZtColumn" text arrived.
class TStringColumn : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    QString Header;
    Q_INVOKABLE void setText(const QString& t) { Header = t; }
};
// Records each header by its column index, so the test can check that only the valid key
// "ZtLink.2" produced a call, with index 2.
class TLinkGridToDataSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    QMap<int, QString> Headers;
    Q_INVOKABLE void SetColumnHeader(int i, const QString& t) { Headers[i] = t; }
};
// Derived from a handled class: must not be matched.
class TDerivedLabel : public TLabel {
    Q_OBJECT
public:
    using TLabel::TLabel;
};
} // namespace fake

// Applying the catalogue's texts to the window, by exact class name.
class TestShellTexts : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void initTestCase() {
        SetConfigPath(dir.filePath(QStringLiteral("main_conf.ini")));
        QFile f(ConfigPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Only the language is set, so the form starts with the EN catalogue.
        f.write("[mainconfig]\nlanguage=EN\n");
    }
    void cleanupTestCase() { SetConfigPath(QString()); }

    void classRules() {
        TForm1 form;
        // Every test widget goes under one page of the form, and the grid link goes directly under
        // the form. The test expects all of them to be found by object name from the form.
        QWidget* host = form.Page(6);
        auto* label = Make<TLabel>(host, QStringLiteral("ZtLabel"));
        auto* button = Make<TButton>(host, QStringLiteral("ZtButton"));
        auto* corner = Make<TCornerButton>(host, QStringLiteral("ZtCorner"));
        auto* speed = Make<TSpeedButton>(host, QStringLiteral("ZtSpeed"));
        auto* check = Make<TCheckBox>(host, QStringLiteral("ZtCheck"));
        auto* group = Make<TGroupBox>(host, QStringLiteral("ZtGroup"));
        auto* radio = Make<TRadioButton>(host, QStringLiteral("ZtRadio"));
        auto* item = Make<TListBoxItem>(host, QStringLiteral("ZtItem"));
        auto* tab = Make<TTabItem>(host, QStringLiteral("ZtTab"));
        auto* expander = Make<TExpander>(host, QStringLiteral("ZtExpander"));
        auto* edit = Make<TEdit>(host, QStringLiteral("ZtEdit"));
        auto* desc = new TEditDesc(host, QStringLiteral("ZtDesc"));
        auto* combo = Make<TComboBox>(host, QStringLiteral("ZtCombo"));
        auto* derived = new fake::TDerivedLabel(host, QStringLiteral("ZtDerived"));
        derived->setText(QStringLiteral("old"));
        auto* column = new fake::TStringColumn(host);
        column->setObjectName(QStringLiteral("ZtColumn"));
        auto* link = new fake::TLinkGridToDataSource(&form);
        link->setObjectName(QStringLiteral("ZtLink"));
        // A placeholder is set first to show that applying a text to a TEdit changes its text and
        // leaves the placeholder alone.
        edit->setPlaceholderText(QStringLiteral("prompt"));

        QStringList shown;
        // Every reported message is collected in order; the test expects exactly four messages, in
        // a fixed sequence.
        form.MessageBoxHook = [&shown](const QString& t) { shown << t; };
        int after = 0;
        // Counts the runs of the hook. It must run exactly once for one ApplyTranslations call,
        // even though some entries fail.
        form.AfterTranslationHooks << [&after] { ++after; };
        // The entries cover three kinds of input. Plain names go to handled classes. Dotted keys
        // go to sub-parts: "ZtDesc.Other" names no known part and is dropped without a message.
        // The rest must be reported: a TComboBox, a subclass of TLabel, the index "x" and the
        // unknown name "ZtLinkZ".
        form.Translater->Components = {
            {QStringLiteral("ztlabel"), QStringLiteral("Label text")},   // names compare without case
            {QStringLiteral("ZtButton"), QStringLiteral("Save")},
            {QStringLiteral("ZtCorner"), QStringLiteral("Corner")},
            {QStringLiteral("ZtSpeed"), QStringLiteral("Speed")},
            {QStringLiteral("ZtCheck"), QStringLiteral("Remember")},
            {QStringLiteral("ZtGroup"), QStringLiteral("Group")},
            {QStringLiteral("ZtRadio"), QStringLiteral("Radio")},
            {QStringLiteral("ZtItem"), QStringLiteral("Entry")},
            {QStringLiteral("ZtTab"), QStringLiteral("Tab")},
            {QStringLiteral("ZtExpander"), QStringLiteral("More")},
            {QStringLiteral("ZtEdit"), QStringLiteral("value")},
            {QStringLiteral("ZtDesc.Title"), QStringLiteral("Name")},
            {QStringLiteral("ZtDesc.Desc"), QStringLiteral("Your name")},
            {QStringLiteral("ZtDesc.Other"), QStringLiteral("ignored")},
            {QStringLiteral("ZtColumn"), QStringLiteral("Price")},
            {QStringLiteral("ZtLink.2"), QStringLiteral("Price")},
            {QStringLiteral("ZtLink.x"), QStringLiteral("Bad")},
            {QStringLiteral("ZtLinkZ"), QStringLiteral("missing")},
            {QStringLiteral("ZtCombo"), QStringLiteral("x")},
            {QStringLiteral("ZtDerived"), QStringLiteral("new")},
            {QStringLiteral("Zu.Later"), QStringLiteral("after the bad index")},
        };
        // Zu is added last: the entry after the broken column index is still applied.
        auto* later = Make<TLabel>(host, QStringLiteral("Zu"));
        // One pass over the whole catalogue; all results and messages are checked afterwards.
        form.ApplyTranslations();

        QCOMPARE(label->text(), QStringLiteral("Label text"));
        QCOMPARE(button->text(), QStringLiteral("Save"));
        QCOMPARE(corner->text(), QStringLiteral("Corner"));
        QCOMPARE(speed->text(), QStringLiteral("Speed"));
        QCOMPARE(check->text(), QStringLiteral("Remember"));
        QCOMPARE(group->title(), QStringLiteral("Group"));
        QCOMPARE(radio->text(), QStringLiteral("Radio"));
        QCOMPARE(item->text(), QStringLiteral("Entry"));
        QCOMPARE(tab->text(), QStringLiteral("Tab"));
        QCOMPARE(expander->title(), QStringLiteral("More"));
        QCOMPARE(edit->text(), QStringLiteral("value"));
        QCOMPARE(edit->placeholderText(), QStringLiteral("prompt"));
        QCOMPARE(desc->TitleLabel->text(), QStringLiteral("Name"));
        QCOMPARE(desc->DescLabel->text(), QStringLiteral("Your name"));
        // Setting the description text is expected to resize its label to 81 px for "Your name".
        QCOMPARE(desc->DescLabel->width(), 81);
        QCOMPARE(column->Header, QStringLiteral("Price"));
        QCOMPARE(link->Headers, (QMap<int, QString>{{2, QStringLiteral("Price")}}));
        // TDerivedLabel inherits TLabel but its class name differs, so it is not matched: its text
        // stays "old" and its class name is reported.
        QCOMPARE(derived->text(), QStringLiteral("old"));
        QCOMPARE(later->text(), QStringLiteral("after the bad index"));
        // The combo box is not a handled class: its text is untouched and only its class name is
        // reported.
        QCOMPARE(combo->currentText(), QString());
        // Expected order: the two unhandled class names, then the integer parse error for
        // "ZtLink.x", then the missing component.
        QCOMPARE(shown, (QStringList{QStringLiteral("TComboBox"), QStringLiteral("TDerivedLabel"),
                                     QStringLiteral("'x' is not a valid integer value"),
                                     QStringLiteral("component 'ZtLinkZ' not found !")}));
        QCOMPARE(after, 1);
    }

    // A language change reloads and reapplies; texts the new file lacks keep the old language.
    void languageChange() {
        TForm1 form;
        form.MessageBoxHook = [](const QString&) {};
        auto* label = Make<TLabel>(form.Page(6), QStringLiteral("ZtOnlyInOld"));
        form.Translater->Components.insert(QStringLiteral("ZtOnlyInOld"), QStringLiteral("english"));
        // Picking "DE" in this combo box is what triggers the reload and reapply; nothing is
        // called directly.
        auto* combo = form.Ctl<QComboBox>(QStringLiteral("ComboBox12"));
        const QString enTitle = form.MessageText(QStringLiteral("PAGE_HOME"));
        combo->setCurrentIndex(combo->findText(QStringLiteral("DE")));
        QCOMPARE(form.CurrentLanguage, QStringLiteral("DE"));
        // The German catalogue has no "ZtOnlyInOld", so the English text set before the switch
        // stays on the label.
        QCOMPARE(label->text(), QStringLiteral("english"));
        QVERIFY(form.MessageText(QStringLiteral("PAGE_HOME")) != enTitle);
        auto* box = form.Ctl<QCheckBox>(QStringLiteral("CheckBox15"));
        // CheckBox15 shows the text now held in the reloaded catalogue, and that text is not
        // empty.
        QCOMPARE(box->text(), form.Translater->Components.value(QStringLiteral("CheckBox15")));
        QVERIFY(!box->text().isEmpty());
        QCOMPARE(MainConfig.language, QStringLiteral("EN"));   // the choice is not stored
    }
};

QTEST_MAIN(TestShellTexts)
#include "tst_shell_texts.moc"
