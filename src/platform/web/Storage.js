// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// The folder the game keeps its best scores in, /saved (Folders.h), lives in
// the browser's IndexedDB (Emscripten's IDBFS). Its files are read in before
// the game starts, so the game loads and saves them as on the desktop (the
// per-user score file, replaced by its own atomic save).
//
// Two tabs of the site must never lose each other's bests, and the game's
// save reads the file again under the folder's lock and builds on it. Here
// that lock is the browser's Web Lock "zep-saved", shared by all tabs
// (FolderLock.cpp asks tryLock): once granted, the folder is read in again
// from IndexedDB, so the save reads what the other tabs wrote; after the
// frame that wrote it, the folder is written back to IndexedDB and only then
// the lock is given back. Changes made without the lock (a browser without
// Web Locks) are written back after the frame that made them as well.
// Syncs never overlap: they run one after the other, in the order asked.
// Without IndexedDB (some private windows) the game runs and saves in
// memory only, for the visit.
var ZepStorage = {
  folder: '/saved',
  ready: false,
  usable: true,
  queue: [],
  running: false,
  signature: '',
  // The lock: 'free', 'asking' (requested, or reading in), 'held' (granted
  // and read in), 'used' (a save had its turn in this frame), 'releasing'.
  lock: 'free',
  heldSince: 0,
  release: null,
  // A lock granted but not used within this time is given back.
  unusedLockMs: 3000,

  // What the folder holds now: its names and their change times.
  currentSignature: function () {
    try {
      var contents = FS.lookupPath(ZepStorage.folder).node.contents;
      return Object.keys(contents).sort().map(function (name) {
        return name + '@' + contents[name].timestamp;
      }).join('|');
    } catch (e) {
      return '';
    }
  },

  // populate true: storage to memory; false: memory to storage.
  sync: function (populate, done) {
    ZepStorage.queue.push({populate: populate, done: done});
    if (!ZepStorage.running) ZepStorage.next();
  },

  next: function () {
    var job = ZepStorage.queue.shift();
    if (!job) {
      ZepStorage.running = false;
      return;
    }
    ZepStorage.running = true;
    FS.syncfs(job.populate, function (error) {
      if (error && ZepStorage.usable) {
        ZepStorage.usable = false;
        console.warn('ZEP: the browser keeps no storage for this page (' + error +
                     '); best scores last until it is closed');
      }
      if (job.populate) ZepStorage.signature = ZepStorage.currentSignature();
      if (job.done) job.done();
      ZepStorage.next();
    });
  },

  // The save's turn (flock on the folder): true when this tab may write it now.
  tryLock: function () {
    if (!ZepStorage.ready || !ZepStorage.usable || !(navigator.locks && navigator.locks.request)) return true;
    if (ZepStorage.lock === 'held' || ZepStorage.lock === 'used') {
      ZepStorage.lock = 'used';
      return true;
    }
    if (ZepStorage.lock === 'free') {
      ZepStorage.lock = 'asking';
      navigator.locks.request('zep-saved', function () {
        return new Promise(function (release) {
          ZepStorage.release = release;
          ZepStorage.sync(true, function () {
            ZepStorage.lock = 'held';
            ZepStorage.heldSince = performance.now();
          });
        });
      });
    }
    return false;
  },

  unlock: function () {
    var release = ZepStorage.release;
    ZepStorage.release = null;
    ZepStorage.lock = 'free';
    if (release) release();
  },

  // After each animation frame: writes back what the game changed, and
  // gives the lock back once its save is written (or it went unused).
  keepChanges: function () {
    if (!ZepStorage.ready || !ZepStorage.usable) return;
    var now = ZepStorage.currentSignature();
    var finished = ZepStorage.lock === 'used' ||
        (ZepStorage.lock === 'held' && performance.now() - ZepStorage.heldSince > ZepStorage.unusedLockMs);
    if (finished) ZepStorage.lock = 'releasing';
    if (now !== ZepStorage.signature) {
      ZepStorage.signature = now;
      ZepStorage.sync(false, finished ? ZepStorage.unlock : null);
    } else if (finished) {
      ZepStorage.unlock();
    }
  },

  // As soon as this script runs: the folder, and IndexedDB opened while the
  // wasm compiles and the images arrive (the first visit creates the
  // database, the slowest step).
  mount: function () {
    FS.mkdir(ZepStorage.folder);
    try {
      FS.mount(IDBFS, {}, ZepStorage.folder);
      IDBFS.getDB(ZepStorage.folder, function () {});
    } catch (e) {
      ZepStorage.usable = false;
    }
  },

  // Once the wasm's memory is there (files are written into it): the folder
  // read in, before the game starts.
  start: function () {
    if (!ZepStorage.usable) {
      ZepStorage.ready = true;
      return;
    }
    addRunDependency('zep-saved');
    ZepStorage.sync(true, function () {
      ZepStorage.ready = true;
      removeRunDependency('zep-saved');
    });
  },
};

Module['preInit'] = Module['preInit'] || [];
Module['preInit'].push(ZepStorage.mount);
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(ZepStorage.start);
