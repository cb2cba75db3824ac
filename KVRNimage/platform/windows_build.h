// SPDX-License-Identifier: MIT
// How the library's own sources (and its tests) include <windows.h>: GDI, USER
// and KERNEL32 only, no macros min and max in place of std::min and std::max,
// and no empty macros near and far, which would swallow names. The Windows
// build includes this header ahead of every source of the library (compiler
// option -include); the installed headers never set these for a host.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#undef near
#undef far
