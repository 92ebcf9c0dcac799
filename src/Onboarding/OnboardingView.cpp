/*
 * Builds the onboarding panel: an icon, a title, an intro, one rounded card each for the
 * microphone and for typing, and a Done button. It then keeps these in step with Permissions. Each
 * of the three permission change signals runs refresh. For each row, refresh computes a RowKind
 * and rebuilds the trailing control and note only when that kind differs from the one last built.
 * Done stays hidden until readyToFinish is true, and showing or hiding it resizes the enclosing
 * window. Action buttons call straight into Permissions, so the view itself holds no permission
 * state.
 */
#include "Onboarding/OnboardingView.h"

#include "App/Style/LayoutRows.h"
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
#include <QShortcut>
#include <QVBoxLayout>

namespace {

/// A rounded panel on a translucent fill: the row's card and the permission chip.
class RoundedPanel : public QFrame
{
public:
    // The fill is kept as a DynamicColor rather than one resolved QColor; the radius, in pixels,
    // applies to both axes of every corner.
    RoundedPanel(const DynamicColor &fill, qreal radius, QWidget *parent = nullptr)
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
        // With no pen there is no outline, so only the fill shows.
        p.setPen(Qt::NoPen);
        // Resolved at each paint, so the panel follows the appearance while the window is open.
        p.setBrush(m_fill.resolve(palette()));
        p.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }

private:
    DynamicColor m_fill;
    qreal m_radius;
};

// Returns an unparented label; the layout it is added to parents it. Word wrap lets long text
// break within the view's fixed width.
QLabel *secondaryLabel(const QString &text, TextStyle style)
{
    auto *label = new QLabel(text);
    label->setFont(Typography::font(style));
    label->setWordWrap(true);
    Typography::setTextColor(label, Typography::secondaryText());
    return label;
}

// What each row checks on this desktop, and what the user can do about it from here.
const QString microphoneDetail = QStringLiteral(
    "So Quillet can hear you while you dictate. It listens only while your shortcut is active. It needs a "
    "microphone on the sound server (PulseAudio or PipeWire).");
// The two no-microphone notes differ only in where to switch one on; refreshMicrophone chooses by
// canOpenMicrophoneSettings().
const QString noMicrophoneWithSettings =
    QStringLiteral("The sound server offers no microphone. Plug one in, or switch it on in your sound settings.");
const QString noMicrophoneWithoutSettings = QStringLiteral(
    "The sound server offers no microphone. Plug one in, or switch it on with a sound mixer such as pavucontrol.");
const QString noSoundServer =
    QStringLiteral("No sound server answers. Start PulseAudio or PipeWire, and Quillet finds your microphone.");
const QString typingDetail =
    QStringLiteral("So Quillet can place the finished text at your cursor in the app you are using. It needs an X11 "
                   "session whose X server offers the XTEST extension.");
const QString noTyping = QStringLiteral("This session does not offer it, and nothing here can switch it on. Go on "
                                        "without it, and Quillet copies each dictation to the clipboard for you to "
                                        "paste with Ctrl+V.");
const QString clipboardChosen =
    QStringLiteral("Quillet copies each dictation to the clipboard for you to paste with Ctrl+V.");

// What a row's controls were last built for; a poll that changes none of it rebuilds nothing.
enum RowKind {
    // The kinds start at zero, while Row::kind starts at -1, so the first refresh never matches
    // and always builds both rows.
    granted,
    allow,
    soundSettings,
    microphoneMissing,
    soundServerMissing,
    typingMissing,
    clipboard,
};

} // namespace

