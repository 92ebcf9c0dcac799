#include "Refine/VoiceCommands.h"

#include "App/Base/Settings.h"
#include "Refine/FoldedText.h"
#include "Refine/Graphemes.h"
#include "Refine/IcuRegex.h"

#include <algorithm>
#include <optional>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace {

struct Expressions
{
    IcuRegex deleteCommand{QStringLiteral("(?i)([.!?]|^)([^.!?]*?)\\s*\\b(scratch|delete) that\\b[ ,.]*")};
    IcuRegex capCommand{QStringLiteral("(?i)\\b([\\p{L}]+)\\s+(cap|capitali[sz]e) that\\b[ ,.]*")};
    IcuRegex newBullet{QStringLiteral("(?i)[ ,]*\\bnew bullet( point)?\\b[ ,.]*")};
    IcuRegex newParagraph{QStringLiteral("(?i)[ ,]*\\bnew paragraph\\b[ ,.]*")};
    IcuRegex newLine{QStringLiteral("(?i)[ ,]*\\bnew line\\b[ ,.]*")};
    IcuRegex spacedLineBreak{QStringLiteral(" *\\n *")};
    IcuRegex manyLineBreaks{QStringLiteral("\\n{3,}")};
    IcuRegex manySpaces{QStringLiteral("  +")};
    // The command words alone. Every match of a full expression holds one, and they are found far
    // faster than the full expressions, which try every position of the text.
    IcuRegex deleteWords{QStringLiteral("(?i)(scratch|delete) that")};
    IcuRegex capWords{QStringLiteral("(?i)(cap|capitali[sz]e) that")};
    // The line commands' words, case-folded, found in the folded text.
    QString bulletWords = QStringLiteral("new bullet");
    QString paragraphWords = QStringLiteral("new paragraph");
    QString lineWords = QStringLiteral("new line");
};

const Expressions &expressions()
{
    static const Expressions e;
    return e;
}

bool isSentenceEnd(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?');
}

// Where a delete match that ends in the command words at `words` can start at the earliest: the
// sentence end before them (the match cannot reach across one), else `floor`.
int deleteSearchStart(const QString &text, int words, int floor)
{
    for (int i = words - 1; i >= floor; --i) {
        if (isSentenceEnd(text[i]))
            return i;
    }
    return floor;
}

// Where a capital match whose command words start at `words` can start at the earliest: the run of
// letters before the run of white space before them. Stepping over a few characters too many is
// harmless; too few is not, so white space and letters are taken broadly.
int capSearchStart(const QString &text, int words, int floor)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(text.utf16());
    int at = words;
    auto stepBack = [&](auto accepts) {
        while (at > floor) {
            int before = at;
            UChar32 c;
            U16_PREV(p, floor, before, c);
            if (!accepts(c))
                break;
            at = before;
        }
    };
    stepBack([](UChar32 c) { return u_isUWhiteSpace(c) || (U_GET_GC_MASK(c) & U_GC_Z_MASK) != 0 || c == 0x0C; });
    stepBack([](UChar32 c) { return (U_GET_GC_MASK(c) & U_GC_L_MASK) != 0; });
    return at;
}

// Replaces the first match again and again, searching from the start each time, until none is left.
// `replacement` builds the new text from group 1. Two short cuts keep this from rescanning the whole
// text per command, without changing which match comes first:
// - `searchStart(text, words, floor)` gives the earliest place where a match ending in the command
//   words found at `words` can begin;
// - after a replacement at `start`, no new match can begin before `resumeAt(text, start)`.
template <typename Replacement, typename SearchStart, typename ResumeAt>
QString replaceRepeatedly(const IcuRegex &expression, const IcuRegex &words, const QString &text,
                          Replacement replacement, SearchStart searchStart, ResumeAt resumeAt)
{
    QString current = text;
    int floor = 0;
    while (true) {
        const icu::UnicodeString u = IcuRegex::toIcu(current);
        const int found = words.indexIn(u, floor);
        if (found < 0)
            return current;
        auto matcher = expression.matcher(u);
        if (!matcher)
            return current;
        UErrorCode status = U_ZERO_ERROR;
        if (!matcher->find(std::max(floor, searchStart(current, found, floor)), status) || U_FAILURE(status))
            return current;
        const int32_t start = matcher->start(status);
        const int32_t end = matcher->end(status);
        const int32_t groupStart = matcher->start(1, status);
        const int32_t groupEnd = matcher->end(1, status);
        if (U_FAILURE(status) || start < 0 || end < start || groupStart < 0 || groupEnd < groupStart)
            return current;
        const QString group = current.mid(groupStart, groupEnd - groupStart);
        current = current.left(start) + replacement(group) + current.mid(end);
        floor = std::min(resumeAt(current, start), start);
    }
}

