/*
 * Splits UTF-16 text into user-perceived characters and measures edit distance between texts
 * counted in those characters. Character boundaries come from one ICU character break iterator per
 * thread, with an ASCII fast path in forEach and firstLength that skips it. Keys turns each
 * character into a number: a character that is one code unit below U+0300 stands for itself, and
 * any other gets an id from a per-instance table keyed by its NFC form. distance and
 * withinDistance work on those key sequences, so both sequences must come from the same Keys
 * instance. The case mappings and the letter test are separate helpers built on ICU and Qt.
 */
#include "Refine/Graphemes.h"

#include <algorithm>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace {

icu::BreakIterator *characterIterator()
{
    // One iterator per thread, because setText and following change its state and threads must not
    // share it. If ICU cannot create it, this returns null and followingBoundary steps one code
    // unit at a time.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(it) : nullptr;
    }();
    return iterator.get();
}

// A read-only ICU view of the QString's buffer, with no copy, so the QString must outlive the
// result.
icu::UnicodeString alias(const QString &text)
{
    return icu::UnicodeString(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

// Plain two-row dynamic programme; the fallback when the texts differ a lot.
int fullDistance(const uint32_t *a, int m, const uint32_t *b, int n)
{
    // Row i holds the distances from the first i keys of a to every prefix of b, and only two rows
    // are kept. Row 0 is j, the cost of inserting j keys.
    std::vector<int> previous(n + 1), current(n + 1);
    for (int j = 0; j <= n; ++j)
        previous[j] = j;
    for (int i = 1; i <= m; ++i) {
        current[0] = i;
        const uint32_t ai = a[i - 1];
        for (int j = 1; j <= n; ++j) {
            const int substitution = previous[j - 1] + (ai == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        std::swap(previous, current);
    }
    return previous[n];
}

// Common ends never change the distance.
void stripCommonEnds(const uint32_t *&a, int &m, const uint32_t *&b, int &n)
{
    // Example: "abcx" and "abdx" lose the 'a' and 'b' at the front and the 'x' at the back,
    // leaving 'c' and 'd' with m = n = 1.
    while (m > 0 && n > 0 && a[0] == b[0]) {
        ++a;
        ++b;
        --m;
        --n;
    }
    while (m > 0 && n > 0 && a[m - 1] == b[n - 1]) {
        --m;
        --n;
    }
}

} // namespace

// Returns the offset just past the character that holds `offset`. Without an iterator, or when the
// iterator gives no boundary beyond `offset`, it returns offset + 1, so forEach always moves
// forward.
int Graphemes::followingBoundary(const QString &text, int offset)
{
    icu::BreakIterator *it = characterIterator();
    if (!it)
        return offset + 1;
    // The iterator only borrows the text for this call.
    const icu::UnicodeString u = alias(text);
    it->setText(u);
    const int32_t next = it->following(offset);
    if (next == icu::BreakIterator::DONE || next <= offset)
        return offset + 1;
    return next;
}

int Graphemes::count(const QString &text)
{
    int n = 0;
    forEach(text, [&n](int, int) { ++n; });
    return n;
}

// Uses the same ASCII test as forEach, so a first character like "a" in "ab" costs no iterator
// call, while "\r\n" and non-ASCII go to followingBoundary.
int Graphemes::firstLength(const QString &text)
{
    if (text.isEmpty())
        return 0;
    const char16_t *p = reinterpret_cast<const char16_t *>(text.utf16());
    if (p[0] < 0x80 && (text.size() == 1 || (p[1] < 0x80 && !(p[0] == u'\r' && p[1] == u'\n'))))
        return 1;
    return followingBoundary(text, 0);
}

std::vector<QString> Graphemes::split(const QString &text)
{
    std::vector<QString> out;
    forEach(text, [&](int start, int length) { out.push_back(text.mid(start, length)); });
    return out;
}

// Turns one character into its key. A single code unit below U+0300 is its own key, with no
// normalization and no table entry. Anything else is normalized to NFC, so a precomposed 'é' and
// an 'e' with a combining accent share one key. If normalization fails or gives nothing, the raw
// code units are used instead.
uint32_t Graphemes::Keys::ofCharacter(const QString &text, int start, int length)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(text.utf16()) + start;
    // Characters of one code unit below the first combining mark are their own canonical form.
    if (length == 1 && p[0] < 0x300)
        return p[0];
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfc = icu::Normalizer2::getNFCInstance(status);
    std::u16string key;
    if (U_SUCCESS(status)) {
        const icu::UnicodeString normal =
            nfc->normalize(icu::UnicodeString(false, reinterpret_cast<const UChar *>(p), length), status);
        if (U_SUCCESS(status))
            key.assign(reinterpret_cast<const char16_t *>(normal.getBuffer()), size_t(normal.length()));
    }
    if (key.empty())
        key.assign(p, size_t(length));
    if (key.size() == 1 && key[0] < 0x300)
        return key[0];
    const auto found = m_table.find(key);
    if (found != m_table.end())
        return found->second;
    // New ids start just past the last Unicode code point (U+10FFFF), so they never equal a
    // one-unit key. Ids follow the order in which characters are first seen: the first new one is
    // 0x110000 and the next distinct one is 0x110001.
    const uint32_t id = 0x110000u + uint32_t(m_table.size());
    m_table.emplace(std::move(key), id);
    return id;
}

std::vector<uint32_t> Graphemes::Keys::of(const QString &text)
{
    std::vector<uint32_t> out;
    out.reserve(size_t(text.size()));
    forEach(text, [&](int start, int length) { out.push_back(ofCharacter(text, start, length)); });
    return out;
}

// Example: "ab" against "cb" loses the common 'b', leaving m = n = 1. Round 0 slides nowhere,
// because 'a' differs from 'c'. Round 1 lifts diagonal 0 to i = 1 by a substitution, which equals
// m, so the result is 1.
int Graphemes::distance(const std::vector<uint32_t> &av, const std::vector<uint32_t> &bv)
{
    const uint32_t *a = av.data();
    const uint32_t *b = bv.data();
    int m = int(av.size());
    int n = int(bv.size());
    stripCommonEnds(a, m, b, n);
    if (m == 0 || n == 0)
        return std::max(m, n);

    // Furthest-reaching points per diagonal (k = j - i), grown one edit at a time: cheap when the
    // texts are close, as a cleaned text is to its input. When the work outgrows the plain table,
    // the table is computed instead.
    const double budget = double(m) * double(n) / 2.0 + 64.0;
    double work = 0;
    constexpr int unreached = -1;
    // Round d only touches the diagonals within d + 1 of the middle one, so the rows start narrow
    // and widen as edits add up; a diagonal never stored reads as unreached.
    int reach = std::min(std::max(m, n) + 1, 64);
    // Diagonal k is stored at index reach + 1 + k, so k runs from -reach - 1 to reach + 1. The
    // width starts at no more than 64 per side.
    std::vector<int> previous(size_t(2 * reach + 3), unreached), current(size_t(2 * reach + 3), unreached);
    auto widen = [&](int needed) {
        // The new width at least doubles, but never grows past max(m, n) + 1 unless `needed` asks
        // for more. Each old row is copied in shifted by wider - reach, so every diagonal keeps
        // its place under the new index formula.
        const int wider = std::max(needed, std::min(std::max(m, n) + 1, 2 * reach));
        for (std::vector<int> *row : {&previous, &current}) {
            std::vector<int> grown(size_t(2 * wider + 3), unreached);
            std::copy(row->begin(), row->end(), grown.begin() + (wider - reach));
            *row = std::move(grown);
        }
        reach = wider;
    };
    auto at = [&](const std::vector<int> &row, int k) {
        // Any diagonal outside the stored range reads as unreached, so the neighbours at the edges
        // need no special case.
        return k < -reach - 1 || k > reach + 1 ? unreached : row[size_t(reach + 1 + k)];
    };
    auto slide = [&](int i, int k) {
        const int start = i;
        while (i < m && i + k < n && a[i] == b[i + k])
            ++i;
        work += i - start;
        return i;
    };
    // Round 0 has zero edits, so the only point is on diagonal 0, slid forward over the common
    // prefix.
    current[size_t(reach + 1)] = slide(0, 0);
    std::swap(previous, current);
    if (n == m && at(previous, 0) == m)
        return 0;
    for (int d = 1;; ++d) {
        if (d + 1 > reach)
            widen(d + 1);
        const int kLow = std::max(-m, -d);
        const int kHigh = std::min(n, d);
        for (int k = kLow; k <= kHigh; ++k) {
            int best = unreached;
            if (at(previous, k) != unreached)
                best = at(previous, k) + 1; // substitution
            if (k + 1 <= n && at(previous, k + 1) != unreached)
                best = std::max(best, at(previous, k + 1) + 1); // deletion from a
            if (k - 1 >= -m && at(previous, k - 1) != unreached)
                best = std::max(best, at(previous, k - 1)); // insertion from b
            if (best == unreached)
                continue;
            // The clamps keep the point inside the table: i is at most m, and j = i + k is at most
            // n. The lower bound keeps j from going negative on diagonals below 0.
            best = std::min({best, m, n - k});
            best = std::max(best, std::max(0, -k));
            current[size_t(reach + 1 + k)] = slide(best, k);
        }
        // The end cell (m, n) lies on diagonal n - m. Once that diagonal reaches i = m, d edits
        // are enough.
        if (at(current, n - m) == m)
            return d;
        // Work counts each diagonal visited and each step slid. Past about half of m·n, the plain
        // table is cheaper, so it recomputes the distance from the stripped ends.
        work += kHigh - kLow + 1;
        if (work > budget)
            return fullDistance(a, m, b, n);
        std::swap(previous, current);
    }
}

bool Graphemes::withinDistance(const uint32_t *a, int m, const uint32_t *b, int n, int limit)
{
    // What is left after the common ends is tried edit by edit.
    stripCommonEnds(a, m, b, n);
    if (m == 0 || n == 0)
        return std::max(m, n) <= limit;
    // Each edit changes the length difference by at most one, so a difference above the limit can
    // never fit. At limit 0, no edit is left for the unequal keys that remain after stripping.
    if (limit == 0 || std::abs(m - n) > limit)
        return false;
    return withinDistance(a + 1, m - 1, b + 1, n - 1, limit - 1) // substitution
           || withinDistance(a + 1, m - 1, b, n, limit - 1)      // deletion
           || withinDistance(a, m, b + 1, n - 1, limit - 1);     // insertion
}

QString Graphemes::lowercased(const QString &text)
{
    // Copies the text rather than aliasing it, because toLower rewrites the buffer. The result's
    // length may differ from the input's under full case mapping.
    icu::UnicodeString u(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    u.toLower(icu::Locale::getRoot());
    return QString(reinterpret_cast<const QChar *>(u.getBuffer()), u.length());
}

QString Graphemes::uppercased(const QString &text)
{
    icu::UnicodeString u(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    u.toUpper(icu::Locale::getRoot());
    return QString(reinterpret_cast<const QChar *>(u.getBuffer()), u.length());
}

// True for the five letter categories and the three mark categories, and false for every other
// category.
bool Graphemes::isLetterOrMark(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing: return true;
    default: return false;
    }
}
