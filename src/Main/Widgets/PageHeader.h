#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;

/// The title row at the top of a page: the page's title in large bold type over a one-line
/// subtitle at the left, and the page's own controls (a period picker, a button) at the right.
class PageHeader : public QWidget
{
    Q_OBJECT
public:
    /// An empty `subtitle` shows none.
    explicit PageHeader(const QString &title, const QString &subtitle = QString(), QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }

    /// Places `control` at the right end of the row, after any placed before.
    void addTrailing(QWidget *control);

private:
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QHBoxLayout *m_row = nullptr;
};
