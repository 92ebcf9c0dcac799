/*
 * Starts the application, runs its event loop, shuts down and exits with its status.
 */
#include "Shell/QuilletApplication.h"

int main(int argc, char **argv)
{
    QuilletApplication app(argc, argv);
    if (!app.launch())
        return 0;
    const int status = app.exec();
    app.shutdown();
    QuilletApplication::leave(status);
}
