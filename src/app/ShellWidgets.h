#pragma once
// Small widgets of the window shell: the spinning busy indicator and the
// frameless top-level window that shows the scaled design surface.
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
