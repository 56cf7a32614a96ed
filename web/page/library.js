// fsync for the page: as emscripten's own under ASYNCIFY (the game waits
// while the IndexedDB copy of its folder is written), except while the page
// is closing, when there is no later turn to wait for: then the copy is only
// started, so the game's save (write, sync, rename) still completes at once.
mergeInto(LibraryManager.library, {
  // The game's rest between frames: until the time it names, or until the
  // page wakes it (a key, a touch, the page hidden), whichever comes first.
  // The wake is a microtask, so the handler that called it has finished.
  bigtop_web_rest__sig: "vi",
  bigtop_web_rest__deps: ["$Asyncify"],
  bigtop_web_rest: function (ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      var page = Module["bigtopPage"];
      var done = false;
      var timer = 0;
      if (page && page.touchWaiting()) ms = 0;
      function finish() {
        if (done) return;
        done = true;
        clearTimeout(timer);
        if (page && page.wakeGame === wake) page.wakeGame = null;
        wakeUp();
      }
      function wake() {
        Promise.resolve().then(finish);
      }
      timer = setTimeout(finish, ms);
      if (page) page.wakeGame = wake;
    });
  },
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
