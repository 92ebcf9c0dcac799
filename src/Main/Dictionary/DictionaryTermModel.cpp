/*
 * Serves dictionary entries to a list view, one row per entry, through custom roles plus the
 * display, accessible-text and tooltip roles. setTerms swaps the whole list, and the moment usage
 * lines are dated against, in one model reset. setSelectedId marks one entry by id and signals
 * only the selected role over every row, so the mark follows the id across new term lists.
 */
#include "Main/Dictionary/DictionaryTermModel.h"

#include "Main/Dictionary/DictionaryFigures.h"

DictionaryTermModel::DictionaryTermModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void DictionaryTermModel::setTerms(const QList<DictionaryTerm> &terms, const QDateTime &now)
{
    beginResetModel();
    m_terms = terms;
    m_now = now;
    endResetModel();
}

void DictionaryTermModel::setSelectedId(const std::optional<QString> &id)
{
    m_selectedId = id;
    // With no rows there is no valid index range to signal, so only the id is stored.
    if (!m_terms.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_terms.size()) - 1), {selectedRole});
}

int DictionaryTermModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_terms.size());
}

QVariant DictionaryTermModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const DictionaryTerm &t = m_terms[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case termRole: return t.term;
    case Qt::AccessibleTextRole:
        // Example: term "teh" with replacement "the" reads "teh → the"; a spelling entry reads
        // just its term.
        return DictionaryFigures::isReplacement(t) ? t.term + QStringLiteral(" → ") + *t.replacement : t.term;
    case idRole: return t.id;
    case replacementRole: return t.replacement.value_or(QString());
    case isReplacementRole: return DictionaryFigures::isReplacement(t);
    case usageRole:
    case Qt::ToolTipRole: return DictionaryFigures::usageLine(t, m_now);
    // Without a selected id, every row reports false.
    case selectedRole: return m_selectedId && *m_selectedId == t.id;
    default: return {};
    }
}

QHash<int, QByteArray> DictionaryTermModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(idRole, "id");
    names.insert(termRole, "term");
    names.insert(replacementRole, "replacement");
    names.insert(isReplacementRole, "isReplacement");
    names.insert(usageRole, "usage");
    names.insert(selectedRole, "selected");
    return names;
}
