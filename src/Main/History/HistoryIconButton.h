#pragma once

#include "App/Style/Theme.h"

#include <QAbstractButton>

/// A plain button that shows one of our symbols and nothing else: no bezel, no background. The
/// symbol's name is its accessible name, so a test can tell "star" from "star.fill".
class HistoryIconButton : public QAbstractButton
{
    Q_OBJECT
public:
    HistoryIconButton(const QString &symbol, int pixelSize, const DynamicColor &color, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol, const DynamicColor &color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    int m_pixelSize;
    DynamicColor m_color;
};
