#pragma once

/// Hands heap memory the process has freed back to the system.
namespace FreedMemory {

/// After a load that read a long history on pool threads and let it go: each thread's heap keeps
/// its freed pages for good otherwise, hundreds of megabytes over a few loads. The release walks
/// every heap and takes longer than the read itself, so it runs on the thread pool, after the
/// caller's result has gone out. Nothing happens where the C library offers no such release.
void releaseSoon();

} // namespace FreedMemory
