#include "Refine/RuleBasedRefiner.h"

#include "Refine/FoldedText.h"
#include "Refine/Graphemes.h"
#include "Refine/IcuRegex.h"
#include "Refine/RefinerSupport.h"

#include <QFuture>
#include <array>
#include <optional>

namespace {

// Fillers this refiner removes, in the order they are removed. "you know" and "i mean" are left to
// the language model: they often carry meaning.
const std::array<const char *, 12> fillers = {"um",   "uh",   "uhm", "erm", "hmm",  "mhm",
                                              "este", "pues", "eh",  "ehm", "osea", "o sea"};

struct Filler
{
    IcuRegex expression;
    QString foldedWord; ///< the bare word, case-folded: every match of the expression holds it
};

struct Expressions
{
    std::vector<Filler> fillers;
    IcuRegex runsOfWhitespace{QStringLiteral("\\s{2,}")};
    IcuRegex spaceBeforePunctuation{QStringLiteral("\\s+([,.!?])")};
};

const Expressions &expressions()
{
    static const Expressions e = [] {
        Expressions out;
        for (const char *filler : fillers) {
            const QString word = IcuRegex::escapedPattern(QLatin1String(filler));
            out.fillers.push_back({IcuRegex(QStringLiteral("(?i)(^|[\\s,])") + word + QStringLiteral("([\\s,.]|$)")),
                                   FoldedText::fold(QString::fromLatin1(filler))});
        }
        return out;
    }();
    return e;
}

// Lower-case in the sense that upper-casing changes it and lower-casing does not.
bool isLowercase(const QString &character)
{
    return Graphemes::uppercased(character) != character && Graphemes::lowercased(character) == character;
}

} // namespace

RefineResult RuleBasedRefiner::clean(const QString &text)
{
    const Expressions &e = expressions();
    QString working = text;
    // The full expression would be tried at every position; the bare word is found much faster in
    // the folded text (where a case-insensitive word matches, its folding occurs), and a match
    // holding it begins with the separator just before it, or with the word itself at the start of
    // the text.
    const auto separatorBefore = [](const QString &, int at, int) { return at == 0 ? 0 : at - 1; };
    std::optional<FoldedText> folded;
    for (const Filler &filler : e.fillers) {
        if (!FoldedText::comparesAsString(filler.foldedWord)) {
            working = filler.expression.replaceAll(working, QStringLiteral("$1"));
            folded.reset();
            continue;
        }
        if (!folded)
            folded.emplace(working);
        QString next = filler.expression.replaceAllNear(working, folded->occurrences(filler.foldedWord),
                                                        separatorBefore, QStringLiteral("$1"));
        if (next != working) {
            working = std::move(next);
            folded.reset();
        }
    }
    working = e.runsOfWhitespace.replaceAll(working, QStringLiteral(" "));
    working = e.spaceBeforePunctuation.replaceAll(working, QStringLiteral("$1"));
    working = working.trimmed();

    if (!working.isEmpty()) {
        const int firstLength = Graphemes::firstLength(working);
        const QString first = working.left(firstLength);
        if (isLowercase(first))
            working = Graphemes::uppercased(first) + working.mid(firstLength);
        const QChar last = working.back();
        if (last != QLatin1Char('?') && last != QLatin1Char('!') && last != QLatin1Char('.'))
            working += QLatin1Char('.');
    }
    return {working, RefinerSupport::changeRatio(text, working)};
}

QFuture<RefineResult> RuleBasedRefiner::refine(const QString &text, const QString &)
{
    return QtFuture::makeReadyFuture(clean(text));
}

QFuture<RefineResult> RuleBasedRefiner::applyStyle(const QString &text, const QString &, const QString &)
{
    // clean() cannot fail, so the guard that would hand the input back is never needed here.
    return QtFuture::makeReadyFuture(clean(text));
}
