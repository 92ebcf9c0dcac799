#include "Main/Window/MainPages.h"

#include "Main/Window/PagePlaceholder.h"

namespace MainPages {

Page *make(MainSection section, PageContext &context, QWidget *parent)
{
    // Each page replaces its placeholder here once its own view exists.
    return new PagePlaceholder(section, context, parent);
}

} // namespace MainPages
