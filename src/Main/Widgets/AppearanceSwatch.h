#pragma once

#include "App/Base/AppearanceMode.h"

#include <QAbstractButton>

/// One button of the appearance choice: a miniature window in the light, the dark or (split down
/// the middle) both looks, with a radio mark and the mode's name under it. The caller decides
/// whether it is selected and what a click does; the swatch never selects itself.
class AppearanceSwatch : public QAbstractButton
{
    Q_OBJECT
public:
    AppearanceSwatch(AppearanceMode mode, bool selected, QWidget *parent = nullptr);

    AppearanceMode mode() const { return m_mode; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    /// "Light", "Dark" or "System".
    static QString caption(AppearanceMode mode);
    /// The radio mark's symbol: "largecircle.fill.circle" when selected, else "circle".
    QString markSymbol() const;

    QSize sizeHint() const override;

    static constexpr int thumbWidth = 84;
    static constexpr int thumbHeight = 56;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // The whole rectangle takes the click, not only the drawn parts.
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }

private:
    QRect markRect() const;
    void describeMark();

    AppearanceMode m_mode;
    bool m_selected;
};
