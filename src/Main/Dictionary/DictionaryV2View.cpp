/*
 * Builds and runs the dictionary page: search and filter controls, four figure tiles, the entry
 * list with its empty card, and a side column of cards to add, edit and accept suggestions. All
 * displayed state goes through refresh, which reads every term from the store, filters by the
 * current query and filter, feeds the visible ones to the list model, sizes the list, fills the
 * tiles and shows the editor for the selected id. Adds, edits and deletes go to the store, and the
 * store's termsChanged signal also calls refresh. Suggestions are read off the GUI thread on first
 * appearance and after each add, then rebuild their rows and refresh the page.
 */
#include "Main/Dictionary/DictionaryV2View.h"

#include "App/Style/LayoutRows.h"
#include "App/Style/LimeButtonStyle.h"
#include "App/Style/QuietButtonStyle.h"
#include "App/Style/Typography.h"
#include "Data/Insights/InsightNumbers.h"
#include "Data/Insights/TextMeasures.h"
#include "Main/Dictionary/DictionaryTermDelegate.h"
#include "Main/Dictionary/DictionaryTermModel.h"
#include "Main/Dictionary/DictionaryTile.h"
#include "Main/Page/PageContext.h"
#include "Main/Widgets/Card.h"
#include "Main/Widgets/PageHeader.h"
#include "Main/Widgets/ScrollColumn.h"
#include "Main/Widgets/SearchField.h"
#include "Main/Widgets/SegmentedControl.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// These labels name the tiles and also key m_tiles, so refresh finds each tile by the same string
// it was built with; changing a label changes both.
const QString termsLabel = QStringLiteral("Terms");
const QString correctionsLabel = QStringLiteral("Corrections made");
const QString usedLabel = QStringLiteral("Terms used this week");
const QString waitingLabel = QStringLiteral("Suggestions waiting");
constexpr int sideWidth = 360;
constexpr int filterWidth = 260;
// The entries layout uses the full gap and the list's item spacing is half of it; refresh allows
// rowGap per row plus one more when sizing the list.
constexpr int rowGap = 8;

/// Spaces and tabs trimmed from both ends; line breaks stay.
QString trimmed(const QString &text)
{
    return TextMeasures::trimmedSpacesAndTabs(text).toString();
}

// Word-wrapped caption in the secondary text color, used for the empty-state text, the add hint
// and the no-suggestions note.
QLabel *captionLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(Typography::font(TextStyle::caption));
    label->setWordWrap(true);
    Typography::setTextColor(label, Typography::secondaryText());
    return label;
}

} // namespace

