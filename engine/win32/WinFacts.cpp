#include <windows.h>

#include <memory>
#include <string>

#include "engine/CommandLine.h"
#include "engine/NoFolder.h"
#include "engine/Platform.h"
#include "engine/win32/WinFileSystem.h"
#include "engine/win32/WinText.h"

namespace kolv2 {
namespace {

// A folder path without its trailing backslash; a drive root becomes "C:".
std::string WithoutTrailingSeparator(std::wstring path) {
  while (!path.empty() && path.back() == L'\\') path.pop_back();
  return Utf8Text(path);
}

}  // namespace

std::string CurrentDirectory() {
  const DWORD needed = GetCurrentDirectoryW(0, nullptr);
  if (needed == 0) return std::string();
  std::wstring folder(needed, L'\0');
  const DWORD length = GetCurrentDirectoryW(needed, folder.data());
  if (length == 0 || length >= needed) return std::string();
  folder.resize(length);
  return WithoutTrailingSeparator(folder);
}

std::string ExecutableFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::string();
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);  // truncated: try again with room to spare
  }
  const size_t separator = path.rfind(L'\\');
  if (separator == std::wstring::npos) return std::string();
  path.resize(separator);
  return WithoutTrailingSeparator(path);
}

std::string LauncherCommandLine(int /*argc*/, char** /*argv*/) {
  // argv went through the runtime's splitting and the ANSI code page; the raw wide text did not.
  const std::string commandLine = Utf8Text(GetCommandLineW());
  return std::string(ArgumentsAfterProgram(commandLine));
}

char PathSeparator() { return '\\'; }

std::unique_ptr<FileSystem> MakeGameFileSystem(const std::string& gameRoot) {
  return std::make_unique<WinFileSystem>(gameRoot);
}

std::unique_ptr<FileSystem> OpenCurrentGameFolder(std::string& gameRoot) {
  gameRoot = CurrentDirectory();
  if (gameRoot.empty()) return std::make_unique<NoFolder>();  // never the current drive's root
  return MakeGameFileSystem(gameRoot);
}

}  // namespace kolv2
