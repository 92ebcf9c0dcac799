/*
 * Creates the indicator window lazily on the first show and asks the window-manager hints, when
 * there are any, to keep it on every workspace. Each show then sets the content, clamps the width
 * to the primary screen's free area and places the window near the top centre. hide only hides it,
 * keeping the window for the next show.
 */
#include "Capture/Desktop/IndicatorPanel.h"

#include "App/Base/SharedSlot.h"
#include "Capture/Desktop/IndicatorView.h"
#include "Platform/WindowHints.h"

#include <QGuiApplication>
#include <QScreen>

IndicatorPanel::IndicatorPanel(WindowHints *hints, QObject *parent)
    : QObject(parent)
    , m_hints(hints)
{
}

IndicatorPanel::~IndicatorPanel() = default;

IndicatorPanel &IndicatorPanel::shared()
{
    return SharedSlot<IndicatorPanel>::require("IndicatorPanel");
}

void IndicatorPanel::show(const QString &text, const QColor &color)
{
    if (!m_view) {
        m_view = std::make_unique<IndicatorView>();
        if (m_hints)
            m_hints->showOnAllWorkspaces(m_view->winId());
    }
    m_view->setContent(text, color);
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    // A label too long for the screen is the only one the panel cuts.
    if (m_view->width() > free.width())
        m_view->setFixedWidth(free.width());
    // The x position is the centre plus 1, minus half the width. A free area at x 0 that is 1920
    // wide has its centre at 959, so a 170 px view goes to 960 − 85 = 875.
    m_view->move(free.center().x() + 1 - m_view->width() / 2, free.top() + 10);
    m_view->show();
    m_view->raise();
}

void IndicatorPanel::hide()
{
    if (m_view)
        m_view->hide();
}
