#pragma once
// Small widgets of the window shell: the spinning busy indicator and the
// frameless top-level window that shows the scaled design surface.
#include <QAbstractButton>
#include <QGraphicsView>
#include <QTimer>
#include <QWidget>
#include <functional>

// Spinning activity indicator; spins only while Enabled.
class TAniIndicator : public QWidget {
    Q_OBJECT
public:
    explicit TAniIndicator(QWidget* parent = nullptr, const QString& name = QString());
    void SetEnabled(bool on);
    bool IsSpinning() const { return Spin.isActive(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QTimer Spin;
    int Angle = 0;
};

// The real top-level window: a frameless graphics view whose only item is
// the design surface (TForm1) at the current scale.
class THostWindow : public QGraphicsView {
    Q_OBJECT
public:
    explicit THostWindow(QWidget* parent = nullptr);
    std::function<void()> OnClose;
    std::function<bool()> CanClose;  // false keeps the window open
    std::function<void()> OnFirstShow;

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    bool Shown = false;
};

// The close button every dialog panel carries in its top-right corner (a
// drawn cross, so it needs no text); it keeps its place when the panel is
// resized.
class TDialogCloseButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int Side = 28;
    static constexpr int Margin = 6;
    explicit TDialogCloseButton(QWidget* panel);
    QSize sizeHint() const override { return QSize(Side, Side); }

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place();
};
