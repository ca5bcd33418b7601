#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "AsciiCase.h"

namespace kolv2 {

// A path below the game folder, one name per element. An element is always used as one
// whole name: whatever characters it holds, it never splits into several components, and
// an element that could leave its folder ("", ".", "..", or one holding a separator of the
// platform) makes the operation fail.
struct RelPath {
  std::vector<std::string> parts;

  RelPath() = default;
  RelPath(std::initializer_list<std::string> names) : parts(names) {}
  explicit RelPath(std::vector<std::string> names) : parts(std::move(names)) {}

  // This path with one more name at its end.
  RelPath Child(std::string name) const {
    RelPath result;
    result.parts.reserve(parts.size() + 1);
    result.parts.assign(parts.begin(), parts.end());
    result.parts.push_back(std::move(name));
    return result;
  }
  std::string Leaf() const { return parts.empty() ? std::string() : parts.back(); }
  RelPath Parent() const {
    RelPath result = *this;
    if (!result.parts.empty()) result.parts.pop_back();
    return result;
  }
};

// What an existence test found. Ambiguous: no name matches exactly, but several names that
// differ only in letter case do; the test cannot be answered and the step it guards fails.
enum class Presence { Missing, Present, Ambiguous };

// Why a file operation failed, in the terms the player is told.
enum class FailureCause {
  Unknown,  // the system gave no reason that fits one below; `detail` may hold its words
  Taken,    // the target name, or a name differing from it only in letter case, exists
  Held,     // another program has the file open
  Denied,   // no permission, or a read-only file system
  Full,     // the disk (or the user's quota) is full
  Missing,  // the file or a folder on its path does not exist
  Twins,    // several names that differ only in letter case match, none exactly
};

struct FileFailure {
  FailureCause cause = FailureCause::Unknown;
  std::string detail;  // the system's own words, where the cause is Unknown
};

// The file operations that the switching sequences make in the game folder. Every lookup
// ignores ASCII letter case: the exact name wins where it exists, and a name that several
// variants match, none exactly, is ambiguous, which every operation treats as a failure
// (touching none of them). A name that an operation writes takes exactly the letters given.
// No method throws.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // ExistsAsFile and Exists, telling an ambiguous name apart from a missing one. A file
  // system that cannot hold case variants of one name never answers Ambiguous.
  virtual Presence FilePresence(const RelPath& path) {
    return ExistsAsFile(path) ? Presence::Present : Presence::Missing;
  }
  virtual Presence EntryPresence(const RelPath& path) { return Exists(path) ? Presence::Present : Presence::Missing; }

  // True when `name` exists and is the very entry that `written` names, so that deleting it
  // frees that name: no other entry differs from `written` only in letter case. A file system
  // that ignores letter case answers from the spelling alone.
  virtual bool SameEntry(const RelPath& name, const RelPath& written) {
    if (name.parts.size() != written.parts.size()) return false;
    for (size_t i = 0; i < name.parts.size(); ++i)
      if (!EqualsIgnoringCase(name.parts[i], written.parts[i])) return false;
    return true;
  }

  // True when a plain file of that name exists. Folders, and on Windows hidden or system
  // files, do not count. A path that cannot be read answers false.
  virtual bool ExistsAsFile(const RelPath& path) = 0;

  // True when a folder or a plain file of that name exists.
  virtual bool Exists(const RelPath& path) = 0;

  // Fills `names` with the plain files in `folder` whose names end in `extension` (such as
  // ".pk3", compared without regard to case), in the order the file system reports them;
  // folders are never returned. A missing folder gives an empty list and succeeds. Returns
  // false, with `names` empty, when the folder cannot be read.
  virtual bool Enumerate(const RelPath& folder, std::string_view extension, std::vector<std::string>& names) = 0;

  // Renames a file or folder. Fails, changing nothing, when `from` is missing, when `to` or a
  // name differing from it only in letter case exists, or when the file system refuses. It
  // never replaces anything. When `to` already is the same file as `from` under a second
  // name (a move interrupted half-way), the move is completed by removing `from`.
  virtual bool Rename(const RelPath& from, const RelPath& to) = 0;

  // Deletes one plain file. Fails when it is missing, is a folder, or cannot be deleted.
  virtual bool Remove(const RelPath& path) = 0;

  // Copies one plain file. Fails when the source is missing or unreadable, when the target
  // (or a case variant of it) exists, or when writing fails. The copy appears under its name
  // only when it is complete: a failed or interrupted copy leaves no partial file under the
  // target's name, and a failed one leaves no temporary file behind.
  virtual bool Copy(const RelPath& from, const RelPath& to) = 0;

  // Sets `bytes` to the size of a plain file. Fails when it is missing or not a plain file.
  virtual bool Length(const RelPath& path, std::uint64_t& bytes) = 0;

  // The platform spelling of a path below the game folder, resolved without regard to case
  // where it exists: the game folder, the separator, the names. For display and for starting
  // programs; never used to look anything up again.
  virtual std::string FullPath(const RelPath& path) = 0;

  // Why the last call that returned false failed. Valid only until the next call.
  virtual FileFailure LastFailure() { return {}; }
};

}  // namespace kolv2
