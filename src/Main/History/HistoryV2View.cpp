/*
 * Builds the history page and keeps it in step with the store. Each change of search text, filter
 * or sort calls reload(), and startReload() reads and sums up the list on a worker, then hands the
 * result to apply(). apply() replaces the model rows, keeps or moves the selection, fills the four
 * tiles, switches between the list and the empty card, and refreshes the detail pane. Row actions
 * and detail-pane buttons share one set of handlers keyed by session id. Starring and deleting
 * write to the store and then read the list again instead of editing the model.
 */
#include "Main/History/HistoryV2View.h"

#include "App/Style/QuietButtonStyle.h"
#include "App/Style/Symbols.h"
#include "App/Style/Typography.h"
#include "Data/Insights/Calendar.h"
#include "Data/Recordings/AudioArchive.h"
#include "Data/Recordings/RecordingPlayer.h"
#include "Data/Store/SessionStore.h"
#include "Data/Store/StoreError.h"
#include "Main/History/FillerCache.h"
#include "Main/History/HistoryDetailPane.h"
#include "Main/History/HistoryExport.h"
#include "Main/History/HistoryFigures.h"
#include "Main/History/HistoryListModel.h"
#include "Main/History/HistoryRowDelegate.h"
#include "Main/History/HistoryTexts.h"
#include "Main/Page/PageContext.h"
#include "Main/Widgets/Card.h"
#include "Main/Widgets/PageHeader.h"
#include "Main/Widgets/SearchField.h"
#include "Main/Widgets/SegmentedControl.h"
#include "Main/Widgets/Tile.h"
#include "Platform/AppCatalog.h"
#include "Platform/Dialogs.h"
#include "Platform/FileChoosers.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Fixed pixel width of the segmented filter control set in buildControls().
constexpr int filterWidth = 260;

// Everything one list read yields, built on the worker and handed whole to apply(): the rows and
// the tile figures of the same sessions.
struct ListRead
{
    QList<HistoryRow> rows;
    HistoryFigures figures;
};

// Off the GUI thread: the store read, the recording checks and everything the rows and tiles
// count, so applying the result is only a model reset.
ListRead readList(SessionStore *store, const QString &query, const std::optional<QDateTime> &since, bool favouritesOnly,
                  HistorySort sort)
{
    ListRead out;
    // Without a store the read yields no rows, so apply() shows the empty card and figures of an
    // empty list.
    const QList<DictationSession> sessions =
        store ? store->fetchSessions(query, since, favouritesOnly, sort, HistoryV2View::listLimit)
              : QList<DictationSession>();
    out.rows.reserve(sessions.size());
    // Looked up once per read, so every row's date is abbreviated in the same zone.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    for (const DictationSession &s : sessions) {
        // fileURL() gives nothing for an id that is not a UUID: such a row offers no playback.
        const QString file = AudioArchive::fileURL(s.id);
        // The last field says whether the row can play: true only when the id maps to a path and
        // that file exists at read time.
        out.rows.append({s, HistoryTexts::abbreviatedDate(s.createdAt, zone), FillerCache::fillersRemoved(s),
                         !file.isEmpty() && QFileInfo::exists(file)});
    }
    // The figures come from the same sessions as the rows, so the tiles sum up exactly the listed
    // dictations, at most listLimit of them.
    out.figures = HistoryFigures::of(sessions);
    return out;
}

} // namespace

HistoryV2View::HistoryV2View(PageContext &context, QWidget *parent)
    : Page(MainSection::history, context, parent)
    , runAfter([this](int ms, std::function<void()> done) { QTimer::singleShot(ms, this, std::move(done)); })
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(contentMargins());
    layout->setSpacing(sectionSpacing);
    layout->addWidget(new PageHeader(MainSections::title(section()),
                                     QStringLiteral("Everything you have dictated, refined, and learned."), this));
    layout->addWidget(buildControls());
    layout->addWidget(buildTiles());
    // Stretch 1 gives the list and detail row all the height left after the header, controls and
    // tiles.
    layout->addWidget(buildContent(), 1);

    // Without a player, playerChanged(), which dereferences the player, is never connected.
    if (RecordingPlayer *player = this->context().player)
        connect(player, &RecordingPlayer::changed, this, &HistoryV2View::playerChanged);
    // Shows the empty state before the first read lands. It must follow the build calls because
    // apply() dereferences the tiles, model, list and detail pane they create.
    apply({}, HistoryFigures());
    applyColours();
}

