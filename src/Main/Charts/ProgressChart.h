#pragma once

#include <QDateTime>
#include <QList>
#include <QWidget>

/// A line with points over time on a fixed 0 to 100 scale: grid lines and value labels at the
/// automatic marks of that scale, date labels under the line. Each point is a dated whole number.
class ProgressChart : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressChart(QWidget *parent = nullptr);

    /// `dateFormat` writes the date labels (for example "d MMM").
    void setSeries(const QList<QDateTime> &dates, const QList<int> &values, const QString &dateFormat);
    QList<int> values() const { return m_values; }
    QList<QDateTime> dates() const { return m_dates; }

    QSize sizeHint() const override { return {300, 170}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QDateTime> m_dates;
    QList<int> m_values;
    QString m_dateFormat;
};
