#pragma once

#include "Capture/Desktop/FrontContext.h"
#include "Capture/Dictation/DictationStream.h"
#include "Data/Records/Recording.h"
#include "Refine/CleanupStyle.h"
#include "Transcription/TranscriptionResult.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

#include <exception>
#include <memory>
#include <optional>

class DictationController;

/// One processing task: from the finished recording to the inserted text, the summary line and the
/// return to `idle`. It runs on the GUI thread as a chain of continuations; every wait on it (a
/// stream's final pass, a batch transcription, a refiner) has a time limit, so a dictation always
/// comes back to `idle`. Deletes itself when done; does nothing once its controller is gone.
class DictationProcessing : public QObject
{
    Q_OBJECT
public:
    struct Inputs
    {
        QList<std::shared_ptr<DictationStream>> streams;
        Recording recording;
        QString language;
        CleanupStyle style;
        bool cleanup = true;
        QString appName;
        std::optional<FrontContext> context;
    };

    DictationProcessing(DictationController *controller, Inputs inputs);

    void start();

    /// The summary's preview: the text itself up to 60 characters, else its first 60 and "…".
    static QString preview(const QString &text);

    /// What the indicator shows for 5 s when a dictation could not be stored.
    static QString notSavedMessage() { return QStringLiteral("Quillet couldn't save this dictation."); }

private:
    void finishStream(int index, QList<TranscriptionResult> results);
    void transcribeBatch();
    void transcribed(const TranscriptionResult &chosen);
    void cleaned(const TranscriptionResult &chosen, const QString &corrected, const QString &text, bool cleanupApplied,
                 double changeRatio, const std::optional<QString> &feedback);
    void failed(std::exception_ptr error);
    qint64 elapsedMs() const { return m_clock.elapsed(); }

    DictationController *m_controller;
    Inputs m_inputs;
    QElapsedTimer m_clock;
};
