#pragma once

#include <QStyledItemDelegate>

/// Draws one dictionary entry as a rounded row: the kind badge, the term (with its replacement),
/// the usage line, the kind chip and a trash button that deletes the entry at once. A click
/// elsewhere on the row is left to the list, which selects the entry.
class DictionaryTermDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit DictionaryTermDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    /// Where the trash button of a row drawn in `row` lies.
    static QRect trashRect(const QRect &row);

    static constexpr int padding = 12;
    static constexpr int badgeSize = 30;

Q_SIGNALS:
    void deleteRequested(const QModelIndex &index);
};
