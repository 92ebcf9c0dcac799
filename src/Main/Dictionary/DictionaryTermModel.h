#pragma once

#include "Data/Records/DictionaryTerm.h"

#include <QAbstractListModel>
#include <QDateTime>

/// The entries the dictionary list shows, one row each, in the order given.
class DictionaryTermModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        idRole = Qt::UserRole + 1,
        termRole,
        replacementRole, ///< empty for a spelling entry
        isReplacementRole,
        usageRole,
        selectedRole,
    };

    explicit DictionaryTermModel(QObject *parent = nullptr);

    /// Replaces the rows; `now` dates their usage lines.
    void setTerms(const QList<DictionaryTerm> &terms, const QDateTime &now);
    void setSelectedId(const std::optional<QString> &id);
    const DictionaryTerm &term(int row) const { return m_terms[row]; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<DictionaryTerm> m_terms;
    QDateTime m_now;
    std::optional<QString> m_selectedId;
};
