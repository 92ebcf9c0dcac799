#include "Main/Coach/CoachView.h"

#include "Data/Insights/Calendar.h"
#include "Data/Store/SessionStore.h"
#include "Main/Coach/CoachTexts.h"
#include "Main/Coach/FocusCard.h"
#include "Main/Coach/InsightCard.h"
#include "Main/Coach/LadderCard.h"
#include "Main/Coach/PracticePlanCard.h"
#include "Main/Coach/PracticeSheet.h"
#include "Main/Coach/ProfileCard.h"
#include "Main/Coach/ProgressCard.h"
#include "Main/Coach/SummaryTiles.h"
#include "Main/Coach/WhereYouAreCard.h"
#include "Main/Page/PageContext.h"
#include "Main/Widgets/PageHeader.h"
#include "Main/Widgets/SegmentedControl.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int pickerWidth = 320;
}

CoachView::CoachView(PageContext &context, QWidget *parent)
    : Page(MainSection::coach, context, parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("coachScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("coachContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(contentMargins());
    column->setSpacing(sectionSpacing);

    column->addWidget(buildHeader());
    m_tiles = new SummaryTiles(content);
    column->addWidget(m_tiles);
    m_ladder = new LadderCard(content);
    column->addWidget(m_ladder);
    m_whereYouAre = new WhereYouAreCard(content);
    m_focus = new FocusCard(content);
    column->addWidget(buildRow(m_whereYouAre, m_focus));
    m_plan = new PracticePlanCard(content);
    m_profile = new ProfileCard(content);
    column->addWidget(buildRow(m_plan, m_profile));
    m_progress = new ProgressCard(content);
    m_insight = new InsightCard(content);
    column->addWidget(buildRow(m_progress, m_insight));
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    connect(m_plan, &PracticePlanCard::practise, this, &CoachView::openPractice);
    showScore();
}

CoachView::~CoachView()
{
    // The sheet is a child and would go with the page anyway; closing it first lets go of the
    // microphone before anything else of the page is torn down.
    if (m_sheet)
        m_sheet->done(QDialog::Rejected);
}

QWidget *CoachView::buildHeader()
{
    auto *header = new PageHeader(QStringLiteral("Coach"),
                                  QStringLiteral("A clear picture of how you communicate, what to improve, and how to "
                                                 "practise."),
                                  this);
    QStringList labels;
    for (const CoachPeriod period : CoachPeriods::allCases())
        labels.append(CoachTexts::periodLabel(period));
    m_picker = new SegmentedControl(labels, header);
    m_picker->setObjectName(QStringLiteral("periodPicker"));
    m_picker->setAccessibleName(QStringLiteral("Period"));
    m_picker->setFixedWidth(pickerWidth);
    m_picker->setCurrentIndex(int(CoachPeriods::allCases().indexOf(m_period)));
    header->addTrailing(m_picker);
    connect(m_picker, &SegmentedControl::currentIndexChanged, this,
            [this](int index) { setPeriod(CoachPeriods::allCases().value(index, CoachPeriod::month)); });
    return header;
}

QWidget *CoachView::buildRow(QWidget *left, QWidget *right)
{
    // Both cards take the row's height: the taller card's natural height.
    auto *row = new QWidget(left->parentWidget());
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(left, 1);
    layout->addWidget(right, 0);
    // The row keeps its natural height because the column's closing stretch takes what is left;
    // a fixed policy would pin it to the height of its preferred width instead of its real one.
    return row;
}

void CoachView::setPeriod(CoachPeriod period)
{
    m_picker->setCurrentIndex(int(CoachPeriods::allCases().indexOf(period)));
    if (period == m_period)
        return;
    m_period = period;
    // The sessions line names the period at once; the numbers follow when the load is in.
    showScore();
    reload();
}

void CoachView::startReload()
{
    SessionStore *store = context().store ? context().store() : nullptr;
    if (!store)
        return;
    const CoachPeriod period = m_period;
    const QDateTime now = context().now ? context().now() : QDateTime::currentDateTime();
    // An older period's or an older state's result is dropped: a newer load is on its way.
    load(
        m_latest, [store, period, now] { return CoachLoad::run(*store, period, now, Calendar::current()); },
        [this](const CoachLoad &result) { apply(result); });
}

void CoachView::apply(const CoachLoad &load)
{
    m_shown = load;
    ++m_loadsApplied;
    showScore();
}

void CoachView::showScore()
{
    const CommunicationScore &score = m_shown.score;
    m_tiles->setScore(score, m_period);
    m_ladder->setScore(score);
    m_whereYouAre->setScore(score);
    m_focus->setScore(score, m_shown.patterns);
    m_plan->setScore(score);
    m_profile->setScore(score);
    m_progress->setGroups(m_shown.progress, m_shown.period);
    m_insight->setScore(score);
}

void CoachView::openPractice(const PracticeExercise &exercise)
{
    if (m_sheet)
        return; // one sheet at a time, as a modal sheet allows
    m_activeExercise = exercise;
    auto *sheet = new PracticeSheet(exercise, context().practiceServices, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    m_sheet = sheet;
    connect(sheet, &QDialog::finished, this, [this] { m_activeExercise.reset(); });
    sheet->show();
}
