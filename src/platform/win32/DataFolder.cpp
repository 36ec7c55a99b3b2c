// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// The folders of the game on Windows: each player's own in the roaming
// application data (%APPDATA%\ZEP), and whether the program's folder takes
// new files (not in Program Files, for a player who is no administrator).
#include "platform/Files.h"

#include <atomic>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shlobj.h>

#include "platform/win32/Text.h"

std::string PerUserDataFolder() {
    wchar_t* roaming = nullptr;
    std::string folder;
    if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &roaming) == S_OK && roaming &&
        roaming[0] != L'\0')
        folder = Utf8(roaming) + "\\ZEP";
    CoTaskMemFree(roaming);
    return folder;
}

// Asks the folder itself: a file is made there and deleted again. What
// access rules say (an ACL, a read-only share, UAC) only the attempt tells.
bool FolderTakesNewFiles(const std::string& folder) {
    static std::atomic<unsigned> attempt{0};
    for (int tries = 0; tries < 8; ++tries) {
        const std::string probe = folder + "\\.zep-write-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                                  std::to_string(attempt++);
        const HANDLE file = CreateFileW(WidePath(probe).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                                        nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file); // and gone
            return true;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    return false;
}

bool PathMayExist(const std::string& path) {
    if (GetFileAttributesW(WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    const DWORD error = GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

namespace {

// Where the folders that can be made start in path: after "C:\", after
// "\\server\share\", or after "\\?\" and either of those.
size_t FirstMakeable(const std::string& path) {
    size_t start = 0;
    if (path.rfind("\\\\?\\UNC\\", 0) == 0) {
        start = 8;
    } else if (path.rfind("\\\\?\\", 0) == 0) {
        start = 4;
    } else if (path.size() >= 2 && (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/')) {
        start = 2;
    } else {
        if (path.size() >= 2 && path[1] == ':') start = 2;
        while (start < path.size() && (path[start] == '\\' || path[start] == '/')) ++start;
        return start;
    }
    if (path.size() >= start + 2 && path[start + 1] == ':') { // \\?\C:
        start += 2;
        while (start < path.size() && (path[start] == '\\' || path[start] == '/')) ++start;
        return start;
    }
    // server, then share
    for (int parts = 0; parts < 2 && start < path.size(); ++parts) {
        const size_t next = path.find_first_of("\\/", start);
        start = next == std::string::npos ? path.size() : next + 1;
    }
    return start;
}

} // namespace

// Folders get the access rules they inherit: under %APPDATA% those are the
// player's alone already.
bool MakeFolders(const std::string& folder, std::string& error) {
    if (folder.empty()) return true;
    for (size_t end = folder.find_first_of("\\/", FirstMakeable(folder));; end = folder.find_first_of("\\/", end + 1)) {
        const std::string part = folder.substr(0, end);
        if (!part.empty() && part.back() != '\\' && part.back() != '/' &&
            !CreateDirectoryW(WidePath(part).c_str(), nullptr)) {
            const DWORD code = GetLastError();
            if (code != ERROR_ALREADY_EXISTS) {
                // Windows says "access denied" for a folder that is there but
                // not ours to look into: only a missing one is an error here.
                const DWORD attributes = GetFileAttributesW(WidePath(part).c_str());
                if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
                    error = "cannot create the folder " + part + ": " + WindowsErrorText(code);
                    return false;
                }
            }
        }
        if (end == std::string::npos) break;
    }
    const DWORD attributes = GetFileAttributesW(WidePath(folder).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        error = folder + " is not a folder";
        return false;
    }
    return true;
}
