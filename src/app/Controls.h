#pragma once
// Thin control classes. Each keeps the designer class name as its Qt class
// name, so the interface texts and the page validation can act on a control
// by its exact class (a class derived from one of these is not matched).
#include <QString>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QWidget>


// Clicks on controls that are no buttons (labels, pictures, panels).
//
// The window's content is shown through a scaled graphics view, which hands
// the release of a mouse button only to the control that took the press. So a
// control with a click action takes the press of the left button itself and
// reports the click when that button is released inside it. A control nobody
// listens to leaves the press alone, for its parents (the top bar drags the
// window, for instance).
namespace ClickSupport {
// True when the press starts a click; the event is then accepted.
inline bool Press(QMouseEvent* e, bool listening, bool& down) {
    if (!listening || e->button() != Qt::LeftButton) return false;
    down = true;
    e->accept();
    return true;
}
// True when the release ends a click inside the control.
inline bool Release(const QWidget* w, QMouseEvent* e, bool& down) {
    if (e->button() != Qt::LeftButton || !down) return false;
    down = false;
    e->accept();
    return w->rect().contains(e->position().toPoint());
}
} // namespace ClickSupport

// Static text. Connecting to clicked() makes it a link-like control with a
// pointing hand.
class TLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLabel(QWidget* parent = nullptr, const QString& name = QString()) : QLabel(parent) { setObjectName(name); }
    bool HasClickAction() const { return isSignalConnected(QMetaMethod::fromSignal(&TLabel::clicked)); }
signals:
    void clicked();
protected:
    void connectNotify(const QMetaMethod& signal) override {
        if (signal == QMetaMethod::fromSignal(&TLabel::clicked)) setCursor(Qt::PointingHandCursor);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (!ClickSupport::Press(e, HasClickAction(), Down)) QLabel::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        const bool wasDown = Down;
        if (ClickSupport::Release(this, e, Down)) emit clicked();
        else if (!wasDown) QLabel::mouseReleaseEvent(e);
    }
private:
    bool Down = false;
};

// Push button.
class TButton : public QPushButton {
    Q_OBJECT
public:
    explicit TButton(QWidget* parent = nullptr, const QString& name = QString()) : QPushButton(parent) { setObjectName(name); }
};

// Rounded push button.
class TCornerButton : public QPushButton {
    Q_OBJECT
public:
    explicit TCornerButton(QWidget* parent = nullptr, const QString& name = QString()) : QPushButton(parent) { setObjectName(name); }
};

// Flat tool button.
class TSpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget* parent = nullptr, const QString& name = QString()) : QToolButton(parent) { setObjectName(name); }
};

// Check box.
class TCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TCheckBox(QWidget* parent = nullptr, const QString& name = QString()) : QCheckBox(parent) { setObjectName(name); }
};

// On/off switch.
class TSwitch : public QCheckBox {
    Q_OBJECT
public:
    explicit TSwitch(QWidget* parent = nullptr, const QString& name = QString()) : QCheckBox(parent) { setObjectName(name); }
};

// Radio button.
class TRadioButton : public QRadioButton {
    Q_OBJECT
public:
    explicit TRadioButton(QWidget* parent = nullptr, const QString& name = QString()) : QRadioButton(parent) { setObjectName(name); }
};

// Titled group.
class TGroupBox : public QGroupBox {
    Q_OBJECT
public:
    explicit TGroupBox(QWidget* parent = nullptr, const QString& name = QString()) : QGroupBox(parent) { setObjectName(name); }
};

// Collapsible section: its title is its caption.
class TExpander : public QGroupBox {
    Q_OBJECT
public:
    explicit TExpander(QWidget* parent = nullptr, const QString& name = QString()) : QGroupBox(parent) { setObjectName(name); }
};

// One-line text field.
class TEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TEdit(QWidget* parent = nullptr, const QString& name = QString()) : QLineEdit(parent) { setObjectName(name); }
};

// Multi-line text field.
class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TMemo(QWidget* parent = nullptr, const QString& name = QString()) : QPlainTextEdit(parent) { setObjectName(name); }
};

// Drop-down list.
class TComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TComboBox(QWidget* parent = nullptr, const QString& name = QString()) : QComboBox(parent) { setObjectName(name); }
};

