#pragma once

#include "App/Style/PillButtonStyle.h"

/// The secondary button look: text in the surrounding colour at medium weight on a faint capsule
/// (the text colour at a tenth of its strength, at 0.6 opacity).
class QuietButtonStyle : public PillButtonStyle
{
    Q_OBJECT
public:
    static void apply(QAbstractButton *button);

protected:
    QColor fill(const QPalette &palette) const override;
    QColor textColor(const QPalette &palette) const override;
    int fontWeight() const override;
};
