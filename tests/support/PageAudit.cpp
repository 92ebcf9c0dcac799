/*
 * Audits a widget tree for reading problems. It reports widgets wider than the viewport they
 * scroll in, text cut by its own box or by an ancestor's edge, and text and symbols whose colours
 * lack contrast in pictures the caller renders. shownWidgets picks the widgets a reader can see.
 * visibleRect and shownWithin work out how ancestors cut a widget. textBoxes and symbolBoxes find
 * where text and icons are drawn. sample and sampleSymbol read their colours from pixels, and
 * contrastRatio uses WCAG relative luminance. audit joins the four checks, while key and
 * readKnownFindings let a test compare the results with a file of accepted findings.
 */
#include "support/PageAudit.h"

#include "App/Style/Symbols.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTextDocumentFragment>
#include <QToolButton>

#include <cmath>
#include <optional>

namespace PageAudit {

namespace {

// Rounding of layouts and fonts: a text one pixel wider than its box, or two pixels taller
// (descenders rarely reach the line's bottom), is not cut where a reader could see it.
constexpr int slackX = 1;
constexpr int slackY = 2;
// Boxes this small hold no readable text (a sliver left by an ancestor's edge).
constexpr int minimumPixels = 12;
// Shown text in an identity is cut to this many characters, the last of them an ellipsis.
constexpr int identityLength = 48;

// A null widget, or one without a scroll-area parent, is never a viewport.
bool isViewport(const QWidget *widget)
{
    const auto *area = widget ? qobject_cast<const QAbstractScrollArea *>(widget->parentWidget()) : nullptr;
    return area && area->viewport() == widget;
}

// Widgets whose children are their own machinery (an item view's viewport and editors, a combo
// box's line edit, a spin box's field), not content laid out by the page.
bool ownsItsChildren(const QWidget *widget)
{
    // QScrollArea is excluded because the widget it scrolls is page content; every other scroll
    // area, such as an item view, owns its viewport.
    if (qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget))
        return true;
    const auto *area = qobject_cast<const QAbstractScrollArea *>(widget);
    return area && !qobject_cast<const QScrollArea *>(widget);
}

// The widgets inside `root` a reader can see: shown, with a size, and not part of another
// widget's machinery (scroll bars, an item view's viewport, a combo box's editor).
QList<const QWidget *> shownWidgets(const QWidget *root)
{
    QList<const QWidget *> out;
    // findChildren searches recursively, so every descendant is judged, not only direct children.
    const QList<QWidget *> all = root->findChildren<QWidget *>();
    for (const QWidget *w : all) {
        // Visibility is judged relative to root, so the audit works even if root itself is not
        // shown on screen; windows parented inside the tree are skipped.
        if (w->isWindow() || !w->isVisibleTo(root) || w->width() <= 0 || w->height() <= 0)
            continue;
        bool inside = true;
        // The climb stops at root; the first ancestor that disqualifies the widget ends it.
        for (const QWidget *p = w->parentWidget(); p && p != root; p = p->parentWidget()) {
            if (ownsItsChildren(p)) {
                inside = false;
                break;
            }
            const auto *area = qobject_cast<const QAbstractScrollArea *>(p);
            // Within a plain scroll area, only what lies under its viewport counts as content.
            if (area && !area->viewport()->isAncestorOf(w)) {
                inside = false; // a scroll bar or a corner widget
                break;
            }
        }
        if (inside)
            out.append(w);
    }
    return out;
}

// The viewport whose visible width `widget` has to keep to: that of the innermost scroll area
// it scrolls in, else the root.
const QWidget *widthKeeper(const QWidget *widget, const QWidget *root)
{
    // The first viewport met on the way up is the innermost one.
    for (const QWidget *p = widget->parentWidget(); p && p != root; p = p->parentWidget()) {
        if (isViewport(p))
            return p;
    }
    return root;
}

// The part of `widget` that its ancestors leave visible, in its own coordinates. Scrolled content
// is moved, not cut, so the climb stops at a scroll area's viewport.
QRect visibleRect(const QWidget *widget, const QWidget *root)
{
    // Each step moves the rect into the parent's coordinates and cuts it to the parent; the moves
    // are undone at the end. Example: a child at x 10 and 100 wide, in a parent 80 wide, becomes
    // 10..80 in the parent and then 0..70 in its own coordinates.
    QRect r = widget->rect();
    QPoint offset;
    for (const QWidget *w = widget; w != root && w->parentWidget(); w = w->parentWidget()) {
        const QWidget *parent = w->parentWidget();
        // The viewport's own edge is never applied, so content scrolled out of view still counts
        // as room.
        if (isViewport(parent))
            break;
        offset += w->pos();
        r.translate(w->pos());
        r &= parent->rect();
    }
    return r.translated(-offset);
}

// The part of `widget` that shows inside `ancestor`, every ancestor's edge cutting it, in the
// widget's coordinates.
QRect shownWithin(const QWidget *widget, const QWidget *ancestor)
{
    // Unlike visibleRect, this climb also crosses viewports, so parts scrolled out of view drop
    // out of the result.
    QRect r = widget->rect();
    QPoint offset;
    for (const QWidget *w = widget; w != ancestor && w->parentWidget(); w = w->parentWidget()) {
        offset += w->pos();
        r.translate(w->pos());
        r &= w->parentWidget()->rect();
    }
    return r.translated(-offset);
}

// A button that paints itself (a direct QAbstractButton): where its text stands is its own
// business, so its whole face is measured.
bool paintsItsOwnFace(const QAbstractButton *button)
{
    // True for any button that is none of the four standard classes listed here.
    return !qobject_cast<const QPushButton *>(button) && !qobject_cast<const QToolButton *>(button)
           && !qobject_cast<const QCheckBox *>(button) && !qobject_cast<const QRadioButton *>(button);
}

bool isRich(const QLabel *label)
{
    // With AutoText, Qt's guess on the text itself decides.
    return label->textFormat() == Qt::RichText
           || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
}

QString plainText(const QLabel *label)
{
    // Rich text is turned into plain text so that tags and entities are not counted as shown
    // characters.
    return isRich(label) ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text();
}

QString buttonText(const QAbstractButton *button)
{
    // An icon-only tool button draws no text only if it has an icon; without one its text is
    // returned.
    if (const auto *tool = qobject_cast<const QToolButton *>(button)) {
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
            return {}; // the text is not drawn
    }
    QString text = button->text();
    // The pattern drops each & not followed by another &, so "&Save && Quit" becomes "Save &
    // Quit".
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return text.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

QString shownText(const QWidget *widget)
{
    // A label gives its plain text, a button its drawn text, a line edit its text or its
    // placeholder when empty, and a combo box its current item; any other widget gives an empty
    // string.
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return plainText(label);
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return buttonText(button);
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
        return edit->text().isEmpty() ? edit->placeholderText() : edit->text();
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->currentText();
    return {};
}

QString shortened(QString text)
{
    // Digit runs, with any . or , groups, become # so that an identity stays stable when numbers
    // change: "Saved 1,234 words in 2.5 s" becomes "Saved # words in # s".
    static const QRegularExpression digits(QStringLiteral("\\d+([.,]\\d+)*"));
    text = text.simplified();
    text.replace(digits, QStringLiteral("#"));
    if (text.size() > identityLength)
        text = text.left(identityLength - 1) + QStringLiteral("…");
    return text;
}

// Where a box of `size` stands inside `area` under `alignment`, mirrored for right-to-left.
QRect aligned(const QSize &size, const QRect &area, Qt::Alignment alignment, Qt::LayoutDirection direction)
{
    return QStyle::alignedRect(direction, QStyle::visualAlignment(direction, alignment), size, area);
}

QString sizeText(const QSize &size)
{
    // Sizes read "WxH" and rects "WxH+X+Y", as in 120x16+4+2.
    return QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height());
}

QString rectText(const QRect &rect)
{
    return sizeText(rect.size()) + QLatin1Char('+') + QString::number(rect.x()) + QLatin1Char('+')
           + QString::number(rect.y());
}

// The box a label's text needs, placed as the label places it.
QRect labelTextRect(const QLabel *label)
{
    // The label's margin is applied on every side of the contents rect, as the label reserves it
    // before drawing.
    const int margin = label->margin();
    const QRect area = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    const QFontMetrics fm(label->font());
    QSize need;
    if (label->wordWrap()) {
        const QMargins m = label->contentsMargins();
        const int height = label->heightForWidth(label->width()) - m.top() - m.bottom() - 2 * margin;
        int width = area.width();
        if (!isRich(label)) {
            // A word longer than the line cannot wrap and runs past the edge.
            width = fm.boundingRect(QRect(0, 0, area.width(), 1 << 20), Qt::TextWordWrap, label->text()).width();
        }
        need = QSize(width, height);
    } else if (isRich(label)) {
        // The label lays rich text out itself; its hint is that size and its frame.
        const QMargins m = label->contentsMargins();
        // The contents margins and twice the margin are removed, so need is the text block alone.
        need = label->sizeHint().shrunkBy(m) - QSize(2 * margin, 2 * margin);
    } else {
        // TextShowMnemonic keeps & markers from adding width.
        need = fm.size(Qt::TextShowMnemonic, label->text());
    }
    // A label lays a right-to-left text out from the right, whatever its own direction.
    const bool rightToLeft =
        isRich(label) ? label->layoutDirection() == Qt::RightToLeft : label->text().isRightToLeft();
    return aligned(need, area, label->alignment(), rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
}

// The box a button's face text needs (with its icon and check indicator), where the button
// draws it.
QRect buttonTextRect(const QAbstractButton *button, const QString &text)
{
    // An icon adds its width plus a 4-pixel gap to the text width.
    const QFontMetrics fm(button->font());
    QSize need = fm.size(Qt::TextShowMnemonic, text);
    if (!button->icon().isNull())
        need.rwidth() += button->iconSize().width() + 4;
    const bool check = qobject_cast<const QCheckBox *>(button) || qobject_cast<const QRadioButton *>(button);
    // Check boxes and radio buttons add the indicator and its spacing, and their block sits at the
    // left and is centred vertically; other buttons centre it.
    if (check) {
        need.rwidth() += button->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button)
                         + button->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button);
        return aligned(need, button->rect(), Qt::AlignLeft | Qt::AlignVCenter, button->layoutDirection());
    }
    return aligned(need, button->rect(), Qt::AlignCenter, button->layoutDirection());
}

