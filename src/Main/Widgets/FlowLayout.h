#pragma once

#include "Main/Widgets/ItemListLayout.h"

#include <QList>

/// Lays its items out left to right and wraps onto a new line when the width runs out, like words
/// in a paragraph: word chips, filter chips and tags whose number is not known in advance.
class FlowLayout : public ItemListLayout
{
    Q_OBJECT
public:
    explicit FlowLayout(QWidget *parent = nullptr, int horizontalSpacing = 6, int verticalSpacing = 6);

    Qt::Orientations expandingDirections() const override { return {}; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

    /// Removes and deletes every item and its widget.
    void clear();

private:
    int arrange(const QRect &rect, bool apply) const;
};
