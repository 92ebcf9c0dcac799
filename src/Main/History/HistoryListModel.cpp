/*
 * Presents history rows to views as a flat list model. `setRows` replaces the rows with a model
 * reset and rebuilds an id-to-row index, which `rowOf` and the mark setters use. The selected,
 * playing and copied marks are stored as session ids, not per row. `data` derives them on demand,
 * and each setter signals only the row losing the mark and the row gaining it.
 */
#include "Main/History/HistoryListModel.h"

#include "Main/History/HistoryTexts.h"

#include <utility>

HistoryListModel::HistoryListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int HistoryListModel::rowCount(const QModelIndex &parent) const
{
    // Flat list: the children of any valid index have no rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant HistoryListModel::data(const QModelIndex &index, int role) const
{
    // Rejects indexes from another model or out of range before `at` is reached.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const HistoryRow &row = m_rows.at(index.row());
    const DictationSession &s = row.session;
    switch (role) {
    case Qt::DisplayRole:
    case int(Role::cleanedText): return s.cleanedText;
    case Qt::AccessibleTextRole:
        return QString(s.appName.value_or(QStringLiteral("Unknown")) + QStringLiteral(", ") + row.dateText);
    case int(Role::id): return s.id;
    case int(Role::appBundleId): return s.appBundleId ? QVariant(*s.appBundleId) : QVariant();
    case int(Role::appText): return s.appName.value_or(QStringLiteral("Unknown"));
    case int(Role::dateText): return row.dateText;
    case int(Role::topic): return s.topic ? QVariant(*s.topic) : QVariant();
    case int(Role::wordsText): return QString(QString::number(s.wordCount) + QStringLiteral(" words"));
    case int(Role::durationText): return HistoryTexts::durationText(s.durationMs);
    case int(Role::paceText): return HistoryTexts::paceText(s.wordsPerMinute);
    case int(Role::fillersText):
        // Counts below 1 give an empty string.
        return row.fillersRemoved >= 1
                   ? QString(QString::number(row.fillersRemoved) + QStringLiteral(" fillers removed"))
                   : QString();
    case int(Role::hasAudio): return row.hasAudio;
    case int(Role::starred): return s.starred;
    // An empty mark id matches no row, not even a session whose id is empty.
    case int(Role::playing): return !m_playingId.isEmpty() && s.id == m_playingId;
    case int(Role::copied): return !m_copiedId.isEmpty() && s.id == m_copiedId;
    case int(Role::selected): return !m_selectedId.isEmpty() && s.id == m_selectedId;
    default: return {};
    }
}

QHash<int, QByteArray> HistoryListModel::roleNames() const
{
    // Only five custom roles get names. The others can be reached by number, not by name.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(int(Role::id), "id");
    names.insert(int(Role::appText), "appText");
    names.insert(int(Role::dateText), "dateText");
    names.insert(int(Role::topic), "topic");
    names.insert(int(Role::starred), "starred");
    return names;
}

void HistoryListModel::setRows(const QList<HistoryRow> &rows)
{
    beginResetModel();
    m_rows = rows;
    m_rowOfId.clear();
    m_rowOfId.reserve(m_rows.size());
    // If two rows share an id, the later row wins in the lookup.
    for (int i = 0; i < int(m_rows.size()); ++i)
        m_rowOfId.insert(m_rows[i].session.id, i);
    endResetModel();
}

QList<DictationSession> HistoryListModel::sessions() const
{
    QList<DictationSession> out;
    out.reserve(m_rows.size());
    for (const HistoryRow &row : m_rows)
        out.append(row.session);
    return out;
}

int HistoryListModel::rowOf(const QString &id) const
{
    return m_rowOfId.value(id, -1);
}

const HistoryRow *HistoryListModel::row(int index) const
{
    // Points into `m_rows`, so it is only valid until the next `setRows`.
    return index >= 0 && index < int(m_rows.size()) ? &m_rows[index] : nullptr;
}

void HistoryListModel::markChanged(const QString &id, Role role)
{
    // An empty id stands for no mark and touches no row. An id that is no longer listed is skipped
    // as well.
    const int r = id.isEmpty() ? -1 : rowOf(id);
    if (r >= 0)
        Q_EMIT dataChanged(index(r), index(r), {int(role)});
}

void HistoryListModel::setSelectedId(const QString &id)
{
    if (id == m_selectedId)
        return;
    // Moving the selection from row 2 to row 5 emits `dataChanged` for row 2, then for row 5, each
    // for the `selected` role only.
    const QString old = std::exchange(m_selectedId, id);
    markChanged(old, Role::selected);
    markChanged(id, Role::selected);
}

void HistoryListModel::setPlayingId(const QString &id)
{
    if (id == m_playingId)
        return;
    const QString old = std::exchange(m_playingId, id);
    markChanged(old, Role::playing);
    markChanged(id, Role::playing);
}

void HistoryListModel::setCopiedId(const QString &id)
{
    if (id == m_copiedId)
        return;
    const QString old = std::exchange(m_copiedId, id);
    markChanged(old, Role::copied);
    markChanged(id, Role::copied);
}
