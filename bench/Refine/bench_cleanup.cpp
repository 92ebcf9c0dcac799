// Rule cleanup, dictionary pass and voice commands over one long dictation: 2,000 words and a
// personal dictionary of 500 terms (half corrections, half vocabulary words).
#include "Refine/DictionaryPass.h"
#include "Refine/RuleBasedRefiner.h"
#include "Refine/VoiceCommands.h"
#include "support/CleanupWorkload.h"

#include <benchmark/benchmark.h>

namespace {

// Chains the three stages as in use: dictionary corrections first, then rule cleanup on their
// text, then voice commands on the cleaned text.
void cleanupPipeline(benchmark::State &state)
{
    // The workload is built once, outside the timed loop.
    const CleanupWorkload::Workload w = CleanupWorkload::dictation();
    for (auto _ : state) {
        const DictionaryPass::Result corrected = DictionaryPass::apply(w.transcript, w.rules);
        const RefineResult cleaned = RuleBasedRefiner::clean(corrected.text);
        const QString finished = VoiceCommands::process(cleaned.text);
        benchmark::DoNotOptimize(finished);
    }
    // The word count is a fixed figure, not counted from the transcript.
    state.counters["words"] = 2000;
    state.counters["terms"] = double(w.rules.size());
}
BENCHMARK(cleanupPipeline)->Unit(benchmark::kMillisecond);

// Each stage below runs alone on the raw transcript rather than on the previous stage's output, so
// their times need not add up to the pipeline's.
void dictionaryPass(benchmark::State &state)
{
    const CleanupWorkload::Workload w = CleanupWorkload::dictation();
    for (auto _ : state)
        benchmark::DoNotOptimize(DictionaryPass::apply(w.transcript, w.rules));
}
BENCHMARK(dictionaryPass)->Unit(benchmark::kMillisecond);

void ruleCleanup(benchmark::State &state)
{
    const CleanupWorkload::Workload w = CleanupWorkload::dictation();
    for (auto _ : state)
        benchmark::DoNotOptimize(RuleBasedRefiner::clean(w.transcript));
}
BENCHMARK(ruleCleanup)->Unit(benchmark::kMillisecond);

void voiceCommands(benchmark::State &state)
{
    const CleanupWorkload::Workload w = CleanupWorkload::dictation();
    for (auto _ : state)
        benchmark::DoNotOptimize(VoiceCommands::process(w.transcript));
}
BENCHMARK(voiceCommands)->Unit(benchmark::kMillisecond);

} // namespace

// Supplies main; no Qt application object is created for these benchmarks.
BENCHMARK_MAIN();
