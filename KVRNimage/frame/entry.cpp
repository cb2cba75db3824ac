// SPDX-License-Identifier: MIT
// The DLL's entry routine. The library keeps no state, so there is nothing to
// set up or tear down: every notification succeeds. It is the DLL's entry
// point itself, with no C runtime start-up code around it (see
// cmake/KVRNwindows.cmake), so loading the DLL runs nothing else.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
