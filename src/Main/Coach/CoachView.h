#pragma once

#include "Capture/Practice/PracticeExercise.h"
#include "Main/Coach/CoachLoad.h"
#include "Main/Coach/PracticeSheet.h"
#include "Main/Page/Page.h"

#include "App/Async/LatestRequest.h"

#include <QList>
#include <QPointer>

#include <optional>

class FocusCard;
class InsightCard;
class LadderCard;
class PracticePlanCard;
class ProfileCard;
class ProgressCard;
class SegmentedControl;
class SummaryTiles;
class WhereYouAreCard;

/// The speaking coach: the score of a period, where the user stands and what to practise.
///
/// Every load reads the chosen period and the one of the same length before it off the GUI
/// thread; only the newest load is shown, so the page always shows the period under the picker.
class CoachView : public Page
{
    Q_OBJECT
public:
    explicit CoachView(PageContext &context, QWidget *parent = nullptr);
    ~CoachView() override;

    CoachPeriod period() const { return m_period; }
    /// Chooses a period as the picker does, and loads it.
    void setPeriod(CoachPeriod period);
    /// What the page shows: the newest load applied.
    const CoachLoad &shown() const { return m_shown; }
    /// Loads applied since the page was made.
    int loadsApplied() const { return m_loadsApplied; }

    /// The drill whose practice sheet is open.
    std::optional<PracticeExercise> activeExercise() const { return m_activeExercise; }
    /// Opens the practice sheet for `exercise` (what "Practise now" does).
    void openPractice(const PracticeExercise &exercise);
    PracticeSheet *practiceSheet() const { return m_sheet; }

protected:
    void startReload() override;

private:
    QWidget *buildHeader();
    QWidget *buildRow(QWidget *left, QWidget *right);
    void apply(const CoachLoad &load);
    void showScore();

    CoachPeriod m_period = CoachPeriod::month;
    CoachLoad m_shown;
    int m_loadsApplied = 0;
    LatestRequest m_latest;
    std::optional<PracticeExercise> m_activeExercise;
    QPointer<PracticeSheet> m_sheet;

    SegmentedControl *m_picker = nullptr;
    SummaryTiles *m_tiles = nullptr;
    LadderCard *m_ladder = nullptr;
    WhereYouAreCard *m_whereYouAre = nullptr;
    FocusCard *m_focus = nullptr;
    PracticePlanCard *m_plan = nullptr;
    ProfileCard *m_profile = nullptr;
    ProgressCard *m_progress = nullptr;
    InsightCard *m_insight = nullptr;
};