// Order matters: the builders assign the member pointers refresh uses, so the list, empty card,
// editor, suggestion rows and tiles all exist before the store signal is connected and refresh
// runs at the end.
DictionaryV2View::DictionaryV2View(PageContext &context, QWidget *parent)
    : Page(MainSection::dictionary, context, parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new ScrollColumn(contentMargins(), sectionSpacing, this);
    outer->addWidget(scroll);
    QWidget *body = scroll->body();
    QVBoxLayout *column = scroll->column();

    column->addWidget(new PageHeader(QStringLiteral("Dictionary"),
                                     QStringLiteral("Your words, names, and replacements, always written right."),
                                     body));
    column->addWidget(buildControls());
    column->addWidget(buildTiles());

    auto *main = new QHBoxLayout;
    main->setSpacing(12);
    auto *entries = new QVBoxLayout;
    entries->setSpacing(rowGap);
    // The empty card sits above the list in the same column; refresh shows exactly one of the two.
    m_empty = new Card(QStringLiteral("No terms here"), body);
    m_empty->setObjectName(QStringLiteral("dictionaryEmpty"));
    m_emptyText = captionLabel(QString(), m_empty);
    m_emptyText->setObjectName(QStringLiteral("emptyText"));
    m_empty->content()->addWidget(m_emptyText);
    entries->addWidget(m_empty);
    m_model = new DictionaryTermModel(this);
    m_delegate = new DictionaryTermDelegate(this);
    m_list = new QListView(body);
    m_list->setObjectName(QStringLiteral("terms"));
    m_list->setAccessibleName(QStringLiteral("Dictionary entries"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    // Uniform sizes let the view use one row's size hint for all rows, as refresh's height
    // calculation also does.
    m_list->setUniformItemSizes(true);
    m_list->setSpacing(rowGap / 2);
    m_list->setFrameShape(QFrame::NoFrame);
    // The view keeps no selection: the chosen entry is held by id in m_selectedId and reaches the
    // delegate through the model's selected role, so it survives the model resets refresh makes.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // Scroll bars are off because refresh makes the list as tall as all its rows.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The card shows through. No style sheet: one would hand the rows a palette of its own,
    // which reads as dark in a light window.
    m_list->viewport()->setAutoFillBackground(false);
    // The clicked row indexes the model's filtered list, not the store's full list.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) { select(index.row()); });
    // The index comes from the delegate's trash button; the term is looked up before remove, whose
    // refresh resets the model.
    connect(m_delegate, &DictionaryTermDelegate::deleteRequested, this,
            [this](const QModelIndex &index) { remove(m_model->term(index.row())); });
    entries->addWidget(m_list);
    entries->addStretch(1);
    main->addLayout(entries, 1);

    auto *side = new QVBoxLayout;
    side->setSpacing(12);
    side->addWidget(buildAddCard());
    side->addWidget(buildEditorCard());
    side->addWidget(buildSuggestionsCard());
    side->addStretch(1);
    auto *sideBox = new QWidget(body);
    sideBox->setFixedWidth(sideWidth);
    sideBox->setLayout(side);
    side->setContentsMargins(0, 0, 0, 0);
    main->addWidget(sideBox, 0, Qt::AlignTop);
    column->addLayout(main, 1);

    // Without a store nothing is connected and the page shows no entries; with one, every store
    // change redraws the list and figures.
    if (DictionaryStore *dictionary = this->context().dictionary)
        connect(dictionary, &DictionaryStore::termsChanged, this, &DictionaryV2View::refresh);
    refresh();
}

QWidget *DictionaryV2View::buildControls()
{
    auto *controls = new QWidget(this);
    auto *row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_search = new SearchField(QStringLiteral("Search your dictionary"), controls);
    // Every keystroke re-filters with the raw text, leaving matching to visibleTerms.
    connect(m_search->edit(), &QLineEdit::textChanged, this, [this](const QString &text) {
        m_query = text;
        refresh();
    });
    row->addWidget(m_search, 1);
    QStringList titles;
    // Titles follow the order of allFilters, so the control's index is a position in that same
    // list.
    for (const DictionaryFilter filter : DictionaryFigures::allFilters())
        titles.append(DictionaryFigures::title(filter));
    m_filter = new SegmentedControl(titles, controls);
    m_filter->setObjectName(QStringLiteral("filterPicker"));
    m_filter->setAccessibleName(QStringLiteral("Filter"));
    m_filter->setFixedWidth(filterWidth);
    connect(m_filter, &SegmentedControl::currentIndexChanged, this, [this](int index) {
        // An index outside the filter list falls back to the all filter.
        m_filterValue = DictionaryFigures::allFilters().value(index, DictionaryFilter::all);
        refresh();
    });
    row->addWidget(m_filter);
    return controls;
}

QWidget *DictionaryV2View::buildTiles()
{
    auto *tiles = new QWidget(this);
    auto *row = new QHBoxLayout(tiles);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // The tiles run left to right in this order, each with an equal stretch share.
    for (const QString &label : {termsLabel, correctionsLabel, usedLabel, waitingLabel}) {
        auto *tile = new DictionaryTile(label, tiles);
        m_tiles.insert(label, tile);
        row->addWidget(tile, 1);
    }
    return tiles;
}

Card *DictionaryV2View::buildAddCard()
{
    auto *card = new Card(QStringLiteral("Add new entry"), this);
    card->setObjectName(QStringLiteral("addCard"));
    card->content()->setSpacing(8);
    m_newTerm = new QLineEdit(card);
    m_newTerm->setObjectName(QStringLiteral("newTerm"));
    m_newTerm->setPlaceholderText(QStringLiteral("Word or phrase, for example Quillet"));
    card->content()->addWidget(m_newTerm);
    m_newReplacement = new QLineEdit(card);
    m_newReplacement->setObjectName(QStringLiteral("newReplacement"));
    m_newReplacement->setPlaceholderText(QStringLiteral("Replacement, optional"));
    card->content()->addWidget(m_newReplacement);
    auto *row = new QHBoxLayout;
    QLabel *hint =
        captionLabel(QStringLiteral("Without a replacement, near-misses are corrected to this exact spelling."), card);
    hint->setFont(Typography::font(TextStyle::caption2));
    row->addWidget(hint, 1);
    m_add = new QPushButton(QStringLiteral("Add"), card);
    m_add->setObjectName(QStringLiteral("addEntry"));
    LimeButtonStyle::apply(m_add);
    // Add starts disabled and is enabled only while the new term has text beyond spaces and tabs;
    // the replacement field does not count.
    m_add->setEnabled(false);
    row->addWidget(m_add, 0, Qt::AlignVCenter);
    card->content()->addLayout(row);
    connect(m_newTerm, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_add->setEnabled(!trimmed(text).isEmpty()); });
    connect(m_add, &QPushButton::clicked, this, &DictionaryV2View::addNew);
    return card;
}

Card *DictionaryV2View::buildEditorCard()
{
    m_editor = new Card(QStringLiteral("Edit entry"), this);
    m_editor->setObjectName(QStringLiteral("editorCard"));
    m_editor->content()->setSpacing(8);
    m_editTerm = new QLineEdit(m_editor);
    m_editTerm->setObjectName(QStringLiteral("editTerm"));
    m_editTerm->setPlaceholderText(QStringLiteral("Word or phrase"));
    m_editor->content()->addWidget(m_editTerm);
    m_editReplacement = new QLineEdit(m_editor);
    m_editReplacement->setObjectName(QStringLiteral("editReplacement"));
    m_editReplacement->setPlaceholderText(QStringLiteral("Replacement, optional"));
    m_editor->content()->addWidget(m_editReplacement);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    m_save = new QPushButton(QStringLiteral("Save"), m_editor);
    m_save->setObjectName(QStringLiteral("saveEntry"));
    LimeButtonStyle::apply(m_save);
    // Save follows the same rule on the edit term; select's setText fires textChanged and so
    // enables it for a non-blank entry.
    m_save->setEnabled(false);
    row->addWidget(m_save);
    m_editor->content()->addLayout(row);
    connect(m_editTerm, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_save->setEnabled(!trimmed(text).isEmpty()); });
    connect(m_save, &QPushButton::clicked, this, &DictionaryV2View::save);
    // Hidden until an entry is selected; refresh shows it whenever the selected id still names a
    // stored term.
    m_editor->hide();
    return m_editor;
}