OnboardingView::OnboardingView(Permissions &permissions, std::function<void()> onClose, QWidget *parent)
    : QWidget(parent)
    , m_permissions(permissions)
    , m_onClose(std::move(onClose))
{
    // The wrapped labels break against this fixed width, so only the height changes when notes or
    // Done appear.
    setFixedWidth(fixedWidthPx);
    // The window's surface: the theme's canvas, which the application palette's window colour is
    // (there is no behind-window blur on X11).
    setAutoFillBackground(true);

    auto *column = new QVBoxLayout(this);
    column->setSpacing(18);
    column->setContentsMargins(26, 26, 26, 26);
    // Centres items in the column horizontally; the intro is added without an alignment, so it
    // spans the width and centres its own text.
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
    // permissionRow fills m_microphone and m_accessibility with their slot and note, which refresh
    // later rewrites.
    rows->addWidget(permissionRow(QStringLiteral("mic.fill"), Theme::lime(), QStringLiteral("Microphone"),
                                  microphoneDetail, m_microphone));
    rows->addWidget(permissionRow(QStringLiteral("keyboard.fill"), Theme::purple(),
                                  QStringLiteral("Typing and pasting"), typingDetail, m_accessibility));
    column->addLayout(rows);

    // m_done must exist before refresh runs at the end of the constructor, because refresh reads
    // and toggles its visibility.
    m_done = button(QStringLiteral("Done"), true, [this] { finish(); });
    column->addWidget(m_done, 0, Qt::AlignHCenter);
    // Return is the window's default action wherever the focus is; a plain widget window has no
    // default button of its own, so without this Return reached "Done" only once Tab had focused it.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            // The shortcut stays active while Done is hidden, so this check keeps Return from
            // finishing before the permissions are ready.
            if (!m_done->isHidden())
                finish();
        });
    }

    // Any of these changes reruns both row refreshes; each row returns early when its kind is
    // unchanged.
    connect(&m_permissions, &Permissions::microphoneStatusChanged, this, &OnboardingView::refresh);
    connect(&m_permissions, &Permissions::accessibilityGrantedChanged, this, &OnboardingView::refresh);
    connect(&m_permissions, &Permissions::usesClipboardChanged, this, &OnboardingView::refresh);
    refresh();
}

// Lays out a card as chip, text column and an empty trailing slot. It stores the slot and the
// hidden note in `row` so that setRow can fill them later, and returns the unparented card for the
// caller's layout.
QWidget *OnboardingView::permissionRow(const QString &symbol, const QColor &chip, const QString &title,
                                       const QString &detail, Row &row)
{
    auto *panel = new RoundedPanel(Theme::cardFill(), 16);
    auto *layout = new QHBoxLayout(panel);
    layout->setSpacing(14);
    layout->setContentsMargins(14, 14, 14, 14);

    // The chip colour at 0.9 alpha, used for both the light and the dark side of the DynamicColor.
    QColor chipFill = chip;
    chipFill.setAlphaF(0.9f);
    auto *chipPanel = new RoundedPanel(DynamicColor{chipFill, chipFill}, 10);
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
    row.note = new QLabel;
    row.note->setObjectName(QStringLiteral("PermissionNote"));
    row.note->setFont(Typography::font(TextStyle::caption));
    row.note->setWordWrap(true);
    Typography::setTextColor(row.note, Typography::primaryText());
    // Stays hidden until setRow gives it text, so a row with no note takes no extra height.
    row.note->hide();
    texts->addWidget(row.note);
    // Stretch 1 gives the text column the width that the chip and the trailing control leave over.
    layout->addLayout(texts, 1);

    row.slot = new QHBoxLayout;
    row.slot->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(row.slot);
    return panel;
}

// The previous trailing control goes to LayoutRows::remove before the new one is added, so the
// slot holds at most one control; a null control leaves it empty.
void OnboardingView::setRow(Row &row, QWidget *control, const QString &note)
{
    if (row.trailing)
        LayoutRows::remove(row.slot, row.trailing);
    row.trailing = control;
    if (control)
        row.slot->addWidget(control, 0, Qt::AlignVCenter);
    row.note->setText(note);
    row.note->setHidden(note.isEmpty());
}

