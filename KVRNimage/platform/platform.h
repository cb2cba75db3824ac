// The platform operations the library uses, under their own names: the real
// API on Windows, the software implementation in soft/ everywhere else, its
// names brought into the global namespace. The library's code includes this
// header and reads the same on both; so can a caller's.
#pragma once

#if defined(_WIN32)
// GDI, USER and KERNEL32 only, and no macros min and max in place of
// std::min and std::max.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// The old pointer qualifiers are empty macros there; here they are names.
#undef near
#undef far
#else
#include "KVRNimage/platform/soft/win32_names.h"
#endif
