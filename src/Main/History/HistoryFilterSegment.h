#pragma once

#include <QAbstractButton>

/// One segment of the filter control: its label, on a raised panel while checked.
class HistoryFilterSegment : public QAbstractButton
{
    Q_OBJECT
public:
    explicit HistoryFilterSegment(const QString &label, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
