#pragma once

class SessionStore;

/// What launch does to the data folder around the store's first open, so that a crash in an
/// earlier run costs the user nothing.
namespace DataFolderLaunch {

/// Before the store opens: makes the data folder and what it holds the user's alone (an earlier
/// build left them readable by everyone), finishes or undoes a restore that was cut short
/// (RestoreSwap::recover), and removes what a backup cut short left behind (leaving alone what
/// another copy, still quitting, is working in). Logs what it mended. A quit while it waits for
/// another copy's restore (HistoryOpen::stopWaiting()) ends the wait; nothing is opened then.
void beforeStoreOpens();

/// Once the store is open, on the thread pool (it reads the whole history and lists every
/// recording): when a whole check finds the history sound, removes the recordings whose dictation
/// was never stored and the unfinished ones a crash left, older than a few minutes, so they neither
/// fill the disk nor go into backups. Recordings another history holds stay (RecordingsHold), and
/// all of them while a hold cannot be read. Does nothing without a store.
void afterStoreOpened(SessionStore *store);

} // namespace DataFolderLaunch
