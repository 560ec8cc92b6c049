// Puts the catalogue's component texts onto the window's components.
//
// A component key is "name" or "name.property". The component is found by
// name without regard to case; what happens depends on its exact class name
// (a class derived from one of these is not matched):
//   TLabel TButton TCornerButton TSpeedButton TCheckBox TGroupBox TRadioButton
//   TListBoxItem TTabItem TExpander   caption := text
//   TStringColumn                      the column header := text
//   TEdit                              the edited text := text
//   TEditDesc                          "Title": title label; "Desc": description
//                                      label, 9 units wide per character
//   TLinkGridToDataSource              property = column index; that header := text
// Anything else, and a name the window lacks, is reported in a message box.
#include <QAbstractButton>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>

#include "app/Unit1.h"
#include "editor/EditDesc.h"
#include "i18n/Translater.h"

namespace {

// The class name without a namespace qualifier.
QString plainClassName(const QObject* o) {
    QString n = QString::fromLatin1(o->metaObject()->className());
    const int sep = n.lastIndexOf(QLatin1String("::"));
    return sep < 0 ? n : n.mid(sep + 2);
}

void setCaption(QObject* o, const QString& text) {
    if (auto* t = qobject_cast<TTabItem*>(o)) t->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(o)) g->setTitle(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(o)) b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(o)) l->setText(text);
}

} // namespace

void ApplyTranslations(TForm1* form) {
    static const QSet<QString> captioned = {
        QStringLiteral("TLabel"),    QStringLiteral("TButton"),     QStringLiteral("TCornerButton"),
        QStringLiteral("TSpeedButton"), QStringLiteral("TCheckBox"), QStringLiteral("TGroupBox"),
        QStringLiteral("TRadioButton"), QStringLiteral("TListBoxItem"), QStringLiteral("TTabItem"),
        QStringLiteral("TExpander")};

    // Names compare without regard to case; the first component of a name wins.
    QHash<QString, QObject*> byName;
    byName.insert(form->objectName().toLower(), form);
    for (QObject* o : form->findChildren<QObject*>()) {
        const QString n = o->objectName().toLower();
        if (!n.isEmpty() && !byName.contains(n)) byName.insert(n, o);
    }

    const QMap<QString, QString> entries = form->Translater->Components;   // a copy: a handler may grow it
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const QString& key = it.key();
        const QString& text = it.value();
        const int dot = key.indexOf(QLatin1Char('.'));
        const QString name = dot < 0 ? key : key.left(dot);
        const QString property = dot < 0 ? QString() : key.mid(dot + 1);
        QObject* o = byName.value(name.toLower());
        if (!o) {
            form->ShowModalMessage(QStringLiteral("component '") + name + QStringLiteral("' not found !"));
            continue;
        }
        const QString cls = plainClassName(o);
        if (captioned.contains(cls)) {
            setCaption(o, text);
        } else if (cls == QLatin1String("TEdit")) {
            if (auto* e = qobject_cast<QLineEdit*>(o)) e->setText(text);
        } else if (cls == QLatin1String("TStringColumn")) {
            if (!QMetaObject::invokeMethod(o, "setText", Q_ARG(QString, text)))
                QMetaObject::invokeMethod(o, "setHeader", Q_ARG(QString, text));
        } else if (cls == QLatin1String("TEditDesc")) {
            auto* ed = qobject_cast<TEditDesc*>(o);
            if (property == QLatin1String("Title")) {
                ed->SetTitle(text);
                if (ed->TitleLabel) ed->TitleLabel->setText(text);
            } else if (property == QLatin1String("Desc")) {
                ed->SetDesc(text);
                if (ed->DescLabel) {
                    ed->DescLabel->setText(text);
                    ed->DescLabel->resize(9 * int(text.size()), ed->DescLabel->height());
                }
            }
        } else if (cls == QLatin1String("TLinkGridToDataSource")) {
            bool ok = false;
            const int column = property.toInt(&ok, 10);
            if (!ok) {
                // A broken column number costs only this entry, not the remaining texts.
                form->ShowModalMessage(QStringLiteral("'%1' is not a valid integer value").arg(property));
                continue;
            }
            QMetaObject::invokeMethod(o, "SetColumnHeader", Q_ARG(int, column), Q_ARG(QString, text));
        } else {
            form->ShowModalMessage(cls);
        }
    }
    for (const auto& hook : form->AfterTranslationHooks)
        if (hook) hook();
}
