/*
 * Implements the list grid: a read-only table view bound to one grid link at a time through its
 * own model, the delegate that paints action and check cells by hand, and the icon painter the
 * list page shares. TGrid creates its model in the constructor and applies the link's column
 * widths on SetLink and again on every model reset. Mouse releases become row, action-cell and
 * right-click signals, with points given in grid coordinates rather than viewport coordinates. The
 * delegate reads ActionRole and CheckStateRole from the model to choose between standard painting,
 * the action icon and a centred check box. Each icon kind is drawn on a 24 x 24 grid scaled to the
 * requested size.
 */
#include "lists/ListGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

// ---------------------------------------------------------------- delegate

void TGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Only cells that the model marks as the action column, or that carry a check state, are
    // painted here; every other cell goes to the standard painter unchanged.
    const bool action = index.data(TDataSetGridModel::ActionRole).toBool();
    const QVariant check = index.data(Qt::CheckStateRole);
    if (!action && !check.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // Text and the built-in check indicator are removed so that the panel drawn next shows only
    // background, selection and hover, with no content at the style's usual left-hand spot.
    opt.text.clear();
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    const QWidget* w = option.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, w);
    if (action) {
        // The narrow vertical icon over the cell, at full opacity.
        const int s = qMin(option.rect.height() - 8, 22);
        // On the grid's 35-pixel rows, 35 - 8 = 27 is capped, so the icon is 22 pixels; shorter
        // rows shrink it.
        const QPixmap icon = ListIcons::Icon(ListIcons::Action, s);
        const QRect r(option.rect.center().x() - s / 2, option.rect.center().y() - s / 2, s, s);
        painter->drawPixmap(r, icon);
        return;
    }
    QStyleOptionViewItem box = opt;
    // The box size comes from the style so the check matches the platform's check boxes; it is
    // then centred in the cell.
    const int s = style->pixelMetric(QStyle::PM_IndicatorWidth, &opt, w);
    box.rect = QRect(option.rect.center().x() - s / 2, option.rect.center().y() - s / 2, s, s);
    // Only the enabled bit is kept from the cell state. Any value other than Qt::Checked,
    // including partially checked, draws as off.
    box.state = (opt.state & QStyle::State_Enabled) | (check.toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, w);
}

// ---------------------------------------------------------------- grid

