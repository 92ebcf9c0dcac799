#pragma once

#include "App/Async/LatestRequest.h"
#include "Refine/DictionaryPass.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class AppleSpeechEngine;
class Dialogs;

/// Runs one file transcription at a time with its own speech engine, applies the dictionary pass
/// and the rule cleanup (nothing else), and saves the text. Leaves nothing in the stored data.
/// GUI thread only; the engine works off it.
class FileTranscribeController : public QObject
{
    Q_OBJECT
public:
    enum class Phase { idle, working, done, failed };

    /// The personal dictionary's rules, read when a run needs them.
    using RulesSource = std::function<QList<DictionaryPass::Rule>()>;

    /// The engine is this controller's own; `dialogs` asks where to save. `language` starts from
    /// `dictationLanguage` ("auto" and never set read as "en-US") and is never written back.
    FileTranscribeController(std::shared_ptr<AppleSpeechEngine> engine, RulesSource rules, Dialogs &dialogs,
                             QObject *parent = nullptr);
    ~FileTranscribeController() override;

    Phase phase() const { return m_phase; }
    /// The failure's description while `phase()` is failed.
    QString failureMessage() const { return m_failure; }
    double progress() const { return m_progress; }
    QString fileName() const { return m_fileName; }
    QString rawText() const { return m_rawText; }
    QString text() const { return m_text; }
    bool cleanup() const { return m_cleanup; }
    QString language() const { return m_language; }

    void setText(const QString &text);
    void setCleanup(bool cleanup);
    void setLanguage(const QString &language);

    /// Starts transcribing the file unless a run is in flight.
    void run(const QString &path);
    /// After a finished run, computes `text` again from `rawText` (edits are replaced).
    void recleanFromRaw();
    /// Asks where to save and writes `text` as UTF-8.
    void saveToFile();

    /// The suggested name of the saved text: the file's name without its last extension, ".txt".
    static QString suggestedTextName(const QString &fileName);
    /// The text shown: the dictionary pass (when there are rules) then the rule cleanup, or the raw
    /// transcript with cleanup off.
    static QString finalText(const QString &raw, bool cleanup, const QList<DictionaryPass::Rule> &rules);

Q_SIGNALS:
    void changed();

private:
    struct ProgressMailbox;

    void setProgress(double progress);
    void takeProgress();

    std::shared_ptr<AppleSpeechEngine> m_engine;
    RulesSource m_rules;
    Dialogs &m_dialogs;
    Phase m_phase = Phase::idle;
    QString m_failure;
    double m_progress = 0;
    QString m_fileName;
    QString m_rawText;
    QString m_text;
    bool m_cleanup = true;
    QString m_language;
    LatestRequest m_run; // progress reports of an earlier run are dropped
    // The engine reports progress for every decoded buffer, thousands a second; the view only needs
    // a few dozen. The engine leaves the newest fraction here and a timer takes it to the view.
    std::shared_ptr<ProgressMailbox> m_mailbox;
    QTimer m_progressTimer;
};
