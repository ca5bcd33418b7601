#pragma once

#include <string>
#include <vector>

#include "engine/FileSystem.h"

namespace kolv2 {

// The game folder on a Windows file system, through the wide-character Win32 calls. The file
// system already ignores letter case, so names go to it as they are. Paths are passed with the
// "\\?\" prefix, so a game folder deeper than 260 characters works too. Hidden and system files
// count as absent for every file operation; folders count whatever their attributes.
// A step that meets a file another program holds open without sharing (a scanner, an indexer)
// is tried again for about half a second before it fails. A copy leaves no temporary file
// behind, even when the launcher is killed while it writes.
class WinFileSystem final : public FileSystem {
 public:
  // `gameRoot` is a folder path in UTF-8; a relative one is made full against the current
  // directory once, here. A bare drive such as "C:" means that drive's root.
  explicit WinFileSystem(const std::string& gameRoot);

  bool ExistsAsFile(const RelPath& path) override;
  bool Exists(const RelPath& path) override;
  bool Enumerate(const RelPath& folder, std::string_view extension, std::vector<std::string>& names) override;
  bool Rename(const RelPath& from, const RelPath& to) override;
  bool Remove(const RelPath& path) override;
  bool Copy(const RelPath& from, const RelPath& to) override;
  bool Length(const RelPath& path, std::uint64_t& bytes) override;
  // The game folder, a backslash and the names joined with backslashes, without the "\\?\"
  // prefix. Empty when a name is not usable as one name.
  std::string FullPath(const RelPath& path) override;
  // From the system's error code that the last call ended with.
  FileFailure LastFailure() override;

 private:
  // The long-path form of `path`. False when an element is empty, "." or "..", holds a
  // separator, a drive colon, a wildcard or a character Windows forbids, or is not UTF-8.
  bool LongPath(const RelPath& path, std::wstring& longPath) const;
  // Deletes the launcher's temporary files that an earlier run left in `folder` (a "\\?\"
  // path), once per folder and run.
  void RemoveOwnLeftovers(const std::wstring& folder);

  std::wstring root_;      // full path without a trailing backslash, e.g. L"C:\\Games\\MOHAA"
  std::wstring longRoot_;  // the same with the "\\?\" (or "\\?\UNC\") prefix
  unsigned temporaryCount_ = 0;
  std::vector<std::wstring> sweptFolders_;
  unsigned long lastError_ = 0;
};

// The "\\?\" form of a full path ("\\?\UNC\..." for a share), to which no length limit applies.
std::wstring LongPathOf(const std::wstring& fullPath);

// Renames a file open with DELETE access to `longTarget` (a "\\?\" path) through its handle,
// without replacing anything. False, with the reason in GetLastError, when it fails.
bool RenameOpenFile(void* file, const std::wstring& longTarget);

}  // namespace kolv2
