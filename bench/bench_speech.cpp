// Speech engine figures on the audiobook clips of pocketsphinx-testdata:
//   - real-time factor of a live stream (decode time / audio time), on one core;
//   - from finish() of a stream fed as the audio arrived to its final text, ~5 s utterance;
//   - word error rate on the five clips, with the cepstral-mean estimate carried from one
//     dictation to the next (as the application runs) and with every dictation starting cold.

#include "Platform/Audio/SampleRateAudioConverter.h"
#include "Platform/Linux/PocketSphinxSpeechService.h"
#include "Transcription/AppleSpeechEngine.h"
#include "Transcription/LiveSpeechStream.h"
#include "support/SpeechTestData.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sched.h>

#include <chrono>
#include <thread>

using namespace SpeechTestData;
using Clock = std::chrono::steady_clock;

namespace {

const AudioFormat kMicrophone{48000, 1};

SpeechPlatform platform()
{
    SpeechPlatform p;
    p.speech = std::make_shared<PocketSphinxSpeechService>();
    p.converters = SampleRateAudioConverter::factory();
    return p;
}

AppleSpeechEngine::StreamPtr openStream(AppleSpeechEngine &engine)
{
    return engine.beginStream(QStringLiteral("en-US"), {}).result();
}

// Every clip fed at once: the time until the final text is the decoding time.
void BM_LiveStreamRealTimeFactor(benchmark::State &state)
{
    AppleSpeechEngine engine(platform());
    engine.prepare(QStringLiteral("en-US")).waitForFinished();
    QList<Recording> captures;
    double audioSeconds = 0;
    for (const Clip &clip : audiobookClips()) {
        captures.append(recordingOf(readSamples(clip.path), 16000, kMicrophone, 0.01));
        audioSeconds += captures.last().duration;
    }
    double decodeSeconds = 0;
    for (auto _ : state) {
        for (const Recording &capture : captures) {
            const AppleSpeechEngine::StreamPtr stream = openStream(engine);
            const auto start = Clock::now();
            for (const AudioPCMBufferPtr &buffer : capture.buffers)
                stream->feed(buffer);
            benchmark::DoNotOptimize(stream->finish().result());
            decodeSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        }
    }
    state.counters["rtf"] = decodeSeconds / (audioSeconds * double(state.iterations()));
    state.counters["audio_s"] = audioSeconds;
}
BENCHMARK(BM_LiveStreamRealTimeFactor)->Unit(benchmark::kMillisecond)->Iterations(3);

// A ~5 s utterance fed in 10 ms buffers at the pace of a microphone; timed from finish().
void BM_FinishLatency(benchmark::State &state)
{
    AppleSpeechEngine engine(platform());
    engine.prepare(QStringLiteral("en-US")).waitForFinished();
    const QList<Clip> clips = audiobookClips();
    const Recording capture = recordingOf(readSamples(clips.at(2).path), 16000, kMicrophone, 0.01); // 5.3 s
    double worst = 0;
    for (auto _ : state) {
        const AppleSpeechEngine::StreamPtr stream = openStream(engine);
        const auto begin = Clock::now();
        for (qsizetype i = 0; i < capture.buffers.size(); ++i) {
            std::this_thread::sleep_until(begin + std::chrono::milliseconds(10 * (i + 1)));
            stream->feed(capture.buffers[i]);
        }
        const auto start = Clock::now();
        benchmark::DoNotOptimize(stream->finish().result());
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["worst_ms"] = worst * 1000;
    state.counters["utterance_s"] = capture.duration;
}
BENCHMARK(BM_FinishLatency)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Arg 1: one engine for the five clips, so the estimate carries over; arg 0: a fresh one per clip.
void BM_WordErrorRate(benchmark::State &state)
{
    const bool warm = state.range(0) == 1;
    int errors = 0;
    int words = 0;
    for (auto _ : state) {
        errors = 0;
        words = 0;
        SpeechPlatform shared = platform();
        for (const Clip &clip : audiobookClips()) {
            AppleSpeechEngine engine(warm ? shared : platform());
            const AppleSpeechEngine::StreamPtr stream = openStream(engine);
            for (const AudioPCMBufferPtr &buffer :
                 recordingOf(readSamples(clip.path), 16000, kMicrophone, 0.01).buffers)
                stream->feed(buffer);
            const QString text = stream->finish().result();
            errors += wordErrors(SpeechTestData::words(clip.transcript), SpeechTestData::words(text));
            words += int(SpeechTestData::words(clip.transcript).size());
        }
    }
    state.counters["wer_pct"] = 100.0 * errors / words;
    state.counters["words"] = words;
}
BENCHMARK(BM_WordErrorRate)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same speech after half a second of room noise, as a dictation starts: cold against warm.
void BM_LeadingSilence(benchmark::State &state)
{
    const bool warm = state.range(0) == 1;
    std::vector<float> samples = roomNoise(0.5);
    const std::vector<float> speech = readSamples(goForwardPath());
    samples.insert(samples.end(), speech.begin(), speech.end());
    int errors = 0;
    for (auto _ : state) {
        AppleSpeechEngine engine(platform());
        if (warm) { // one earlier dictation of other speech
            const AppleSpeechEngine::StreamPtr earlier = openStream(engine);
            for (const AudioPCMBufferPtr &buffer :
                 recordingOf(readSamples(audiobookClips().at(0).path), 16000, kMicrophone, 0.01).buffers)
                earlier->feed(buffer);
            earlier->finish().waitForFinished();
        }
        const AppleSpeechEngine::StreamPtr stream = openStream(engine);
        for (const AudioPCMBufferPtr &buffer : recordingOf(samples, 16000, kMicrophone, 0.01).buffers)
            stream->feed(buffer);
        errors = wordErrors(SpeechTestData::words(QStringLiteral("go forward ten meters")),
                            SpeechTestData::words(stream->finish().result()));
    }
    state.counters["word_errors"] = errors;
}
BENCHMARK(BM_LeadingSilence)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // Every thread of the process (feeding, decoding) on one core.
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &allowed)) {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(cpu, &one);
                sched_setaffinity(0, sizeof one, &one);
                break;
            }
        }
    }
    // The engine's log lines go to a scratch data folder, never the user's.
    QTemporaryDir scratch;
    qputenv("XDG_DATA_HOME", scratch.path().toUtf8());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