Card *DictionaryV2View::buildSuggestionsCard()
{
    m_suggestionsCard = new Card(QStringLiteral("Suggested from recent dictations"), this);
    m_suggestionsCard->setObjectName(QStringLiteral("suggestionsCard"));
    auto *rows = new QWidget(m_suggestionsCard);
    m_suggestionRows = new QVBoxLayout(rows);
    m_suggestionRows->setContentsMargins(0, 0, 0, 0);
    m_suggestionRows->setSpacing(7);
    m_suggestionsCard->content()->addWidget(rows);
    // The first fill shows the no-suggestions note, since m_suggestions stays empty until
    // loadSuggestions delivers.
    showSuggestions();
    return m_suggestionsCard;
}

QLineEdit *DictionaryV2View::searchEdit() const
{
    return m_search->edit();
}

DictionaryTile *DictionaryV2View::tile(const QString &label) const
{
    return m_tiles.value(label);
}

QList<DictionaryTerm> DictionaryV2View::terms() const
{
    const DictionaryStore *dictionary = context().dictionary;
    return dictionary ? dictionary->terms() : QList<DictionaryTerm>{};
}

// Looks the id up in the store's full list, not the model's, so an entry hidden by the filter or
// search stays in the editor, while an id deleted elsewhere yields nothing and hides the editor.
std::optional<DictionaryTerm> DictionaryV2View::selected() const
{
    if (!m_selectedId)
        return std::nullopt;
    const DictionaryStore *dictionary = context().dictionary;
    if (!dictionary)
        return std::nullopt;
    for (const DictionaryTerm &t : dictionary->terms()) {
        if (t.id == *m_selectedId)
            return t;
    }
    return std::nullopt;
}

