/*
 * Provides the photo editor's widgets. An image viewer draws a picture at a zoom factor and maps
 * positions between the viewport and picture pixels. A selection box can be dragged and resized
 * inside its parent. A colour combo box is filled from Qt's named colours, and a shade darkens
 * everything but its visible selections. SetBitmap, SetBitmapScale, BestFit and resizes all call
 * UpdateBars, and ContentOrigin alone decides where the picture sits. The selection reports
 * presses and releases through OnMouseDown and OnMouseUp and moves itself in its parent's
 * coordinates.
 */
#include "photo/EditorWidgets.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

// --- viewer ----------------------------------------------------------------

TImageViewer::TImageViewer(QWidget* parent, const QString& name) : QAbstractScrollArea(parent) {
    setObjectName(name);
    setFrameShape(QFrame::NoFrame);
    // Scroll bars start hidden; SetShowScrollBars turns them on.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setCursor(Qt::CrossCursor);
    setStyleSheet(QStringLiteral("background: #202124;"));
}

void TImageViewer::SetBitmap(const QImage& img) {
    Picture = img;
    UpdateBars();
    viewport()->update();
}

void TImageViewer::SetBitmapScale(double s) {
    Scale = s;
    UpdateBars();
    viewport()->update();
}

void TImageViewer::BestFit() {
    if (Picture.isNull()) return;
    // Without scroll bars the widget's own size is used. A 1600 x 900 picture in an 800 x 600 area
    // gets min(0.5, 0.667) = 0.5.
    const QSize v = ScrollBars ? viewport()->size() : size();
    Scale = std::min(double(v.width()) / Picture.width(), double(v.height()) / Picture.height());
    // A zero-sized area would give a scale of 0, which MapToPicture cannot invert, so the scale
    // falls back to 1.
    if (Scale <= 0) Scale = 1.0;
    UpdateBars();
    viewport()->update();
}

QPointF TImageViewer::ViewportPosition() const {
    return QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void TImageViewer::SetShowScrollBars(bool on) {
    ScrollBars = on;
    setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (!on) {
        // Zeroes the bars so that ContentOrigin stops shifting the picture by a scroll position
        // that can no longer be changed.
        horizontalScrollBar()->setValue(0);
        verticalScrollBar()->setValue(0);
    }
    UpdateBars();
}

void TImageViewer::UpdateBars() {
    const QSizeF c = ContentSize();
    const QSize v = viewport()->size();
    // The range is how far the scaled picture overhangs the viewport: a picture 1200 wide in an
    // 800 wide viewport scrolls from 0 to 400. A smaller picture gives a range of 0 and no
    // scrolling.
    horizontalScrollBar()->setRange(0, std::max(0, int(std::ceil(c.width())) - v.width()));
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(c.height())) - v.height()));
    horizontalScrollBar()->setPageStep(v.width());
    verticalScrollBar()->setPageStep(v.height());
}

void TImageViewer::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    UpdateBars();
}

QPointF TImageViewer::ContentOrigin() const {
    const QSizeF c = ContentSize();
    const QSize v = viewport()->size();
    // On each axis, a picture smaller than the viewport is centred, and a larger one is shifted
    // left or up by the scroll position.
    const double x = c.width() < v.width() ? (v.width() - c.width()) / 2 : -horizontalScrollBar()->value();
    const double y = c.height() < v.height() ? (v.height() - c.height()) / 2 : -verticalScrollBar()->value();
    return QPointF(x, y);
}

QPointF TImageViewer::MapToPicture(QPointF pos) const {
    // A non-positive scale returns the origin instead of dividing by zero.
    if (Scale <= 0) return QPointF();
    // This is the inverse of MapFromPicture: at scale 0.5 with origin (100, 0), viewport point
    // (300, 50) is picture pixel (400, 100).
    return (pos - ContentOrigin()) / Scale;
}

QPointF TImageViewer::MapFromPicture(QPointF pos) const { return pos * Scale + ContentOrigin(); }

void TImageViewer::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    // Fills before the null check, so an empty viewer still shows the dark background.
    p.fillRect(viewport()->rect(), QColor(32, 33, 36));
    if (Picture.isNull()) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(ContentOrigin(), ContentSize()), Picture);
}

// The press is taken, so that its release comes here too (the window is shown
// through a graphics view, which sends the release only to whoever took the press).
void TImageViewer::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) e->accept();
    else QAbstractScrollArea::mousePressEvent(e);
}

void TImageViewer::mouseReleaseEvent(QMouseEvent* e) {
    // The position handed to OnMouseUp is in viewport coordinates, ready for MapToPicture.
    if (e->button() == Qt::LeftButton && OnMouseUp) OnMouseUp(e->position());
    QAbstractScrollArea::mouseReleaseEvent(e);
}

void TImageViewer::wheelEvent(QWheelEvent* e) {
    // Without MouseScaling, the wheel scrolls as usual.
    if (!MouseScaling) return QAbstractScrollArea::wheelEvent(e);
    // Each wheel event changes the scale by a fixed 0.08, however far the wheel turned, and the
    // scale never drops below 0.08.
    const double step = e->angleDelta().y() > 0 ? 0.08 : -0.08;
    SetBitmapScale(std::max(0.08, Scale + step));
    e->accept();
}

