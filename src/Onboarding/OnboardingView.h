#pragma once

#include <QWidget>

#include <functional>

class Permissions;
class QLabel;
class QPushButton;
class QHBoxLayout;

/// The onboarding window's content: a welcome, one row per permission with what it checks, its
/// state and the one action that moves it forward on this desktop, and "Done" once nothing is left
/// to do. Return runs "Done" wherever the focus is. Redraws on every refresh of the permissions.
class OnboardingView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int fixedWidthPx = 470;

    OnboardingView(Permissions &permissions, std::function<void()> onClose, QWidget *parent = nullptr);

    /// The control at the right end of a row (a badge, a button, or nothing), for tests.
    QWidget *microphoneTrailing() const { return m_microphone.trailing; }
    QWidget *accessibilityTrailing() const { return m_accessibility.trailing; }
    /// The line under a row's explanation that says what to do; hidden when nothing is to do.
    QLabel *microphoneNote() const { return m_microphone.note; }
    QLabel *accessibilityNote() const { return m_accessibility.note; }
    QPushButton *doneButton() const { return m_done; }

private:
    /// A row's changing parts, and what they were last built for.
    struct Row
    {
        QHBoxLayout *slot = nullptr;
        QWidget *trailing = nullptr;
        QLabel *note = nullptr;
        int kind = -1;
    };

    /// Brings the rows and "Done" up to the permissions' current state.
    void refresh();
    void refreshMicrophone();
    void refreshAccessibility();
    QWidget *permissionRow(const QString &symbol, const QColor &chip, const QString &title, const QString &detail,
                           Row &row);
    /// Puts `control` (may be null) at the row's right end and `note` (may be empty) under its text.
    void setRow(Row &row, QWidget *control, const QString &note);
    QWidget *badge(const QString &symbol, const QString &text);
    QPushButton *button(const QString &text, bool primary, std::function<void()> action);
    void finish();

    Permissions &m_permissions;
    std::function<void()> m_onClose;
    Row m_microphone;
    Row m_accessibility;
    QPushButton *m_done = nullptr;
};
