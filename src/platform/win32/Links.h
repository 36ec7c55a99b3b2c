// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// Symbolic links on Windows: reparse points tagged IO_REPARSE_TAG_SYMLINK,
// read with FSCTL_GET_REPARSE_POINT. The parts that need no file system,
// apart so they can be tested on their own.
#pragma once

#include <cstddef>
#include <string>

// Reads the reparse data of a symbolic link (the REPARSE_DATA_BUFFER that
// FSCTL_GET_REPARSE_POINT fills): false when it is not a symbolic link's or
// does not hold together (offsets beyond the data). target is UTF-8, an
// absolute one without its "\??\" prefix; relative is true when it is to be
// read from the link's own folder.
bool ParseSymbolicLink(const void* data, size_t size, std::string& target, bool& relative);

// Where a link at `link` leads with the target read from it: an absolute
// target as it is, a relative one (also "\x", from the root of the link's
// drive) from the link's folder.
std::string LinkDestination(const std::string& link, const std::string& target, bool relative);