void HistoryV2View::changeEvent(QEvent *event)
{
    Page::changeEvent(event);
    // A palette change, such as a switch between light and dark, recolours the sort and export
    // buttons again.
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

void HistoryV2View::applyColours()
{
    const QColor primary = Typography::primaryText().resolve(palette());
    const QColor secondary = Typography::secondaryText().resolve(palette());
    for (QAbstractButton *button :
         {static_cast<QAbstractButton *>(m_sortButton), static_cast<QAbstractButton *>(m_exportButton)}) {
        QPalette colours = button->palette();
        colours.setColor(QPalette::ButtonText, primary);
        button->setPalette(colours);
    }
    // The icons are rebuilt here because their colour is passed when they are made: secondary for
    // sort, primary for export.
    m_sortButton->setIcon(Symbols::icon(QStringLiteral("arrow.up.arrow.down"), secondary));
    m_exportButton->setIcon(Symbols::icon(QStringLiteral("square.and.arrow.up"), primary));
}

QWidget *HistoryV2View::buildControls()
{
    auto *controls = new QWidget(this);
    auto *row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    auto *searchField = new SearchField(QStringLiteral("Search your dictations"), controls);
    m_search = searchField->edit();
    m_search->setObjectName(QStringLiteral("historySearch"));
    row->addWidget(searchField, 1);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Skipping unchanged text avoids a second read when the field is set to the text it
        // already holds.
        if (text == m_query)
            return;
        m_query = text;
        reload();
    });

    QStringList filters;
    for (const HistoryFilter filter : HistoryFilters::allCases())
        filters.append(HistoryFilters::label(filter));
    m_filterControl = new SegmentedControl(filters, controls);
    m_filterControl->setObjectName(QStringLiteral("historyFilter"));
    m_filterControl->setAccessibleName(QStringLiteral("Filter"));
    m_filterControl->setFixedWidth(filterWidth);
    // Set before the signal is connected, so showing the initial filter starts no read.
    m_filterControl->setCurrentIndex(int(HistoryFilters::allCases().indexOf(m_filter)));
    row->addWidget(m_filterControl);
    connect(m_filterControl, &SegmentedControl::currentIndexChanged, this, [this](int index) {
        // An index outside the cases falls back to the all filter. Choosing the filter already in
        // use reads nothing.
        const HistoryFilter filter = HistoryFilters::allCases().value(index, HistoryFilter::all);
        if (filter == m_filter)
            return;
        m_filter = filter;
        reload();
    });

    m_sortButton = new QToolButton(controls);
    m_sortButton->setObjectName(QStringLiteral("historySort"));
    m_sortButton->setFixedWidth(130);
    // InstantPopup opens the sort menu on any click, and the style sheet hides the menu arrow.
    m_sortButton->setPopupMode(QToolButton::InstantPopup);
    m_sortButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_sortButton->setAutoRaise(true);
    m_sortButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    m_sortButton->setFont(Typography::font(TextStyle::callout));
    m_sortButton->setText(HistoryTexts::sortLabel(m_sort));
    auto *menu = new QMenu(m_sortButton);
    for (HistorySort sort : HistorySorts::allCases()) {
        QAction *action = menu->addAction(HistoryTexts::sortLabel(sort));
        action->setData(HistorySorts::rawValue(sort));
        // Each action captures its own sort; setSort() ignores the sort already in use.
        connect(action, &QAction::triggered, this, [this, sort] { setSort(sort); });
    }
    m_sortButton->setMenu(menu);
    row->addWidget(m_sortButton);

    m_exportButton = new QPushButton(QStringLiteral("Export"), controls);
    m_exportButton->setObjectName(QStringLiteral("historyExport"));
    QuietButtonStyle::apply(m_exportButton);
    connect(m_exportButton, &QPushButton::clicked, this, &HistoryV2View::exportVisible);
    row->addWidget(m_exportButton);
    return controls;
}

