#include "app/ShellWidgets.h"

#include <QCloseEvent>
#include <QPainter>

TAniIndicator::TAniIndicator(QWidget* parent, const QString& name) : QWidget(parent) {
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    Spin.setInterval(40);
    connect(&Spin, &QTimer::timeout, this, [this] {
        Angle = (Angle + 30) % 360;
        update();
    });
}

void TAniIndicator::SetEnabled(bool on) {
    if (on) Spin.start();
    else Spin.stop();
    update();
}

void TAniIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int side = qMin(width(), height()) - 6;
    const QRectF r((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    // Twelve spokes, the leading one darkest.
    p.translate(r.center());
    for (int i = 0; i < 12; ++i) {
        const int alpha = 40 + (215 * ((12 + i) % 12)) / 11;
        QColor c(0x1e, 0x6f, 0xd9, alpha);
        p.save();
        p.rotate(Angle + i * 30);
        p.setPen(QPen(c, qMax(2.0, side / 12.0), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -side / 4.0), QPointF(0, -side / 2.0));
        p.restore();
    }
}

THostWindow::THostWindow(QWidget* parent) : QGraphicsView(parent) {
    setObjectName(QStringLiteral("Form1Window"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    setBackgroundBrush(QColor(0xf4, 0xf6, 0xfa));
}

void THostWindow::closeEvent(QCloseEvent* e) {
    if (CanClose && !CanClose()) {
        e->ignore();
        return;
    }
    if (OnClose) OnClose();
    e->accept();
}

void THostWindow::showEvent(QShowEvent* e) {
    QGraphicsView::showEvent(e);
    if (!Shown) {
        Shown = true;
        if (OnFirstShow) OnFirstShow();
    }
}