QRect comboTextRect(const QComboBox *combo)
{
    // The style's edit-field subcontrol is the area the current text is drawn in.
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.currentText = combo->currentText();
    return combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
}

QRect lineEditTextRect(const QLineEdit *edit)
{
    // The frame width is used only when the edit has a frame, and the edit's text margins are
    // taken off what the style returns.
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->contentsRect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QRect r = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    return r.marginsRemoved(edit->textMargins());
}

bool fitsIn(const QRect &need, const QRect &room)
{
    // The room grows by 1 pixel on each side across and 2 down. For example, a need 101 wide at x
    // 0 fits a room 0..99, since the room becomes -1..100; one 102 wide does not.
    return room.adjusted(-slackX, -slackY, slackX, slackY).contains(need);
}

// The place and coverage of the symbol a label shows: its pixmap, placed as QLabel paints it.
std::optional<SymbolBox> labelSymbol(const QLabel *label)
{
    // Only labels with a pixmap have a symbol. Scaled contents fill the contents rect; otherwise
    // the pixmap is placed at its device-independent size, so a pixmap at ratio 2 counts at half
    // its pixel size.
    const QPixmap pixmap = label->pixmap();
    if (pixmap.isNull())
        return std::nullopt;
    const int margin = label->margin();
    const QRect contents = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    QRect rect = contents;
    if (!label->hasScaledContents()) {
        const Qt::Alignment alignment = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
        rect = QStyle::alignedRect(QGuiApplication::layoutDirection(), alignment,
                                   pixmap.deviceIndependentSize().toSize(), contents);
    }
    return SymbolBox{label, rect, pixmap.toImage(), identity(label)};
}

