#include "Onboarding/OnboardingView.h"

#include "App/Style/LimeButtonStyle.h"
#include "App/Style/QuietButtonStyle.h"
#include "App/Style/Symbols.h"
#include "App/Style/Theme.h"
#include "App/Style/Typography.h"
#include "Onboarding/Permissions.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

/// A rounded panel on a translucent fill: the row's card and the permission chip.
class RoundedPanel : public QFrame
{
public:
    RoundedPanel(QColor fill, qreal radius, QWidget *parent = nullptr)
        : QFrame(parent)
        , m_fill(fill)
        , m_radius(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_fill);
        p.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }

private:
    QColor m_fill;
    qreal m_radius;
};

QLabel *secondaryLabel(const QString &text, TextStyle style)
{
    auto *label = new QLabel(text);
    label->setFont(Typography::font(style));
    label->setWordWrap(true);
    Typography::setTextColor(label, Typography::secondaryText());
    return label;
}

} // namespace

OnboardingView::OnboardingView(Permissions &permissions, std::function<void()> onClose, QWidget *parent)
    : QWidget(parent)
    , m_permissions(permissions)
    , m_onClose(std::move(onClose))
{
    setFixedWidth(fixedWidthPx);
    // The window's surface: the theme's canvas (there is no behind-window blur on X11).
    setAutoFillBackground(true);
    QPalette surface = palette();
    surface.setColor(QPalette::Window, Theme::canvas().resolve(surface));
    setPalette(surface);

    auto *column = new QVBoxLayout(this);
    column->setSpacing(18);
    column->setContentsMargins(26, 26, 26, 26);
    column->setAlignment(Qt::AlignHCenter);

    auto *icon = new QLabel;
    icon->setObjectName(QStringLiteral("QuilletIcon"));
    icon->setFixedSize(64, 64);
    icon->setPixmap(Symbols::artwork(QStringLiteral("QuilletIcon"), 64, devicePixelRatioF()));
    column->addWidget(icon, 0, Qt::AlignHCenter);

    auto *title = new QLabel(QStringLiteral("Welcome to Quillet"));
    title->setFont(Typography::font(TextStyle::title2, QFont::Bold));
    column->addWidget(title, 0, Qt::AlignHCenter);

    auto *intro = secondaryLabel(QStringLiteral("Quillet turns your speech into clean text in whatever app you are "
                                                "using. It needs two permissions to do its work. Your voice and your "
                                                "words stay on your computer."),
                                 TextStyle::callout);
    intro->setAlignment(Qt::AlignHCenter);
    intro->setContentsMargins(6, 0, 6, 0);
    column->addWidget(intro);

    auto *rows = new QVBoxLayout;
    rows->setSpacing(10);
    rows->addWidget(permissionRow(QStringLiteral("mic.fill"), Theme::lime(), QStringLiteral("Microphone"),
                                  QStringLiteral("So Quillet can hear you while you dictate. It listens only while "
                                                 "your shortcut is active."),
                                  &m_microphoneSlot));
    rows->addWidget(permissionRow(QStringLiteral("keyboard.fill"), Theme::purple(), QStringLiteral("Accessibility"),
                                  QStringLiteral("So Quillet can place the finished text at your cursor in the app "
                                                 "you are using. Switch Quillet on in the list."),
                                  &m_accessibilitySlot));
    column->addLayout(rows);

    m_done = button(QStringLiteral("Done"), true, [this] {
        if (m_onClose)
            m_onClose();
    });
    m_done->setDefault(true);
    m_done->setAutoDefault(true);
    column->addWidget(m_done, 0, Qt::AlignHCenter);

    connect(&m_permissions, &Permissions::microphoneStatusChanged, this, &OnboardingView::refresh);
    connect(&m_permissions, &Permissions::accessibilityGrantedChanged, this, &OnboardingView::refresh);
    refresh();
}

