#pragma once

#include <QApplication>

#include <memory>

class AppServices;
class SingleInstance;
class TrayItem;

/// The application object and composition root: settles the single running copy, builds the
/// services (AppServices) over this desktop's backends, runs the launch steps and builds the tray
/// item, or opens the main window where no tray can show it.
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
    /// The services, from launch() on; null before and in a copy that handed off.
    AppServices *services() const { return m_services.get(); }

private:
    void reopen();

    SingleInstance *m_instance = nullptr;
    TrayItem *m_tray = nullptr;
    std::unique_ptr<AppServices> m_services;
};
