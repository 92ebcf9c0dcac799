#pragma once

#include "App/Style/Theme.h"

#include <QFont>

class QWidget;

/// The text styles of the interface, smallest to largest use. Sizes are pixels.
enum class TextStyle {
    title,       ///< 22, regular
    title2,      ///< 17, regular
    title3,      ///< 15, regular
    headline,    ///< 13, bold
    body,        ///< 13, regular
    callout,     ///< 12, regular
    subheadline, ///< 11, regular
    footnote,    ///< 10, regular
    caption,     ///< 10, regular
    caption2,    ///< 10, medium
};

/// Fonts and text colours in one place: every view takes its sizes, weights and text colours from
/// here instead of writing its own. Fonts are the application font at a pixel size, so they scale
/// the same on every screen. GUI thread only.
namespace Typography {

int pixelSize(TextStyle style);
/// The style's font with its own weight.
QFont font(TextStyle style);
/// The style's size with another weight.
QFont font(TextStyle style, QFont::Weight weight);
/// An explicit size, for the few texts that are no style.
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);

/// Text on the canvas, cards and the sidebar.
const DynamicColor &primaryText();
/// Subtitles, details and captions.
const DynamicColor &secondaryText();
/// Hints and the faintest labels.
const DynamicColor &tertiaryText();
/// Failures the user has to read.
const DynamicColor &failureText();
/// Placeholders of text fields: as quiet as a caption, still readable on the field.
const DynamicColor &placeholderText();

/// Draws `widget`'s text (window text and edited text) in `color`, resolved from the widget's own
/// palette: now, and again whenever that palette changes, so the text follows its window between
/// light and dark. A later call replaces the colour.
void setTextColor(QWidget *widget, const DynamicColor &color);

} // namespace Typography