QWidget *HistoryV2View::buildTiles()
{
    auto *tiles = new QWidget(this);
    auto *row = new QHBoxLayout(tiles);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    const QList<std::pair<QString, QString>> captions{
        {QStringLiteral("waveform"), QStringLiteral("Dictations shown")},
        {QStringLiteral("text.word.spacing"), QStringLiteral("Words")},
        {QStringLiteral("speedometer"), QStringLiteral("Avg WPM")},
        {QStringLiteral("sparkles"), QStringLiteral("Fillers / 100 words")},
    };
    for (const auto &[symbol, label] : captions) {
        auto *tile = new Tile(symbol, label, tiles);
        // Tiles are keyed by their caption, and apply() looks them up by the same strings. A
        // caption changed here alone would leave apply() with a null tile.
        m_tiles.insert(label, tile);
        row->addWidget(tile, 1);
    }
    return tiles;
}

QWidget *HistoryV2View::buildContent()
{
    auto *content = new QWidget(this);
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    auto *listColumn = new QVBoxLayout;
    listColumn->setSpacing(0);
    m_emptyCard = new Card(QStringLiteral("Nothing here"), content);
    m_emptyCard->setObjectName(QStringLiteral("historyEmpty"));
    m_emptyMessage = new QLabel(m_emptyCard);
    m_emptyMessage->setObjectName(QStringLiteral("historyEmptyMessage"));
    m_emptyMessage->setFont(Typography::font(TextStyle::caption));
    Typography::setTextColor(m_emptyMessage, Typography::secondaryText());
    m_emptyCard->content()->addWidget(m_emptyMessage);
    // The card keeps the height of its message; the column's room below it stays empty.
    listColumn->addWidget(m_emptyCard, 0, Qt::AlignTop);

    m_model = new HistoryListModel(this);
    m_delegate = new HistoryRowDelegate(this);
    // Row icons come through appIcon(), which caches one pixmap per bundle id.
    m_delegate->setIconSource([this](const std::optional<QString> &bundleId) { return appIcon(bundleId); });
    m_list = new QListView(content);
    m_list->setObjectName(QStringLiteral("historyList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setUniformItemSizes(true);
    m_list->setSpacing(4); // 8 between rows
    // The view keeps no selection of its own. The selected row is m_selectedId, pushed to the
    // model and drawn by the delegate.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setResizeMode(QListView::Adjust);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setMouseTracking(true);
    listColumn->addWidget(m_list, 1);
    row->addLayout(listColumn, 1);
    connect(m_delegate, &HistoryRowDelegate::triggered, this,
            [this](HistoryRowDelegate::Action action, const QModelIndex &index) {
                // Every row action looks up the row's session id and goes to the same handler the
                // detail pane's buttons use.
                const QString id = index.data(int(HistoryListModel::Role::id)).toString();
                switch (action) {
                case HistoryRowDelegate::Action::select: select(id); break;
                case HistoryRowDelegate::Action::play: togglePlayback(id); break;
                case HistoryRowDelegate::Action::star: star(id); break;
                case HistoryRowDelegate::Action::copy: copy(id); break;
                case HistoryRowDelegate::Action::remove: askToDelete(id); break;
                }
            });

    m_detail = new HistoryDetailPane(context().player, content);
    auto *detailScroll = new QScrollArea(content);
    detailScroll->setObjectName(QStringLiteral("historyDetailScroll"));
    detailScroll->setWidget(m_detail);
    detailScroll->setWidgetResizable(true);
    detailScroll->setFrameShape(QFrame::NoFrame);
    detailScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area is as wide as the pane plus a scroll bar, so the pane keeps its full width
    // when the vertical bar appears.
    detailScroll->setFixedWidth(HistoryDetailPane::paneWidth + detailScroll->verticalScrollBar()->sizeHint().width());
    detailScroll->viewport()->setAutoFillBackground(false);
    row->addWidget(detailScroll, 0);
    connect(m_detail, &HistoryDetailPane::playClicked, this, &HistoryV2View::togglePlayback);
    connect(m_detail, &HistoryDetailPane::starClicked, this, &HistoryV2View::star);
    connect(m_detail, &HistoryDetailPane::copyClicked, this, &HistoryV2View::copy);
    connect(m_detail, &HistoryDetailPane::deleteClicked, this, &HistoryV2View::askToDelete);
    return content;
}

void HistoryV2View::startReload()
{
    // context().store is checked before it is called; with no store the read yields an empty list.
    SessionStore *store = context().store ? context().store() : nullptr;
    const std::optional<QDateTime> since = HistoryFilters::since(m_filter, Calendar::current(), context().now());
    const bool favouritesOnly = HistoryFilters::favouritesOnly(m_filter);
    // Query, filter date and sort are copied into the worker, so later edits of the members cannot
    // change a read in flight. Through m_listRequests, only the newest read reaches apply().
    load(
        m_listRequests,
        [store, query = m_query, since, favouritesOnly, sort = m_sort] {
            return readList(store, query, since, favouritesOnly, sort);
        },
        [this](const ListRead &result) { apply(result.rows, result.figures); });
    if (!m_trendStarted) {
        // The trend shows what was stored when the page first appeared.
        m_trendStarted = true;
        loadTrend();
    }
}

void HistoryV2View::loadTrend()
{
    SessionStore *store = context().store ? context().store() : nullptr;
    const QDateTime now = context().now();
    load(
        m_trendRequests,
        [store, now] {
            if (!store)
                return QList<ActivityBucket>();
            // Reads the month's dashboard buckets and keeps FillerTrend's last days of them; with
            // no store the trend is empty.
            return FillerTrend::lastDays(
                store->dashboardData(DashboardPeriod::month, Calendar::current(), now).buckets);
        },
        [this](const QList<ActivityBucket> &buckets) {
            m_detail->setTrend(FillerTrend::points(buckets));
            Q_EMIT trendShown();
        });
}

void HistoryV2View::apply(const QList<HistoryRow> &rows, const HistoryFigures &figures)
{
    m_model->setRows(rows);
    // The selection survives a read while its id is still listed. Otherwise it moves to the first
    // row, or to no id on an empty list. Example: after the selected third row is deleted, the
    // reload selects the new first row.
    if (m_model->rowOf(m_selectedId) < 0)
        m_selectedId = rows.isEmpty() ? QString() : rows.first().session.id;
    m_model->setSelectedId(m_selectedId);
    // Playing and copied ids are set again after the rows, so the delegate draws those marks on
    // the new rows.
    if (RecordingPlayer *player = context().player)
        m_model->setPlayingId(player->playingSessionId());
    m_model->setCopiedId(m_copiedId);

    m_tiles.value(QStringLiteral("Dictations shown"))->setValue(figures.dictationsText());
    m_tiles.value(QStringLiteral("Words"))->setValue(figures.wordsText());
    m_tiles.value(QStringLiteral("Avg WPM"))->setValue(figures.averageWpmText());
    m_tiles.value(QStringLiteral("Fillers / 100 words"))->setValue(figures.fillersText());

    const bool empty = rows.isEmpty();
    // The message tells an empty search result apart from an empty filter, and the card and list
    // are never shown together.
    m_emptyMessage->setText(m_query.isEmpty() ? QStringLiteral("No dictations match this filter yet.")
                                              : QStringLiteral("Nothing matches that search."));
    m_emptyCard->setVisible(empty);
    m_list->setVisible(!empty);
    // The detail pane follows the selection, which may have moved.
    showSelected();
    Q_EMIT listShown();
}

void HistoryV2View::select(const QString &id)
{
    // Ids no longer listed are ignored, so a stale click cannot select a removed row.
    if (m_model->rowOf(id) < 0)
        return;
    m_selectedId = id;
    m_model->setSelectedId(id);
    showSelected();
}

void HistoryV2View::showSelected()
{
    // Refreshes the pane's playing and copied marks, then hands it the selected row. With no
    // selection, rowOf() gives a negative index and the pane gets whatever row() returns for it.
    m_detail->setPlayingId(context().player ? context().player->playingSessionId() : QString());
    m_detail->setCopiedId(m_copiedId);
    m_detail->setRow(m_model->row(m_model->rowOf(m_selectedId)));
}

void HistoryV2View::setSort(HistorySort sort)
{
    if (sort == m_sort)
        return;
    m_sort = sort;
    m_sortButton->setText(HistoryTexts::sortLabel(sort));
    reload();
}

void HistoryV2View::star(const QString &id)
{
    // Acts only on listed rows. The new value is the opposite of the starred state the row was
    // read with.
    const HistoryRow *row = m_model->row(m_model->rowOf(id));
    if (!row)
        return;
    if (SessionStore *store = context().store ? context().store() : nullptr) {
        try {
            store->setStarred(id, !row->session.starred);
        } catch (const StoreError &) {
            // The reload shows what is stored.
        }
    }
    // Reloads with no store and after a failed write too, so the row shows what a fresh read
    // gives.
    reload();
}

void HistoryV2View::copy(const QString &id)
{
    const HistoryRow *row = m_model->row(m_model->rowOf(id));
    if (!row)
        return;
    // Copies the cleaned text and marks this row in both the list and the detail pane for
    // copyMarkMs.
    QGuiApplication::clipboard()->setText(row->session.cleanedText);
    m_copiedId = id;
    m_model->setCopiedId(id);
    m_detail->setCopiedId(id);
    // Only the latest copy clears the mark. Example: copy A at 0 ms and B at 500 ms; A's callback
    // at 1400 ms finds B marked and returns, and B's at 1900 ms clears it.
    runAfter(copyMarkMs, [this, id] {
        if (m_copiedId != id)
            return; // another copy took the mark
        m_copiedId.clear();
        m_model->setCopiedId(QString());
        m_detail->setCopiedId(QString());
    });
}

void HistoryV2View::togglePlayback(const QString &id)
{
    if (RecordingPlayer *player = context().player)
        player->toggle(id);
}

void HistoryV2View::askToDelete(const QString &id)
{
    const HistoryRow *row = m_model->row(m_model->rowOf(id));
    if (!row)
        return;
    const DictationSession pending = row->session; // the row may go with a reload while the dialog is open
    if (context().dialogs.confirm(
            QStringLiteral("Delete this dictation?"),
            QStringLiteral("It removes the text and its recording from your history. It cannot be undone."),
            QStringLiteral("Delete"), true, QStringLiteral("Keep it")))
        remove(pending);
}

void HistoryV2View::remove(const DictationSession &session)
{
    RecordingPlayer *player = context().player;
    // Stops the recording first when it is the one playing, before its file is removed below.
    if (player && player->playingSessionId() == session.id)
        player->stop();
    if (SessionStore *store = context().store ? context().store() : nullptr) {
        try {
            store->deleteSession(session.id);
        } catch (const StoreError &) {
            // The reload shows what is still stored.
        }
    }
    // Removes nothing for an id that is not a UUID.
    AudioArchive::remove(session.id);
    // The list is read again to drop the row instead of removing it from the model.
    reload();
}

void HistoryV2View::exportVisible()
{
    // An empty path means the chooser was cancelled, and nothing is written.
    const QString path =
        FileChoosers::saveFile(context().dialogs, context().settings, FileChooser::exportHistory,
                               QStringLiteral("Export History"), HistoryExport::defaultFileName(), QString());
    if (path.isEmpty())
        return;
    // The list as it is when the user confirms; a failed write is dropped.
    HistoryExport::write(path, HistoryExport::markdown(m_model->sessions(), [](const QDateTime &date) {
                             return HistoryTexts::longDate(date);
                         }));
}

void HistoryV2View::playerChanged()
{
    // Connected only when a player exists. The list and the pane both get the new playing id.
    const QString playing = context().player->playingSessionId();
    m_model->setPlayingId(playing);
    m_detail->setPlayingId(playing);
}

QPixmap HistoryV2View::appIcon(const std::optional<QString> &bundleId)
{
    // No icon without a bundle id or an app catalog, and nothing is cached for such rows.
    if (!bundleId || !context().appCatalog)
        return {};
    const auto cached = m_icons.constFind(*bundleId);
    // Each bundle id is looked up once. A missing icon is cached too, as an empty pixmap, so the
    // catalog is not asked again.
    if (cached != m_icons.constEnd())
        return *cached;
    const QString path = context().appCatalog->application(*bundleId).iconPath;
    QPixmap icon;
    if (!path.isEmpty())
        icon = QPixmap(path).scaled(18 * devicePixelRatioF(), 18 * devicePixelRatioF(), Qt::KeepAspectRatio,
                                    Qt::SmoothTransformation);
    icon.setDevicePixelRatio(devicePixelRatioF());
    m_icons.insert(*bundleId, icon);
    return icon;
}