// Editable drop-down (text plus suggestions).
class TComboEdit : public QComboBox {
    Q_OBJECT
public:
    explicit TComboEdit(QWidget* parent = nullptr, const QString& name = QString()) : QComboBox(parent) { setObjectName(name); }
};

// List of items.
class TListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TListBox(QWidget* parent = nullptr, const QString& name = QString()) : QListWidget(parent) { setObjectName(name); }
};

// Slider.
class TTrackBar : public QSlider {
    Q_OBJECT
public:
    explicit TTrackBar(QWidget* parent = nullptr, const QString& name = QString()) : QSlider(parent) { setObjectName(name); }
};

// Whole-number spin box.
class TSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit TSpinBox(QWidget* parent = nullptr, const QString& name = QString()) : QSpinBox(parent) { setObjectName(name); }
};

// Plain panel; clicked() as for TLabel, without changing the pointer.
class TPanel : public QFrame {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent = nullptr, const QString& name = QString()) : QFrame(parent) { setObjectName(name); }
    bool HasClickAction() const { return isSignalConnected(QMetaMethod::fromSignal(&TPanel::clicked)); }
signals:
    void clicked();
protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (!ClickSupport::Press(e, HasClickAction(), Down)) QFrame::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        const bool wasDown = Down;
        if (ClickSupport::Release(this, e, Down)) emit clicked();
        else if (!wasDown) QFrame::mouseReleaseEvent(e);
    }
private:
    bool Down = false;
};

// Filled, optionally rounded rectangle; clicked() as for TPanel.
class TRectangle : public QFrame {
    Q_OBJECT
public:
    explicit TRectangle(QWidget* parent = nullptr, const QString& name = QString()) : QFrame(parent) { setObjectName(name); }
    bool HasClickAction() const { return isSignalConnected(QMetaMethod::fromSignal(&TRectangle::clicked)); }
signals:
    void clicked();
protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (!ClickSupport::Press(e, HasClickAction(), Down)) QFrame::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        const bool wasDown = Down;
        if (ClickSupport::Release(this, e, Down)) emit clicked();
        else if (!wasDown) QFrame::mouseReleaseEvent(e);
    }
private:
    bool Down = false;
};

// Invisible container.
class TLayout : public QWidget {
    Q_OBJECT
public:
    explicit TLayout(QWidget* parent = nullptr, const QString& name = QString()) : QWidget(parent) { setObjectName(name); }
};

// Picture holder; clicked() as for TLabel.
class TImage : public QLabel {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent = nullptr, const QString& name = QString()) : QLabel(parent) { setObjectName(name); }
    bool HasClickAction() const { return isSignalConnected(QMetaMethod::fromSignal(&TImage::clicked)); }
signals:
    void clicked();
protected:
    void connectNotify(const QMetaMethod& signal) override {
        if (signal == QMetaMethod::fromSignal(&TImage::clicked)) setCursor(Qt::PointingHandCursor);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (!ClickSupport::Press(e, HasClickAction(), Down)) QLabel::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        const bool wasDown = Down;
        if (ClickSupport::Release(this, e, Down)) emit clicked();
        else if (!wasDown) QLabel::mouseReleaseEvent(e);
    }
private:
    bool Down = false;
};

// One page of a page container; Text is its tab caption.
class TTabItem : public QWidget {
    Q_OBJECT
public:
    explicit TTabItem(QWidget* parent = nullptr, const QString& name = QString()) : QWidget(parent) { setObjectName(name); }
    QString Text;
    void setText(const QString& t) { Text = t; emit TextChanged(t); }
    QString text() const { return Text; }
signals:
    // Lets a visible tab bar follow the caption (interface texts set it).
    void TextChanged(const QString& text);
};

// Clickable entry of a list box or a menu (side-menu entries, list menus).
class TListBoxItem : public QPushButton {
    Q_OBJECT
public:
    explicit TListBoxItem(QWidget* parent = nullptr, const QString& name = QString()) : QPushButton(parent) { setObjectName(name); setFlat(true); }
};

// Creates a control with its designer name: auto* b = Make<TButton>(page, "Button4");
template <class T>
T* Make(QWidget* parent, const QString& name) { return new T(parent, name); }
