/*
 * Drives one file transcription at a time. run resets the visible state, asks the engine for a
 * future and watches it on the GUI thread, moving the phase from working to done or failed and
 * emitting changed for the view. Progress goes through a shared mailbox that the engine thread
 * writes and a 33 ms timer reads, so the view updates about 30 times a second however often the
 * engine reports. The shown text is the raw transcript passed through finalText, with the cleanup
 * flag captured when the run started and the rules read when it finishes.
 */
#include "Main/FileTranscribe/FileTranscribeController.h"

#include "App/Base/Log.h"
#include "App/Base/Settings.h"
#include "Platform/FileChoosers.h"
#include "Platform/LocalizedError.h"
#include "Refine/Graphemes.h"
#include "Refine/RuleBasedRefiner.h"
#include "Transcription/AppleSpeechEngine.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QSaveFile>

#include <atomic>
#include <chrono>

struct FileTranscribeController::ProgressMailbox
{
    // Written on the engine's thread and read by the timer on the GUI thread; being atomic,
    // neither side needs a lock.
    std::atomic<double> latest{0};
};

FileTranscribeController::FileTranscribeController(std::shared_ptr<AppleSpeechEngine> engine, RulesSource rules,
                                                   Dialogs &dialogs, QObject *parent)
    : QObject(parent)
    , m_engine(std::move(engine))
    , m_rules(std::move(rules))
    , m_dialogs(dialogs)
{
    const QString stored = Settings::shared().stringValue(Settings::dictationLanguage);
    // "auto" is not offered for files, so it becomes en-US here; the stored setting is left as it
    // is.
    m_language = stored == QLatin1String("auto") ? QStringLiteral("en-US") : stored;
    m_progressTimer.setInterval(std::chrono::milliseconds(33));
    connect(&m_progressTimer, &QTimer::timeout, this, &FileTranscribeController::takeProgress);
}

FileTranscribeController::~FileTranscribeController() = default;

void FileTranscribeController::setText(const QString &text)
{
    // An equal value returns early, so the editor echoing the same text back emits no changed.
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT changed();
}

void FileTranscribeController::setCleanup(bool cleanup)
{
    if (cleanup == m_cleanup)
        return;
    m_cleanup = cleanup;
    Q_EMIT changed();
}

void FileTranscribeController::setLanguage(const QString &language)
{
    if (language == m_language)
        return;
    m_language = language;
    Q_EMIT changed();
}

void FileTranscribeController::setProgress(double progress)
{
    // There is no equality check here; takeProgress compares before it calls.
    m_progress = progress;
    Q_EMIT changed();
}

void FileTranscribeController::takeProgress()
{
    if (!m_mailbox)
        return;
    const double latest = m_mailbox->latest.load();
    // An unchanged fraction emits nothing, so timer ticks between reports cost no update.
    if (latest != m_progress)
        setProgress(latest);
}

QString FileTranscribeController::suggestedTextName(const QString &fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    // Requiring dot > 0 keeps a name that only starts with a dot whole: ".wav" gives ".wav.txt",
    // "talk.m4a" gives "talk.txt" and "a.b.mp3" gives "a.b.txt".
    const QString base = dot > 0 ? fileName.left(dot) : fileName;
    return base + QStringLiteral(".txt");
}

QString FileTranscribeController::finalText(const QString &raw, bool cleanup, const QList<DictionaryPass::Rule> &rules)
{
    if (!cleanup)
        return raw;
    // With no rules the dictionary pass is skipped and only the rule cleanup runs.
    const QString corrected = rules.isEmpty() ? raw : DictionaryPass::apply(raw, rules).text;
    return RuleBasedRefiner::clean(corrected).text;
}

void FileTranscribeController::run(const QString &path)
{
    // A second file while one is working is ignored, not queued.
    if (m_phase == Phase::working)
        return;
    m_fileName = QFileInfo(path).fileName();
    m_rawText.clear();
    m_text.clear();
    m_progress = 0;
    m_failure.clear();
    m_phase = Phase::working;
    Q_EMIT changed();

    // These are copies, so toggling cleanup or the language during the run does not change what
    // this run uses.
    const bool cleanup = m_cleanup;
    const QString language = m_language;
    // The ticket lets the finish handler tell whether it still belongs to the newest run before it
    // touches the shared timer and mailbox.
    const LatestRequest::Ticket run = m_run.next();
    auto mailbox = std::make_shared<ProgressMailbox>();
    m_mailbox = mailbox;
    m_progressTimer.start();
    // Called on the engine's thread; an earlier run's reports land in that run's own mailbox.
    auto progress = [mailbox](double fraction) { mailbox->latest.store(fraction); };
    auto *watcher = new QFutureWatcher<TranscriptionResult>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, cleanup, run] {
        watcher->deleteLater();
        // Only the current run stops the timer and drops the mailbox, so an older run finishing
        // late leaves the newer run's progress running.
        if (m_run.isCurrent(run)) {
            // The last report (1.0 after a full read) is shown before the outcome.
            m_progressTimer.stop();
            takeProgress();
            m_mailbox.reset();
        }
        QString failure;
        TranscriptionResult result;
        try {
            result = watcher->result();
        } catch (const LocalizedError &e) {
            failure = e.localizedDescription();
        } catch (const std::exception &e) {
            failure = QString::fromLocal8Bit(e.what());
        }
        // An empty transcript with no exception also counts as a failure, with its own message.
        if (!failure.isEmpty() || result.text.isEmpty()) {
            if (failure.isEmpty())
                failure = QStringLiteral("No speech was recognised in the recording.");
            m_failure = failure;
            m_phase = Phase::failed;
            Q_EMIT changed();
            Log::shared().append(QStringLiteral("filetranscribe: failed, ") + failure);
            return;
        }
        m_rawText = result.text;
        // The rules are read now, at finish, and only when cleanup is on.
        m_text = finalText(m_rawText, cleanup, cleanup && m_rules ? m_rules() : QList<DictionaryPass::Rule>());
        m_phase = Phase::done;
        Q_EMIT changed();
        Log::shared().append(QStringLiteral("filetranscribe: ") + m_fileName + QStringLiteral(" done, ")
                             + QString::number(Graphemes::count(m_text)) + QStringLiteral(" chars"));
    });
    watcher->setFuture(m_engine->transcribeFile(path, language, progress));
}

void FileTranscribeController::recleanFromRaw()
{
    // Nothing is recomputed before a successful run; after one, any edits in the shown text are
    // replaced.
    if (m_phase != Phase::done || m_rawText.isEmpty())
        return;
    m_text = finalText(m_rawText, m_cleanup, m_cleanup && m_rules ? m_rules() : QList<DictionaryPass::Rule>());
    Q_EMIT changed();
}

void FileTranscribeController::saveToFile()
{
    const QString path = FileChoosers::saveFile(m_dialogs, Settings::shared(), FileChooser::saveTranscript,
                                                QStringLiteral("Save as Text"), suggestedTextName(m_fileName),
                                                QStringLiteral("Plain text (*.txt)"));
    if (path.isEmpty())
        return;
    // Written whole or not at all; a failure is at least logged rather than lost without a trace.
    QSaveFile file(path);
    // The steps short-circuit: if open fails, write and commit do not run, so the logged error
    // string belongs to the step that failed.
    if (!file.open(QIODevice::WriteOnly) || file.write(m_text.toUtf8()) < 0 || !file.commit())
        Log::shared().append(QStringLiteral("filetranscribe: save failed, ") + file.errorString());
}
