#pragma once

#include <QWidget>

class QLineEdit;

/// The history page's search field: a magnifying glass and a borderless text field on a rounded
/// panel.
class HistorySearchField : public QWidget
{
    Q_OBJECT
public:
    explicit HistorySearchField(QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLineEdit *m_edit = nullptr;
};
