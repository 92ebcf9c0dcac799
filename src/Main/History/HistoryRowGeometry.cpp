/*
 * Computes where each part of a history row goes, from the row's rectangle and the unshortened
 * widths of its texts, with no painting and no state. button gives each first-line button a fixed
 * slot counted from the right edge inside the padding; firstLine places its texts left to right
 * and stops one gap before the leftmost button, using share to split the room between the two
 * chips; measures places symbol and text pairs from the left until room runs out.
 */
#include "Main/History/HistoryRowGeometry.h"

#include <algorithm>

namespace HistoryRowGeometry {

QRect button(const QRect &row, Button button, bool hasAudio)
{
    if (button == Button::play && !hasAudio)
        return {};
    // From the right edge: delete, copy, star, play.
    int slotFromRight = 0;
    switch (button) {
    case Button::remove: slotFromRight = 0; break;
    case Button::copy: slotFromRight = 1; break;
    case Button::star: slotFromRight = 2; break;
    case Button::play: slotFromRight = 3; break;
    }
    // The right edge inside the padding; for a row at x 0 and 400 wide it is 388, so delete takes
    // 369, copy 350, star 331 and play 312.
    const int right = row.left() + row.width() - pad;
    // The slot is centred in the first line; with a 20-pixel line and a 19-pixel slot the offset
    // rounds down to zero.
    const int top = row.top() + pad + (firstLineHeight - buttonSlot) / 2;
    return {right - (slotFromRight + 1) * buttonSlot, top, buttonSlot, buttonSlot};
}

std::pair<int, int> share(int first, int second, int space)
{
    // A negative space is treated as no space.
    space = std::max(0, space);
    if (first + second <= space)
        return {first, second};
    // For 80 and 30 in a space of 100, the second keeps 30 and the first gets 70; for 80 and 70,
    // both are over half and each gets 50.
    const int half = space / 2;
    if (first <= half)
        return {first, space - first};
    if (second <= half)
        return {space - second, second};
    return {half, space - half};
}

FirstLine firstLine(const QRect &row, const FirstLineTexts &texts, bool hasAudio)
{
    FirstLine out;
    const int lineTop = row.top() + pad;
    // Texts end one gap before the leftmost button.
    const int right = button(row, hasAudio ? Button::play : Button::star, hasAudio).left() - gap;
    int x = row.left() + pad;
    // With no room for even the icon, every part stays empty.
    if (x + iconSize > right)
        return out;
    out.icon = QRect(x, lineTop + (firstLineHeight - iconSize) / 2, iconSize, iconSize);
    x += iconSize + gap;
    const int space = right - x;

    const int chipExtra = 2 * chipPadding;
    const int appWhole = std::max(0, texts.app) + chipExtra;
    const int smallestChip = std::max(0, texts.minimum) + chipExtra;
    int app = appWhole;
    int date = std::max(0, texts.date);
    int topic = 0;
    bool showTopic = texts.topic.has_value();
    if (showTopic) {
        topic = std::max(0, *texts.topic) + chipExtra;
        // The chips share what is left after the date and the two gaps around it.
        const auto [appShare, topicShare] = share(appWhole, topic, space - date - 2 * gap);
        app = appShare;
        topic = topicShare;
        // A topic chip whose share falls below the smallest chip is dropped, and the application
        // chip then gets the full room without it.
        showTopic = topic >= smallestChip;
    }
    if (!showTopic) {
        topic = 0;
        app = appWhole;
        if (app + gap + date > space) {
            app = space - gap - date;
            if (app < std::min(appWhole, smallestChip)) {
                // The date gives way before the application does.
                app = std::min(appWhole, smallestChip);
                date = space - gap - app;
                // When the date would be narrower than the minimum, it is dropped and the
                // application chip takes the line, or is dropped too if still under its smallest
                // width.
                if (date < texts.minimum || date <= 0) {
                    date = 0;
                    app = std::min(appWhole, space);
                    if (app < std::min(appWhole, smallestChip))
                        app = 0;
                }
            }
        }
    }

    // Chips are centred vertically in the first line; the date fills the line's full height.
    const int chipTop = lineTop + (firstLineHeight - texts.chipHeight) / 2;
    if (app > 0) {
        out.appChip = QRect(x, chipTop, app, texts.chipHeight);
        out.appText = out.appChip.adjusted(chipPadding, 0, -chipPadding, 0);
        x += app + gap;
    }
    if (date > 0) {
        out.date = QRect(x, lineTop, date, firstLineHeight);
        x += date + gap;
    }
    if (showTopic) {
        out.topicChip = QRect(x, chipTop, topic, texts.chipHeight);
        out.topicText = out.topicChip.adjusted(chipPadding, 0, -chipPadding, 0);
    }
    return out;
}

QList<Measure> measures(const QRect &row, int top, int height, const QList<int> &textWidths, int minimum)
{
    QList<Measure> out;
    const int right = row.left() + row.width() - pad;
    int x = row.left() + pad;
    for (const int whole : textWidths) {
        const int textLeft = x + measureSymbol + measureSymbolGap;
        const int room = right - textLeft;
        // The first measure that cannot fit stops the line; a text narrower than the minimum still
        // fits as long as its whole width does.
        if (room <= 0 || room < std::min(whole, minimum))
            break;
        // A text wider than the room is cut to it: a whole width of 30 in a room of 25 gets 25.
        const int width = std::min(whole, room);
        out.append({QRect(x, top + (height - measureSymbol) / 2, measureSymbol, measureSymbol),
                    QRect(textLeft, top, width, height)});
        x = textLeft + width + measureGap;
    }
    return out;
}

} // namespace HistoryRowGeometry
