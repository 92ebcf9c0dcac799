#pragma once

#include <QColor>
#include <QObject>
#include <QString>

#include <memory>

class IndicatorView;
class WindowHints;

/// The floating status capsule at the top centre of the screen that tells what a dictation is
/// doing. The window is made on the first `show()` and kept for the life of the panel.
/// GUI thread only.
class IndicatorPanel : public QObject
{
    Q_OBJECT
public:
    /// `hints` may be null (no window-manager hints here).
    explicit IndicatorPanel(WindowHints *hints, QObject *parent = nullptr);
    ~IndicatorPanel() override;

    /// The application's live instance (owned by its composition root); fatal when none is alive.
    static IndicatorPanel &shared();

    /// Shows or updates the indicator, centred 10 px below the top of the primary screen's free
    /// area, without taking the focus; it is as wide as its text needs (170 px at least). With no
    /// screen the content is updated but nothing appears.
    void show(const QString &text, const QColor &color);
    /// Hides the indicator; the window stays for the next `show()`.
    void hide();

    /// The window, once made (tests).
    IndicatorView *view() const { return m_view.get(); }

private:
    WindowHints *m_hints;
    std::unique_ptr<IndicatorView> m_view;
};
