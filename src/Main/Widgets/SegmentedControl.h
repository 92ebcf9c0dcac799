#pragma once

#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QAbstractButton;

/// A row of exclusive segments on one capsule track, the chosen one raised on a lighter pill: the
/// period picker of a page header, a list's filter. Each segment is a real checkable button whose
/// text is its title, so tests click it by its text.
class SegmentedControl : public QWidget
{
    Q_OBJECT
public:
    explicit SegmentedControl(const QStringList &titles, QWidget *parent = nullptr);

    int currentIndex() const;
    /// Chooses a segment without emitting `currentIndexChanged`.
    void setCurrentIndex(int index);
    QAbstractButton *segment(int index) const;

Q_SIGNALS:
    /// The user chose another segment.
    void currentIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QButtonGroup *m_group = nullptr;
};
