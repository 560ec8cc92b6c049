#pragma once
// Grid1: the list grid. A read-only table view over one grid link at a time,
// rows 35 high with alternating colours, the mark column drawn as a check box
// and the action column drawn as its icon; a mouse-up on the action column or
// a right click anywhere asks for the row toolbar.
#include <QPoint>
#include <QStyledItemDelegate>
#include <QTableView>

#include "lists/GridLink.h"

class TGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class TGrid : public QTableView {
    Q_OBJECT
public:
    static constexpr int RowHeight = 35;

    TGrid(QWidget* parent, const QString& name);

    TDataSetGridModel* GridModel() const { return Model; }
    // Binds a link (nullptr: nothing) and applies its column widths.
    void SetLink(TLinkGridToDataSource* link);
    TLinkGridToDataSource* Link() const { return Model->Link(); }

    int SelectedRow() const;              // 0-based; -1 when none
    void SelectRow(int row);
    // Row under a point in grid coordinates (header and scrolling taken into account); -1 for none.
    int RowAtGridPoint(const QPoint& p) const;
    int ColumnAtGridPoint(const QPoint& p) const;

    // Selection mode kept with the grid as its tag: 0 none, 1 plug, 2 feeder, 3 feeder list.
    int Tag = 0;

signals:
    // Mouse-up on the action column: the row and the point (grid width - 50, pointer y + 35).
    void ActionCellClicked(int row, QPoint at);
    // Right-button mouse-up: the row under the pointer and the pointer, in grid coordinates.
    void RightClicked(int row, QPoint at);
    // A row picked with the left button outside the action column.
    void RowClicked(int row);
    void RowDoubleClicked(int row);
    // The grid scrolled or the wheel turned over it.
    void Scrolled();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void ApplyColumnWidths();
    QPoint ToGrid(const QPoint& viewportPos) const;
    TDataSetGridModel* Model;
};

// Icons of the list page, drawn at the device's pixel ratio.
namespace ListIcons {
enum Kind { Action, View, Edit, Stop, Delete, Search, Refresh, Clear, Menu, Copy };
QPixmap Icon(Kind kind, int size, const QColor& colour = QColor(0x37, 0x47, 0x4f));
} // namespace ListIcons
