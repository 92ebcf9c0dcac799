/*
 * Keeps a tray icon whose visibility follows the showMenuBar setting and whose symbol follows the
 * shared dictation controller's state. The constructor wires both: a change to that setting calls
 * followSetting, and a state change maps to setSymbol, which redraws only when the symbol name
 * differs. The icon's context menu comes from MenuContent.
 */
#include "Shell/TrayItem.h"

#include "App/Base/Settings.h"
#include "App/Style/Symbols.h"
#include "Capture/Dictation/DictationController.h"
#include "Shell/MenuContent.h"

#include <QMenu>
#include <QSystemTrayIcon>

TrayItem::TrayItem(QObject *parent)
    : QObject(parent)
    , m_icon(new QSystemTrayIcon(this))
    , m_content(new MenuContent(this))
{
    m_icon->setToolTip(QStringLiteral("Quillet"));
    m_icon->setContextMenu(m_content->menu());
    // Set before any state arrives, so the icon is never blank; without a shared controller it
    // stays idle.
    setSymbol(Symbol::idle);
    if (DictationController::hasShared())
        connect(&DictationController::shared(), &DictationController::stateChanged, this,
                [this](DictationController::State state) {
                    switch (state) {
                    case DictationController::State::idle: setSymbol(Symbol::idle); break;
                    case DictationController::State::recording: setSymbol(Symbol::recording); break;
                    case DictationController::State::processing: setSymbol(Symbol::processing); break;
                    }
                });
    connect(&Settings::shared(), &Settings::changed, this, [this](const QString &key) {
        if (key == QLatin1String(Settings::showMenuBar))
            followSetting();
    });
    // Applied once here, since the connection above only reacts to later changes.
    followSetting();
}

TrayItem::~TrayItem() = default;

bool TrayItem::isShown() const
{
    return m_icon->isVisible();
}

QString TrayItem::symbolFor(Symbol symbol)
{
    switch (symbol) {
    case Symbol::idle: return QStringLiteral("waveform");
    case Symbol::recording: return QStringLiteral("waveform.circle.fill");
    case Symbol::processing: return QStringLiteral("waveform.circle");
    }
    return QStringLiteral("waveform");
}

void TrayItem::setSymbol(Symbol symbol)
{
    const QString name = symbolFor(symbol);
    // The same name as before skips rebuilding the icon, e.g. when the idle state is reported
    // again.
    if (name == m_symbolName)
        return;
    m_symbolName = name;
    // Panels are dark or light; a mid-light grey reads on both.
    m_icon->setIcon(Symbols::icon(name, QColor(0xe8, 0xe8, 0xea)));
}

void TrayItem::followSetting()
{
    m_icon->setVisible(Settings::shared().boolValue(Settings::showMenuBar));
}
