#pragma once

#include "App/Style/PillButtonStyle.h"

/// The primary button look: ink text at semibold weight on a lime capsule.
class LimeButtonStyle : public PillButtonStyle
{
    Q_OBJECT
public:
    /// Gives `button` this look (one style object serves every button).
    static void apply(QAbstractButton *button);

protected:
    QColor fill(const QPalette &palette) const override;
    QColor textColor(const QPalette &palette) const override;
    int fontWeight() const override;
};
