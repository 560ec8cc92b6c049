/*
 * Builds a category's optional-fields form inside an inner widget of fixed size, one 50-pixel row
 * per field, each row a caption label, a description label and either an edit or a combo box.
 * Children records those widgets in row order and is the list that Answers, PopulateDataPerl,
 * ResetAllChildren, ClearAllChildren and InputOf walk. Answers go out and come back through the
 * Optionals text format, and PendingData holds a text to apply once PopulateChildrenJSON has built
 * the rows.
 */
#include "editor/VertScrollBox1.h"

#include "app/Controls.h"
#include "editor/OptionalsText.h"

namespace {
constexpr int kRowStep = 50;
}

TVertScrollBox1::TVertScrollBox1(QWidget* parent, const QString& name) : QScrollArea(parent), Inner(new QWidget) {
    setObjectName(name);
    Inner->setObjectName(name + QStringLiteral("Content"));
    // With widgetResizable off, Inner keeps the size the row methods give it and the area scrolls
    // over it; it starts 600 wide and 10 high.
    Inner->resize(600, 10);
    setWidget(Inner);
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void TVertScrollBox1::PopulateChildrenJSON(const QJsonDocument& doc, const std::function<QString(const QString&)>& lookup) {
    const QList<Optionals::FormRow> rows = Optionals::ParseForm(doc, lookup);
    // Repaints are held back while the rows are added and resumed once all of them exist.
    Inner->setUpdatesEnabled(false);
    for (const auto& r : rows) {
        if (r.kind == Optionals::FormRow::Edit) AddNewEditChildren(r.caption, r.name, r.description);
        else AddNewSelectChildren(r.caption, r.name, r.description, r.choices);
    }
    Inner->setUpdatesEnabled(true);
    // PendingData is applied but kept; only ResetAllChildren clears it.
    if (!PendingData.isEmpty()) PopulateDataPerl(PendingData);
}

static void AddLabels(QWidget* inner, QList<QWidget*>& children, int y0, const QString& caption, const QString& description,
                      const QString& name) {
    auto* cap = Make<TLabel>(inner, QStringLiteral("OptCaption_") + name);
    cap->setProperty("StyleLookup", QStringLiteral("Label11Style1"));
    cap->setText(caption + QStringLiteral(" :"));
    cap->setGeometry(3, y0 + 5, 140, 27);
    cap->setStyleSheet(QStringLiteral("font-weight: 600;"));
    auto* desc = Make<TLabel>(inner, QStringLiteral("OptDesc_") + name);
    desc->setProperty("StyleLookup", QStringLiteral("Label28Style1"));
    desc->setText(description);
    desc->setGeometry(6, y0 + 36, 586, 15);
    desc->setStyleSheet(QStringLiteral("color: #6b6b6b; font-size: 11px;"));
    cap->show();
    desc->show();
    children << cap << desc;
}

void TVertScrollBox1::AddNewEditChildren(const QString& caption, const QString& name, const QString& description) {
    // Rows are placed by count: the third row (RowCount 2) starts at y = 100 with its edit at y =
    // 105, and the content then becomes 50 x 3 + 10 = 160 high.
    const int y0 = kRowStep * RowCount;
    AddLabels(Inner, Children, y0, caption, description, name);
    auto* e = Make<TEdit>(Inner, name);
    e->setGeometry(160, y0 + 5, 300, 30);
    e->show();
    Children << e;
    ++RowCount;
    // The content width never drops below 600.
    Inner->resize(qMax(Inner->width(), 600), kRowStep * RowCount + 10);
}

void TVertScrollBox1::AddNewSelectChildren(const QString& caption, const QString& name, const QString& description,
                                           const QMap<QString, QString>& choices) {
    const int y0 = kRowStep * RowCount;
    AddLabels(Inner, Children, y0, caption, description, name);
    auto* cb = Make<TComboBox>(Inner, name);
    // A QMap iterates in key order, so items appear sorted by key; the key is shown and the value
    // is the code that Answers returns.
    for (auto it = choices.cbegin(); it != choices.cend(); ++it) cb->addItem(it.key(), it.value());
    // No choice is shown at first, and Answers leaves a box without a choice out.
    cb->setCurrentIndex(-1);
    const int w = Optionals::ChoiceWidth(choices);
    cb->setGeometry(160, y0 + 5, w, 30);
    cb->show();
    Children << cb;
    ++RowCount;
    // A wide combo box widens the content to its right edge plus 10 pixels.
    Inner->resize(qMax(Inner->width(), 160 + w + 10), kRowStep * RowCount + 10);
}

static QString ClassOf(const QWidget* w) { return QString::fromLatin1(w->metaObject()->className()); }

QList<QPair<QString, QString>> TVertScrollBox1::Answers() const {
    QList<QPair<QString, QString>> out;
    // Labels fall through the class tests; empty edits and combo boxes without a choice are not
    // reported.
    for (QWidget* w : Children) {
        const QString cls = ClassOf(w);
        if (cls == QLatin1String("TEdit")) {
            auto* e = static_cast<TEdit*>(w);
            if (!e->text().isEmpty()) out.append({e->objectName(), e->text()});
        } else if (cls == QLatin1String("TComboBox")) {
            auto* cb = static_cast<TComboBox*>(w);
            if (cb->currentIndex() >= 0) out.append({cb->objectName(), cb->currentData().toString()});
        }
    }
    return out;
}

QString TVertScrollBox1::GenerateDataChildren() const { return Optionals::Write(Answers()); }

void TVertScrollBox1::PopulateDataPerl(const QString& text) {
    const QMap<QString, QString> values = Optionals::Read(text);
    for (QWidget* w : Children) {
        const QString cls = ClassOf(w);
        // A field missing from the text gives an empty value, so its edit is cleared; a combo box
        // whose item codes do not include the value keeps its current choice.
        const QString v = values.value(w->objectName());
        if (cls == QLatin1String("TEdit")) {
            static_cast<TEdit*>(w)->setText(v);
        } else if (cls == QLatin1String("TComboBox")) {
            auto* cb = static_cast<TComboBox*>(w);
            for (int i = 0; i < cb->count(); ++i)
                if (cb->itemData(i).toString() == v) {
                    cb->setCurrentIndex(i);
                    break;
                }
        }
    }
}

void TVertScrollBox1::ResetAllChildren() {
    for (QWidget* w : Children) {
        const QString cls = ClassOf(w);
        if (cls == QLatin1String("TEdit")) static_cast<TEdit*>(w)->clear();
        else if (cls == QLatin1String("TComboBox")) static_cast<TComboBox*>(w)->setCurrentIndex(-1);
    }
    // Clearing PendingData keeps an old text from filling the next form built.
    PendingData.clear();
}

void TVertScrollBox1::ClearAllChildren() {
    for (QWidget* w : Children) {
        // The row widgets are destroyed, not just hidden; with RowCount back at 0 the next row
        // starts at y = 0, and the content keeps its width.
        delete w;
    }
    Children.clear();
    RowCount = 0;
    Inner->resize(Inner->width(), 10);
}

QWidget* TVertScrollBox1::InputOf(const QString& name) const {
    // The class test keeps caption and description labels out, so only an edit or a combo box is
    // returned.
    for (QWidget* w : Children)
        if (w->objectName() == name && (ClassOf(w) == QLatin1String("TEdit") || ClassOf(w) == QLatin1String("TComboBox")))
            return w;
    return nullptr;
}
