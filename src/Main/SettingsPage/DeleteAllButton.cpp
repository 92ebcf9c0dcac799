/*
 * Draws a flat, pill-shaped button whose fill is the failure red at low opacity and whose text is
 * that red, moved towards the primary text colour until it reads against the pill. colors() works
 * out both colours for the light or dark appearance. It composites the fill over the card and
 * canvas colours and measures contrast through relative luminance. paintEvent asks for the colours
 * on every paint, so a change of palette shows at once.
 */
#include "Main/SettingsPage/DeleteAllButton.h"

#include "App/Style/Theme.h"
#include "App/Style/Typography.h"

#include <QPainter>

#include <cmath>

namespace {
constexpr int horizontalPadding = 12;
constexpr int verticalPadding = 6;
// The red fill's share of the colour behind it, multiplied into the red's own alpha.
constexpr float capsuleOpacity = 0.14f;
/// What a text of this size needs against what is behind it to be read.
constexpr double readingContrast = 4.5;

QColor over(const QColor &top, const QColor &bottom)
{
    // Plain alpha compositing per channel: a red at alpha 0.14 over white gives red × 0.14 + 0.86,
    // and the result is opaque.
    const float a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + bottom.redF() * (1 - a), top.greenF() * a + bottom.greenF() * (1 - a),
                            top.blueF() * a + bottom.blueF() * (1 - a));
}

QColor mixed(const QColor &from, const QColor &to, float share)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * share,
                            from.greenF() + (to.greenF() - from.greenF()) * share,
                            from.blueF() + (to.blueF() - from.blueF()) * share);
}

double luminance(const QColor &color)
{
    // sRGB channels are made linear first: small values are divided by 12.92, and the rest follow
    // the 2.4 power curve.
    const auto channel = [](float c) { return c <= 0.04045f ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The ratio runs from 1 for equal colours up to 21 for black on white.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

DeleteAllButton::Colors DeleteAllButton::colors(bool dark)
{
    const QColor red = Typography::failureText().resolve(dark);
    QColor fill = red;
    fill.setAlphaF(fill.alphaF() * capsuleOpacity);
    // The button stands on a card; its capsule is the red faintly over it.
    const QColor capsule = over(fill, over(Theme::cardFill().resolve(dark), Theme::canvas().resolve(dark)));
    // The warning red alone reads too faintly on its own capsule: it is taken towards the
    // primary text colour, in small steps, until it reads.
    const QColor ink = Typography::primaryText().resolve(dark);
    QColor text = red;
    // Up to 20 steps of 5% each. At step 20 the text is the ink colour itself, with its alpha
    // dropped; if even that stays below 4.5, the loop stops there.
    for (int step = 1; step <= 20 && contrast(text, capsule) < readingContrast; ++step)
        text = mixed(red, QColor::fromRgbF(ink.redF(), ink.greenF(), ink.blueF()), float(step) / 20);
    // The translucent red is returned as the fill, not the composited capsule; the capsule only
    // serves the contrast test.
    return {text, fill};
}

DeleteAllButton::DeleteAllButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    setObjectName(QStringLiteral("deleteAllData"));
    setFont(Typography::font(TextStyle::callout, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
}

QSize DeleteAllButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 2 * horizontalPadding, metrics.height() + 2 * verticalPadding};
}

void DeleteAllButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Colors look = colors(Theme::isDark(palette()));
    // A pressed button dims to 75% and a disabled one to 50%; the pressed state is checked first.
    if (isDown())
        painter.setOpacity(0.75);
    else if (!isEnabled())
        painter.setOpacity(0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.fill);
    // A corner radius of half the height gives the rectangle round ends.
    painter.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
    painter.setPen(look.text);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}