void DictionaryV2View::startReload()
{
    if (!m_appeared) {
        m_appeared = true;
        loadSuggestions();
    }
    refresh();
}

void DictionaryV2View::loadSuggestions()
{
    // Up to 200 dictations are read and scanned: never on the GUI thread.
    const DictionaryStore *dictionary = context().dictionary;
    // Without a store the read is a function returning no suggestions.
    std::function<QList<DictionaryStore::Suggestion>()> read =
        dictionary ? dictionary->suggestionsRead() : [] { return QList<DictionaryStore::Suggestion>{}; };
    // The callback replaces the whole list, rebuilds the rows and refreshes so the waiting tile
    // counts the new suggestions.
    load(m_suggestionLoad, std::move(read), [this](const QList<DictionaryStore::Suggestion> &suggestions) {
        m_suggestions = suggestions;
        showSuggestions();
        refresh();
    });
}

void DictionaryV2View::refresh()
{
    // One timestamp serves the model's usage lines, the used-this-week tile and the editor's
    // trailing text, so they agree within one pass.
    const QDateTime now = context().now();
    const QList<DictionaryTerm> all = terms();
    const QList<DictionaryTerm> visible = DictionaryFigures::visibleTerms(all, m_filterValue, m_query);
    m_model->setTerms(visible, now);
    // The model keeps its own copy of the id across resets, so it is pushed each time; after
    // remove clears m_selectedId this clears the row's mark too.
    m_model->setSelectedId(m_selectedId);
    m_empty->setVisible(visible.isEmpty());
    // The text depends on the whole store, not the visible rows: an empty store invites adding, a
    // non-empty one means the filter or search hides everything.
    m_emptyText->setText(all.isEmpty() ? QStringLiteral("Add the names and words the transcriber gets wrong, or pick "
                                                        "a suggestion on the right.")
                                       : QStringLiteral("Nothing matches this filter."));
    m_list->setVisible(!visible.isEmpty());
    // The page scrolls, not the list: the list is as tall as its rows and paints only those shown.
    const int rowHeight = m_delegate->sizeHint(QStyleOptionViewItem(), QModelIndex()).height() + rowGap;
    // The product is computed as qsizetype and capped at QWIDGETSIZE_MAX before narrowing to int,
    // so a very long list cannot overflow the height.
    m_list->setFixedHeight(int(std::min<qsizetype>(visible.size() * rowHeight + rowGap, QWIDGETSIZE_MAX)));

    // The terms, corrections and used tiles count all entries, not the filtered ones; the waiting
    // tile counts the suggestions currently held.
    m_tiles.value(termsLabel)->setValue(InsightNumbers::grouped(all.size()));
    m_tiles.value(correctionsLabel)->setValue(InsightNumbers::grouped(DictionaryFigures::correctionsMade(all)));
    m_tiles.value(usedLabel)->setValue(InsightNumbers::grouped(DictionaryFigures::usedThisWeek(all, now)));
    m_tiles.value(waitingLabel)->setValue(InsightNumbers::grouped(m_suggestions.size()));

    const std::optional<DictionaryTerm> entry = selected();
    m_editor->setVisible(entry.has_value());
    if (entry)
        m_editor->setTrailingText(DictionaryFigures::usageLine(*entry, now));
}