// A line command's match holds its words after a run of spaces and commas; the match begins where
// that run does, or at the floor when the run reaches back past it.
int lineCommandStart(const QString &text, int words, int floor)
{
    int at = words;
    while (at > floor && (text[at - 1] == QLatin1Char(' ') || text[at - 1] == QLatin1Char(',')))
        --at;
    return at;
}

} // namespace

bool VoiceCommands::isEnabled()
{
    return Settings::shared().boolValue(Settings::voiceCommands);
}

QString VoiceCommands::process(const QString &text)
{
    return tidy(applyLineCommands(applyCaps(applyDeletes(text))));
}

QString VoiceCommands::applyDeletes(const QString &text)
{
    // Group 1 is the end of the sentence before the deleted one; it stays.
    const Expressions &e = expressions();
    // The kept sentence end opens the replacement, so nothing before it can start a new match.
    return replaceRepeatedly(
        e.deleteCommand, e.deleteWords, text,
        [](const QString &terminator) -> QString {
            return terminator.isEmpty() ? QString() : terminator + QLatin1Char(' ');
        },
        deleteSearchStart, [](const QString &, int start) { return start; });
}

QString VoiceCommands::applyCaps(const QString &text)
{
    const Expressions &e = expressions();
    // The capitalised word may itself be followed by another command, and then the word before it
    // is the next one to change: resume before that word.
    return replaceRepeatedly(
        e.capCommand, e.capWords, text,
        [](const QString &word) -> QString {
            const int first = Graphemes::firstLength(word);
            return Graphemes::uppercased(word.left(first)) + word.mid(first) + QLatin1Char(' ');
        },
        capSearchStart, [](const QString &current, int start) { return capSearchStart(current, start, 0); });
}

QString VoiceCommands::applyLineCommands(const QString &text)
{
    const Expressions &e = expressions();
    const struct
    {
        const IcuRegex &expression;
        const QString &words;
        QString replacement;
    } commands[] = {{e.newBullet, e.bulletWords, QStringLiteral("\n- ")},
                    {e.newParagraph, e.paragraphWords, QStringLiteral("\n\n")},
                    {e.newLine, e.lineWords, QStringLiteral("\n")}};
    QString out = text;
    std::optional<FoldedText> folded;
    for (const auto &command : commands) {
        if (!folded)
            folded.emplace(out);
        QString next = command.expression.replaceAllNear(out, folded->occurrences(command.words), lineCommandStart,
                                                         command.replacement);
        if (next != out) {
            out = std::move(next);
            folded.reset();
        }
    }
    return out;
}

QString VoiceCommands::tidy(const QString &text)
{
    const Expressions &e = expressions();
    // Each expression only matches around what it is checked for first.
    QString out = text;
    if (out.contains(QLatin1Char('\n')))
        out = e.spacedLineBreak.replaceAll(out, QStringLiteral("\n"));
    if (out.contains(QLatin1String("\n\n\n")))
        out = e.manyLineBreaks.replaceAll(out, QStringLiteral("\n\n"));
    if (out.contains(QLatin1String("  ")))
        out = e.manySpaces.replaceAll(out, QStringLiteral(" "));
    // Only spaces and tabs go at the ends: a leading paragraph break is the user's.
    qsizetype begin = 0;
    qsizetype end = out.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(out[begin]))
        ++begin;
    while (end > begin && blank(out[end - 1]))
        --end;
    return out.mid(begin, end - begin);
}
