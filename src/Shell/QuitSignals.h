#pragma once

#include <QObject>

class QSocketNotifier;

/// SIGTERM (a logout, `kill`) and SIGINT (Ctrl+C where Quillet was started from a terminal) end
/// Quillet the way "Quit Quillet" does: the event loop quits, and a dictation being stored is kept.
/// A second such signal while the quit runs ends the process at once, as the signal would have
/// without Quillet. One per process; the handlers stay installed while it lives.
class QuitSignals : public QObject
{
    Q_OBJECT
public:
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

Q_SIGNALS:
    /// A signal came; `name` is "SIGTERM" or "SIGINT".
    void received(const QString &name);

private:
    QSocketNotifier *m_notifier = nullptr;
};
