#pragma once

#include <QWidget>

#include <functional>

class Permissions;
class QLabel;
class QPushButton;
class QHBoxLayout;

/// The onboarding window's content: a welcome, one row per permission with its state and the one
/// action that moves it forward, and "Done" once both are granted. Redraws on every refresh of the
/// permissions.
class OnboardingView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int fixedWidthPx = 470;

    OnboardingView(Permissions &permissions, std::function<void()> onClose, QWidget *parent = nullptr);

    /// The control at the right end of a row ("Granted", "Allow" or "Open Settings"), for tests.
    QWidget *microphoneTrailing() const { return m_microphoneTrailing; }
    QWidget *accessibilityTrailing() const { return m_accessibilityTrailing; }
    QPushButton *doneButton() const { return m_done; }

private:
    /// Brings the rows and "Done" up to the permissions' current state.
    void refresh();
    QWidget *permissionRow(const QString &symbol, const QColor &chip, const QString &title, const QString &detail,
                           QHBoxLayout **trailingSlot);
    void setTrailing(QHBoxLayout *slot, QWidget **current, QWidget *control);
    QWidget *grantedBadge();
    QPushButton *button(const QString &text, bool primary, std::function<void()> action);

    Permissions &m_permissions;
    std::function<void()> m_onClose;
    QHBoxLayout *m_microphoneSlot = nullptr;
    QHBoxLayout *m_accessibilitySlot = nullptr;
    QWidget *m_microphoneTrailing = nullptr;
    QWidget *m_accessibilityTrailing = nullptr;
    QPushButton *m_done = nullptr;
    int m_microphoneKind = -1;
    int m_accessibilityKind = -1;
};