TGrid::TGrid(QWidget* parent, const QString& name) : QTableView(parent), Model(new TDataSetGridModel(this)) {
    setObjectName(name);
    setModel(Model);
    setItemDelegate(new TGridDelegate(this));
    // Cells never edit in place; clicks only select, reveal or open the toolbar.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    setWordWrap(false);
    // Mouse tracking delivers move events with no button held, which the hand cursor over action
    // cells depends on.
    setMouseTracking(true);
    setShowGrid(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    // Rows stay fixed at RowHeight, and the minimum keeps the header from going below it.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(RowHeight);
    verticalHeader()->setMinimumSectionSize(RowHeight);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setMinimumHeight(30);
    setStyleSheet(QStringLiteral(
        "TGrid { border: 1px solid #d5dbe0; background: white; alternate-background-color: #f3f6f8;"
        " selection-background-color: #cfe8f7; selection-color: #1d2b36; }"
        "TGrid QHeaderView::section { background: #eef2f5; border: none; border-bottom: 1px solid #d5dbe0;"
        " padding-left: 6px; font-weight: bold; color: #44525e; }"));
    // The widths are reapplied after every reset of the model, not only when SetLink is called.
    connect(Model, &QAbstractItemModel::modelReset, this, &TGrid::ApplyColumnWidths);
    // Every change of either scrollbar emits Scrolled; the list page hides its row toolbar on that
    // signal.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TGrid::Scrolled);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &TGrid::Scrolled);
}

void TGrid::SetLink(TLinkGridToDataSource* link) {
    Model->SetLink(link);
    ApplyColumnWidths();
}

void TGrid::ApplyColumnWidths() {
    TLinkGridToDataSource* link = Model->Link();
    // With no link the current column widths are left as they are.
    if (!link) return;
    for (int i = 0; i < link->ColumnCount(); ++i) {
        const TStringColumn* c = link->Column(i);
        int w = c->Width;
        // A width of 0 or less picks a default: 35 for a check box column, 40 for the action
        // column (Tag 1), 110 otherwise. Checkbox is tested first, so a check box column with Tag
        // 1 gets 35.
        if (w <= 0) w = c->Checkbox ? 35 : c->Tag == 1 ? 40 : 110;
        setColumnWidth(i, w);
    }
}

int TGrid::SelectedRow() const {
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    // With single selection the first selected row is the only one.
    if (!rows.isEmpty()) return rows.first().row();
    return -1;
}

void TGrid::SelectRow(int row) {
    // Rows outside the model, including -1, are ignored.
    if (row < 0 || row >= Model->rowCount()) return;
    selectRow(row);
    // The current index follows the selection so keyboard movement continues from the picked row.
    setCurrentIndex(Model->index(row, 0));
}

// Adds the viewport's offset inside the view, which is the header height and the frame.
QPoint TGrid::ToGrid(const QPoint& viewportPos) const { return viewport()->mapTo(this, viewportPos); }

// rowAt and columnAt already account for scrolling, so only the header and frame offset has to be
// removed.
int TGrid::RowAtGridPoint(const QPoint& p) const { return rowAt(viewport()->mapFrom(this, p).y()); }
int TGrid::ColumnAtGridPoint(const QPoint& p) const { return columnAt(viewport()->mapFrom(this, p).x()); }

void TGrid::mouseReleaseEvent(QMouseEvent* event) {
    // Positions here are viewport coordinates; the signals convert them with ToGrid.
    const QPoint vp = event->position().toPoint();
    const int row = rowAt(vp.y());
    const int col = columnAt(vp.x());
    TLinkGridToDataSource* link = Model->Link();
    // Worked out before the base handler runs, from the pointer position at release.
    const bool actionCol = link && col >= 0 && col == link->ActionColumn();
    if (event->button() == Qt::RightButton) {
        QTableView::mouseReleaseEvent(event);
        // A right click over a row selects that row so the toolbar acts on it; over empty space
        // the signal still goes out, with row -1.
        if (row >= 0) {
            setFocus(Qt::MouseFocusReason);
            SelectRow(row);
        }
        emit RightClicked(row, ToGrid(vp));
        return;
    }
    QTableView::mouseReleaseEvent(event);
    // Other buttons, and releases below the last row, stop here.
    if (event->button() != Qt::LeftButton || row < 0) return;
    if (actionCol) {
        setFocus(Qt::MouseFocusReason);
        SelectRow(row);
        // The point is fixed horizontally at 50 pixels from the grid's right edge and lies one row
        // height below the pointer. For example, a pointer at viewport y 100 under a 30-pixel
        // header gives about y 130 in the grid, so y 165.
        emit ActionCellClicked(row, QPoint(width() - 50, ToGrid(vp).y() + RowHeight));
        return;
    }
    // Every other left release tries a reveal toggle; the result is ignored, and RowClicked is
    // emitted either way.
    if (link) link->ToggleReveal(row, col);
    emit RowClicked(row);
}

void TGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    const int row = rowAt(event->position().toPoint().y());
    if (event->button() == Qt::LeftButton && row >= 0) emit RowDoubleClicked(row);
}

