#include "App/Base/FreedMemory.h"

#include <QThreadPool>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstdint>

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

void populate(const void *start, qsizetype bytes)
{
#if defined(Q_OS_LINUX) && defined(MADV_POPULATE_WRITE)
    static const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    // Whole pages inside the range only: the pages at its ends may belong to other allocations.
    const uintptr_t from = (uintptr_t(start) + page - 1) & ~(page - 1);
    const uintptr_t to = (uintptr_t(start) + uintptr_t(bytes)) & ~(page - 1);
    if (bytes > 0 && to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE); // a hint: failure changes nothing
#else
    Q_UNUSED(start);
    Q_UNUSED(bytes);
#endif
}

} // namespace FreedMemory
