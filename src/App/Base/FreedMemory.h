#pragma once

#include <QtGlobal>

/// Hands heap memory the process has freed back to the system, and asks for it back in one go.
namespace FreedMemory {

/// For use after a load that read a long history on pool threads and let it go: each thread's heap
/// keeps its freed pages for good otherwise, hundreds of megabytes over a few loads. The release
/// walks every heap, a few hundred milliseconds after a large read. Nothing happens where the C
/// library offers no such release.
void releaseNow();
/// The same on the thread pool, after the caller's result has gone out: for a load that must
/// answer faster than the release takes.
void releaseSoon();

/// Asks the system to back `bytes` from `start` with memory now, in one call, rather than a fault
/// at the first write of each page: on a virtual machine a fault can cost some microseconds, and a
/// list of a long history's rows spans thousands of pages. Safe while other threads write there:
/// what is already in place stays as it is. Does nothing where the system has no such request.
void populate(const void *start, qsizetype bytes);

} // namespace FreedMemory
