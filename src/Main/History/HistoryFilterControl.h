#pragma once

#include "Main/History/HistoryFilter.h"

#include <QHash>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;

/// The segmented control over the four history filters: one checkable segment each, exactly one
/// checked.
class HistoryFilterControl : public QWidget
{
    Q_OBJECT
public:
    static constexpr int controlWidth = 260;

    explicit HistoryFilterControl(QWidget *parent = nullptr);

    HistoryFilter filter() const { return m_filter; }
    QAbstractButton *segment(HistoryFilter filter) const { return m_segments.value(filter); }

Q_SIGNALS:
    /// The user chose another filter.
    void filterChosen(HistoryFilter filter);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    HistoryFilter m_filter = HistoryFilter::all;
    QButtonGroup *m_group = nullptr;
    QHash<HistoryFilter, QAbstractButton *> m_segments;
};
