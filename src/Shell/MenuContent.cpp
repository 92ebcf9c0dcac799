/*
 * Builds the tray menu once and keeps its lines current. refresh() rereads the version, summary,
 * transcript entry, cleanup check and language entries each time the menu is about to show, and
 * whenever Settings or the dictation controller report a change. The saved-session count is read
 * off the GUI thread, and a LatestRequest ticket lets only the newest read write the line. Those
 * reads are kept as futures so the destructor can wait for any that are still running. Each time
 * the language submenu opens, it shows the stored choice at once and then the full list from
 * SupportedLanguages::available().
 */
#include "Shell/MenuContent.h"

#include "App/Async/WhenReady.h"
#include "App/Base/Settings.h"
#include "Capture/Dictation/DictationController.h"
#include "Data/Store/SessionStore.h"
#include "Main/FileTranscribe/FileTranscribeWindowController.h"
#include "Main/Window/MainWindowController.h"
#include "Onboarding/OnboardingView.h"
#include "Onboarding/OnboardingWindowController.h"
#include "Transcription/SupportedLanguages.h"
#include "Updater/AppUpdater.h"

#include <QApplication>
#include <QFutureWatcher>
#include <QKeySequence>
#include <QMenu>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

MenuContent::MenuContent(QObject *parent)
    : QObject(parent)
    , m_menu(new QMenu)
{
    m_menu->setObjectName(QStringLiteral("trayMenu"));
    m_versionLine = addLine();
    m_countLine = addLine();
    m_summaryLine = addLine();
    m_menu->addSeparator();

    m_languageMenu = m_menu->addMenu(QStringLiteral("Language"));
    connect(m_languageMenu, &QMenu::aboutToShow, this, &MenuContent::loadLanguages);

    m_cleanup = m_menu->addAction(QStringLiteral("Clean Up Text"));
    m_cleanup->setCheckable(true);
    // This only writes the setting; the Settings change signal then calls refresh(), which sets
    // the check from the stored value.
    connect(m_cleanup, &QAction::triggered, this,
            [](bool on) { Settings::shared().setBool(Settings::cleanupEnabled, on); });

    m_copyTranscript = m_menu->addAction(QStringLiteral("Copy Last Transcript"));
    connect(m_copyTranscript, &QAction::triggered, this, [] { DictationController::shared().copyLastTranscript(); });
    m_menu->addSeparator();

    connect(m_menu->addAction(QStringLiteral("Open Quillet")), &QAction::triggered, this,
            [] { MainWindowController::shared().show(MainSection::dashboard); });
    connect(m_menu->addAction(QStringLiteral("Transcribe a File\u2026")), &QAction::triggered, this,
            [] { FileTranscribeWindowController::shared().show(); });
    connect(m_menu->addAction(QStringLiteral("Settings\u2026")), &QAction::triggered, this,
            [] { MainWindowController::shared().show(MainSection::settings); });
    connect(m_menu->addAction(QStringLiteral("Permissions\u2026")), &QAction::triggered, this,
            [] { OnboardingWindowController::shared().show(); });
    connect(m_menu->addAction(QStringLiteral("Check for Updates\u2026")), &QAction::triggered, this,
            [] { AppUpdater::shared().checkForUpdates(); });
    m_menu->addSeparator();
    QAction *quit = m_menu->addAction(QStringLiteral("Quit Quillet"));
    quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    // The connection is queued, so the quit runs on a later turn of the event loop rather than
    // inside the action's trigger handling.
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);

    connect(m_menu, &QMenu::aboutToShow, this, &MenuContent::refresh);
    connect(&Settings::shared(), &Settings::changed, this, [this](const QString &key) {
        if (key == QLatin1String(Settings::cleanupEnabled) || key == QLatin1String(Settings::dictationLanguage))
            refresh();
    });
    // The controller is looked up only here, so a controller created after the menu is never
    // followed.
    if (DictationController::hasShared()) {
        connect(&DictationController::shared(), &DictationController::lastSummaryChanged, this, &MenuContent::refresh);
        connect(&DictationController::shared(), &DictationController::lastTranscriptChanged, this,
                &MenuContent::refresh);
    }
    refresh();
    // Opening the database is left out of the start-up path: the count follows at once after it.
    QTimer::singleShot(0, this, [this] { refreshCount(); });
}

