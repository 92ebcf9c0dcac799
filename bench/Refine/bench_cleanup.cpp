// Rule cleanup, dictionary pass and voice commands over one long dictation: 2,000 words and a
// personal dictionary of 500 terms (half corrections, half vocabulary words).
#include "Refine/DictionaryPass.h"
#include "Refine/RuleBasedRefiner.h"
#include "Refine/VoiceCommands.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>
#include <QStringList>

namespace {

const char *const commonWords[] = {
    "the", "meeting", "went", "well", "and", "we", "should", "follow", "up", "with", "the", "client", "about",
    "their", "budget", "for", "next", "quarter", "I", "think", "that", "our", "team", "can", "deliver", "a",
    "first", "draft", "by", "Friday", "if", "nothing", "else", "comes", "in", "between", "then", "review", "it",
    "together", "on", "Monday", "morning", "please", "send", "me", "notes", "from", "today", "so", "I", "can",
    "update", "plan", "also", "remember", "to", "book", "room", "call", "design", "people", "because", "they",
    "asked", "numbers", "last", "week", "is", "there", "anything", "missing", "report", "looks", "good", "but",
    "would", "like", "one", "more", "pass", "over", "summary", "section", "before", "it", "goes", "out"};
const char *const fillers[] = {"um", "uh", "you know", "hmm", "I mean", "eh"};

QString pseudoWord(QRandomGenerator &random, int length)
{
    static const QString consonants = QStringLiteral("bcdfghjklmnprstvz");
    static const QString vowels = QStringLiteral("aeiou");
    QString out;
    for (int i = 0; i < length; ++i)
        out += (i % 2 ? vowels : consonants)[int(random.bounded((i % 2 ? vowels : consonants).size()))];
    return out;
}

struct Workload
{
    QString transcript;
    QList<DictionaryPass::Rule> rules;
};

Workload makeWorkload()
{
    QRandomGenerator random(2000);
    Workload w;
    QStringList corrections, vocabulary;
    for (int i = 0; i < 250; ++i) {
        const QString term = pseudoWord(random, 4 + int(random.bounded(5)));
        corrections.append(term);
        w.rules.append({term, pseudoWord(random, 6)});
        QString word = pseudoWord(random, 5 + int(random.bounded(6)));
        word[0] = word[0].toUpper();
        if (i % 10 == 0)
            word += QLatin1Char(' ') + pseudoWord(random, 5);
        vocabulary.append(word);
        w.rules.append({word, std::nullopt});
    }

    QStringList words;
    while (words.size() < 2000) {
        const quint32 roll = random.bounded(1000);
        // Per thousand words: 40 fillers, 30 words the dictionary corrects, 30 misheard vocabulary
        // words, and a handful of spoken commands.
        if (roll < 40)
            words.append(QString::fromUtf8(fillers[random.bounded(int(std::size(fillers)))]));
        else if (roll < 70)
            words.append(corrections[int(random.bounded(corrections.size()))]);
        else if (roll < 100) {
            // A vocabulary word as a recogniser would mishear it: lower case, one letter off.
            QString near = vocabulary[int(random.bounded(vocabulary.size()))].toLower();
            near[near.size() - 1] = QLatin1Char('x');
            words.append(near);
        } else if (roll < 105)
            words.append(QStringLiteral("scratch that."));
        else if (roll < 110)
            words.append(QStringLiteral("new paragraph"));
        else if (roll < 113)
            words.append(QStringLiteral("cap that"));
        else
            words.append(QString::fromUtf8(commonWords[random.bounded(int(std::size(commonWords)))]));
        if (random.bounded(12) == 0)
            words.last() += QLatin1Char('.');
    }
    w.transcript = words.join(QLatin1Char(' '));
    return w;
}

void cleanupPipeline(benchmark::State &state)
{
    const Workload w = makeWorkload();
    for (auto _ : state) {
        const DictionaryPass::Result corrected = DictionaryPass::apply(w.transcript, w.rules);
        const RefineResult cleaned = RuleBasedRefiner::clean(corrected.text);
        const QString finished = VoiceCommands::process(cleaned.text);
        benchmark::DoNotOptimize(finished);
    }
    state.counters["words"] = 2000;
    state.counters["terms"] = double(w.rules.size());
}
BENCHMARK(cleanupPipeline)->Unit(benchmark::kMillisecond);

void dictionaryPass(benchmark::State &state)
{
    const Workload w = makeWorkload();
    for (auto _ : state)
        benchmark::DoNotOptimize(DictionaryPass::apply(w.transcript, w.rules));
}
BENCHMARK(dictionaryPass)->Unit(benchmark::kMillisecond);

void ruleCleanup(benchmark::State &state)
{
    const Workload w = makeWorkload();
    for (auto _ : state)
        benchmark::DoNotOptimize(RuleBasedRefiner::clean(w.transcript));
}
BENCHMARK(ruleCleanup)->Unit(benchmark::kMillisecond);

void voiceCommands(benchmark::State &state)
{
    const Workload w = makeWorkload();
    for (auto _ : state)
        benchmark::DoNotOptimize(VoiceCommands::process(w.transcript));
}
BENCHMARK(voiceCommands)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
