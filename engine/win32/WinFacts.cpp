#include <windows.h>
// After <windows.h>, which it needs.
#include <shellapi.h>

#include <cstdio>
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

// The full path of the running program.
std::wstring ProgramPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::wstring();
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);  // truncated: try again with room to spare
  }
}

// For tests under Wine, whose programs all run with full rights: when KOLV2_ELEVATION_LOG
// names a file, the process counts as not elevated and every elevation request is appended to
// that file, one line of arguments each, before it is made.
std::wstring ElevationLog() {
  wchar_t buffer[MAX_PATH * 2];
  const DWORD length = GetEnvironmentVariableW(L"KOLV2_ELEVATION_LOG", buffer, MAX_PATH * 2);
  if (length == 0 || length >= MAX_PATH * 2) return std::wstring();
  return std::wstring(buffer, length);
}

bool IsRightsError(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_NETWORK_ACCESS_DENIED: return true;
    default: return false;
  }
}

}  // namespace

FolderRights CheckFolderRights(const std::string& folder) {
  FolderRights rights;
  const std::wstring longFolder = LongPathOf(WideText(folder));
  const DWORD attributes = GetFileAttributesW(longFolder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return rights;

  // Created with the right to delete it and deleted by the system when closed, so that a
  // launcher killed meanwhile leaves nothing; renamed through its handle in between.
  DWORD error = 0;
  HANDLE probe = INVALID_HANDLE_VALUE;
  std::wstring name;
  for (unsigned attempt = 0; attempt < 100 && probe == INVALID_HANDLE_VALUE; ++attempt) {
    name = longFolder + L"\\~kolv2-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(GetTickCount() + attempt) + L".tmp";
    probe = CreateFileW(name.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    error = probe == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    if (error != 0 && error != ERROR_FILE_EXISTS) break;
  }
  if (probe != INVALID_HANDLE_VALUE) {
    const std::wstring renamed = name.substr(0, name.size() - 4) + L"-renamed.tmp";
    if (!RenameOpenFile(probe, renamed)) error = GetLastError();
    CloseHandle(probe);
  }
  if (!IsRightsError(error)) return rights;

  rights.mayChange = false;
  rights.message = "The launcher may not change files in the folder \"" + folder +
                   "\".\r\n\r\nStart the launcher as administrator (right-click it, then \"Run as "
                   "administrator\"), or move the game out of the protected folder (such as Program Files), "
                   "then start the launcher there.";
  return rights;
}

bool ProcessElevated() {
  if (!ElevationLog().empty()) return false;
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  const bool known = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) != 0;
  CloseHandle(token);
  return known && elevation.TokenIsElevated != 0;
}

bool RestartElevated(const std::string& arguments, const std::string& folder) {
  const std::wstring program = ProgramPath();
  if (program.empty()) return false;
  const std::wstring parameters = WideText(arguments);
  const std::wstring directory = WideText(folder);

  const std::wstring log = ElevationLog();
  if (!log.empty()) {
    if (FILE* file = _wfopen(log.c_str(), L"ab")) {
      std::fprintf(file, "%s\n", arguments.c_str());
      std::fclose(file);
    }
  }

  SHELLEXECUTEINFOW request{};
  request.cbSize = sizeof request;
  // The request completes before this call returns: the launcher ends right after it.
  request.fMask = SEE_MASK_NOASYNC;
  request.lpVerb = L"runas";
  request.lpFile = program.c_str();
  request.lpParameters = parameters.c_str();
  request.lpDirectory = directory.c_str();
  request.nShow = SW_SHOWNORMAL;
  return ShellExecuteExW(&request) != 0;
}

bool EnterFolder(const std::string& folder) {
  std::wstring wide;
  if (!WideFromUtf8(folder, wide) || wide.empty()) return false;
  // "C:" alone would mean the folder last current on drive C, not its root.
  if (wide.size() == 2 && wide[1] == L':') wide += L'\\';
  return SetCurrentDirectoryW(wide.c_str()) != 0;
}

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
  std::wstring path = ProgramPath();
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

// Windows file names ignore letter case already.
std::string ResolveLetterCase(const std::string& path) { return path; }

}  // namespace kolv2
