#pragma once

#include "Main/Page/MainSection.h"

#include <QAbstractButton>

/// One page row of the main window's sidebar: symbol and title on a rounded lime plate when it is
/// the current page, else in the primary text colour of its palette. The whole row takes clicks.
class SidebarRow : public QAbstractButton
{
    Q_OBJECT
public:
    explicit SidebarRow(MainSection section, QWidget *parent = nullptr);

    MainSection section() const { return m_section; }
    bool isCurrent() const { return m_current; }
    void setCurrent(bool current);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont titleFont() const;

    MainSection m_section;
    bool m_current = false;
};
