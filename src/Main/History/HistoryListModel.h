#pragma once

#include "Main/History/HistoryRow.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

/// The listed dictations of the history page, in list order, with the marks their rows show: the
/// selected row, the row whose recording is loaded in the player and the row copied a moment ago.
class HistoryListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum class Role {
        id = Qt::UserRole + 1,
        appBundleId, ///< QString, or null when none
        appText,     ///< appName or "Unknown"
        dateText,
        topic, ///< QString, or null when none
        cleanedText,
        wordsText,
        durationText,
        paceText,
        fillersText, ///< "<n> fillers removed"; empty when none were removed
        hasAudio,
        starred,
        playing,
        copied,
        selected,
    };

    explicit HistoryListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// Replaces every row.
    void setRows(const QList<HistoryRow> &rows);
    const QList<HistoryRow> &rows() const { return m_rows; }
    QList<DictationSession> sessions() const;
    /// The row of `id`, or -1.
    int rowOf(const QString &id) const;
    const HistoryRow *row(int index) const;

    void setSelectedId(const QString &id);
    void setPlayingId(const QString &id);
    void setCopiedId(const QString &id);

private:
    void markChanged(const QString &id, Role role);

    QList<HistoryRow> m_rows;
    QHash<QString, int> m_rowOfId;
    QString m_selectedId;
    QString m_playingId;
    QString m_copiedId;
};
