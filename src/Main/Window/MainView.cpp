/*
 * Lays out the main window's content as a fixed-width sidebar beside a stacked widget holding one
 * page per section, with a splash overlay above both. The shared MainWindowState decides which
 * page shows: sidebar rows and pages' own requests set its section, and its sectionChanged signal
 * calls showSection. All pages reload together, first on the initial show behind the splash and
 * then after each saved session. Show and hide events track whether a later show is a reopen,
 * which every page hears through windowReopened.
 */
#include "Main/Window/MainView.h"

#include "App/Style/Symbols.h"
#include "App/Style/Theme.h"
#include "App/Style/Typography.h"
#include "Data/Store/SessionNotifications.h"
#include "Main/Page/Page.h"
#include "Main/Page/PageContext.h"
#include "Main/Window/MainPages.h"
#include "Main/Window/MainWindowState.h"
#include "Main/Window/SidebarRow.h"
#include "Main/Window/SplashOverlay.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int sidebarWidth = 190;
constexpr int sidebarInset = 14;
constexpr int sidebarTextPixelSize = 9;

QString version()
{
    return QStringLiteral(QUILLET_VERSION);
}

// Gives the widget an opaque background; autoFillBackground makes Qt paint the palette's Window
// role behind its children, which setting the colour alone does not.
void fill(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// The sidebar's small print. It wraps rather than being cut where the sidebar's width runs out.
QLabel *smallPrint(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(Typography::font(sidebarTextPixelSize));
    label->setWordWrap(true);
    Typography::setTextColor(label, Typography::secondaryText());
    return label;
}

} // namespace

MainView::MainView(MainWindowState &state, PageContext &context, DesktopAppearance *, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_context(context)
{
    setObjectName(QStringLiteral("mainView"));
    // MainWindowController later replaces this minimum with one fitted to the screen's available
    // area.
    setMinimumSize(1240, 700);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_sidebar = buildSidebar();
    row->addWidget(m_sidebar);

    m_pageArea = new QWidget(this);
    auto *areaLayout = new QVBoxLayout(m_pageArea);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(m_pageArea);
    m_stack->setObjectName(QStringLiteral("pages"));
    areaLayout->addWidget(m_stack);
    row->addWidget(m_pageArea, 1);
    // Pages are built in allCases() order, which is also their order in the stack; each is kept by
    // section for showSection and the reloads.
    for (const MainSection section : MainSections::allCases()) {
        Page *page = MainPages::make(section, m_context, m_stack);
        m_pages.insert(section, page);
        m_stack->addWidget(page);
        // A page that leads on to another (the dashboard's "View all") goes there as a sidebar row would.
        connect(page, &Page::sectionRequested, this, [this](MainSection next) { m_state.setSection(next); });
    }

    // Created after the stack and raised, so the splash lies above every page until it fades; its
    // geometry is set on the first show and on each resize.
    m_splash = new SplashOverlay(this);
    m_splash->raise();

    connect(&m_state, &MainWindowState::sectionChanged, this, &MainView::showSection);
    // Shows the section the state already holds, since the connection above only catches later
    // changes.
    showSection(m_state.section());

    // Hidden pages keep up with new dictations too.
    connect(&m_context.notifications, &SessionNotifications::quilletSessionSaved, this, &MainView::reloadPages);

    // Done last, once m_sidebar exists; changeEvent repeats it on each palette change.
    fillSidebar();
}

QWidget *MainView::buildSidebar()
{
    auto *sidebar = new QWidget(this);
    sidebar->setObjectName(QStringLiteral("sidebar"));
    sidebar->setFixedWidth(sidebarWidth);
    auto *column = new QVBoxLayout(sidebar);
    column->setContentsMargins(sidebarInset, 0, sidebarInset, 0);
    column->setSpacing(4);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 30, 0, 18);
    header->setSpacing(10);
    auto *art = new QLabel(sidebar);
    art->setPixmap(Symbols::artwork(QStringLiteral("QuilletIcon"), 36, devicePixelRatioF()));
    art->setFixedSize(36, 36);
    header->addWidget(art, 0, Qt::AlignVCenter);
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    m_brand = new QLabel(QStringLiteral("Quillet"), sidebar);
    m_brand->setObjectName(QStringLiteral("brand"));
    m_brand->setFont(Typography::font(TextStyle::headline, QFont::Bold));
    m_motto = smallPrint(QStringLiteral("Capture. Understand. Improve."), sidebar);
    m_motto->setObjectName(QStringLiteral("motto"));
    names->addWidget(m_brand);
    names->addWidget(m_motto);
    header->addLayout(names, 1);
    column->addLayout(header);

    for (const MainSection section : MainSections::allCases()) {
        auto *rowButton = new SidebarRow(section, sidebar);
        // The row only asks the state; the highlight follows through sectionChanged and
        // showSection, so clicks and page requests take the same path.
        connect(rowButton, &SidebarRow::clicked, this, [this, section] { m_state.setSection(section); });
        m_rows.insert(section, rowButton);
        column->addWidget(rowButton);
    }
    column->addStretch(1);

    m_footer = smallPrint(
        QStringLiteral("Quillet ") + version() + QStringLiteral("\nYour words stay on your computer."), sidebar);
    m_footer->setObjectName(QStringLiteral("footer"));
    m_footer->setContentsMargins(0, 0, 0, 14);
    column->addWidget(m_footer);
    return sidebar;
}

QWidget *MainView::currentPage() const
{
    return m_stack->currentWidget();
}

bool MainView::splashShown() const
{
    return m_splash->isVisible();
}

void MainView::showSection(MainSection section)
{
    // All pages stay in the stack; this only changes which one is visible and marks exactly one
    // sidebar row as current.
    m_stack->setCurrentWidget(m_pages.value(section));
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        it.value()->setCurrent(it.key() == section);
}

bool MainView::isDark() const
{
    return Theme::isDark(palette());
}

void MainView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        fillSidebar();
}

void MainView::fillSidebar()
{
    // The page area shows the window's canvas; the sidebar has a fill of its own.
    fill(m_sidebar, Theme::sidebarFill().resolve(palette()));
}

void MainView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // m_appeared separates the first show, which starts the splash, from later ones; a show with
    // no hide since the last one (m_reopenPending false) does nothing.
    if (m_appeared) {
        // Shown again after a close or a minimise (a page switch inside the window shows no window).
        if (!m_reopenPending)
            return;
        m_reopenPending = false;
        for (const MainSection section : MainSections::allCases())
            m_pages.value(section)->windowReopened();
        return;
    }
    m_appeared = true;
    // The splash covers the whole view, is raised above the pages again, then fades after 1800 ms
    // over 600 ms.
    m_splash->setGeometry(rect());
    m_splash->raise();
    m_splash->dismissAfter(splashMs, splashFadeMs);
    // The pages stand behind the splash, so they appear with the window and load while it shows.
    contentAppears();
}

void MainView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Only hides after the first show count, so the next show is treated as a reopen.
    if (m_appeared)
        m_reopenPending = true;
}

void MainView::contentAppears()
{
    if (m_contentShown)
        return;
    m_contentShown = true;
    // Every page loads now, selected or not, and only this once for the run.
    reloadPages();
    // Emitted on the state object so listeners outside the view learn that the pages have been
    // asked to load.
    Q_EMIT m_state.contentAppeared();
}

void MainView::reloadPages()
{
    for (const MainSection section : MainSections::allCases())
        m_pages.value(section)->requestReload();
}

void MainView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps the splash covering the whole view as the window is resized.
    m_splash->setGeometry(rect());
}
