#include <windows.h>

#include <memory>
#include <string>

#include "engine/Platform.h"
#include "engine/ProcessStarter.h"
#include "engine/win32/WinFileSystem.h"
#include "engine/win32/WinText.h"

namespace kolv2 {
namespace {

// Process creation takes neither a program nor a working folder of MAX_PATH characters or
// more: such a path goes by its short (8.3) form, or the start fails. Shorter paths go as they are.
bool WithinMaxPath(std::wstring& path) {
  if (path.size() < MAX_PATH) return true;
  const std::wstring prefixed = LongPathOf(path);
  const DWORD needed = GetShortPathNameW(prefixed.c_str(), nullptr, 0);
  if (needed == 0) return false;
  std::wstring shortPath(needed, L'\0');
  const DWORD length = GetShortPathNameW(prefixed.c_str(), shortPath.data(), needed);
  if (length == 0 || length >= needed) return false;
  shortPath.resize(length);
  if (shortPath.compare(0, 8, L"\\\\?\\UNC\\") == 0) {
    shortPath = L"\\\\" + shortPath.substr(8);
  } else if (shortPath.compare(0, 4, L"\\\\?\\") == 0) {
    shortPath.erase(0, 4);
  }
  if (shortPath.size() >= MAX_PATH) return false;
  path = shortPath;
  return true;
}

class WinProcessStarter final : public ProcessStarter {
 public:
  void Start(const GameStart& start) override {
    std::wstring program = WideText(start.program);
    // Quoted, or a folder such as "C:\Program Files\..." would make Windows try
    // "C:\Program.exe" first.
    std::wstring commandLine = L"\"" + program + L"\" " + WideText(start.arguments);

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWMINIMIZED;
    PROCESS_INFORMATION process{};
    // The game runs in ours, which is the game folder, named explicitly only when it is too
    // long to be inherited as it is.
    std::wstring folder(GetCurrentDirectoryW(0, nullptr), L'\0');
    folder.resize(GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
    const bool longFolder = folder.size() >= MAX_PATH;
    if (!WithinMaxPath(program) || (longFolder && !WithinMaxPath(folder))) return;
    if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       longFolder ? folder.c_str() : nullptr, &startup, &process)) {
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
    }
  }
};

}  // namespace

std::unique_ptr<ProcessStarter> MakeProcessStarter() { return std::make_unique<WinProcessStarter>(); }

}  // namespace kolv2
