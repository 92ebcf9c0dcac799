#include "Main/Window/MainPages.h"

#include "Main/Window/PagePlaceholder.h"

namespace MainPages {

QWidget *make(MainSection section, QWidget *parent)
{
    // Each page replaces its placeholder here once its own view exists.
    return new PagePlaceholder(section, parent);
}

} // namespace MainPages
