#include <windows.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Platform.h"
#include "engine/ProcessStarter.h"
#include "engine/win32/WinFileSystem.h"
#include "engine/win32/WinText.h"

namespace kolv2 {
namespace {

// The system's text for an error, without its final full stop, and its number. A "%1" in the
// text stands for the program, `name`.
std::string ErrorText(DWORD error, std::wstring_view name = L"the program") {
  wchar_t* text = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = length > 0 && text ? std::wstring(text, length) : std::wstring();
  if (text) LocalFree(text);
  while (!message.empty() &&
         (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ' || message.back() == L'.'))
    message.pop_back();
  for (wchar_t& c : message)
    if (c == L'\r' || c == L'\n') c = L' ';
  for (size_t at = message.find(L"%1"); at != std::wstring::npos; at = message.find(L"%1", at + name.size()))
    message.replace(at, 2, name);
  std::string reason = Utf8Text(message);
  if (!reason.empty()) reason += ' ';
  return reason + "(error " + std::to_string(error) + ")";
}

// The null device as a handle the game may inherit.
class NullDevice {
 public:
  NullDevice() {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    handle_ = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                          OPEN_EXISTING, 0, nullptr);
  }
  ~NullDevice() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  NullDevice(const NullDevice&) = delete;
  NullDevice& operator=(const NullDevice&) = delete;
  HANDLE& Handle() { return handle_; }

 private:
  HANDLE handle_;
};

// An attribute list that lets the game inherit exactly one handle.
class InheritOnly {
 public:
  explicit InheritOnly(HANDLE& handle) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    buffer_.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buffer_.data());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
    list_ = list;
    if (!UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &handle, sizeof(handle), nullptr,
                                   nullptr))
      error_ = GetLastError();
  }
  ~InheritOnly() {
    if (list_) DeleteProcThreadAttributeList(list_);
  }
  InheritOnly(const InheritOnly&) = delete;
  InheritOnly& operator=(const InheritOnly&) = delete;
  // The list, or nullptr when it could not be made (then Error() says why).
  LPPROC_THREAD_ATTRIBUTE_LIST List() const { return error_ == 0 ? list_ : nullptr; }
  DWORD Error() const { return list_ ? error_ : ERROR_INVALID_PARAMETER; }

 private:
  std::vector<char> buffer_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
  DWORD error_ = 0;
};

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

// The game gets NUL for its standard handles and inherits no other handle of the launcher:
// neither a script piped into the scripted front end nor a caller's output pipe reaches it.
class WinProcessStarter final : public ProcessStarter {
 public:
  bool Start(const GameStart& start, std::string& reason) override {
    std::wstring program = WideText(start.program);
    const std::wstring name = program.substr(program.find_last_of(L"\\/") + 1);
    // Quoted, or a folder such as "C:\Program Files\..." would make Windows try
    // "C:\Program.exe" first.
    std::wstring commandLine = L"\"" + program + L"\" " + WideText(start.arguments);

    NullDevice null;
    if (null.Handle() == INVALID_HANDLE_VALUE) {
      reason = "the null device could not be opened: " + ErrorText(GetLastError());
      return false;
    }
    InheritOnly inheritance(null.Handle());
    if (!inheritance.List()) {
      reason = ErrorText(inheritance.Error());
      return false;
    }
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof(startup);
    startup.StartupInfo.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    startup.StartupInfo.wShowWindow = SW_SHOWMINIMIZED;
    startup.StartupInfo.hStdInput = null.Handle();
    startup.StartupInfo.hStdOutput = null.Handle();
    startup.StartupInfo.hStdError = null.Handle();
    startup.lpAttributeList = inheritance.List();
    PROCESS_INFORMATION process{};
    // The game runs in ours, which is the game folder, named explicitly only when it is too
    // long to be inherited as it is.
    std::wstring folder(GetCurrentDirectoryW(0, nullptr), L'\0');
    folder.resize(GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
    const bool longFolder = folder.size() >= MAX_PATH;
    if (!WithinMaxPath(program) || (longFolder && !WithinMaxPath(folder))) {
      reason = ErrorText(ERROR_FILENAME_EXCED_RANGE, name);
      return false;
    }
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, EXTENDED_STARTUPINFO_PRESENT,
                        nullptr, longFolder ? folder.c_str() : nullptr, &startup.StartupInfo, &process)) {
      reason = ErrorText(GetLastError(), name);
      return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
  }
};

}  // namespace

std::unique_ptr<ProcessStarter> MakeProcessStarter() { return std::make_unique<WinProcessStarter>(); }

}  // namespace kolv2
