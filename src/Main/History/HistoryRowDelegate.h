#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

/// Draws one row of the history list and turns clicks on it into actions. A row shows the
/// application, date and topic with the play, star, copy and delete buttons on its first line, up
/// to two lines of the cleaned text, and the measures; the selected row is outlined in lime.
class HistoryRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum class Action { select, play, star, copy, remove };

    explicit HistoryRowDelegate(QObject *parent = nullptr);

    /// Where the icon of an application comes from; a null pixmap draws the placeholder.
    void setIconSource(std::function<QPixmap(const std::optional<QString> &bundleId)> source);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    /// The button of `action` in a row drawn in `rowRect`; empty for a play button of a row without a
    /// recording, and for `select`.
    static QRect actionRect(const QRect &rowRect, Action action, bool hasAudio);
    /// What a click at `point` inside a row drawn in `rowRect` does.
    static Action actionAt(const QRect &rowRect, const QPoint &point, bool hasAudio);

    static constexpr int rowHeight = 104;

Q_SIGNALS:
    void triggered(HistoryRowDelegate::Action action, const QModelIndex &index);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    std::function<QPixmap(const std::optional<QString> &)> m_iconSource;
};