QWidget *OnboardingView::permissionRow(const QString &symbol, const QColor &chip, const QString &title,
                                       const QString &detail, QHBoxLayout **trailingSlot)
{
    auto *row = new RoundedPanel(Theme::cardFill().resolve(palette()), 16);
    auto *layout = new QHBoxLayout(row);
    layout->setSpacing(14);
    layout->setContentsMargins(14, 14, 14, 14);

    QColor chipFill = chip;
    chipFill.setAlphaF(0.9f);
    auto *chipPanel = new RoundedPanel(chipFill, 10);
    chipPanel->setFixedSize(38, 38);
    chipPanel->setProperty("symbol", symbol);
    auto *chipLayout = new QVBoxLayout(chipPanel);
    chipLayout->setContentsMargins(0, 0, 0, 0);
    // Our own symbol, not an emoji: without an emoji font an emoji draws as an empty box.
    auto *glyph = new QLabel;
    glyph->setObjectName(QStringLiteral("PermissionSymbol"));
    glyph->setPixmap(Symbols::pixmap(symbol, 20, Theme::ink(), devicePixelRatioF()));
    glyph->setAlignment(Qt::AlignCenter);
    chipLayout->addWidget(glyph);
    layout->addWidget(chipPanel, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto *heading = new QLabel(title);
    heading->setFont(Typography::font(TextStyle::headline, QFont::DemiBold));
    texts->addWidget(heading);
    texts->addWidget(secondaryLabel(detail, TextStyle::caption));
    layout->addLayout(texts, 1);

    auto *slot = new QHBoxLayout;
    slot->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(slot);
    *trailingSlot = slot;
    return row;
}

void OnboardingView::setTrailing(QHBoxLayout *slot, QWidget **current, QWidget *control)
{
    if (*current) {
        slot->removeWidget(*current);
        (*current)->deleteLater();
    }
    *current = control;
    slot->addWidget(control, 0, Qt::AlignVCenter);
}

QWidget *OnboardingView::grantedBadge()
{
    auto *badge = new QLabel(QStringLiteral("✓ Granted"));
    badge->setObjectName(QStringLiteral("GrantedBadge"));
    badge->setFont(Typography::font(TextStyle::callout, QFont::DemiBold));
    badge->setContentsMargins(12, 5, 12, 5);
    badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 11px; }")
                             .arg(Theme::lime().name(), Theme::ink().name()));
    return badge;
}

QPushButton *OnboardingView::button(const QString &text, bool primary, std::function<void()> action)
{
    auto *b = new QPushButton(text);
    b->setProperty("buttonStyle", primary ? QStringLiteral("lime") : QStringLiteral("quiet"));
    b->setCursor(Qt::PointingHandCursor);
    if (primary)
        LimeButtonStyle::apply(b);
    else
        QuietButtonStyle::apply(b);
    connect(b, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    return b;
}

void OnboardingView::refresh()
{
    // Controls are rebuilt only when what they stand for changes, not on every poll.
    Permissions *permissions = &m_permissions;
    const MicrophoneAuthorization microphone = m_permissions.microphoneStatus();
    const bool microphoneDenied =
        microphone == MicrophoneAuthorization::denied || microphone == MicrophoneAuthorization::restricted;
    const int microphoneKind = microphoneDenied ? int(MicrophoneAuthorization::denied) : int(microphone);
    if (microphoneKind != m_microphoneKind) {
        m_microphoneKind = microphoneKind;
        if (microphone == MicrophoneAuthorization::authorized)
            setTrailing(m_microphoneSlot, &m_microphoneTrailing, grantedBadge());
        else if (microphone == MicrophoneAuthorization::notDetermined)
            setTrailing(m_microphoneSlot, &m_microphoneTrailing,
                        button(QStringLiteral("Allow"), true, [permissions] { permissions->requestMicrophone(); }));
        else
            setTrailing(m_microphoneSlot, &m_microphoneTrailing,
                        button(QStringLiteral("Open Settings"), false,
                               [permissions] { permissions->openMicrophoneSettings(); }));
    }
    const int accessibilityKind = m_permissions.accessibilityGranted() ? 1 : 0;
    if (accessibilityKind != m_accessibilityKind) {
        m_accessibilityKind = accessibilityKind;
        if (accessibilityKind == 1)
            setTrailing(m_accessibilitySlot, &m_accessibilityTrailing, grantedBadge());
        else
            setTrailing(
                m_accessibilitySlot, &m_accessibilityTrailing,
                button(QStringLiteral("Open Settings"), true, [permissions] { permissions->requestAccessibility(); }));
    }
    const bool doneWasVisible = !m_done->isHidden();
    m_done->setHidden(!m_permissions.allGranted());
    if (doneWasVisible != !m_done->isHidden()) {
        if (QWidget *top = window(); top && top != this)
            top->adjustSize();
    }
}
