// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// The saved folder's lock, shared by every tab of the site. The game's save
// takes its turn with flock on the folder (posix/Files.cpp), which in the
// browser would always succeed at once, and another tab's save could then
// slip in between this one's reading and writing the file. So the page's
// build wraps flock (-Wl,--wrap=flock, cmake/Web.cmake): on the saved folder
// it answers with the browser's Web Lock that all tabs share, which the page
// takes, reading the folder in from IndexedDB under it, and gives back once
// the save is written out (Storage.js). The first try answers "busy", and
// the save is tried again a frame or two later, as for a lock held by
// another process on the desktop. Every other flock is the system's.
#include <emscripten.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/web/Folders.h"

extern "C" int __real_flock(int fd, int operation);

namespace {

EM_JS(int, ZepTrySavedFolderLock, (), {
    return typeof ZepStorage == 'undefined' || ZepStorage.tryLock() ? 1 : 0;
});

bool IsSavedFolder(int fd) {
    struct stat opened {}, saved {};
    return fstat(fd, &opened) == 0 && stat(kSavedFolder, &saved) == 0 && opened.st_dev == saved.st_dev &&
           opened.st_ino == saved.st_ino;
}

} // namespace

extern "C" int __wrap_flock(int fd, int operation) {
    if ((operation & LOCK_UN) || !IsSavedFolder(fd)) return __real_flock(fd, operation);
    if (ZepTrySavedFolderLock()) return 0;
    errno = EWOULDBLOCK; // nothing in the page may wait: the caller tries again later
    return -1;
}
