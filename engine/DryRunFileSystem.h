#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "FileSystem.h"

namespace kolv2 {

// A file system that changes nothing: it reads through to the real game folder and keeps every
// rename, delete and copy in an overlay that later calls see, so that a whole run plans its
// steps on the folder as the earlier planned steps would leave it. Each planned step is
// reported as one line: "would rename A -> B", "would delete A", "would copy A -> B", with the
// names below the game folder as they are on disk, joined by the platform's separator.
//
// A step fails here where the names forbid it (a missing source, a target or a letter-case
// variant of it that exists, letter-case twins); what only the real step can meet (another
// program's hold, missing rights, a full disk) is not foreseen.
class DryRunFileSystem : public FileSystem {
 public:
  using Reporter = std::function<void(const std::string& line)>;
  DryRunFileSystem(FileSystem& real, char separator, Reporter report)
      : real_(real), separator_(separator), report_(std::move(report)) {}

  Presence FilePresence(const RelPath& path) override;
  Presence EntryPresence(const RelPath& path) override;
  bool SameEntry(const RelPath& name, const RelPath& written) override;
  bool ExistsAsFile(const RelPath& path) override { return FilePresence(path) == Presence::Present; }
  bool Exists(const RelPath& path) override { return EntryPresence(path) == Presence::Present; }
  bool Enumerate(const RelPath& folder, std::string_view extension, std::vector<std::string>& names) override;
  bool Rename(const RelPath& from, const RelPath& to) override;
  bool Remove(const RelPath& path) override;
  bool Copy(const RelPath& from, const RelPath& to) override;
  bool Length(const RelPath& path, std::uint64_t& bytes) override;
  std::string FullPath(const RelPath& path) override;
  FileFailure LastFailure() override { return failure_; }

 private:
  // An entry that the planned steps put into a folder.
  struct Added {
    std::string name;
    bool folder = false;
    RelPath origin;      // the real entry whose contents (and, for a folder, names) it has
    bool moved = false;  // it is that real entry under a new name, not a copy of it
  };
  // The planned changes to one real folder: its real names that are gone, and what came in.
  struct Delta {
    std::set<std::string> hidden;
    std::vector<Added> added;
  };
  // What a name resolves to.
  struct Found {
    Presence presence = Presence::Missing;
    RelPath folder;  // the real folder whose (planned) contents hold it
    RelPath shown;   // its path below the game folder as the plan has it, names as on disk
    std::string name;
    bool added = false;
    bool isFolder = false;
    RelPath origin;  // the real entry whose contents it has
    bool moved = false;
  };

  Found Find(const RelPath& path);
  Found FindIn(const RelPath& realFolder, const RelPath& shownFolder, const std::string& name);
  // How many entries of the planned folder match `name` without regard to letter case;
  // `except` (an entry's name in that folder) is not counted.
  int Variants(const RelPath& realFolder, const std::string& name, const std::string* except);
  // The real folder's entry that matches `name` as the platform finds it, with its letters
  // on disk in `spelled`; whatever the plan did to it.
  Presence RealEntry(const RelPath& realFolder, const std::string& name, std::string& spelled);
  // Takes an entry out of its planned folder.
  void Take(const Found& entry);
  bool Fail(FailureCause cause);
  std::string Shown(const RelPath& path) const;
  static std::string Key(const RelPath& realFolder);

  FileSystem& real_;
  char separator_;
  Reporter report_;
  std::map<std::string, Delta> deltas_;
  FileFailure failure_;
};

}  // namespace kolv2
