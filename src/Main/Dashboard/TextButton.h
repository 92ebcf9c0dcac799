#pragma once

#include "App/Style/Theme.h"

#include <QToolButton>

/// A frameless button that is only its text (and an optional symbol after it), in a colour that
/// follows the window between light and dark: the "View all" link and the chart's metric menu.
///
/// It lays out and draws its own text and symbol: a style draws a frameless tool button's menu
/// arrow over the end of its text, and pads text beside an icon unevenly.
class TextButton : public QToolButton
{
    Q_OBJECT
public:
    TextButton(const QString &text, const DynamicColor &color, QWidget *parent = nullptr);

    /// A symbol after the text, in the text's colour.
    void setTrailingSymbol(const QString &symbol);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    /// Room between the text and the symbol.
    static constexpr int symbolGap = 4;
    static constexpr int symbolSize = 10;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DynamicColor m_color;
    QString m_symbol;
};
