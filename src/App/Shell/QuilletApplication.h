#pragma once

#include <QApplication>

#include <memory>

class AudioHardware;
class PermissionChecks;
class SingleInstance;
class TrayItem;

/// The application object and composition root: settles the single running copy, hands the Linux
/// backends to the services, builds the tray item and runs the launch steps.
class QuilletApplication : public QApplication
{
    Q_OBJECT
public:
    QuilletApplication(int &argc, char **argv);
    ~QuilletApplication() override;

    /// Runs the launch steps; returns false when this process should exit at once (it handed
    /// "reopen" to the copy already running).
    bool launch();

    TrayItem *trayItem() const { return m_tray; }

private:
    void installServices();
    void reopen();

    SingleInstance *m_instance = nullptr;
    TrayItem *m_tray = nullptr;
    std::shared_ptr<AudioHardware> m_audioHardware;
    std::unique_ptr<PermissionChecks> m_permissionChecks;
};
