#pragma once

#include <QWidget>

class QLabel;

/// The top of a sheet: its title in the headline style over a wrapping secondary caption.
class SheetHeader : public QWidget
{
    Q_OBJECT
public:
    SheetHeader(const QString &title, const QString &intro, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    QLabel *introLabel() const { return m_intro; }

private:
    QLabel *m_title = nullptr;
    QLabel *m_intro = nullptr;
};
