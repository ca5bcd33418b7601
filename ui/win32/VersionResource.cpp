#include "VersionResource.h"

#include <windows.h>

#include <vector>

namespace kolv2::ui::win32 {

Toolkit::Version ReadVersionResource() {
  // Read from the program's own resource rather than through its file name, which may be
  // longer than MAX_PATH or hold any letters.
  Toolkit::Version version{0, 0, 0};
  const HMODULE self = GetModuleHandleW(nullptr);
  const HRSRC found = FindResourceW(self, MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION);
  if (found == nullptr) return version;
  const HGLOBAL loaded = LoadResource(self, found);
  const DWORD size = SizeofResource(self, found);
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (bytes == nullptr || size == 0) return version;
  // VerQueryValueW may write into the block: query a copy.
  std::vector<unsigned char> data(static_cast<const unsigned char*>(bytes),
                                  static_cast<const unsigned char*>(bytes) + size);
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixedSize = 0;
  if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize) || fixed == nullptr ||
      fixedSize < sizeof(VS_FIXEDFILEINFO)) {
    return version;
  }
  // The four fields are major.minor.build.revision; the revision is the fourth.
  version.major = HIWORD(fixed->dwFileVersionMS);
  version.minor = LOWORD(fixed->dwFileVersionMS);
  version.revision = LOWORD(fixed->dwFileVersionLS);
  return version;
}

}  // namespace kolv2::ui::win32