// The place and coverage of a button's icon, where the style draws it: centred on a button
// without text; before the text of a push button (the two centred together) or at the left end
// of a tool button with its text beside; above the text of a tool button with it under.
std::optional<SymbolBox> buttonSymbol(const QAbstractButton *button)
{
    // A text-only tool button draws no icon.
    const auto *tool = qobject_cast<const QToolButton *>(button);
    if (tool && tool->toolButtonStyle() == Qt::ToolButtonTextOnly)
        return std::nullopt;
    const QIcon::State state = button->isChecked() ? QIcon::On : QIcon::Off;
    // The icon is taken at the button's icon size and ratio 1, in its On state when checked.
    const QPixmap pixmap = button->icon().pixmap(button->iconSize(), 1.0, QIcon::Normal, state);
    if (pixmap.isNull())
        return std::nullopt;
    const QSize size = pixmap.deviceIndependentSize().toSize();
    const QString text = buttonText(button);
    const Qt::LayoutDirection direction = button->layoutDirection();
    QRect rect = aligned(size, button->rect(), Qt::AlignCenter, direction);
    if (!text.isEmpty() && tool && tool->toolButtonStyle() == Qt::ToolButtonTextUnderIcon) {
        // Text under the icon puts the icon, centred, in a strip at the top as tall as the icon
        // plus 4.
        rect = aligned(size, QRect(0, 0, button->width(), size.height() + 4), Qt::AlignCenter, direction);
    } else if (!text.isEmpty() && tool && tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon) {
        // Text beside the icon puts it in a strip at the start, icon width plus 4; visualRect
        // moves that strip to the right end for right-to-left.
        rect = aligned(size, QRect(0, 0, size.width() + 4, button->height()), Qt::AlignCenter, direction);
        rect = QStyle::visualRect(direction, button->rect(), rect);
    } else if (!text.isEmpty() && !tool) {
        // For other buttons, buttonTextRect's block already includes the icon width, so the icon
        // stands at the leading edge of it.
        const QRect block = buttonTextRect(button, text);
        rect = aligned(size, block, Qt::AlignLeft | Qt::AlignVCenter, direction);
    }
    return SymbolBox{button, rect, pixmap.toImage(), identity(button)};
}

