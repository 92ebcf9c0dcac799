#pragma once

#include "Data/Records/DictionaryTerm.h"
#include "Refine/DictionaryPass.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

#include <optional>

class SessionStore;

/// The personal dictionary as the GUI thread sees it: an in-memory copy of every entry, ordered by
/// term (localized, case ignored), reloaded after each of this store's own writes and at no other
/// time. Uses that dictations record directly in the database show up at the next reload.
///
/// Lives on the GUI thread; every member is called there (the read suggestionsRead() gives runs
/// anywhere). Failed writes are logged, never reported.
class DictionaryStore : public QObject
{
    Q_OBJECT
public:
    /// A word worth adding, seen `count` times in recent dictations.
    struct Suggestion
    {
        QString word;
        int count = 0;
        bool operator==(const Suggestion &) const = default;
    };

    /// A store over `store`, loaded at once; a null `store` is the absent database (everything empty).
    explicit DictionaryStore(SessionStore *store, QObject *parent = nullptr);

    /// The application's live instance; with none alive (tools, tests), one over
    /// SessionStore::shared() made on first use (on the GUI thread) and kept.
    static DictionaryStore &shared();

    const QList<DictionaryTerm> &terms() const { return m_terms; }
    /// Terms of the entries without a replacement (absent or empty): recognition hints.
    QStringList contextualTerms() const;
    /// One dictionary-pass rule per entry, in `terms()` order, term and replacement unchanged.
    QList<DictionaryPass::Rule> rules() const;

    void reload();
    /// Adds an entry with the term and replacement trimmed; a blank term is ignored, a blank
    /// replacement is dropped. Adding a term already present gives a second entry.
    void add(const QString &term, const std::optional<QString> &replacement);
    /// Writes the entry's term and replacement (as given, untrimmed) over the stored one.
    void update(const DictionaryTerm &term);
    void remove(const DictionaryTerm &term);
    /// At most six capitalised words said at least 3 times in the 200 newest dictations that the
    /// dictionary does not know yet, most frequent first (equal counts: first seen first).
    QList<Suggestion> suggestions() const;
    /// suggestions() as a read for another thread: it holds the store and the entries known now.
    std::function<QList<Suggestion>()> suggestionsRead() const;

Q_SIGNALS:
    /// After every assignment of `terms()`, also of an equal list.
    void termsChanged();

private:
    SessionStore *m_store;
    QList<DictionaryTerm> m_terms;
};
