#pragma once

#include <QPointer>
#include <QWidget>

/// A small window of one line that says what Quillet is doing while none of its other windows can:
/// a copy started by a restore that is not up yet (RestoreProgress), a quit that waits for a
/// backup to finish. It is drawn before the caller goes on to work that keeps the event loop
/// from running, so it never shows as an empty box.
class ProgressNotice : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressNotice(const QString &text, QWidget *parent = nullptr);

    /// Shows the notice and returns once the window is on screen with its text drawn, or after
    /// `timeoutMs` on a display that does not show it.
    void showDrawn(int timeoutMs = 3000);
    /// True once showDrawn() drew it on screen.
    bool isDrawn() const { return m_drawn; }
    /// Says `text` instead, drawn at once where the notice is on screen.
    void setText(const QString &text);

    /// Closes the notice once `successor` is on screen and drawn, or after `timeoutMs` should
    /// it never be; at once when there is none. The notice deletes itself then.
    void closeWhenDrawn(QWidget *successor, int timeoutMs = 10000);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// Sized to its text, in the middle of the screen.
    void fit();

    bool m_drawn = false;
    QPointer<QWidget> m_successor;
};
