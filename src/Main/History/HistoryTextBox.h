#pragma once

#include "App/Style/Theme.h"

#include <QLabel>

/// A dictation's text in full, wrapped, on a faint rounded panel; the refined text also has a thin
/// lime border. The text can be selected with the mouse.
class HistoryTextBox : public QLabel
{
    Q_OBJECT
public:
    explicit HistoryTextBox(bool outlined, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_outlined;
};
