#pragma once

#include "Main/FileTranscribe/FileTranscribeController.h"

#include <QObject>

class Dialogs;
class FileTranscribeView;
class QWidget;

/// Owns the one file-transcription window: created on the first `show()` and kept for the run, so
/// closing it only hides it and the last result is still there next time.
class FileTranscribeWindowController : public QObject
{
    Q_OBJECT
public:
    /// The application's window, owned by the application's services.
    static FileTranscribeWindowController &shared();

    /// The window's choosers go through `dialogs`.
    explicit FileTranscribeWindowController(Dialogs &dialogs, QObject *parent = nullptr);
    ~FileTranscribeWindowController() override;

    /// Creates the window on first use, brings it to the front and activates it.
    void show();

    /// Where the dictionary rules come from (by default the personal dictionary); for tests.
    void setRulesSource(FileTranscribeController::RulesSource rules) { m_rules = std::move(rules); }

    QWidget *window() const;
    FileTranscribeView *view() const { return m_view; }

private:
    Dialogs &m_dialogs;
    FileTranscribeView *m_view = nullptr;
    FileTranscribeController::RulesSource m_rules;
};
