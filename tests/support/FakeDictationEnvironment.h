/*
 * Stands in for the desktop around a dictation. Each query answers from a public field the test
 * sets, and each action bumps a counter or appends to a list, so a test can check what was asked
 * and in what order. Pausing media can be made to hang: with `mediaNeverAnswers`, `pauseMedia`
 * returns the future of a promise that is started but never finished, so any code awaiting it
 * keeps waiting.
 */
#pragma once

#include "Capture/Dictation/DictationEnvironment.h"

#include <QList>
#include <QPromise>
#include <QStringList>

/// The desktop around a dictation, as a test lays it out; remembers everything asked of it.
class FakeDictationEnvironment : public DictationEnvironment
{
public:
    MicrophoneAuthorization microphone = MicrophoneAuthorization::authorized;
    bool trusted = true;
    bool insertSucceeds = true;
    // When true, `pauseMedia` returns the future of `m_pause` in place of a ready one.
    bool mediaNeverAnswers = false;
    std::optional<FrontContext> context =
        FrontContext{QStringLiteral("org.example.Notes"), QStringLiteral("Notes"), QStringLiteral("Draft")};

    int onboardingShown = 0;
    int playbackStops = 0;
    int mediaPauses = 0;
    int mediaResumes = 0;
    int startChimes = 0;
    int stopChimes = 0;
    int hides = 0;
    // This keeps every text ever shown, even after a hide; `indicatorVisible` only follows the
    // latest show or hide.
    QList<std::pair<QString, IndicatorTone>> indicator; ///< every text shown, in order
    bool indicatorVisible = false;
    QStringList inserted;
    QStringList clipboard;

    MicrophoneAuthorization microphoneAuthorization() override { return microphone; }
    bool accessibilityTrusted() override { return trusted; }
    void showOnboarding() override { ++onboardingShown; }
    std::optional<FrontContext> captureFrontContext() override { return context; }
    void stopRecordingPlayback() override { ++playbackStops; }
    QFuture<void> pauseMedia() override
    {
        ++mediaPauses;
        if (mediaNeverAnswers) {
            m_pause.start();
            return m_pause.future();
        }
        return QtFuture::makeReadyFuture();
    }
    void resumeMedia() override { ++mediaResumes; }
    void playStartChime() override { ++startChimes; }
    void playStopChime() override { ++stopChimes; }
    void showIndicator(const QString &text, IndicatorTone tone) override
    {
        indicator << std::make_pair(text, tone);
        indicatorVisible = true;
    }
    void hideIndicator() override
    {
        ++hides;
        indicatorVisible = false;
    }
    bool insertText(const QString &text) override
    {
        inserted << text;
        return insertSucceeds;
    }
    void copyToClipboard(const QString &text) override { clipboard << text; }

    // This is empty when nothing was ever shown. A hidden indicator still reports the last text it
    // showed.
    QString lastIndicatorText() const { return indicator.isEmpty() ? QString() : indicator.last().first; }

private:
    // This lives as long as the fake, so the future from `pauseMedia` stays unfinished until the
    // fake is destroyed.
    QPromise<void> m_pause; // never finished
};