// A symbol a widget paints itself, where it says it does.
std::optional<SymbolBox> paintedSymbol(const QWidget *widget, const QString &name)
{
    // A widget reports the place of its symbol in the "symbolRect" property; an invalid or absent
    // rect means nothing is measured.
    const QRect rect = widget->property("symbolRect").toRect();
    if (!rect.isValid())
        return std::nullopt;
    // The symbol is drawn square at the rect's smaller side; sampleSymbol uses only its alpha, so
    // the colour given here does not matter.
    const QPixmap shape = Symbols::pixmap(name, std::min(rect.width(), rect.height()), Qt::black);
    if (shape.isNull())
        return std::nullopt;
    return SymbolBox{widget, rect, shape.toImage(), identity(widget)};
}

Finding clip(const QWidget *widget, const QRect &need, const QRect &room)
{
    return {Kind::clipped,
            {},
            identity(widget),
            QStringLiteral("text needs ") + rectText(need) + QStringLiteral(", shown in ") + rectText(room)};
}

} // namespace

// These names also appear in key(), so changing one alters stored finding keys.
QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::overflow: return QStringLiteral("overflow");
    case Kind::clipped: return QStringLiteral("clipped");
    case Kind::contrast: return QStringLiteral("contrast");
    case Kind::symbolContrast: return QStringLiteral("symbol-contrast");
    }
    return {};
}

double luminance(const QColor &color)
{
    // Each sRGB channel is linearised (a straight scale below 0.04045, a 2.4 power above) before
    // weighting, so white is 1 and black 0.
    const auto channel = [](float c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor rgb = color.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The result does not depend on argument order: white on black gives 1.05 / 0.05 = 21, and
    // equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double requiredRatio(const QFont &font)
{
    // 18 pt and 14 pt bold, in pixels at 96 dpi.
    const QFontInfo info(font);
    // QFontInfo gives the resolved pixel size, so fonts set in points are compared too. Large text
    // needs 3:1, other text 4.5:1.
    const bool large = info.pixelSize() >= 24 || (font.weight() >= QFont::Bold && info.pixelSize() >= 19);
    return large ? 3.0 : 4.5;
}

Sample sample(const QImage &image, const QRect &rect)
{
    // Only the part of the rect inside the image is sampled; if nothing remains, a default Sample
    // is returned.
    const QRect box = rect & image.rect();
    if (box.isEmpty())
        return {};
    const QImage pixels = image.copy(box).convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            ++counts[line[x] | 0xff000000u];
    }
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // The most frequent colour is taken as the background; ties go to the smaller value, so
        // the result does not depend on hash order.
        if (it.value() > most || (it.value() == most && it.key() < background)) {
            most = it.value();
            background = it.key();
        }
    }
    const double base = luminance(QColor(background));
    QRgb text = background;
    double farthest = 0;
    // The text colour is the one whose luminance lies farthest from the background's, with the
    // same tie rule.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double distance = std::abs(luminance(QColor(it.key())) - base);
        if (distance > farthest || (distance == farthest && it.key() < text)) {
            farthest = distance;
            text = it.key();
        }
    }
    return {QColor(background), QColor(text), box.width() * box.height()};
}

