/*
 * Builds a bar under a waveform strip that drives the shared player for one session id. Button and
 * strip clicks go to the player. Each change the player reports, and each setSessionId(), runs
 * refresh(). While isCurrent() holds, refresh() shows live progress, live times and a pause
 * symbol. Otherwise it shows zero progress and the stored waveform's duration.
 */
#include "Main/History/PlayerBar.h"

#include "App/Style/Typography.h"
#include "Data/Recordings/RecordingPlayer.h"
#include "Data/Recordings/WaveformLoader.h"
#include "Main/History/HistoryIconButton.h"
#include "Main/History/HistoryTexts.h"
#include "Main/History/SpeedChip.h"
#include "Main/History/WaveformStrip.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The play button: lime in dark, the accent's darker shade on the light card, where lime would
// hardly show.
const DynamicColor &lime()
{
    return Theme::accentText();
}

QLabel *timeLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    // Fixed-pitch digits, so the time does not jitter as it runs.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(Typography::pixelSize(TextStyle::caption2));
    // At this size a fixed-pitch face's thin strokes blur to a grey lighter than the text's own
    // colour unless they are fitted to whole pixels.
    font.setHintingPreference(QFont::PreferFullHinting);
    label->setFont(font);
    Typography::setTextColor(label, Typography::secondaryText());
    return label;
}

} // namespace

PlayerBar::PlayerBar(RecordingPlayer *player, QWidget *parent)
    : QWidget(parent)
    , m_player(player)
{
    setObjectName(QStringLiteral("playerBar"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_strip = new WaveformStrip(this);
    column->addWidget(m_strip);

    auto *controls = new QHBoxLayout;
    controls->setSpacing(12);
    m_elapsed = timeLabel(QStringLiteral("elapsed"), this);
    controls->addWidget(m_elapsed, 0, Qt::AlignVCenter);
    controls->addStretch(1);
    m_restart = new HistoryIconButton(QStringLiteral("backward.end.fill"), 11, Typography::primaryText(), this);
    m_restart->setObjectName(QStringLiteral("restart"));
    controls->addWidget(m_restart, 0, Qt::AlignVCenter);
    m_play = new HistoryIconButton(QStringLiteral("play.circle.fill"), 26, lime(), this);
    m_play->setObjectName(QStringLiteral("play"));
    controls->addWidget(m_play, 0, Qt::AlignVCenter);
    m_speed = new SpeedChip(this);
    controls->addWidget(m_speed, 0, Qt::AlignVCenter);
    controls->addStretch(1);
    m_total = timeLabel(QStringLiteral("total"), this);
    controls->addWidget(m_total, 0, Qt::AlignVCenter);
    column->addLayout(controls);

    connect(m_play, &QAbstractButton::clicked, this, [this] {
        if (m_player)
            m_player->toggle(m_sessionId);
    });
    // Restart rewinds only this bar's own recording; when another recording or none is loaded, it
    // starts this one instead.
    connect(m_restart, &QAbstractButton::clicked, this, [this] {
        if (!m_player)
            return;
        if (isCurrent())
            m_player->restart();
        else
            m_player->toggle(m_sessionId);
    });
    connect(m_speed, &SpeedChip::clicked, this, [this] {
        if (m_player)
            m_player->cycleRate();
    });
    connect(m_strip, &WaveformStrip::seekRequested, this, &PlayerBar::seek);
    // Without a player nothing is connected, and the bar stays on its idle view.
    if (m_player)
        connect(m_player, &RecordingPlayer::changed, this, &PlayerBar::refresh);
    refresh();
}

void PlayerBar::setSessionId(const QString &sessionId)
{
    m_sessionId = sessionId;
    // A new id reloads the waveform and resets the labels, even while another recording is
    // playing.
    m_strip->setSamples(WaveformLoader::samples(sessionId));
    refresh();
}

bool PlayerBar::isCurrent() const
{
    // An empty playing id never counts, so a bar with no session does not match an idle player.
    return m_player && !m_player->playingSessionId().isEmpty() && m_player->playingSessionId() == m_sessionId;
}

void PlayerBar::seek(double fraction)
{
    if (!m_player)
        return;
    // A seek on a recording that is not loaded first starts it, then moves to the clicked
    // fraction.
    if (!isCurrent())
        m_player->toggle(m_sessionId);
    m_player->seek(fraction);
}

void PlayerBar::refresh()
{
    const bool current = isCurrent();
    m_strip->setProgress(current, current ? m_player->progress() : 0);
    m_elapsed->setText(HistoryTexts::timeText(current ? m_player->currentTime() : 0));
    // The total comes from the player only while this recording is loaded; otherwise it is the
    // stored waveform's duration for the id.
    m_total->setText(HistoryTexts::timeText(current ? m_player->duration() : WaveformLoader::duration(m_sessionId)));
    m_play->setSymbol(current ? QStringLiteral("pause.circle.fill") : QStringLiteral("play.circle.fill"), lime());
    // Without a player the chip shows the 1.0 speed.
    m_speed->setText(HistoryTexts::speedText(m_player ? m_player->rate() : 1.0));
}
