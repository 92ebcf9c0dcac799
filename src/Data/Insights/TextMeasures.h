#pragma once

#include <QList>
#include <QString>
#include <QStringView>

/// The text measures insights count with.
/// - Whitespace words: pieces between Unicode whitespace (line breaks included), empty pieces dropped.
/// - Letter words: maximal runs of letters (a combining mark stays with the letter before it).
/// - Sentences: pieces between ".", "!" and "?" (";", ":" and line breaks do not split), empty
///   pieces dropped; callers decide whether a piece without words counts.
namespace TextMeasures {

inline bool isWhitespace(QChar c)
{
    return c.isSpace();
}

qsizetype wordCount(QStringView text);
QList<QStringView> words(QStringView text);

/// `text` in Unicode composed form (NFC), so that equal words compare equal.
QString composed(const QString &text);

/// Letter words of `text` as it is (lower-case it first when case must not matter).
QList<QStringView> letterWords(QStringView text);

/// User-perceived characters of a letter word: its letters, not the combining marks on them.
qsizetype characterCount(QStringView word);

inline bool endsSentence(QChar c)
{
    return c == u'.' || c == u'!' || c == u'?';
}

/// Calls `f(piece, wordCount)` for every non-empty piece between sentence marks, in order.
template <typename F>
void forEachSentence(QStringView text, F &&f)
{
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i <= n; ++i) {
        if (i == n || endsSentence(text[i])) {
            if (i > start) {
                const QStringView piece = text.mid(start, i - start);
                f(piece, wordCount(piece));
            }
            start = i + 1;
        }
    }
}

/// Whitespace words of the whole text, and `f(wordCount)` for every non-empty piece between
/// sentence marks, in one pass: the same counts as wordCount() and forEachSentence() give.
template <typename F>
qsizetype countWordsAndSentences(QStringView text, F &&f)
{
    qsizetype words = 0;
    qsizetype pieceWords = 0;
    qsizetype pieceStart = 0;
    bool inWord = false;      // within a whitespace word of the whole text
    bool inPieceWord = false; // within a word of the current piece (marks end these too)
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (endsSentence(c)) {
            if (!inWord) {
                inWord = true;
                ++words;
            }
            if (i > pieceStart)
                f(pieceWords);
            pieceWords = 0;
            pieceStart = i + 1;
            inPieceWord = false;
        } else if (isWhitespace(c)) {
            inWord = false;
            inPieceWord = false;
        } else {
            if (!inWord) {
                inWord = true;
                ++words;
            }
            if (!inPieceWord) {
                inPieceWord = true;
                ++pieceWords;
            }
        }
    }
    if (n > pieceStart)
        f(pieceWords);
    return words;
}

/// `text` without spaces (Unicode space separators) and tabs at either end; line breaks stay.
QStringView trimmedSpacesAndTabs(QStringView text);

/// `text` without whitespace and line breaks at either end.
inline QStringView trimmed(QStringView text)
{
    return text.trimmed();
}

} // namespace TextMeasures
