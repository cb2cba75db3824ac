// SPDX-License-Identifier: MIT
// Hosts that include the installed header among their own Windows headers;
// each variant (KVRN_HOST_...) must compile, warnings as errors. The header
// includes no Windows header and changes none of the host's macros.
#if defined(KVRN_HOST_OWN_NOMINMAX)
// A host that asks for no min and max macros and uses std::min and std::max.
#define NOMINMAX
#include <windows.h>
#include <algorithm>
#include "KVRNimage/frame/KVRNimage.h"
int host() { return std::min(1, 2) + std::max(3, 4); }
#else
#include "KVRNimage/frame/KVRNimage.h"
#include <windows.h>
#if defined(KVRN_HOST_MMSYSTEM)
// Multimedia declarations, written with the old near and far qualifiers.
#include <mmsystem.h>
MMRESULT host() { return timeBeginPeriod(1); }
#elif defined(KVRN_HOST_RPCNDR)
#include <rpcndr.h>
void host() { unsigned char __RPC_FAR* pointer = nullptr; (void)pointer; }
#elif defined(KVRN_HOST_FULL_WINDOWS)
// A host that relies on all that <windows.h> includes, the common dialogs
// among them.
int host() {
  OPENFILENAMEA dialog = {};
  dialog.lStructSize = sizeof dialog;
  return GetOpenFileNameA(&dialog);
}
#else
#error "no host variant chosen"
#endif
#endif
