#pragma once

#include "Data/Insights/DashboardData.h"

#include <QFrame>

class QLabel;
class SymbolLabel;
class TrendChip;

/// The first stat tile of the dashboard: the period's Quill Score with its change in points and a
/// faint course of the score behind it. The whole tile acts as a button (click, Space or Return)
/// that opens and closes the opened-up score card; its chevron shows which. A frame rather than a
/// button class, so its texts take the window's light or dark colours like the other tiles.
class ScoreTile : public QFrame
{
    Q_OBJECT
public:
    explicit ScoreTile(QWidget *parent = nullptr);

    void setData(const DashboardData &data);
    void setOpen(bool open);

    QLabel *valueLabel() const { return m_value; }
    TrendChip *chip() const { return m_chip; }
    SymbolLabel *chevron() const { return m_chevron; }
    SymbolLabel *helpBadge() const { return m_help; }
    /// Whether the faint score course is drawn (two points or more).
    bool showsArea() const { return m_series.size() >= 2; }

    /// What a click on the tile does: emits `clicked`.
    void click();

    static const QString helpText;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *m_value = nullptr;
    TrendChip *m_chip = nullptr;
    SymbolLabel *m_chevron = nullptr;
    SymbolLabel *m_help = nullptr;
    QList<double> m_times;
    QList<double> m_series;
};
