// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
#include "platform/win32/Text.h"

#include <cerrno>
#include <cstring>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

// Paths from this length on take the "\\?\" form: CreateDirectoryW's own
// limit is 248 (260 less room for an 8.3 file name), the others' 260.
constexpr size_t kClassicPathLimit = 248;

// Compares only the first wcslen(prefix) characters; a text shorter than the prefix compares
// unequal, so the answer is false.
bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
    return text.compare(0, std::wcslen(prefix), prefix) == 0;
}

} // namespace

std::wstring Wide(const std::string& text) {
    if (text.empty()) return {};
    // The first call, with no buffer, returns the number of UTF-16 units needed, and the second
    // fills a string of exactly that size. The length is passed explicitly, so no terminator is
    // counted. A count of 0, which means failure, gives an empty string.
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), n);
    return wide;
}

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    // Same two-call sizing as Wide, in the other direction; a failed conversion gives an empty
    // string.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(size_t(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), utf8.data(), n, nullptr, nullptr);
    return utf8;
}

std::wstring WidePath(const std::string& path) {
    std::wstring wide = Wide(path);
    // A 247-character path, or one that already has the prefix, comes back as it is; from 248
    // characters on, the path goes through GetFullPathNameW and gets a prefix.
    if (wide.size() < kClassicPathLimit || StartsWith(wide, L"\\\\?\\")) return wide;
    // GetFullPathNameW does what Windows does to a short path (the current
    // folder, '/', "." and ".."), which a "\\?\" path is spared.
    const DWORD need = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    // Called with a size of 0, GetFullPathNameW returns the buffer length needed, terminator
    // included. A 0 here means failure, so the plain converted path is returned.
    if (need == 0) return wide;
    std::wstring full(need, L'\0');
    const DWORD got = GetFullPathNameW(wide.c_str(), need, full.data(), nullptr);
    // On success, got is the length without the terminator, so a got at or above need means the
    // buffer was too small; the plain path is kept then.
    if (got == 0 || got >= need) return wide;
    // Drops the slot that held the terminator.
    full.resize(got);
    // "\\server\share\x" becomes "\\?\UNC\server\share\x": the UNC prefix replaces the two leading
    // backslashes.
    if (StartsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2); // \\server\share\...
    return L"\\\\?\\" + full;
}

std::wstring WithoutExtendedPrefix(const std::wstring& path) {
    // Tested before the shorter prefixes, since "\\?\UNC\" also starts with "\\?\" and would
    // otherwise leave "UNC\server". Both prefixes are 8 long: "\\?\UNC\srv\s" becomes "\\srv\s".
    if (StartsWith(path, L"\\\\?\\UNC\\") || StartsWith(path, L"\\??\\UNC\\")) return L"\\\\" + path.substr(8);
    if (StartsWith(path, L"\\\\?\\") || StartsWith(path, L"\\??\\")) return path.substr(4);
    return path;
}

// Several Windows codes share one errno; for example, a bad drive, name or network path all read
// as ENOENT.
int ErrnoOf(unsigned long windowsError) {
    switch (windowsError) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
        return ENOENT;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_CANNOT_MAKE:
    case ERROR_NETWORK_ACCESS_DENIED:
        return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_CANT_RESOLVE_FILENAME:
        return ELOOP;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    case ERROR_INVALID_PARAMETER:
        return EINVAL;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_NOT_READY:
    case ERROR_IO_DEVICE:
        return EIO;
    default:
        // 0 is false in WindowsErrorText's test, which then tries its other texts.
        return 0;
    }
}

std::string ErrnoText(int code) {
    // The wording of glibc, which the game's messages were written with;
    // Microsoft's C library words some of these differently.
    switch (code) {
    case ENOENT: return "No such file or directory";
    case ENOTDIR: return "Not a directory";
    case EISDIR: return "Is a directory";
    case EACCES: return "Permission denied";
    case EEXIST: return "File exists";
    case ENOSPC: return "No space left on device";
    case EROFS: return "Read-only file system";
    case ENOMEM: return "Cannot allocate memory";
    case ENAMETOOLONG: return "File name too long";
    case ELOOP: return "Too many levels of symbolic links";
    case ENOTEMPTY: return "Directory not empty";
    case EINVAL: return "Invalid argument";
    case EIO: return "Input/output error";
    case EBUSY: return "Device or resource busy";
    // Codes outside the list keep the C library's own wording.
    default: return std::strerror(code);
    }
}

std::string WindowsErrorText(unsigned long windowsError) {
    // The errno wording comes first, then the sharing text, and only then the system's own
    // message.
    if (const int code = ErrnoOf(windowsError)) return ErrnoText(code);
    if (windowsError == ERROR_SHARING_VIOLATION || windowsError == ERROR_LOCK_VIOLATION)
        return "in use by another program";
    wchar_t* text = nullptr;
    // ALLOCATE_BUFFER makes Windows allocate the text and store its pointer through &text, which
    // is why that cast is needed. MAX_WIDTH_MASK ignores the message's regular line breaks, and
    // language 0 lets the system choose.
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                                   nullptr, DWORD(windowsError), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = n > 0 && text ? Utf8(std::wstring(text, n)) : std::string();
    // The buffer came from FormatMessageW's allocation, so it is freed with LocalFree even when
    // nothing was converted.
    if (text) LocalFree(text);
    // One line, no closing full stop, as the other texts.
    while (!message.empty() && (message.back() == ' ' || message.back() == '.')) message.pop_back();
    // With no message, the number is shown in decimal, as in "Windows error 12345".
    return message.empty() ? "Windows error " + std::to_string(windowsError) : message;
}