// --- selection ---------------------------------------------------------------

TSelection::TSelection(QWidget* parent, const QString& name) : QWidget(parent) {
    setObjectName(name);
    setCursor(Qt::SizeFDiagCursor);
    // With tracking off, moves arrive only while a button is held.
    setMouseTracking(false);
}

void TSelection::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QPen(Qt::white, 1, Qt::DashLine));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    const int g = GripSize;
    for (QPoint c : {QPoint(0, 0), QPoint(width() - g, 0), QPoint(0, height() - g), QPoint(width() - g, height() - g)})
        p.drawRect(QRect(c, QSize(g - 1, g - 1)));
}

void TSelection::mousePressEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    const int g = GripSize;
    const bool left = pos.x() < g, right = pos.x() >= width() - g, top = pos.y() < g, bottom = pos.y() >= height() - g;
    // Grips 0 to 3 are the top-left, top-right, bottom-left and bottom-right corners. Any other
    // press, including one on an edge away from a corner, is grip 4 and moves the whole box.
    Grip = top && left ? 0 : top && right ? 1 : bottom && left ? 2 : bottom && right ? 3 : 4;
    // The press position and geometry are kept in parent coordinates. Each move is then measured
    // from the press, so the box moving under the pointer does not skew it.
    PressPos = mapToParent(pos);
    PressGeom = geometry();
    setCursor(Qt::SizeAllCursor);
    if (OnMouseDown) OnMouseDown();
}

void TSelection::mouseMoveEvent(QMouseEvent* e) {
    // After a release Grip is -1, so stray moves do nothing.
    if (Grip < 0 || !parentWidget()) return;
    const QRect bounds = parentWidget()->rect();
    const QPoint d = mapToParent(e->position().toPoint()) - PressPos;
    QRect r = PressGeom;
    const int minSide = 2 * GripSize;
    if (Grip == 4) {
        // Moving keeps the whole box inside the parent; a box wider than the parent stays at x 0.
        r.moveTo(std::clamp(r.x() + d.x(), 0, std::max(0, bounds.width() - r.width())),
                 std::clamp(r.y() + d.y(), 0, std::max(0, bounds.height() - r.height())));
    } else {
        // A dragged corner changes only its own two edges. Each edge is clamped to the parent and
        // kept at least 2 * GripSize from the opposite edge, so the four grips never overlap.
        if (Grip == 0 || Grip == 2) r.setLeft(std::clamp(r.left() + d.x(), 0, r.right() - minSide));
        else r.setRight(std::clamp(r.right() + d.x(), r.left() + minSide, bounds.width() - 1));
        if (Grip == 0 || Grip == 1) r.setTop(std::clamp(r.top() + d.y(), 0, r.bottom() - minSide));
        else r.setBottom(std::clamp(r.bottom() + d.y(), r.top() + minSide, bounds.height() - 1));
    }
    setGeometry(r);
}

void TSelection::mouseReleaseEvent(QMouseEvent*) {
    // Marks that no grip is held.
    Grip = -1;
    setCursor(Qt::SizeFDiagCursor);
    if (OnMouseUp) OnMouseUp();
}

// --- colours ---------------------------------------------------------------

TColorComboBox::TColorComboBox(QWidget* parent, const QString& name) : QComboBox(parent) {
    setObjectName(name);
    for (const QString& n : QColor::colorNames()) {
        QPixmap sw(12, 12);
        // Each item shows a 12 x 12 swatch of its colour beside its name.
        sw.fill(QColor::fromString(n));
        addItem(QIcon(sw), n);
    }
}

// With no item selected, the colour is black.
QColor TColorComboBox::Color() const { return currentIndex() >= 0 ? QColor::fromString(currentText()) : QColor(Qt::black); }

bool TColorComboBox::SelectName(const QString& name) {
    // Blanks around the name are ignored. An unknown name leaves the current item unchanged and
    // returns false.
    const int i = findText(name.trimmed(), Qt::MatchFixedString);  // case-insensitive
    if (i < 0) return false;
    setCurrentIndex(i);
    return true;
}

// --- crop shade --------------------------------------------------------------

TCropShade::TCropShade(QWidget* parent, const QString& name) : QWidget(parent) {
    setObjectName(name);
    // No background is painted, so the picture beneath shows through the shade.
    setAttribute(Qt::WA_NoSystemBackground);
}

// The part being kept stays clear, so the crop in progress shows.
void TCropShade::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Only visible direct-child selections are cut out; the rest of the widget is covered with
    // black at alpha 140.
    QRegion shade(rect());
    for (auto* sel : findChildren<TSelection*>(Qt::FindDirectChildrenOnly))
        if (sel->isVisible()) shade -= QRegion(sel->geometry());
    p.setClipRegion(shade);
    p.fillRect(rect(), QColor(0, 0, 0, 140));
}
