#pragma once

#include <QLayout>
#include <QList>

/// The part every hand-written layout shares: its items in the order added, owned and deleted
/// with it, and a fresh layout pass when one is taken out. Subclasses place them.
class ItemListLayout : public QLayout
{
    Q_OBJECT
public:
    ItemListLayout(QWidget *parent, int horizontalSpacing, int verticalSpacing);
    ~ItemListLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    bool hasHeightForWidth() const override { return true; }

protected:
    QList<QLayoutItem *> m_items;
    int m_horizontal;
    int m_vertical;
};
