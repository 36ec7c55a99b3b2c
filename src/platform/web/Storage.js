// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// The folder the game keeps its best scores in, /saved (Folders.h), lives in
// the browser's IndexedDB (Emscripten's IDBFS). Its files are read in before
// the game starts, so the game loads and saves them as on the desktop (the
// per-user score file, replaced by its own atomic save), and every change
// is written back after the frame that made it. A save in another tab of the
// same site is announced on a BroadcastChannel, and this tab reads the
// folder in again, so the game's re-read before its next save sees it.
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
  channel: null,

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
      if (job.done) job.done(!error);
      ZepStorage.next();
    });
  },

  // After each animation frame: writes back what the game changed.
  keepChanges: function () {
    if (!ZepStorage.ready || !ZepStorage.usable) return;
    var now = ZepStorage.currentSignature();
    if (now === ZepStorage.signature) return;
    ZepStorage.signature = now;
    ZepStorage.sync(false, function (ok) {
      if (ok && ZepStorage.channel) ZepStorage.channel.postMessage('saved');
    });
  },

  start: function () {
    FS.mkdir(ZepStorage.folder);
    try {
      FS.mount(IDBFS, {}, ZepStorage.folder);
    } catch (e) {
      ZepStorage.usable = false;
    }
    if (typeof BroadcastChannel == 'function') {
      ZepStorage.channel = new BroadcastChannel('zep-saved');
      ZepStorage.channel.onmessage = function () {
        if (ZepStorage.ready && ZepStorage.usable) ZepStorage.sync(true);
      };
    }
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

// Started as soon as this script runs, so IndexedDB is read while the wasm
// compiles and the images arrive, not after.
Module['preInit'] = Module['preInit'] || [];
Module['preInit'].push(ZepStorage.start);
