// SPDX-License-Identifier: MIT
// KVRNimage.dll as a host sees it at run time, loaded from beside this
// program: loading and unloading it leaves nothing behind, and its version
// resource names the library and its version.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// The process's committed private memory: heaps, stacks, the loader's and
// any runtime's own allocations; what a module leaks at load or unload shows
// here.
size_t private_bytes() {
  size_t total = 0;
  MEMORY_BASIC_INFORMATION region;
  for (auto address = static_cast<const char*>(nullptr);
       VirtualQuery(address, &region, sizeof region) == sizeof region;
       address = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
  }
  return total;
}

void load_and_unload(int cycles) {
  for (int i = 0; i < cycles; ++i) {
    HMODULE dll = LoadLibraryA("KVRNimage.dll");
    ASSERT_NE(dll, nullptr) << "cycle " << i << ", error " << GetLastError();
    ASSERT_TRUE(FreeLibrary(dll)) << "cycle " << i;
  }
}

TEST(DllHost, LoadUnloadCyclesKeepPrivateMemoryFlat) {
  // The first cycles settle the loader's own caches.
  load_and_unload(50);
  const size_t before = private_bytes();
  constexpr int kCycles = 1000;
  load_and_unload(kCycles);
  const size_t after = private_bytes();
  // A module that allocates at load and keeps it grows by kilobytes a cycle;
  // the bound allows a quarter of a kilobyte a cycle of noise.
  const size_t growth = after > before ? after - before : 0;
  EXPECT_LE(growth, size_t{kCycles} * 256) << "private memory " << before << " -> " << after
                                           << " bytes over " << kCycles << " cycles";
}

std::string string_value(const std::string& info, const char* name) {
  void* value = nullptr;
  UINT length = 0;
  const std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
  if (!VerQueryValueA(info.data(), path.c_str(), &value, &length) || length == 0) return "(none)";
  return static_cast<const char*>(value);
}

TEST(DllHost, VersionResourceGivesTheProjectVersion) {
  HMODULE dll = LoadLibraryA("KVRNimage.dll");
  ASSERT_NE(dll, nullptr);
  char path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(dll, path, sizeof path), 0u);
  FreeLibrary(dll);

  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
  ASSERT_GT(size, 0u) << "no version resource in " << path;
  std::string info(size, '\0');
  ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, info.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_GE(length, sizeof *fixed);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), KVRN_VERSION_MAJOR);
  EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), KVRN_VERSION_MINOR);
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));

  EXPECT_EQ(string_value(info, "FileVersion"), KVRN_VERSION);
  EXPECT_EQ(string_value(info, "ProductVersion"), KVRN_VERSION);
  EXPECT_EQ(string_value(info, "ProductName"), "KVRNimage");
  EXPECT_EQ(string_value(info, "OriginalFilename"), "KVRNimage.dll");
  EXPECT_NE(string_value(info, "FileDescription").find("KVRNimage"), std::string::npos);
  // From the licence's copyright line.
  EXPECT_EQ(string_value(info, "CompanyName"), "The KVRNimage authors");
  EXPECT_EQ(string_value(info, "LegalCopyright").rfind("Copyright (c) ", 0), 0u);
  EXPECT_NE(string_value(info, "LegalCopyright").find("The KVRNimage authors"), std::string::npos);
}

}  // namespace
