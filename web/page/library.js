// fsync for the page: as emscripten's own under ASYNCIFY (the game waits
// while the IndexedDB copy of its folder is written), except while the page
// is closing, when there is no later turn to wait for: then the copy is only
// started, so the game's save (write, sync, rename) still completes at once.
// (The game's clock and its rests are web/sdl/clock.js.)
mergeInto(LibraryManager.library, {
  fd_sync__sig: "ii",
  fd_sync__deps: ["$SYSCALLS", "$Asyncify"],
  fd_sync: function (fd) {
    var stream = SYSCALLS.getStreamFromFD(fd);
    var mount = stream.node.mount;
    if (!mount.type.syncfs) return 0;
    var page = Module["bigtopPage"];
    if (page && page.closing) {
      mount.type.syncfs(mount, false, function () {});
      return 0;
    }
    return Asyncify.handleSleep(function (wakeUp) {
      mount.type.syncfs(mount, false, function (error) {
        wakeUp(error ? 29 : 0); // EIO
      });
    });
  },
});
