#pragma once

#include <QApplication>

/// The application object: names the application and runs the launch sequence.
class QuilletApplication : public QApplication
{
    Q_OBJECT
public:
    QuilletApplication(int &argc, char **argv);

    /// Runs the launch steps; returns false when this process should exit at once.
    bool launch();
};