// The mask is scaled to the rect, and a point outside it has alpha 0. most is the highest coverage
// in the sampled box; if the symbol covers nothing there, a default Sample is returned.
Sample sampleSymbol(const QImage &image, const QRect &rect, const QImage &mask)
{
    const QRect box = rect & image.rect();
    if (box.isEmpty() || mask.isNull())
        return {};
    const QImage coverage =
        (mask.size() == rect.size() ? mask : mask.scaled(rect.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation))
            .convertToFormat(QImage::Format_ARGB32);
    const auto alphaAt = [&](const QPoint &at) {
        const QPoint inMask = at - rect.topLeft();
        return coverage.rect().contains(inMask) ? qAlpha(coverage.pixel(inMask)) : 0;
    };
    int most = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x)
            most = std::max(most, alphaAt({x, y}));
    }
    if (most == 0)
        return {};

    QHash<QRgb, int> behind;
    int behindPixels = 0;
    const auto countBehind = [&](const QRect &area, const QRect &skip) {
        const QRect inside = area & image.rect();
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QPoint at(x, y);
                if (!skip.contains(at) && alphaAt(at) == 0) {
                    ++behind[image.pixel(at) | 0xff000000u];
                    ++behindPixels;
                }
            }
        }
    };
    // Pixels inside the rect that the symbol leaves bare are counted first; the empty skip rect
    // excludes nothing.
    countBehind(rect, QRect());
    // Too few bare pixels inside, fewer than 12, add a 2-pixel ring around the rect, skipping the
    // rect so nothing is counted twice.
    if (behindPixels < minimumPixels)
        countBehind(rect.adjusted(-2, -2, 2, 2), rect);
    if (behind.isEmpty())
        return {};
    QRgb background = 0;
    int count = -1;
    for (auto it = behind.cbegin(); it != behind.cend(); ++it) {
        if (it.value() > count || (it.value() == count && it.key() < background)) {
            count = it.value();
            background = it.key();
        }
    }

    // Edges the symbol only partly covers lie between the two colours; its well covered pixels
    // show its own.
    const double base = luminance(QColor(background));
    QRgb symbol = background;
    // Starting below zero makes the first well-covered pixel win even if it matches the
    // background's luminance.
    double farthest = -1;
    int pixels = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            // Only pixels covered at least half as much as the best are used: with most at 255,
            // alpha 128 counts and 127 does not.
            if (alphaAt({x, y}) * 2 < most)
                continue;
            ++pixels;
            const QRgb pixel = image.pixel(x, y) | 0xff000000u;
            const double distance = std::abs(luminance(QColor(pixel)) - base);
            if (distance > farthest || (distance == farthest && pixel < symbol)) {
                farthest = distance;
                symbol = pixel;
            }
        }
    }
    return {QColor(background), QColor(symbol), pixels};
}

