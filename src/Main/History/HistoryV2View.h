#pragma once

#include "App/Async/LatestRequest.h"
#include "Data/Records/HistorySort.h"
#include "Main/History/FillerTrend.h"
#include "Main/History/HistoryFilter.h"
#include "Main/History/HistoryRow.h"
#include "Main/Page/Page.h"

#include <QHash>
#include <QList>
#include <QPixmap>

#include <functional>

class Card;
struct HistoryFigures;
class HistoryDetailPane;
class HistoryListModel;
class HistoryRowDelegate;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QToolButton;
class SegmentedControl;
class Tile;

/// Every stored dictation: search, filters, detail, playback and export.
///
/// Lists at most 300 dictations, newest first unless another order is chosen, narrowed by the
/// search text and a filter; four tiles sum up the listed ones and the detail pane shows the
/// selected one. Every change of the search text, filter or sort reads the list again off the GUI
/// thread; only the newest read is shown.
///
/// "V2" belongs to the page's fixed name: there is no V1, here or anywhere else.
class HistoryV2View : public Page
{
    Q_OBJECT
public:
    static constexpr int listLimit = 300;
    /// How long the copy mark of a row shows.
    static constexpr int copyMarkMs = 1400;

    explicit HistoryV2View(PageContext &context, QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_search; }
    SegmentedControl *filterControl() const { return m_filterControl; }
    QToolButton *sortButton() const { return m_sortButton; }
    QPushButton *exportButton() const { return m_exportButton; }
    QListView *list() const { return m_list; }
    HistoryListModel *model() const { return m_model; }
    HistoryRowDelegate *delegate() const { return m_delegate; }
    HistoryDetailPane *detail() const { return m_detail; }
    /// The "Nothing here" card shown instead of an empty list.
    Card *emptyCard() const { return m_emptyCard; }
    QLabel *emptyMessage() const { return m_emptyMessage; }
    /// The tile captioned `label` ("Dictations shown", "Words", "Avg WPM", "Fillers / 100 words").
    Tile *tile(const QString &label) const { return m_tiles.value(label); }

    /// The listed dictation the detail pane shows: the chosen one while it is listed, else the
    /// first; empty when the list is.
    QString selectedId() const { return m_selectedId; }

    /// Calls `done` on the GUI thread once `ms` have passed, unless the page is gone first: a
    /// single-shot timer. Tests put their own clock here and pass the time at will.
    std::function<void(int ms, std::function<void()> done)> runAfter;

Q_SIGNALS:
    /// A read of the list was shown.
    void listShown();
    /// The filler trend was shown.
    void trendShown();

protected:
    void startReload() override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildControls();
    /// Colours of the plain Qt controls, which do not follow light and dark by themselves.
    void applyColours();
    QWidget *buildTiles();
    QWidget *buildContent();

    void loadTrend();
    void apply(const QList<HistoryRow> &rows, const HistoryFigures &figures);
    void select(const QString &id);
    void showSelected();

    void setSort(HistorySort sort);
    void star(const QString &id);
    void copy(const QString &id);
    void togglePlayback(const QString &id);
    void askToDelete(const QString &id);
    void remove(const DictationSession &session);
    void exportVisible();
    void playerChanged();
    QPixmap appIcon(const std::optional<QString> &bundleId);

    QString m_query;
    HistoryFilter m_filter = HistoryFilter::all;
    HistorySort m_sort = HistorySort::newest;
    QString m_selectedId;
    QString m_copiedId;
    bool m_trendStarted = false;
    LatestRequest m_listRequests;
    LatestRequest m_trendRequests;
    QHash<QString, QPixmap> m_icons;

    QLineEdit *m_search = nullptr;
    SegmentedControl *m_filterControl = nullptr;
    QToolButton *m_sortButton = nullptr;
    QPushButton *m_exportButton = nullptr;
    QHash<QString, Tile *> m_tiles;
    QListView *m_list = nullptr;
    HistoryListModel *m_model = nullptr;
    HistoryRowDelegate *m_delegate = nullptr;
    Card *m_emptyCard = nullptr;
    QLabel *m_emptyMessage = nullptr;
    HistoryDetailPane *m_detail = nullptr;
};
