#pragma once
// Keeping the data directory's files past the page in the browser build.
//
// - In the browser the data directory is a mount of IndexedDB (IDBFS): files live in memory and
//   reach IndexedDB only when the mount is synced, which is asynchronous. The page's script
//   loads the saved files before the program starts and provides the sync as
//   `Module.syncDataDir` (the game's page: app/web/pre.js).
// - SyncDataDir starts a sync of everything written so far and returns at once. A call while a
//   sync is running queues one more after it, so the last write is always covered; calls in
//   between fold into that one.
// - On the desktop files are durable once written (the store syncs its own commits): nothing
//   to do.

namespace cs {

/// Called by every writer of the data directory after it wrote: each committed store write and
/// each analytics event. What the pause and quit hooks save is synced that way too.
void SyncDataDir();

}  // namespace cs
