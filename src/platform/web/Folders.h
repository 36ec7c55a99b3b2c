// SPDX-FileCopyrightText: 2026 The ZEP developers
// SPDX-License-Identifier: MIT
// Where the game's files are in the page's file system. The build preloads
// the images and the music into kPackageFolder (cmake/Web.cmake); the page
// mounts kSavedFolder on the browser's IndexedDB before the game starts
// (Storage.js), so what is saved there outlives the visit.
#pragma once

constexpr const char* kPackageFolder = "/game";
constexpr const char* kSavedFolder = "/saved";
