// SPDX-License-Identifier: MIT
// The platform operations the library uses, under their own names: the real
// API on Windows, the software implementation in soft/ everywhere else, its
// names brought into the global namespace. The library's code includes this
// header and reads the same on both; so can a caller's.
#pragma once

#if defined(_WIN32)
// The real API, included as a host includes it: this header is installed with
// the public one and changes none of the host's macros. The library's own
// sources get their settings for <windows.h> from windows_build.h, which the
// build includes ahead of everything else.
#include <windows.h>
#else
#include "KVRNimage/platform/soft/win32_names.h"
#endif
