/*
 * Copies the front window's application identifier, application name and window title out of the
 * catalog, and leaves every field empty when there is no catalog or no front window.
 */
#include "Capture/Desktop/FrontContext.h"

#include "Platform/AppCatalog.h"

FrontContext FrontContext::capture(AppCatalog *catalog)
{
    FrontContext context;
    if (!catalog)
        return context;
    const std::optional<FrontWindow> front = catalog->frontWindow();
    if (!front)
        return context;
    context.bundleId = front->app.bundleId;
    context.appName = front->app.name;
    context.windowTitle = front->windowTitle;
    return context;
}
