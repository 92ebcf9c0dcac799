#include "Main/Coach/CoachStyle.h"

#include <QLabel>

namespace CoachStyle {

const DynamicColor &attention()
{
    static const QColor orange = QColor::fromRgbF(0.85f, 0.55f, 0.25f);
    static const DynamicColor c{orange, orange};
    return c;
}

const DynamicColor &lime()
{
    static const DynamicColor c{Theme::lime(), Theme::lime()};
    return c;
}

const DynamicColor &white()
{
    static const DynamicColor c{Qt::white, Qt::white};
    return c;
}

const DynamicColor &limeText()
{
    return Theme::accentText();
}

const DynamicColor &symbolColor(const DynamicColor &tint)
{
    const bool isLime = tint.light == lime().light && tint.dark == lime().dark;
    return isLime ? limeText() : tint;
}

const DynamicColor &bandColor(CoachTexts::Band band, bool forText)
{
    switch (band) {
    case CoachTexts::Band::strong: return forText ? limeText() : lime();
    case CoachTexts::Band::developing: return Theme::chartPurple();
    case CoachTexts::Band::needsAttention: return attention();
    }
    return attention();
}

QLabel *label(const QString &text, const QFont &font, const DynamicColor &color, QWidget *parent, bool wrap)
{
    auto *l = new QLabel(text, parent);
    style(l, font, color, wrap);
    return l;
}

void style(QLabel *l, const QFont &font, const DynamicColor &color, bool wrap)
{
    l->setFont(font);
    l->setTextFormat(Qt::PlainText);
    Typography::setTextColor(l, color);
    if (wrap) {
        // The height follows the width: a policy set without it would keep the height of the
        // label's preferred width and cut lines whenever the label is narrower. It may also be
        // lower than at the preferred width, or a wide label would hold its card too tall.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        l->setSizePolicy(policy);
        l->setWordWrap(true);
    }
}

QLabel *namedLabel(const QString &objectName, const QString &text, const QFont &font, const DynamicColor &color,
                   QWidget *parent, bool wrap)
{
    QLabel *l = label(text, font, color, parent, wrap);
    l->setObjectName(objectName);
    return l;
}

} // namespace CoachStyle
