#pragma once

#include <QPointer>
#include <QWidget>

/// Shows a sheet over a window: a dimming scrim across the whole window with the sheet centred
/// near its top, on an opaque panel. The scrim takes every click and key, so nothing below it can be
/// used while the sheet is open. The sheet closes through its own buttons and on Escape, which each
/// sheet takes as its cancel; an Escape that reaches the scrim (after a click on it) goes to the
/// sheet too. A click outside the sheet closes nothing.
///
/// The overlay owns the sheet; deleting the sheet also removes the overlay.
class SheetOverlay : public QWidget
{
    Q_OBJECT
public:
    /// Shows `sheet` over the window `anchor` lies in.
    static SheetOverlay *present(QWidget *sheet, QWidget *anchor);

    QWidget *sheet() const { return m_sheet; }
    /// Closes the sheet and the overlay (later, so a button of the sheet may call it).
    void dismiss();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    SheetOverlay(QWidget *sheet, QWidget *window);
    void place();

    QPointer<QWidget> m_sheet;
    bool m_passingKey = false;
};