void DictionaryV2View::showSuggestions()
{
    // The rows are rebuilt from m_suggestions on every call, after LayoutRows::clear empties the
    // layout.
    LayoutRows::clear(m_suggestionRows);
    // New rows are parented to the widget holding the layout, so they sit inside the suggestions
    // card.
    QWidget *host = m_suggestionRows->parentWidget();
    if (m_suggestions.isEmpty()) {
        QLabel *none = captionLabel(QStringLiteral("Nothing suggested right now. Words the transcriber keeps seeing "
                                                   "will appear here."),
                                    host);
        none->setObjectName(QStringLiteral("noSuggestions"));
        m_suggestionRows->addWidget(none);
        return;
    }
    for (const DictionaryStore::Suggestion &s : m_suggestions) {
        auto *row = new QWidget(host);
        row->setObjectName(QStringLiteral("suggestion"));
        row->setAccessibleName(s.word);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto *word = new QLabel(s.word, row);
        word->setFont(Typography::font(TextStyle::callout, QFont::Medium));
        line->addWidget(word);
        // Example: a count of 4 reads "seen 4 times".
        auto *seen = new QLabel(QStringLiteral("seen ") + QString::number(s.count) + QStringLiteral(" times"), row);
        seen->setFont(Typography::font(TextStyle::caption2));
        Typography::setTextColor(seen, Typography::secondaryText());
        line->addWidget(seen);
        line->addStretch(1);
        auto *add = new QPushButton(QStringLiteral("Add"), row);
        add->setObjectName(QStringLiteral("addSuggestion"));
        add->setAccessibleName(QStringLiteral("Add ") + s.word);
        QuietButtonStyle::apply(add);
        // The word is copied into the lambda because the button can be clicked after m_suggestions
        // is replaced, when s no longer refers to a live element.
        const QString text = s.word;
        connect(add, &QPushButton::clicked, this, [this, text] { addSuggestion(text); });
        line->addWidget(add);
        m_suggestionRows->addWidget(row);
    }
}

void DictionaryV2View::select(int row)
{
    // A row outside the model's range is ignored.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // The entry is copied, since refresh at the end resets the model and would leave a reference
    // dangling.
    const DictionaryTerm entry = m_model->term(row);
    m_selectedId = entry.id;
    m_editTerm->setText(entry.term);
    // A spelling entry has no replacement and leaves this field empty.
    m_editReplacement->setText(entry.replacement.value_or(QString()));
    // A long entry shows its start, where it is read from, not the end the cursor would take.
    m_editTerm->setCursorPosition(0);
    m_editReplacement->setCursorPosition(0);
    refresh();
}

void DictionaryV2View::addNew()
{
    // The texts are read before the fields are cleared; clearing the term also disables Add
    // through its textChanged handler. The untrimmed text goes to the store.
    const QString term = m_newTerm->text();
    const QString replacement = m_newReplacement->text();
    m_newTerm->clear();
    m_newReplacement->clear();
    if (DictionaryStore *dictionary = context().dictionary)
        dictionary->add(term, replacement);
    refresh();
    // A new entry can change what is suggested, so the suggestions are read again.
    loadSuggestions();
}

void DictionaryV2View::save()
{
    DictionaryStore *dictionary = context().dictionary;
    std::optional<DictionaryTerm> entry = selected();
    // Nothing is saved without a store, or when the selected id no longer names a stored entry.
    if (!dictionary || !entry)
        return;
    // Only the term and the replacement go back: the store keeps the use count and last use it
    // holds, which dictations may have changed since this entry was read.
    entry->term = trimmed(m_editTerm->text());
    const QString replacement = trimmed(m_editReplacement->text());
    // A replacement that is blank after trimming saves a spelling entry with no replacement.
    entry->replacement = replacement.isEmpty() ? std::nullopt : std::optional(replacement);
    dictionary->update(*entry);
}

void DictionaryV2View::remove(const DictionaryTerm &term)
{
    // The selection is dropped when the deleted entry is the selected one, so refresh hides the
    // editor instead of seeking a term that is gone.
    if (m_selectedId && *m_selectedId == term.id)
        m_selectedId.reset();
    if (DictionaryStore *dictionary = context().dictionary)
        dictionary->remove(term);
    refresh();
}

void DictionaryV2View::addSuggestion(const QString &word)
{
    if (DictionaryStore *dictionary = context().dictionary)
        dictionary->add(word, std::nullopt);
    // The word leaves the list at once, so a second click cannot add it twice; the rest follows
    // with the new read.
    m_suggestions.removeIf([&word](const DictionaryStore::Suggestion &s) { return s.word == word; });
    showSuggestions();
    refresh();
    loadSuggestions();
}
