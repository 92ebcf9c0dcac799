#pragma once

#include "Main/History/FillerTrend.h"
#include "Main/History/HistoryRow.h"

#include <QHash>
#include <QWidget>

class Card;
class TimeSeriesChart;
class HistoryIconButton;
class HistoryTextBox;
class PlayerBar;
class QLabel;
class RecordingPlayer;

/// The right-hand column of the history page: the selected dictation in full (its texts with the
/// row's actions, its recording, its measures) and the filler trend of the last 14 days; a
/// placeholder card when nothing is selected.
class HistoryDetailPane : public QWidget
{
    Q_OBJECT
public:
    static constexpr int paneWidth = 390;

    explicit HistoryDetailPane(RecordingPlayer *player, QWidget *parent = nullptr);

    /// Shows `row`, or the placeholder when null.
    void setRow(const HistoryRow *row);
    QString sessionId() const { return m_sessionId; }
    void setPlayingId(const QString &id);
    void setCopiedId(const QString &id);
    void setTrend(const QList<FillerTrend::Point> &points);

    /// The value of the metric `label` ("Words", "Pace", …); null when that line is absent.
    QLabel *metricValue(const QString &label) const;
    Card *textCard() const { return m_textCard; }
    Card *recordingCard() const { return m_recordingCard; }
    Card *placeholder() const { return m_placeholder; }
    PlayerBar *playerBar() const { return m_playerBar; }
    TimeSeriesChart *trendChart() const { return m_trendChart; }

Q_SIGNALS:
    void playClicked(const QString &id);
    void starClicked(const QString &id);
    void copyClicked(const QString &id);
    void deleteClicked(const QString &id);

private:
    Card *buildPlaceholder();
    Card *buildTextCard();
    Card *buildRecordingCard(RecordingPlayer *player);
    Card *buildMetricsCard();
    Card *buildTrendCard();
    void updateButtons();
    void showHeading(const QString &appName, const QString &topic);
    void showMetric(const QString &label, const QString &value);

    QString m_sessionId;
    bool m_starred = false;
    bool m_hasAudio = false;
    QString m_playingId;
    QString m_copiedId;

    Card *m_placeholder = nullptr;
    Card *m_textCard = nullptr;
    Card *m_recordingCard = nullptr;
    Card *m_metricsCard = nullptr;
    Card *m_trendCard = nullptr;
    QLabel *m_date = nullptr;
    HistoryIconButton *m_play = nullptr;
    HistoryIconButton *m_star = nullptr;
    HistoryIconButton *m_copy = nullptr;
    HistoryIconButton *m_delete = nullptr;
    HistoryTextBox *m_raw = nullptr;
    HistoryTextBox *m_cleaned = nullptr;
    QLabel *m_change = nullptr;
    PlayerBar *m_playerBar = nullptr;
    QHash<QString, QWidget *> m_metricRows;
    QHash<QString, QLabel *> m_metricValues;
    QHash<QString, QLabel *> m_metricCaptions;
    TimeSeriesChart *m_trendChart = nullptr;
};