// Builds names such as QLabel#title "Saved # words": class, then #objectName if set, then the
// shown text or, failing that, the accessible name, shortened.
QString identity(const QWidget *widget)
{
    QString who = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        who += QLatin1Char('#') + widget->objectName();
    QString text = shownText(widget);
    if (text.trimmed().isEmpty())
        text = widget->accessibleName();
    // A widget with a name but no text gets no ancestor suffix; only a widget with neither gets
    // one.
    if (!text.trimmed().isEmpty())
        who += QStringLiteral(" \"") + shortened(text) + QLatin1Char('"');
    else if (widget->objectName().isEmpty()) {
        // A bare container: say whose it is, by the nearest ancestor with a name of our own.
        for (const QWidget *p = widget->parentWidget(); p; p = p->parentWidget()) {
            // Names starting with qt_ are Qt's own and are treated as no name, and so is any
            // ancestor whose class starts with Q.
            const QString name = p->objectName().startsWith(QLatin1String("qt_")) ? QString() : p->objectName();
            const QString className = QString::fromLatin1(p->metaObject()->className());
            if (!name.isEmpty() || !className.startsWith(QLatin1Char('Q'))) {
                who += QStringLiteral(" in ") + className;
                if (!name.isEmpty())
                    who += QLatin1Char('#') + name;
                break;
            }
        }
    }
    return who;
}

QList<Finding> overflow(const QWidget *root)
{
    // Only horizontal overflow is checked, against the width keeper, with 1 pixel of slack.
    // Example: a widget at x 350 and 60 wide in a keeper 400 wide ends at 410, past 401, and is
    // reported as spanning x 350..410 of a visible width of 400.
    const QList<const QWidget *> widgets = shownWidgets(root);
    QSet<const QWidget *> over;
    QList<Finding> found;
    for (const QWidget *w : widgets) {
        const QWidget *keeper = widthKeeper(w, root);
        const int left = w->mapTo(keeper, QPoint(0, 0)).x();
        const int right = left + w->width();
        if (left >= -slackX && right <= keeper->width() + slackX)
            continue;
        over.insert(w);
        // Children of an overflowing widget overflow with it; name only the outermost.
        if (over.contains(w->parentWidget()))
            continue;
        found.append({Kind::overflow,
                      {},
                      identity(w),
                      QStringLiteral("spans x ") + QString::number(left) + QStringLiteral("..") + QString::number(right)
                          + QStringLiteral(" of a visible width of ") + QString::number(keeper->width())});
    }
    return found;
}

QList<Finding> clippedText(const QWidget *root)
{
    QList<Finding> found;
    for (const QWidget *w : shownWidgets(root)) {
        // Room is what ancestors leave visible, ignoring scrolling, so text that is merely
        // scrolled away is not reported as clipped.
        const QRect room = visibleRect(w, root);
        if (const auto *label = qobject_cast<const QLabel *>(w)) {
            // Labels that show a pixmap are skipped, since their text is not drawn.
            if (plainText(label).trimmed().isEmpty() || !label->pixmap().isNull())
                continue;
            const QRect need = labelTextRect(label);
            if (!fitsIn(need, room))
                found.append(clip(w, need, room));
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(w)) {
            const QString text = buttonText(button);
            if (text.trimmed().isEmpty())
                continue;
            const QRect need = buttonTextRect(button, text);
            if (!fitsIn(need, room))
                found.append(clip(w, need, room));
        } else if (const auto *combo = qobject_cast<const QComboBox *>(w)) {
            const QRect field = comboTextRect(combo);
            const QFontMetrics fm(combo->font());
            const QRect need = aligned(fm.size(0, combo->currentText()), field, Qt::AlignLeft | Qt::AlignVCenter,
                                       combo->layoutDirection());
            // A combo box is measured against its edit field as cut by its ancestors, not against
            // the whole box.
            if (!combo->currentText().isEmpty() && !fitsIn(need, field & room))
                found.append(clip(w, need, field & room));
        } else if (const auto *edit = qobject_cast<const QLineEdit *>(w)) {
            // The field scrolls its text and elides its placeholder: only its height and an
            // ancestor's edge can cut them.
            const QRect field = lineEditTextRect(edit);
            // The need is one font line tall, centred in the field and spanning its width. For a
            // field with top 4 and 24 tall, and a font 16 tall, it runs from y 7 to 22.
            const QRect need(field.x(), field.center().y() - QFontMetrics(edit->font()).height() / 2, field.width(),
                             QFontMetrics(edit->font()).height());
            if (!shownText(edit).isEmpty() && !fitsIn(need, room & edit->rect().adjusted(0, -slackY, 0, slackY)))
                found.append(clip(w, need, room));
        }
    }
    return found;
}

