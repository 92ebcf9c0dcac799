#pragma once

/// Hands heap memory the process has freed back to the system.
namespace FreedMemory {

/// For use after a load that read a long history on pool threads and let it go: each thread's heap
/// keeps its freed pages for good otherwise, hundreds of megabytes over a few loads. The release
/// walks every heap, a few hundred milliseconds after a large read. Nothing happens where the C
/// library offers no such release.
void releaseNow();
/// The same on the thread pool, after the caller's result has gone out: for a load that must
/// answer faster than the release takes.
void releaseSoon();

} // namespace FreedMemory
