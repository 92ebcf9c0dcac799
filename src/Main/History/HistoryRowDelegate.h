#pragma once

#include "Main/History/HistoryRowGeometry.h"

#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

/// Draws one row of the history list and turns clicks on it into actions. A row shows the
/// application, date and topic with the play, star, copy and delete buttons on its first line, up
/// to two lines of the cleaned text, and the measures; the selected row is outlined in lime. Texts
/// that do not fit end in an ellipsis, and the row's tooltip gives them whole.
class HistoryRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum class Action { select, play, star, copy, remove };

    /// One text as the row draws it: `shown` inside `rect`, shortened from `full` when they differ.
    struct Text
    {
        QString shown;
        QString full;
        QRect rect;
    };

    /// Everything a row draws, where it draws it.
    struct Layout
    {
        HistoryRowGeometry::FirstLine firstLine;
        Text app;
        Text date;
        /// Empty when the dictation has no topic or the line has no room for it.
        Text topic;
        QList<Text> body;
        QList<HistoryRowGeometry::Measure> measurePlaces;
        QList<Text> measures;
        /// The buttons shown, left to right.
        QList<QRect> buttons;
    };

    explicit HistoryRowDelegate(QObject *parent = nullptr);

    /// Where the icon of an application comes from; a null pixmap draws the placeholder.
    void setIconSource(std::function<QPixmap(const std::optional<QString> &bundleId)> source);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    /// What the row of `index` draws in `rowRect`.
    static Layout layout(const QRect &rowRect, const QModelIndex &index);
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
