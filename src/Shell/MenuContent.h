#pragma once

#include "App/Async/LatestRequest.h"
#include "Transcription/LanguageOption.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QMenu;

/// The tray item's menu: version, stored-dictation count and last summary; the language and cleanup
/// settings; a copy of the last transcript; the ways into the rest of Quillet. Its lines are read
/// anew each time the menu is about to show and whenever the dictation controller changes.
class MenuContent : public QObject
{
    Q_OBJECT
public:
    explicit MenuContent(QObject *parent = nullptr);
    ~MenuContent() override;

    QMenu *menu() const { return m_menu; }

    /// "Quillet " and the version ("0.1.0" when the build carries none).
    static QString versionLine();

    /// Reads the count, the summary, the transcript and the settings again.
    void refresh();

    /// Fills the language submenu: the current choice at once, the full list when it arrives.
    void loadLanguages();

private:
    QAction *addLine();
    void refreshCount();
    void rebuildLanguageActions();

    QMenu *m_menu = nullptr;
    QMenu *m_languageMenu = nullptr;
    QAction *m_versionLine = nullptr;
    QAction *m_countLine = nullptr;
    QAction *m_summaryLine = nullptr;
    QAction *m_cleanup = nullptr;
    QAction *m_copyTranscript = nullptr;
    QList<LanguageOption> m_languages;
    LatestRequest m_countRead;
    QList<QFuture<qint64>> m_countReads; ///< still running, waited for when the menu goes
};