QWidget *OnboardingView::badge(const QString &symbol, const QString &text)
{
    auto *badge = new QFrame;
    badge->setObjectName(QStringLiteral("StateBadge"));
    badge->setAccessibleName(text);
    // Only the frame named StateBadge gets the lime fill and 11 px corners; its child labels take
    // the ink colour, both written as the colours' name() strings.
    badge->setStyleSheet(
        QStringLiteral("QFrame#StateBadge { background: %1; border-radius: 11px; } QLabel { color: %2; }")
            .arg(Theme::lime().name(), Theme::ink().name()));
    auto *layout = new QHBoxLayout(badge);
    layout->setContentsMargins(12, 5, 12, 5);
    layout->setSpacing(5);
    const QFont font = Typography::font(TextStyle::callout, QFont::DemiBold);
    auto *mark = new QLabel(badge);
    // The symbol is as tall as one line of the demi-bold callout font, so the mark and the text
    // match in height.
    const int side = QFontMetrics(font).height();
    mark->setPixmap(Symbols::pixmap(symbol, side, Theme::ink(), devicePixelRatioF()));
    layout->addWidget(mark);
    auto *label = new QLabel(text, badge);
    label->setObjectName(QStringLiteral("StateBadgeText"));
    label->setFont(font);
    layout->addWidget(label);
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
    // The action is moved into the slot lambda and runs, without arguments, on each click.
    connect(b, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    return b;
}

void OnboardingView::finish()
{
    // Without a close callback, Done and Return do nothing.
    if (m_onClose)
        m_onClose();
}

void OnboardingView::refresh()
{
    refreshMicrophone();
    refreshAccessibility();
    // Visibility is compared before and after, so the window resizes only when Done appears or
    // disappears.
    const bool doneWasVisible = !m_done->isHidden();
    m_done->setHidden(!m_permissions.readyToFinish());
    if (doneWasVisible != !m_done->isHidden()) {
        // Skipped when the view is itself the top-level widget, since then there is no enclosing
        // window to resize.
        if (QWidget *top = window(); top && top != this)
            top->adjustSize();
    }
}

void OnboardingView::refreshMicrophone()
{
    Permissions *permissions = &m_permissions;
    RowKind kind = granted;
    // For example, denied with no settings program gives microphoneMissing: no control, and the
    // note pointing to a sound mixer.
    switch (m_permissions.microphoneStatus()) {
    case MicrophoneAuthorization::authorized: kind = granted; break;
    case MicrophoneAuthorization::notDetermined: kind = allow; break;
    case MicrophoneAuthorization::denied:
        // Asked on each poll while it matters: a mixer installed meanwhile shows its button.
        kind = m_permissions.canOpenMicrophoneSettings() ? soundSettings : microphoneMissing;
        break;
    case MicrophoneAuthorization::restricted:
        // Without a sound server no settings program can offer a microphone.
        kind = soundServerMissing;
        break;
    }
    // An unchanged kind keeps the current button or badge, so repeated refreshes with the same
    // status create no widgets.
    if (kind == m_microphone.kind)
        return;
    m_microphone.kind = kind;
    switch (kind) {
    case allow:
        // The lambdas capture the Permissions pointer rather than this; the empty note hides the
        // note line.
        setRow(m_microphone, button(QStringLiteral("Allow"), true, [permissions] { permissions->requestMicrophone(); }),
               {});
        break;
    case soundSettings:
        setRow(m_microphone,
               button(QStringLiteral("Open Sound Settings"), false,
                      [permissions] { permissions->openMicrophoneSettings(); }),
               noMicrophoneWithSettings);
        break;
    case microphoneMissing: setRow(m_microphone, nullptr, noMicrophoneWithoutSettings); break;
    case soundServerMissing: setRow(m_microphone, nullptr, noSoundServer); break;
    // Only granted reaches default; every other kind has its own case.
    default: setRow(m_microphone, badge(QStringLiteral("checkmark.circle.fill"), QStringLiteral("Granted")), {}); break;
    }
}

void OnboardingView::refreshAccessibility()
{
    Permissions *permissions = &m_permissions;
    // Granted takes precedence over the clipboard choice: once typing is available, the row shows
    // Granted even after Use Clipboard was chosen.
    const RowKind kind =
        m_permissions.accessibilityGranted() ? granted : (m_permissions.usesClipboard() ? clipboard : typingMissing);
    if (kind == m_accessibility.kind)
        return;
    m_accessibility.kind = kind;
    if (kind == granted)
        setRow(m_accessibility, badge(QStringLiteral("checkmark.circle.fill"), QStringLiteral("Granted")), {});
    else if (kind == clipboard)
        setRow(m_accessibility, badge(QStringLiteral("doc.on.doc"), QStringLiteral("Clipboard")), clipboardChosen);
    else
        setRow(m_accessibility,
               button(QStringLiteral("Use Clipboard"), true, [permissions] { permissions->useClipboardInstead(); }),
               noTyping);
}
