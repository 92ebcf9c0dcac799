#pragma once

#include <QProxyStyle>

class QAbstractButton;

/// The capsule look shared by the primary and secondary buttons: the label in the callout size
/// (12 px) with 16 px of padding left and right and 7 px top and bottom, on a capsule, the whole
/// button at 0.75 opacity while pressed and at 0.4 while disabled. A button's icon stands left of
/// its text, the two centred together. The two looks differ only in fill, text colour and weight.
class PillButtonStyle : public QProxyStyle
{
    Q_OBJECT
public:
    static constexpr int horizontalPadding = 16;
    static constexpr int verticalPadding = 7;
    static constexpr qreal pressedOpacity = 0.75;
    static constexpr qreal disabledOpacity = 0.4;
    /// Between the icon and the text (as QPushButton counts it for its size).
    static constexpr int iconSpacing = 4;

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
    void polish(QWidget *widget) override;

protected:
    PillButtonStyle() = default;
    /// Gives `button` this style and its label font.
    void applyTo(QAbstractButton *button);
    /// The capsule's fill for a button drawn with `palette`.
    virtual QColor fill(const QPalette &palette) const = 0;
    virtual QColor textColor(const QPalette &palette) const = 0;
    virtual int fontWeight() const = 0;
};
