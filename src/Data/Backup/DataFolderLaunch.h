#pragma once

/// What launch does to the data folder around the store's first open, so that a crash in an
/// earlier run costs the user nothing.
namespace DataFolderLaunch {

/// Before the store opens: finishes or undoes a restore that was cut short (RestoreSwap::recover)
/// and removes what a backup cut short left behind. Logs what it did.
void beforeStoreOpens();

} // namespace DataFolderLaunch