QList<TextBox> textBoxes(const QWidget *root)
{
    QList<TextBox> boxes;
    for (const QWidget *w : shownWidgets(root)) {
        const QRect room = visibleRect(w, root);
        if (const auto *label = qobject_cast<const QLabel *>(w)) {
            if (plainText(label).trimmed().isEmpty() || !label->pixmap().isNull())
                continue;
            boxes.append({w, labelTextRect(label) & label->contentsRect() & room, label->font(), identity(w)});
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(w)) {
            const QString text = buttonText(button);
            // Buttons that paint their own face are measured over the whole face; the others over
            // their text block.
            const QRect face = paintsItsOwnFace(button) ? button->rect() : buttonTextRect(button, text);
            if (!text.trimmed().isEmpty())
                boxes.append({w, face & room, button->font(), identity(w)});
        } else if (const auto *combo = qobject_cast<const QComboBox *>(w)) {
            if (!combo->currentText().trimmed().isEmpty())
                boxes.append({w, comboTextRect(combo) & room, combo->font(), identity(w)});
        } else if (const auto *edit = qobject_cast<const QLineEdit *>(w)) {
            if (!shownText(edit).trimmed().isEmpty())
                boxes.append({w, lineEditTextRect(edit) & room, edit->font(), identity(w)});
        } else if (const auto *view = qobject_cast<const QAbstractItemView *>(w)) {
            const QAbstractItemModel *model = view->model();
            const QWidget *viewport = view->viewport();
            if (!model || !viewport->isVisibleTo(root))
                continue;
            const auto *list = qobject_cast<const QListView *>(view);
            // A list view reads its model column and other views column 0; only the top-level rows
            // under the root index are listed.
            const int column = list ? list->modelColumn() : 0;
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
                const QModelIndex index = model->index(row, column, view->rootIndex());
                // Whole: a row the viewport cuts is skipped when measured.
                const QRect rect = view->visualRect(index);
                if (!rect.intersects(viewport->rect() & visibleRect(viewport, root)))
                    continue;
                QString text = index.data(Qt::DisplayRole).toString();
                if (text.trimmed().isEmpty())
                    text = QStringLiteral("row ") + QString::number(row + 1);
                // A row's box belongs to the viewport, because visualRect is in viewport
                // coordinates. An empty row is named by its 1-based number.
                boxes.append({viewport, rect, view->font(),
                              identity(view) + QStringLiteral(" row \"") + shortened(text) + QLatin1Char('"')});
            }
        }
    }
    return boxes;
}

// For each enabled text box, the first picture whose widget is the box's widget or an ancestor of
// it decides, and later pictures are never tried. Samples under 12 pixels are ignored, and the
// allowance callback may excuse a result.
QList<Finding> contrast(const QWidget *root, const QList<Picture> &pictures, const Allowance &allowed)
{
    QList<Finding> found;
    for (const TextBox &box : textBoxes(root)) {
        if (!box.widget->isEnabled() || box.rect.isEmpty())
            continue; // a disabled control owes no contrast
        for (const Picture &picture : pictures) {
            if (picture.widget != box.widget && !picture.widget->isAncestorOf(box.widget))
                continue;
            // A text the picture shows only in part (scrolled away, or past the visible width,
            // which overflow() reports) cannot be judged by its colours.
            const QRect shown = box.rect & shownWithin(box.widget, picture.widget);
            // A text not shown whole in that picture is skipped, not tried against another
            // picture.
            if (shown != box.rect)
                break;
            // The box is placed in the picture's widget coordinates and used as image pixels as it
            // is, so a picture must be rendered at one image pixel per widget pixel for the sample
            // to land on the text.
            const QRect inPicture(box.widget->mapTo(picture.widget, shown.topLeft()), shown.size());
            const Sample s = sample(picture.image, inPicture);
            if (s.pixels >= minimumPixels) {
                const double ratio = contrastRatio(s.background, s.text);
                const double required = requiredRatio(box.font);
                if (ratio < required && !(allowed && allowed(box, s))) {
                    found.append({Kind::contrast,
                                  {},
                                  box.who,
                                  QString::number(ratio, 'f', 2) + QStringLiteral(":1 below ")
                                      + QString::number(required, 'f', 1) + QStringLiteral(":1, ") + s.text.name()
                                      + QStringLiteral(" on ") + s.background.name()});
                }
            }
            break;
        }
    }
    return found;
}

