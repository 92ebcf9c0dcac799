#pragma once

#include "App/Style/Theme.h"

#include <QToolButton>

/// A frameless button that is only its text (and an optional symbol), in a colour that follows the
/// window between light and dark: the "View all" link and the chart's metric menu.
class TextButton : public QToolButton
{
    Q_OBJECT
public:
    TextButton(const QString &text, const DynamicColor &color, QWidget *parent = nullptr);

    /// A symbol after the text, in the text's colour.
    void setTrailingSymbol(const QString &symbol);

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyColor();

    DynamicColor m_color;
    QString m_symbol;
};
