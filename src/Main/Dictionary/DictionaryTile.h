#pragma once

#include <QFrame>

class QLabel;

/// One figure above the dictionary list: a large value over its label, on a card-like panel.
class DictionaryTile : public QFrame
{
    Q_OBJECT
public:
    explicit DictionaryTile(const QString &label, QWidget *parent = nullptr);

    void setValue(const QString &value);
    QLabel *valueLabel() const { return m_value; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_value = nullptr;
};