QList<SymbolBox> symbolBoxes(const QWidget *root)
{
    QList<SymbolBox> boxes;
    for (const QWidget *w : shownWidgets(root)) {
        // Disabled widgets and widgets marked with the "decorative" property are skipped.
        if (!w->isEnabled() || w->property("decorative").toBool())
            continue;
        QString name = w->property("symbol").toString();
        // Without a "symbol" property, a label whose accessible name is a known symbol uses that
        // name.
        if (name.isEmpty() && qobject_cast<const QLabel *>(w) && Symbols::has(w->accessibleName()))
            name = w->accessibleName();
        std::optional<SymbolBox> box;
        const auto *button = qobject_cast<const QAbstractButton *>(w);
        // A button with an icon is measured from its icon whatever its name; any other widget
        // needs a symbol name, and then a label is measured by its pixmap and anything else by the
        // rect it reports.
        if (button && !button->icon().isNull())
            box = buttonSymbol(button);
        else if (name.isEmpty())
            continue;
        else if (const auto *label = qobject_cast<const QLabel *>(w))
            box = labelSymbol(label);
        else
            box = paintedSymbol(w, name);
        if (box && !box->rect.isEmpty())
            boxes.append(*box);
    }
    return boxes;
}

QList<Finding> symbolContrast(const QWidget *root, const QList<Picture> &pictures, const SymbolAllowance &allowed)
{
    QList<Finding> found;
    for (const SymbolBox &box : symbolBoxes(root)) {
        // What the widget itself cuts off its symbol (a label smaller than its pixmap) is not
        // drawn at all; what an ancestor cuts off is scrolled away or past an edge.
        const QRect drawn = box.rect & box.widget->rect();
        const QImage mask = box.mask.scaled(box.rect.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .copy(drawn.translated(-box.rect.topLeft()));
        for (const Picture &picture : pictures) {
            if (picture.widget != box.widget && !picture.widget->isAncestorOf(box.widget))
                continue;
            // Only a symbol the picture shows whole is judged, as for texts.
            if (drawn.isEmpty() || (drawn & shownWithin(box.widget, picture.widget)) != drawn)
                break;
            const QRect inPicture(box.widget->mapTo(picture.widget, drawn.topLeft()), drawn.size());
            const Sample s = sampleSymbol(picture.image, inPicture, mask);
            if (s.pixels > 0) {
                const double ratio = contrastRatio(s.background, s.text);
                // The threshold is symbolRatio; a sample with no well-covered pixel is not judged.
                if (ratio < symbolRatio && !(allowed && allowed(box, s))) {
                    found.append({Kind::symbolContrast,
                                  {},
                                  box.who,
                                  QString::number(ratio, 'f', 2) + QStringLiteral(":1 below ")
                                      + QString::number(symbolRatio, 'f', 1) + QStringLiteral(":1, ") + s.text.name()
                                      + QStringLiteral(" on ") + s.background.name()});
                }
            }
            break;
        }
    }
    return found;
}

QList<Finding> audit(const QWidget *root, const QList<Picture> &pictures, const Allowance &allowed,
                     const SymbolAllowance &allowedSymbols)
{
    // Findings come in a fixed order: overflow, then clipped text, then text contrast, then symbol
    // contrast.
    return overflow(root) + clippedText(root) + contrast(root, pictures, allowed)
           + symbolContrast(root, pictures, allowedSymbols);
}

QString key(const Finding &finding)
{
    // A key is the render field, the kind name and the widget identity, joined by tabs, the form
    // the known-findings file lists.
    return finding.render + QLatin1Char('\t') + kindName(finding.kind) + QLatin1Char('\t') + finding.widget;
}

QSet<QString> readKnownFindings(const QString &path, QString *error)
{
    QFile file(path);
    // On failure the message is written through error, so error must not be null; on success it is
    // left untouched.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return {};
    }
    QSet<QString> known;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // Lines are stored untrimmed, so a key must match a line exactly; blank lines and lines
        // starting with # at their very first character are ignored.
        if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1Char('#')))
            known.insert(line);
    }
    return known;
}

} // namespace PageAudit
