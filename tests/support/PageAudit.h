#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSet>
#include <QString>

#include <functional>

class QWidget;

/// Checks a rendered widget tree the way a reader meets it: nothing reaches past the visible
/// width, no text is cut, every text stands out from what is behind it, and so does every symbol
/// that carries meaning. Widgets are walked from a root (a page or a sheet); colours are measured
/// in pictures of the real render, never taken from palettes, so a fill painted over a text or a
/// colour set in the wrong place shows.
///
/// Symbols. A symbol or icon that carries meaning needs 3:1 against what is behind it (the
/// non-text contrast of the accessibility guidelines). The audit finds a symbol by the widget that
/// shows it:
/// - a label that shows a pixmap and names one of our symbols in its dynamic property "symbol" (as
///   `SymbolLabel` does) or, without it, in its accessible name: the pixmap, where the label's
///   alignment puts it in its contents (stretched over them when the label scales its contents);
/// - a button with an icon (every `QAbstractButton` whose `icon()` is set; ours come from
///   `Symbols::icon`): the icon at its drawn size, centred on the button, or at the start of its
///   text where it has one;
/// - any other widget with the property "symbol" paints the symbol itself and names where in the
///   property "symbolRect" (a `QRect` in its own coordinates); the symbol is the named one of
///   `App/Style/Symbols` drawn at that size. Without "symbolRect" it is not measured.
/// A widget whose property "decorative" is true carries no meaning (it adorns, or repeats what the
/// text beside it says) and is skipped; so are disabled widgets. Application icons are other
/// programs' pictures and carry no "symbol"; symbols that item delegates paint into rows are not
/// widgets and are not seen.
///
/// The symbol's own coverage (the alpha of its pixmap, placed as above) tells its pixels from the
/// background's in the render: the background is the commonest colour where the symbol covers
/// nothing, inside its box, or, where the symbol leaves fewer than a dozen such pixels, in a ring
/// of two pixels around the box as well; the symbol's colour is the pixel it covers at least half
/// as much as its most covered one that lies farthest in luminance from that background. Both
/// colours come from the render, so a translucent symbol, a tint under it or a fill painted over
/// it counts as it shows.
namespace PageAudit {

enum class Kind {
    overflow,       ///< a widget's edge passes the visible width of its page or scrolled column
    clipped,        ///< a text does not fit the room it is shown in
    contrast,       ///< a text's colour against the pixels behind it is below the reading minimum
    symbolContrast, ///< a symbol's colour against the pixels behind it is below 3:1
};

QString kindName(Kind kind);

struct Finding
{
    Kind kind;
    /// The picture the finding was made in; the caller names it.
    QString render;
    /// Who: class, object name, and the shown text (see `identity()`).
    QString widget;
    /// What was measured, for the reader of the report.
    QString detail;
};

/// A picture of `widget` at one pixel per unit, its top left at the widget's origin.
struct Picture
{
    const QWidget *widget = nullptr;
    QImage image;
};

/// One text as the audit sees it: where it is drawn and in which font.
struct TextBox
{
    const QWidget *widget = nullptr;
    /// In `widget`'s coordinates.
    QRect rect;
    QFont font;
    /// Who, as in `identity()`; item-view rows add the row's text.
    QString who;
};

/// The two colours measured in a text's box.
struct Sample
{
    /// The most frequent colour: what the text stands on.
    QColor background;
    /// The pixel farthest in luminance from the background. Anti-aliased edges only lie between
    /// the two, so taking the farthest pixel never makes a text look worse than it is.
    QColor text;
    int pixels = 0;
};

/// One symbol as the audit sees it: where it is drawn and how much of each pixel it covers.
struct SymbolBox
{
    const QWidget *widget = nullptr;
    /// In `widget`'s coordinates.
    QRect rect;
    /// `rect`'s size; its alpha is the symbol's coverage of each pixel.
    QImage mask;
    /// Who, as in `identity()`.
    QString who;
};

/// What a symbol or icon that carries meaning needs against what is behind it.
constexpr double symbolRatio = 3.0;

/// Relative luminance of an sRGB colour (opacity ignored).
double luminance(const QColor &color);
/// The reading contrast of two colours, from 1 (none) to 21 (black on white).
double contrastRatio(const QColor &a, const QColor &b);
/// 3 for large text (at least 24 px, or bold at 18.67 px and up), else 4.5.
double requiredRatio(const QFont &font);
/// Measures the box `rect` of `image`; no pixels when the box lies outside the image.
Sample sample(const QImage &image, const QRect &rect);

/// Measures the symbol drawn in the box `rect` of `image` with the coverage `mask` (scaled to the
/// box when its size differs); no pixels when the box lies outside the image or the mask covers
/// nothing.
Sample sampleSymbol(const QImage &image, const QRect &rect, const QImage &mask);

/// "QLabel#name "text"": the class, the object name when there is one, and the shown text (or
/// the accessible name) on one line, with every number ("7", "4.7", "1,234") written as "#" and long texts
/// shortened, so a figure that changes does not change who the widget is.
QString identity(const QWidget *widget);

/// Widgets inside `root` whose left or right edge passes the visible width: mapped into the
/// viewport of the scroll area they sit in, or into `root` when none. Only the outermost of a
/// chain of overflowing widgets is named.
QList<Finding> overflow(const QWidget *root);

/// Texts inside `root` cut by their own box or by an ancestor's: labels (word-wrapped ones by
/// their height for their width), buttons, combo boxes, and the height of line edits. A text
/// elided with "…" fits its box, so an elided text passes; a line edit's placeholder is elided
/// by the field itself.
QList<Finding> clippedText(const QWidget *root);

/// Every text that is visible inside `root`: labels, button faces, line-edit texts and
/// placeholders, combo boxes, and the visible rows of item views.
QList<TextBox> textBoxes(const QWidget *root);

/// A colour pair that may stay below the minimum; given the measured sample and the text's box.
using Allowance = std::function<bool(const TextBox &box, const Sample &sample)>;

/// Texts inside `root` whose measured contrast is below `requiredRatio()`, measured in the first
/// picture whose widget holds the text; texts no picture shows are skipped, as are disabled
/// widgets. A pair that `allowed` accepts is not a finding.
QList<Finding> contrast(const QWidget *root, const QList<Picture> &pictures, const Allowance &allowed = {});

/// Every symbol that carries meaning and is visible inside `root`, found as the header says.
QList<SymbolBox> symbolBoxes(const QWidget *root);

/// A symbol's colour pair that may stay below 3:1; given the measured sample and the symbol's box.
using SymbolAllowance = std::function<bool(const SymbolBox &box, const Sample &sample)>;

/// Symbols inside `root` whose measured contrast is below `symbolRatio`, measured in the first
/// picture whose widget holds them; symbols no picture shows whole are skipped. A pair that
/// `allowed` accepts is not a finding.
QList<Finding> symbolContrast(const QWidget *root, const QList<Picture> &pictures, const SymbolAllowance &allowed = {});

/// All four checks.
QList<Finding> audit(const QWidget *root, const QList<Picture> &pictures, const Allowance &allowed = {},
                     const SymbolAllowance &allowedSymbols = {});

/// "render<TAB>kind<TAB>widget": what identifies a finding in a list of known findings, whatever
/// was measured.
QString key(const Finding &finding);
/// The keys listed in the file at `path`, one a line; empty lines and lines starting with "#" are
/// skipped. An unreadable file gives none and sets `error`.
QSet<QString> readKnownFindings(const QString &path, QString *error);

} // namespace PageAudit
