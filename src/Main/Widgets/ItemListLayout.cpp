/*
 * Keeps a layout's items in a list in the order they were added. `takeAt` removes one and
 * invalidates the layout so it is laid out again. The destructor drains the list through `takeAt`,
 * deleting each item as it comes out.
 */
#include "Main/Widgets/ItemListLayout.h"

ItemListLayout::ItemListLayout(QWidget *parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent)
    , m_horizontal(horizontalSpacing)
    , m_vertical(verticalSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

ItemListLayout::~ItemListLayout()
{
    // Deleting a QLayoutItem does not delete the widget it manages; widgets stay with their parent
    // widget.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void ItemListLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int ItemListLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *ItemListLayout::itemAt(int index) const
{
    // QList::value returns nullptr for an index out of range, which is what QLayout expects of
    // itemAt at the end of the items.
    return m_items.value(index);
}

QLayoutItem *ItemListLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}