void TGrid::mouseMoveEvent(QMouseEvent* event) {
    QTableView::mouseMoveEvent(event);
    TLinkGridToDataSource* link = Model->Link();
    const int col = columnAt(event->position().toPoint().x());
    // The hand shows only over an action cell that has a row; below the last row the arrow stays.
    const bool hand = link && col >= 0 && col == link->ActionColumn() && rowAt(event->position().toPoint().y()) >= 0;
    viewport()->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TGrid::wheelEvent(QWheelEvent* event) {
    // Emitted before the base handler scrolls, even when the wheel cannot scroll. When it does
    // scroll, the scrollbar connection emits Scrolled a second time.
    emit Scrolled();
    QTableView::wheelEvent(event);
}

// ---------------------------------------------------------------- icons

namespace ListIcons {

QPixmap Icon(Kind kind, int size, const QColor& colour) {
    // Without an application object the pixmap is drawn at ratio 1.
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    // The pixmap is sized in device pixels and painted in logical ones: size 20 at ratio 2 is a 40
    // x 40 pixmap.
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // All coordinates below are on the 24 grid; size 20 scales them by 20/24. The 2.0 pen width
    // scales with them.
    p.scale(size / 24.0, size / 24.0);   // drawn on a 24 x 24 grid
    QPen pen(colour, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case Action:
        // The action icon is three filled dots in a column, with no outline.
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        for (int y : {5, 12, 19}) p.drawEllipse(QPointF(12, y), 2.2, 2.2);
        break;
    case View: {
        QPainterPath eye;
        eye.moveTo(2, 12);
        eye.quadTo(12, 2, 22, 12);
        eye.quadTo(12, 22, 2, 12);
        p.drawPath(eye);
        p.setBrush(colour);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        break;
    }
    case Edit: {
        QPainterPath pencil;
        pencil.moveTo(4, 20);
        pencil.lineTo(5, 15);
        pencil.lineTo(16, 4);
        pencil.lineTo(20, 8);
        pencil.lineTo(9, 19);
        pencil.closeSubpath();
        p.drawPath(pencil);
        p.drawLine(QPointF(13.5, 6.5), QPointF(17.5, 10.5));
        break;
    }
    case Stop:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.setBrush(colour);
        p.drawRect(QRectF(8.5, 8.5, 7, 7));
        break;
    case Delete:
        p.drawLine(QPointF(4, 6), QPointF(20, 6));
        p.drawLine(QPointF(9, 6), QPointF(10, 3));
        p.drawLine(QPointF(10, 3), QPointF(14, 3));
        p.drawLine(QPointF(14, 3), QPointF(15, 6));
        p.drawRoundedRect(QRectF(6, 6, 12, 15), 2, 2);
        p.drawLine(QPointF(10, 10), QPointF(10, 17));
        p.drawLine(QPointF(14, 10), QPointF(14, 17));
        break;
    case Search:
        p.drawEllipse(QPointF(10, 10), 6, 6);
        p.drawLine(QPointF(14.5, 14.5), QPointF(20, 20));
        break;
    case Refresh: {
        // Qt arcs take sixteenths of a degree: the arc starts at 60 degrees and spans 290, leaving
        // a 70-degree gap at the upper right where the arrowhead is drawn.
        p.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 290 * 16);
        QPainterPath head;
        head.moveTo(20, 3);
        head.lineTo(20, 9);
        head.lineTo(14, 9);
        p.drawPath(head);
        break;
    }
    case Clear:
        p.drawLine(QPointF(7, 7), QPointF(17, 17));
        p.drawLine(QPointF(17, 7), QPointF(7, 17));
        break;
    case Menu:
        for (int y : {6, 12, 18}) p.drawLine(QPointF(4, y), QPointF(20, y));
        break;
    case Copy:
        // two sheets, the front one over the back one
        p.drawRoundedRect(QRectF(9, 8, 11, 13), 2, 2);
        // The back sheet is drawn only where the front sheet does not cover it, so the two
        // outlines never cross.
        p.drawPolyline(QPolygonF({QPointF(7, 16), QPointF(4, 16), QPointF(4, 4), QPointF(15, 4), QPointF(15, 6)}));
        break;
    }
    return pm;
}

} // namespace ListIcons
