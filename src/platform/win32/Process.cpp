// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// The program's own folder on Windows: GetModuleFileNameW, with no limit on
// the path's length, and the links on the way resolved as Windows resolves
// them (GetFinalPathNameByHandleW), so a link to the program elsewhere
// still finds the game's folder. UTF-8 inside, UTF-16 at each call.
#include "platform/Process.h"

#include <cstdio>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/win32/Text.h"

namespace {

// The full path of the running program file, "" on failure (error set).
std::wstring ModulePath(std::string& error) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n == 0) {
            error = WindowsErrorText(GetLastError());
            return {};
        }
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        if (path.size() >= 32768) { // the longest path Windows has
            error = ErrnoText(ENAMETOOLONG);
            return {};
        }
        path.resize(path.size() * 2);
    }
}

// The path the file at path finally has, links resolved; path itself when
// Windows cannot say.
std::wstring FinalPath(const std::wstring& path) {
    const HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return path;
    std::wstring final(MAX_PATH, L'\0');
    DWORD n = GetFinalPathNameByHandleW(file, final.data(), DWORD(final.size()), FILE_NAME_NORMALIZED);
    if (n >= final.size()) {
        final.resize(n + 1);
        n = GetFinalPathNameByHandleW(file, final.data(), DWORD(final.size()), FILE_NAME_NORMALIZED);
    }
    CloseHandle(file);
    if (n == 0 || n >= final.size()) return path;
    final.resize(n);
    // Plain form where it fits the classic limit, so messages read as usual.
    const std::wstring plain = WithoutExtendedPrefix(final);
    return plain.size() < MAX_PATH ? plain : final;
}

} // namespace

std::string ProgramFolder(std::string& error) {
    error.clear();
    std::string reason;
    const std::wstring module = ModulePath(reason);
    if (module.empty()) {
        error = "cannot find the program's own folder: " + reason;
        return {};
    }
    const std::wstring file = FinalPath(module);
    const size_t separator = file.find_last_of(L"\\/");
    if (separator == std::wstring::npos) {
        error = "cannot find the program's own folder: " + Utf8(file) + " names no folder";
        return {};
    }
    // The root keeps its separator ("C:\"): "C:" alone would be the current
    // folder of drive C.
    const bool root = separator > 0 && file[separator - 1] == L':';
    return Utf8(file.substr(0, root ? separator + 1 : separator));
}

std::string ProgramFolder() {
    std::string ignored;
    return ProgramFolder(ignored);
}

bool ChangeFolder(const std::string& folder, std::string& error) {
    if (SetCurrentDirectoryW(WidePath(folder).c_str())) return true;
    error = WindowsErrorText(GetLastError());
    return false;
}

// A GUI program has no console: the line goes to the standard error stream
// when it was given one (redirected, or started by a shell that passes it
// on), and always into a message box the player sees.
void ReportStartUpError(const std::string& message) {
    const std::string line = "zep: " + message;
    const HANDLE stream = GetStdHandle(STD_ERROR_HANDLE);
    if (stream != nullptr && stream != INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }
    MessageBoxW(nullptr, Wide(line).c_str(), L"ZEP", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}
