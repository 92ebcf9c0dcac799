#pragma once

#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;

/// A row of exclusive segments on one rounded track, the chosen one raised on a lighter plate: the
/// period picker of every page header and a list's filter. Each segment is a real checkable button
/// whose text is its title, so tests click it by its text. With the focus, the left and right
/// arrow keys choose the neighbouring segment.
class SegmentedControl : public QWidget
{
    Q_OBJECT
public:
    explicit SegmentedControl(const QStringList &titles, QWidget *parent = nullptr);

    QStringList titles() const { return m_titles; }
    int currentIndex() const;
    /// Chooses a segment without emitting `currentIndexChanged`: the owner showing its own state.
    void setCurrentIndex(int index);
    /// Chooses a segment as a click does: emits `currentIndexChanged` when it is another one.
    void choose(int index);
    QAbstractButton *segment(int index) const;

    QSize sizeHint() const override;

    static constexpr int controlHeight = 24;

Q_SIGNALS:
    /// Another segment was chosen by the user (or through `choose`).
    void currentIndexChanged(int index);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList m_titles;
    QButtonGroup *m_group = nullptr;
};
