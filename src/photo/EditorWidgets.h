#pragma once
// Widgets of the photo editor: the zoomable picture viewer, the crop
// selection frame, the colour list and the number box with a slider.
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QImage>
#include <QSpinBox>
#include <QWidget>

#include <functional>

// Shows a picture at a scale, centred when smaller than the viewer, with
// scroll bars in zoom mode. Tag / TagString carry the strip position and the
// temporary file's base name of the photo shown.
class TImageViewer : public QAbstractScrollArea {
    Q_OBJECT
public:
    TImageViewer(QWidget* parent, const QString& name);

    int Tag = 0;
    QString TagString;
    bool MouseScaling = false;   // zoom by wheel in zoom mode
    std::function<void(QPointF)> OnMouseUp;  // click position in viewer units

    const QImage& Bitmap() const { return Picture; }
    void SetBitmap(const QImage& img);   // keeps the scale
    double BitmapScale() const { return Scale; }
    void SetBitmapScale(double s);
    void BestFit();                      // the whole picture inside the viewer
    QSizeF ContentSize() const { return QSizeF(Picture.size()) * Scale; }
    QPointF ViewportPosition() const;    // scroll offset in content units
    // Where the picture's top-left corner is drawn in the viewport (the bars
    // beside a picture smaller than the viewer, or minus the scroll offset).
    QPointF ContentOrigin() const;
    // The picture pixel under a point of the viewport (may lie outside the
    // picture); and back.
    QPointF MapToPicture(QPointF viewportPos) const;
    QPointF MapFromPicture(QPointF picturePos) const;
    void SetShowScrollBars(bool on);
    bool ShowScrollBars() const { return ScrollBars; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void scrollContentsBy(int, int) override { viewport()->update(); }

private:
    void UpdateBars();
    QImage Picture;
    double Scale = 1.0;
    bool ScrollBars = false;
};

// A movable, resizable rectangle with grips of size 10 at its corners, free
// aspect, kept inside its parent.
class TSelection : public QWidget {
    Q_OBJECT
public:
    TSelection(QWidget* parent, const QString& name);
    int GripSize = 10;
    std::function<void()> OnMouseDown, OnMouseUp;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    int Grip = -1;           // 0..3 corner being dragged, 4 = moving, -1 none
    QPoint PressPos;
    QRect PressGeom;
};

// Named colours with swatches; Color() is the chosen one.
class TColorComboBox : public QComboBox {
    Q_OBJECT
public:
    TColorComboBox(QWidget* parent, const QString& name);
    QColor Color() const;
    // Chooses the colour named (case-insensitive); false when not listed.
    bool SelectName(const QString& name);
};

// A number box with a slider feel: whole steps within its range.
class TComboTrackBar : public QSpinBox {
    Q_OBJECT
public:
    TComboTrackBar(QWidget* parent, const QString& name) : QSpinBox(parent) { setObjectName(name); }
};

// The shade over the picture while cropping: a translucent dark fill.
class TCropShade : public QWidget {
    Q_OBJECT
public:
    TCropShade(QWidget* parent, const QString& name);
protected:
    void paintEvent(QPaintEvent*) override;
};
