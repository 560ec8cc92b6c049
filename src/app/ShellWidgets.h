#pragma once
// Small widgets of the window shell: the spinning busy indicator and the
// frameless top-level window that shows the scaled design surface.
#include <QAbstractButton>
#include <QGraphicsView>
#include <QMenu>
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

class QWidgetAction;

// A drop-down menu of the window's content. It opens below its button (above
// when there is no room), never past an edge of the window, and its entries
// may be widgets that come and go with the page (each on its own row).
class TPopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit TPopupMenu(QWidget* parent = nullptr, const QString& name = QString());
    // Adds a widget as an entry; the menu owns it.
    QWidgetAction* AddWidget(QWidget* w);
    // Shows or hides an entry, its widget with it.
    static void SetEntryVisible(QAction* entry, bool visible);
    // Where the menu opens for anchor, in the coordinates of anchor's window:
    // below it, left-aligned; right-aligned when it would pass the right edge;
    // above it when there is no room below.
    static QPoint PlaceInside(const QRect& anchor, const QSize& menu, const QSize& window);
    // Opens the menu for anchor, inside the window.
    void PopupAt(QWidget* anchor);
};