MenuContent::~MenuContent()
{
    // A count still running uses the store, which goes after the menu.
    for (QFuture<qint64> &read : m_countReads)
        read.waitForFinished();
    delete m_menu;
}

QString MenuContent::versionLine()
{
    const QString version = QStringLiteral(QUILLET_VERSION);
    return QStringLiteral("Quillet ") + (version.isEmpty() ? QStringLiteral("0.1.0") : version);
}

void MenuContent::refreshCount()
{
    // Counting walks the whole table, and opening the store may wait on a lock: neither on the GUI
    // thread. The line keeps its last count until the newest read is back.
    const LatestRequest::Ticket ticket = m_countRead.next();
    // Finished futures are dropped before the new one is appended, so the list holds only reads
    // that are still running plus the newest.
    m_countReads.removeIf([](const QFuture<qint64> &read) { return read.isFinished(); });
    m_countReads.append(QtConcurrent::run([] {
        SessionStore *store = SessionStore::shared();
        return store ? store->count() : qint64(0);
    }));
    // A stale ticket or a failed read leaves the line as it was. For example, with reads A then B,
    // if A finishes after B, A's ticket is no longer current, so B's count stays.
    Async::whenReady(m_countReads.last(), this, [this, ticket](const Async::Outcome<qint64> &count) {
        if (m_countRead.isCurrent(ticket) && count.succeeded())
            m_countLine->setText(QString::number(count.value()) + QStringLiteral(" sessions saved"));
    });
}

QAction *MenuContent::addLine()
{
    // Plain lines: enabled like every entry, but they do nothing.
    return m_menu->addAction(QString());
}

void MenuContent::refresh()
{
    m_versionLine->setText(versionLine());
    // The first refresh, from the constructor, sets a placeholder without reading; the
    // constructor's zero-delay timer starts the first real count, and each later refresh reads
    // again.
    if (m_countLine->text().isEmpty())
        m_countLine->setText(QStringLiteral("0 sessions saved"));
    else
        refreshCount();
    // Without a controller (menu tests) there is no dictation to report.
    const bool dictating = DictationController::hasShared();
    m_summaryLine->setText(dictating ? DictationController::shared().lastSummaryText() : QString());
    m_summaryLine->setVisible(dictating && DictationController::shared().lastSummary().has_value());
    m_copyTranscript->setVisible(dictating && DictationController::shared().lastTranscript().has_value());
    m_cleanup->setChecked(Settings::shared().boolValue(Settings::cleanupEnabled));
    // Rebuilding here keeps the checked language in step when the setting changes from elsewhere.
    rebuildLanguageActions();
}

void MenuContent::loadLanguages()
{
    const QString language = Settings::shared().stringValue(Settings::dictationLanguage);
    // The current choice shows at once with its proper label; the full list replaces it on arrival.
    if (m_languages.isEmpty())
        m_languages.append({language, SupportedLanguages::label(language)});
    rebuildLanguageActions();
    auto *watcher = new QFutureWatcher<QList<LanguageOption>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        // The watcher is still emitting finished while this runs, so it is deleted later rather
        // than at once.
        watcher->deleteLater();
        const QList<LanguageOption> options = watcher->result();
        // An empty result keeps the entries already shown, so the submenu never goes blank.
        if (options.isEmpty())
            return;
        m_languages = options;
        rebuildLanguageActions();
    });
    watcher->setFuture(SupportedLanguages::available());
}

void MenuContent::rebuildLanguageActions()
{
    const QString language = Settings::shared().stringValue(Settings::dictationLanguage);
    // Clearing the menu deletes the old actions together with their connections, so each rebuild
    // leaves exactly one handler per language.
    m_languageMenu->clear();
    for (const LanguageOption &option : std::as_const(m_languages)) {
        QAction *action = m_languageMenu->addAction(option.label);
        action->setCheckable(true);
        action->setChecked(option.id == language);
        action->setData(option.id);
        // The id is copied into the handler so it does not depend on m_languages, which a later
        // fetch replaces.
        const QString id = option.id;
        connect(action, &QAction::triggered, this,
                [id] { Settings::shared().setString(Settings::dictationLanguage, id); });
    }
}
