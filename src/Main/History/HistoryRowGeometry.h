#pragma once

#include <QList>
#include <QRect>

#include <optional>
#include <utility>

/// Where a history row draws each of its parts, as pure functions of the row's rectangle and the
/// widths its texts would take unshortened. Nothing placed here reaches past the row's padding or
/// under its buttons: a text that does not fit gets a narrower rectangle, and the caller elides it
/// to that width; a part with no room left gets an empty rectangle and is not drawn.
namespace HistoryRowGeometry {

constexpr int pad = 12;
constexpr int gap = 7;
constexpr int firstLineHeight = 20;
constexpr int iconSize = 18;
constexpr int buttonSlot = 19;
/// Room left and right of a chip's text.
constexpr int chipPadding = 7;
constexpr int measureSymbol = 10;
constexpr int measureSymbolGap = 4;
constexpr int measureGap = 12;

enum class Button { play, star, copy, remove };

/// The slot of `button` at the right end of the first line; empty for the play button of a row
/// without a recording.
QRect button(const QRect &row, Button button, bool hasAudio);

/// What the first line holds, as widths the texts would take unshortened.
struct FirstLineTexts
{
    int app = 0;
    int date = 0;
    /// None: the dictation has no topic.
    std::optional<int> topic;
    /// The narrowest a shortened text may be (a letter or two and the ellipsis); a text that would
    /// get less is left out.
    int minimum = 0;
    int chipHeight = 0;
};

struct FirstLine
{
    QRect icon;
    QRect appChip;
    QRect appText;
    QRect date;
    /// Empty when the dictation has no topic or no room is left for it.
    QRect topicChip;
    QRect topicText;
};

/// The first line: icon, application chip, date and topic chip from the left, the buttons at the
/// right. When they do not all fit, the two chips share what the date leaves (the narrower keeps
/// its width while it needs no more than half); a topic chip that would be narrower than
/// `minimum` is left out, then the date shortens, then the application chip.
FirstLine firstLine(const QRect &row, const FirstLineTexts &texts, bool hasAudio);

/// Widths for two texts of `first` and `second` that must share `space`: both whole when they
/// fit; otherwise the narrower keeps its width while it takes no more than half, and the wider
/// takes the rest; when both are wider than half, each takes half.
std::pair<int, int> share(int first, int second, int space);

struct Measure
{
    QRect symbol;
    QRect text;
};

/// The measures line at `top`, `height` high: one symbol and text per width in `textWidths`, from
/// the left. A measure that does not fit is shortened to the room left, or left out (with every
/// measure after it) when less than `minimum` remains.
QList<Measure> measures(const QRect &row, int top, int height, const QList<int> &textWidths, int minimum);

} // namespace HistoryRowGeometry
