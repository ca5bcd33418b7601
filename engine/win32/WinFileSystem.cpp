#include "engine/win32/WinFileSystem.h"

#include <windows.h>

#include <memory>
#include <string_view>
#include <vector>

#include "engine/win32/BusyRetry.h"
#include "engine/win32/WinText.h"

namespace kolv2 {
namespace {

constexpr std::wstring_view kLongPrefix = L"\\\\?\\";
constexpr std::wstring_view kLongUncPrefix = L"\\\\?\\UNC\\";

bool IsPlainFile(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) == 0;
}

bool IsFolder(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A folder or a plain file: what the launcher treats as present.
bool IsPresent(DWORD attributes) { return IsFolder(attributes) || IsPlainFile(attributes); }

DWORD AttributesOf(const std::wstring& path) { return GetFileAttributesW(path.c_str()); }

// True when `name` can only ever denote one entry of its folder: no way up, no separator, no
// drive or stream colon, no wildcard that FindFirstFileExW would expand.
bool IsOneName(std::wstring_view name) {
  if (name.empty() || name == L"." || name == L"..") return false;
  for (wchar_t c : name) {
    if (c < 0x20) return false;
    switch (c) {
      case L'\\':
      case L'/':
      case L':':
      case L'*':
      case L'?':
      case L'"':
      case L'<':
      case L'>':
      case L'|': return false;
      default: break;
    }
  }
  return true;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EndsWithIgnoringCase(std::string_view name, std::string_view extension) {
  if (name.size() < extension.size()) return false;
  const std::string_view tail = name.substr(name.size() - extension.size());
  for (size_t i = 0; i < tail.size(); ++i) {
    if (AsciiLower(tail[i]) != AsciiLower(extension[i])) return false;
  }
  return true;
}

bool IsHeldByAnother(unsigned long error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION; }

// Runs a Win32 call that answers TRUE or FALSE (with the reason in GetLastError) until it
// succeeds, fails for another reason than a hold by another program, or the retry's time is
// spent. The last error stays set for the caller.
template <class Call>
bool TryWhileHeld(Call call) {
  const unsigned long error = RetryWhileBusy(
      [&call]() -> unsigned long {
        if (call()) return 0;
        const DWORD reason = GetLastError();
        return reason != 0 ? reason : ERROR_GEN_FAILURE;
      },
      IsHeldByAnother, [](unsigned milliseconds) { Sleep(milliseconds); });
  SetLastError(error);
  return error == 0;
}

// The launcher's temporary copies: "~kolv2-" digits "-" digits ".tmp".
bool IsOwnTemporaryName(std::wstring_view name) {
  constexpr std::wstring_view kStart = L"~kolv2-";
  constexpr std::wstring_view kEnd = L".tmp";
  if (name.size() <= kStart.size() + kEnd.size() || name.substr(0, kStart.size()) != kStart ||
      name.substr(name.size() - kEnd.size()) != kEnd) {
    return false;
  }
  const std::wstring_view middle = name.substr(kStart.size(), name.size() - kStart.size() - kEnd.size());
  const size_t dash = middle.find(L'-');
  if (dash == std::wstring_view::npos || dash == 0 || dash + 1 == middle.size()) return false;
  for (size_t i = 0; i < middle.size(); ++i) {
    if (i != dash && (middle[i] < L'0' || middle[i] > L'9')) return false;
  }
  return true;
}

// The NT form of a "\\?\" path, which the rename of an open handle takes.
std::wstring NtPath(const std::wstring& longPath) {
  std::wstring nt = longPath;
  if (nt.compare(0, kLongPrefix.size(), kLongPrefix) == 0) nt[1] = L'?';
  return nt;
}

// Sets or clears the delete-on-close mark of an open file.
bool MarkForDeletion(HANDLE file, bool deleted) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = deleted ? TRUE : FALSE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

struct FindCloser {
  void operator()(HANDLE handle) const { FindClose(handle); }
};
using UniqueFind = std::unique_ptr<void, FindCloser>;

// Writes all of `size` bytes.
bool WriteAll(HANDLE file, const char* data, DWORD size) {
  while (size > 0) {
    DWORD written = 0;
    if (!WriteFile(file, data, size, &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

bool CopyContents(HANDLE from, HANDLE to) {
  constexpr DWORD kChunk = 1 << 20;
  std::vector<char> buffer(kChunk);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(from, buffer.data(), kChunk, &got, nullptr)) return false;
    if (got == 0) return true;
    if (!WriteAll(to, buffer.data(), got)) return false;
  }
}

// Keeps the error code that a call of the file system ends with, for LastFailure: taken when
// the call returns, after its handles are closed (a successful close keeps the code).
class ErrorNote {
 public:
  explicit ErrorNote(unsigned long& kept) : kept_(kept) { SetLastError(0); }
  ~ErrorNote() { kept_ = GetLastError(); }
  ErrorNote(const ErrorNote&) = delete;
  ErrorNote& operator=(const ErrorNote&) = delete;

 private:
  unsigned long& kept_;
};

// A target that exists refuses the step, as the system's own no-replace calls would.
bool Taken() {
  SetLastError(ERROR_ALREADY_EXISTS);
  return false;
}

}  // namespace

bool RenameOpenFile(void* file, const std::wstring& longTarget) {
  const std::wstring name = NtPath(longTarget);
  const size_t bytes = sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(bytes, 0);
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = FALSE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
  std::copy(name.begin(), name.end(), rename->FileName);
  return SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(bytes)) != 0;
}

std::wstring LongPathOf(const std::wstring& fullPath) {
  if (fullPath.compare(0, kLongPrefix.size(), kLongPrefix) == 0) return fullPath;
  if (fullPath.compare(0, 2, L"\\\\") == 0) return std::wstring(kLongUncPrefix) + fullPath.substr(2);
  return std::wstring(kLongPrefix) + fullPath;
}

WinFileSystem::WinFileSystem(const std::string& gameRoot) {
  std::wstring given = WideText(gameRoot);
  if (given.empty()) given = L".";
  // "C:" alone would mean the current folder of drive C, not its root.
  if (given.size() == 2 && given[1] == L':') given += L'\\';

  const DWORD needed = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
  if (needed > 0) {
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(given.c_str(), needed, full.data(), nullptr);
    if (length > 0 && length < needed) {
      full.resize(length);
      given = full;
    }
  }
  while (given.size() > 1 && given.back() == L'\\') given.pop_back();
  root_ = given;

  longRoot_ = LongPathOf(root_);
}

bool WinFileSystem::LongPath(const RelPath& path, std::wstring& longPath) const {
  longPath = longRoot_;
  // The game folder itself: a trailing backslash keeps "\\?\C:" from naming the volume.
  if (path.parts.empty()) {
    longPath += L'\\';
    return true;
  }
  std::wstring name;
  for (const std::string& part : path.parts) {
    if (part.find('\0') != std::string::npos || !WideFromUtf8(part, name) || !IsOneName(name)) {
      return false;
    }
    longPath += L'\\';
    longPath += name;
  }
  return true;
}

bool WinFileSystem::ExistsAsFile(const RelPath& path) {
  std::wstring wide;
  return LongPath(path, wide) && IsPlainFile(AttributesOf(wide));
}

bool WinFileSystem::Exists(const RelPath& path) {
  std::wstring wide;
  return LongPath(path, wide) && IsPresent(AttributesOf(wide));
}

bool WinFileSystem::Enumerate(const RelPath& folder, std::string_view extension, std::vector<std::string>& names) {
  ErrorNote note(lastError_);
  names.clear();
  std::wstring wide;
  if (!LongPath(folder, wide)) return false;
  const std::wstring folderPath = wide;
  if (wide.back() != L'\\') wide += L'\\';
  // Every entry, filtered here: a pattern such as "*.pk3" would also match on 8.3 short names.
  wide += L'*';

  WIN32_FIND_DATAW entry;
  UniqueFind find(FindFirstFileExW(wide.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0));
  if (find.get() == INVALID_HANDLE_VALUE) {
    find.release();
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return true;  // a folder without entries
    if (error == ERROR_PATH_NOT_FOUND && AttributesOf(folderPath) == INVALID_FILE_ATTRIBUTES) {
      return true;  // the folder is missing
    }
    return false;
  }

  std::string name;
  do {
    if (!IsPlainFile(entry.dwFileAttributes)) continue;
    // A name that is not valid UTF-16 could not be named again after conversion.
    if (!Utf8FromWide(entry.cFileName, name)) continue;
    if (EndsWithIgnoringCase(name, extension)) names.push_back(name);
  } while (FindNextFileW(find.get(), &entry));

  if (GetLastError() != ERROR_NO_MORE_FILES) {
    names.clear();
    return false;
  }
  return true;
}

bool WinFileSystem::Rename(const RelPath& from, const RelPath& to) {
  ErrorNote note(lastError_);
  std::wstring source;
  std::wstring target;
  if (!LongPath(from, source) || !LongPath(to, target)) return false;
  // The one query that MoveFileExW cannot make: a hidden or system file counts as missing.
  const DWORD sourceAttributes = AttributesOf(source);
  if (!IsPresent(sourceAttributes)) {
    if (sourceAttributes != INVALID_FILE_ATTRIBUTES) SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  // Without the replace flag MoveFileExW fails on a taken target by itself, with the reason in
  // GetLastError. It would take only a target that differs from the source in letter case
  // alone: Windows renames "a.pk3" to "A.pk3" in place. Such a name counts as taken.
  if (CompareStringOrdinal(source.c_str(), -1, target.c_str(), -1, TRUE) == CSTR_EQUAL &&
      AttributesOf(target) != INVALID_FILE_ATTRIBUTES)
    return Taken();
  return TryWhileHeld([&] { return MoveFileExW(source.c_str(), target.c_str(), 0); });
}

bool WinFileSystem::Remove(const RelPath& path) {
  ErrorNote note(lastError_);
  std::wstring wide;
  if (!LongPath(path, wide) || !IsPlainFile(AttributesOf(wide))) return false;
  return TryWhileHeld([&] { return DeleteFileW(wide.c_str()); });
}

bool WinFileSystem::Copy(const RelPath& from, const RelPath& to) {
  ErrorNote note(lastError_);
  std::wstring source;
  std::wstring target;
  if (!LongPath(from, source) || !LongPath(to, target)) return false;
  if (!IsPlainFile(AttributesOf(source))) return false;
  if (AttributesOf(target) != INVALID_FILE_ATTRIBUTES) return Taken();

  HANDLE opened = INVALID_HANDLE_VALUE;
  TryWhileHeld([&] {
    opened = CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    return opened != INVALID_HANDLE_VALUE;
  });
  if (opened == INVALID_HANDLE_VALUE) return false;
  UniqueHandle input(opened);

  // The copy is written beside the target under a name no sequence looks at, marked for
  // deletion while it is incomplete: a launcher killed midway leaves nothing, because the
  // system deletes the file when the handle closes. Complete, it loses the mark and is
  // renamed into place through the same handle, so the target's name never shows a partial
  // file and no other program can take the temporary file away in between.
  const std::wstring folder = target.substr(0, target.rfind(L'\\'));
  RemoveOwnLeftovers(folder);
  std::wstring temporary;
  HANDLE created = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && created == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = folder + L"\\~kolv2-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(++temporaryCount_) + L".tmp";
    created =
        CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  if (created == INVALID_HANDLE_VALUE) return false;
  UniqueHandle output(created);
  // Without the mark (a file system that refuses it) the copy goes on; a leftover is then
  // removed by the next copy into this folder.
  const bool marked = MarkForDeletion(output.get(), true);

  const bool written = CopyContents(input.get(), output.get()) && FlushFileBuffers(output.get());
  input.reset();
  if (written && (!marked || MarkForDeletion(output.get(), false)) &&
      TryWhileHeld([&] { return RenameOpenFile(output.get(), target); })) {
    return true;
  }
  if (!MarkForDeletion(output.get(), true)) {
    output.reset();
    DeleteFileW(temporary.c_str());
  }
  return false;
}

void WinFileSystem::RemoveOwnLeftovers(const std::wstring& folder) {
  for (const std::wstring& done : sweptFolders_) {
    if (CompareStringOrdinal(done.c_str(), -1, folder.c_str(), -1, TRUE) == CSTR_EQUAL) return;
  }
  sweptFolders_.push_back(folder);
  WIN32_FIND_DATAW entry;
  UniqueFind find(FindFirstFileExW((folder + L"\\~kolv2-*.tmp").c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                   nullptr, 0));
  if (find.get() == INVALID_HANDLE_VALUE) {
    find.release();
    return;
  }
  do {
    // A copy that another launcher is still writing is open without sharing: its delete
    // fails and it stays.
    if (IsPlainFile(entry.dwFileAttributes) && IsOwnTemporaryName(entry.cFileName)) {
      DeleteFileW((folder + L"\\" + entry.cFileName).c_str());
    }
  } while (FindNextFileW(find.get(), &entry));
}

bool WinFileSystem::Length(const RelPath& path, std::uint64_t& bytes) {
  ErrorNote note(lastError_);
  std::wstring wide;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!LongPath(path, wide) || !GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data) ||
      !IsPlainFile(data.dwFileAttributes)) {
    return false;
  }
  bytes = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return true;
}

FileFailure WinFileSystem::LastFailure() {
  switch (lastError_) {
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
    case ERROR_DIR_NOT_EMPTY: return {FailureCause::Taken, {}};
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE: return {FailureCause::Held, {}};
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_PRIVILEGE_NOT_HELD: return {FailureCause::Denied, {}};
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return {FailureCause::Full, {}};
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return {FailureCause::Missing, {}};
    case 0: return {};
    default: break;
  }
  wchar_t* text = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, static_cast<DWORD>(lastError_), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring words = length > 0 && text != nullptr ? std::wstring(text, length) : std::wstring();
  if (text != nullptr) LocalFree(text);
  // The system's sentence without its full stop and line end, as one line of the box.
  while (!words.empty() &&
         (words.back() == L'\r' || words.back() == L'\n' || words.back() == L'.' || words.back() == L' '))
    words.pop_back();
  if (words.empty()) words = L"error " + std::to_wstring(lastError_);
  return {FailureCause::Unknown, Utf8Text(words)};
}

std::string WinFileSystem::FullPath(const RelPath& path) {
  std::wstring unused;
  if (!LongPath(path, unused)) return std::string();
  std::string full = Utf8Text(root_);
  for (const std::string& part : path.parts) {
    full += '\\';
    full += part;
  }
  return full;
}

}  // namespace kolv2
