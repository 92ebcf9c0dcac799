#pragma once

#include "Main/Widgets/ItemListLayout.h"

#include <QList>

#include <functional>

/// A lead and a body on one line while the body gets the width it needs to stay on one line; on a
/// narrower line the body moves under the lead and takes the whole width. A list of such rows
/// never sets the width of the column it stands in. Add the lead first, then the body.
class LeadRowLayout : public ItemListLayout
{
    Q_OBJECT
public:
    explicit LeadRowLayout(QWidget *parent = nullptr, int horizontalSpacing = 10, int verticalSpacing = 4);

    /// The width the body needs beside the lead, asked at every layout so it follows the fonts;
    /// rows of one list answer alike so they all break alike. Until set, the body's own
    /// preferred width.
    void setBodyWidthBeside(std::function<int()> width);
    int bodyWidthBeside() const;
    /// Whether lead and body share one line at `width`.
    bool sideBySide(int width) const;

    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    QLayoutItem *lead() const { return m_items.value(0); }
    QLayoutItem *body() const { return m_items.value(1); }
    static int heightAt(const QLayoutItem *item, int width);
    /// Height of the inner rect (without margins) at the inner width.
    int innerHeight(int width) const;

    std::function<int()> m_bodyWidthBeside;
};
