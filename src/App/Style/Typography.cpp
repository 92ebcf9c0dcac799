#include "App/Style/Typography.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

namespace {

struct StyleMetrics
{
    int pixelSize;
    QFont::Weight weight;
};

StyleMetrics metrics(TextStyle style)
{
    switch (style) {
    case TextStyle::title: return {22, QFont::Normal};
    case TextStyle::title2: return {17, QFont::Normal};
    case TextStyle::title3: return {15, QFont::Normal};
    case TextStyle::headline: return {13, QFont::Bold};
    case TextStyle::body: return {13, QFont::Normal};
    case TextStyle::callout: return {12, QFont::Normal};
    case TextStyle::subheadline: return {11, QFont::Normal};
    case TextStyle::footnote: return {10, QFont::Normal};
    case TextStyle::caption: return {10, QFont::Normal};
    case TextStyle::caption2: return {10, QFont::Medium};
    }
    return {13, QFont::Normal};
}

QColor rgba(double r, double g, double b, double a)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

// Re-resolves one widget's text colour whenever its palette changes (its window turning dark, or
// it moving under another parent). Lives as the widget's child.
class TextColorFollower : public QObject
{
public:
    TextColorFollower(QWidget *widget, const DynamicColor &color)
        : QObject(widget)
        , m_widget(widget)
        , m_color(color)
    {
        setObjectName(QStringLiteral("textColorFollower"));
        widget->installEventFilter(this);
    }

    void setColor(const DynamicColor &color)
    {
        m_color = color;
        apply();
    }

    void apply()
    {
        const QColor wanted = m_color.resolve(Theme::isDark(m_widget->palette()));
        QPalette palette = m_widget->palette();
        // Setting the palette sends another change; stop once it holds the colour.
        if (palette.color(QPalette::WindowText) == wanted && palette.color(QPalette::Text) == wanted)
            return;
        palette.setColor(QPalette::WindowText, wanted);
        palette.setColor(QPalette::Text, wanted);
        m_widget->setPalette(palette);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::PaletteChange)
            apply();
        return false;
    }

private:
    QWidget *m_widget;
    DynamicColor m_color;
};

} // namespace

namespace Typography {

int pixelSize(TextStyle style)
{
    return metrics(style).pixelSize;
}

QFont font(TextStyle style)
{
    const StyleMetrics s = metrics(style);
    return font(s.pixelSize, s.weight);
}

QFont font(TextStyle style, QFont::Weight weight)
{
    return font(metrics(style).pixelSize, weight);
}

QFont font(int pixelSize, QFont::Weight weight)
{
    QFont f = QGuiApplication::font();
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

// Near-black or near-white at the system's label strengths.
const DynamicColor &primaryText()
{
    static const DynamicColor c{rgba(0, 0, 0, 0.85), rgba(1, 1, 1, 0.85)};
    return c;
}

// Black at one half, the usual strength, reads below 4.5:1 on the light cards and canvas; at 0.6
// it keeps its grey and reads above 5:1 on all of them.
const DynamicColor &secondaryText()
{
    static const DynamicColor c{rgba(0, 0, 0, 0.6), rgba(1, 1, 1, 0.55)};
    return c;
}

const DynamicColor &tertiaryText()
{
    static const DynamicColor c{rgba(0, 0, 0, 0.26), rgba(1, 1, 1, 0.25)};
    return c;
}

const DynamicColor &failureText()
{
    static const DynamicColor c{QColor(255, 59, 48), QColor(255, 69, 58)};
    return c;
}

// The hint of what to type: a shade lighter than the secondary text, so it does not pass for typed
// text, and still above 4.5:1 on a white field.
const DynamicColor &placeholderText()
{
    static const DynamicColor c{rgba(0, 0, 0, 0.56), rgba(1, 1, 1, 0.55)};
    return c;
}

void setTextColor(QWidget *widget, const DynamicColor &color)
{
    if (!widget)
        return;
    auto *follower = dynamic_cast<TextColorFollower *>(
        widget->findChild<QObject *>(QStringLiteral("textColorFollower"), Qt::FindDirectChildrenOnly));
    if (follower) {
        follower->setColor(color);
        return;
    }
    follower = new TextColorFollower(widget, color);
    follower->apply();
}

} // namespace Typography
