#pragma once

#include "Data/Store/DictionaryStore.h"
#include "Main/Dictionary/DictionaryFigures.h"
#include "Main/Page/Page.h"

#include <optional>

class Card;
class DictionaryTermDelegate;
class DictionaryTermModel;
class DictionaryTile;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QVBoxLayout;
class SearchField;
class SegmentedControl;

/// The personal dictionary: terms the recogniser and the cleanup should know. Lists the entries
/// under a filter and a search, adds, edits and deletes them, and turns words seen in recent
/// dictations into entries.
///
/// "V2" belongs to the page's fixed name: there is no V1, here or anywhere else.
class DictionaryV2View : public Page
{
    Q_OBJECT
public:
    explicit DictionaryV2View(PageContext &context, QWidget *parent = nullptr);

    QListView *list() const { return m_list; }
    DictionaryTermModel *model() const { return m_model; }
    DictionaryTermDelegate *delegate() const { return m_delegate; }
    QLineEdit *searchEdit() const;
    SegmentedControl *filterPicker() const { return m_filter; }
    Card *emptyCard() const { return m_empty; }
    QLabel *emptyText() const { return m_emptyText; }
    DictionaryTile *tile(const QString &label) const;
    QLineEdit *newTermEdit() const { return m_newTerm; }
    QLineEdit *newReplacementEdit() const { return m_newReplacement; }
    QPushButton *addButton() const { return m_add; }
    Card *editorCard() const { return m_editor; }
    QLineEdit *editTermEdit() const { return m_editTerm; }
    QLineEdit *editReplacementEdit() const { return m_editReplacement; }
    QPushButton *saveButton() const { return m_save; }
    Card *suggestionsCard() const { return m_suggestionsCard; }
    std::optional<QString> selectedId() const { return m_selectedId; }

protected:
    /// The first load also looks for suggestions; later loads only redraw the list.
    void startReload() override;

private:
    QWidget *buildControls();
    QWidget *buildTiles();
    Card *buildAddCard();
    Card *buildEditorCard();
    Card *buildSuggestionsCard();

    /// The dictionary's entries, or none without a store.
    QList<DictionaryTerm> terms() const;
    std::optional<DictionaryTerm> selected() const;
    void refresh();
    /// Looks for suggestions in the recent dictations, off the GUI thread.
    void loadSuggestions();
    void showSuggestions();
    void select(int row);
    void addNew();
    void save();
    void remove(const DictionaryTerm &term);
    void addSuggestion(const QString &word);

    QString m_query;
    DictionaryFilter m_filterValue = DictionaryFilter::all;
    std::optional<QString> m_selectedId;
    QList<DictionaryStore::Suggestion> m_suggestions;
    LatestRequest m_suggestionLoad;
    bool m_appeared = false;

    SearchField *m_search = nullptr;
    SegmentedControl *m_filter = nullptr;
    QHash<QString, DictionaryTile *> m_tiles;
    Card *m_empty = nullptr;
    QLabel *m_emptyText = nullptr;
    QListView *m_list = nullptr;
    DictionaryTermModel *m_model = nullptr;
    DictionaryTermDelegate *m_delegate = nullptr;
    QLineEdit *m_newTerm = nullptr;
    QLineEdit *m_newReplacement = nullptr;
    QPushButton *m_add = nullptr;
    Card *m_editor = nullptr;
    QLineEdit *m_editTerm = nullptr;
    QLineEdit *m_editReplacement = nullptr;
    QPushButton *m_save = nullptr;
    Card *m_suggestionsCard = nullptr;
    QVBoxLayout *m_suggestionRows = nullptr;
};
