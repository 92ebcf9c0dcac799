#pragma once

#include "Main/Widgets/ItemListLayout.h"

#include <QList>

/// Items side by side in columns of equal width, as many to a line as fit at their minimum
/// width; the rest wrap onto further lines of the same columns. The items of a line share its
/// height, the tallest one's: cells whose own stretch sets something at their bottom keep it on
/// one level across the line.
class ColumnsLayout : public ItemListLayout
{
    Q_OBJECT
public:
    explicit ColumnsLayout(QWidget *parent = nullptr, int horizontalSpacing = 10, int verticalSpacing = 10);

    /// How many columns a line holds at `width`.
    int columnsAt(int width) const;

    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<QLayoutItem *> visibleItems() const;
    int widestMinimum() const;
    /// Lays the items out in `rect` (inner, without margins); returns the height used.
    int arrange(const QRect &rect, bool apply) const;
};
