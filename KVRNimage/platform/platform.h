// The platform operations the library uses, under their own names: the real
// API on Windows, the software implementation in soft/ everywhere else. The
// library's code includes this header and reads the same on both.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#else
#include "KVRNimage/platform/soft/win32_api.h"
#endif
