// SPDX-License-Identifier: MIT
#include "KVRNimage/frame/KVRNimage.h"

// Reports the KVRN_VERSION the library was built with, not the caller's.
int GetKVRNimage_version() { return KVRN_VERSION; }
