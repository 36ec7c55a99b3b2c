// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// What every Windows service here shares: paths are UTF-8 inside the game and
// UTF-16 at each call into Windows, and a failure reads as on every other
// system ("No such file or directory", "Permission denied", ...).
#pragma once

#include <string>

// UTF-16 for a Windows call. A path too long for the classic limit of 260
// characters becomes an absolute "\\?\" path, which has no limit (and in
// which '/' is turned into '\', as Windows would do for a short one).
std::wstring WidePath(const std::string& path);
// Plain conversion of any text, no path rules.
std::wstring Wide(const std::string& text);
// UTF-8 of text from Windows (invalid UTF-16 becomes U+FFFD).
std::string Utf8(const std::wstring& text);

// A path as Windows gives it back, made readable: "\\?\C:\x" becomes "C:\x"
// and "\\?\UNC\server\share" becomes "\\server\share".
std::wstring WithoutExtendedPrefix(const std::wstring& path);

// The errno value closest to a Windows error (ERROR_FILE_NOT_FOUND is ENOENT,
// ERROR_ACCESS_DENIED is EACCES, a full disk is ENOSPC, ...); 0 when there
// is none, as for a sharing violation.
int ErrnoOf(unsigned long windowsError);
// The text of an errno value, worded as POSIX systems word it.
std::string ErrnoText(int code);
// The text of a Windows error: the errno wording where there is one, "in use
// by another program" for sharing violations, else Windows' own message.
std::string WindowsErrorText(unsigned long windowsError);
