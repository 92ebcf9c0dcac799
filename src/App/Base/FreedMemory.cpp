#include "App/Base/FreedMemory.h"

#include <QThreadPool>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace FreedMemory {

void releaseNow()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void releaseSoon()
{
    QThreadPool::globalInstance()->start([] { releaseNow(); });
}

} // namespace FreedMemory
