#pragma once

#include "App/Style/Theme.h"
#include "App/Style/Typography.h"
#include "Main/Coach/CoachTexts.h"

#include <QFont>
#include <QString>

class QLabel;
class QWidget;

/// The coach page's look in one place: its one colour of its own and the way its texts are made.
namespace CoachStyle {

/// Marks what is worse or needs attention, the same in light and dark. The shared theme has no
/// such colour yet; every coach widget takes it from here.
const DynamicColor &attention();
/// The theme's lime as a colour that reads the same in light and dark.
const DynamicColor &lime();
/// White, for text on chart purple and the ladder's rank badges.
const DynamicColor &white();
/// Lime for text and for the symbols that carry meaning: the accent's text shade, which stays
/// readable on a light card and on the faint lime tiles (lime itself is about 1.1:1 on them).
const DynamicColor &limeText();
/// The colour of a symbol tinted `tint`: lime takes `limeText()`; chart purple and the attention
/// colour are symbols' colours as they are.
const DynamicColor &symbolColor(const DynamicColor &tint);
/// The colour of a band: lime, chart purple or the attention colour; `forText` takes the lime
/// that reads on a light card.
const DynamicColor &bandColor(CoachTexts::Band band, bool forText = false);

/// A label of `text` in `font` and `color`; wrapping labels break onto as many lines as they need.
QLabel *label(const QString &text, const QFont &font, const DynamicColor &color, QWidget *parent = nullptr,
              bool wrap = false);
/// Gives an existing label the look that `label()` gives a new one.
void style(QLabel *label, const QFont &font, const DynamicColor &color, bool wrap = false);
/// The same with a name a test can find it by.
QLabel *namedLabel(const QString &objectName, const QString &text, const QFont &font, const DynamicColor &color,
                   QWidget *parent = nullptr, bool wrap = false);

} // namespace CoachStyle
