// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
#include "platform/Machine.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <dxgi.h>

namespace {

// Microsoft's own PCI vendor number: its adapters (the Basic Render Driver,
// WARP, the remote-desktop one) draw on the processor.
constexpr UINT kMicrosoftVendor = 0x1414;

// Windows: DXGI's adapters. A real GPU is one that is not flagged as
// software and is not Microsoft's; a machine with no display driver (a
// virtual machine, a server) has only the "Microsoft Basic Render Driver".
// DXGI is loaded for this question alone.
bool DxgiHasHardwareAdapter() {
    HMODULE dxgi = LoadLibraryExW(L"dxgi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (dxgi == nullptr) dxgi = LoadLibraryW(L"dxgi.dll"); // Windows 7 before its loader update
    if (dxgi == nullptr) return true; // no DXGI to ask: let SDL try its renderers
    using TCreate = HRESULT(WINAPI*)(REFIID, void**);
    const auto create = reinterpret_cast<TCreate>(reinterpret_cast<void*>(GetProcAddress(dxgi, "CreateDXGIFactory1")));
    IDXGIFactory1* factory = nullptr;
    bool found = false;
    if (create != nullptr && SUCCEEDED(create(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&factory)))) {
        IDXGIAdapter1* adapter = nullptr;
        for (UINT k = 0; !found && factory->EnumAdapters1(k, &adapter) != DXGI_ERROR_NOT_FOUND; ++k) {
            DXGI_ADAPTER_DESC1 desc{};
            if (SUCCEEDED(adapter->GetDesc1(&desc)))
                found = !(desc.Flags & DXGI_ADAPTER_FLAG_SOFTWARE) && desc.VendorId != kMicrosoftVendor;
            adapter->Release();
        }
        factory->Release();
    } else {
        found = true;
    }
    FreeLibrary(dxgi);
    return found;
}

// Wine names itself through ntdll.
bool UnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Wine: its Direct3D draws with the host's OpenGL, and its DXGI names a
// made-up card whatever draws underneath (a GeForce for Mesa's software
// rasteriser). The host decides, as for the Linux build: a DRM render node
// means a GPU driver with 3D. Wine shows the host's files under "\\?\unix".
bool HostHasRenderNode() {
    WIN32_FIND_DATAW entry{};
    const HANDLE found = FindFirstFileW(L"\\\\?\\unix\\dev\\dri\\renderD*", &entry);
    if (found == INVALID_HANDLE_VALUE) return false;
    FindClose(found);
    return true;
}

} // namespace

bool HasGraphicsProcessor() {
    return UnderWine() ? HostHasRenderNode() : DxgiHasHardwareAdapter();
}

// Windows has its one desktop video driver, SDL's "windows".
std::string DesktopVideoDrivers() {
    return {};
}

std::string NoWindowReason(const std::string& sdlError) {
    return sdlError;
}
