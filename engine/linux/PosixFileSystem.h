#pragma once

#include <errno.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/FileSystem.h"
#include "engine/linux/NameIndex.h"

namespace kolv2 {

// The calls that move and remove names. Tests replace them to model a file system that
// refuses no-replace renames, or an unlink that fails.
struct PosixNameCalls {
  int (*renameat2)(int, const char*, int, const char*, unsigned) = ::renameat2;
  int (*linkat)(int, const char*, int, const char*, int) = ::linkat;
  int (*unlinkat)(int, const char*, int) = ::unlinkat;
};

// The game folder on a POSIX file system. The game folder is opened once and every name is
// looked up below that descriptor, by its exact name first; only a miss lists the folder, to
// resolve letter case. A folder that may be searched but not listed, and a game folder whose
// path is too long to be named again, therefore still work for exact names.
//
// Every enumeration reads its folder afresh. The names it read, and the names this object
// writes after it, are kept as an index that answers letter-case lookups until the next
// enumeration (every switching sequence begins with one, so an index never outlives its
// sequence) or until the folder's time shows a change by someone else; a rename in a folder
// that this generation listed asks its index without looking at the time, so that a run of
// renames costs one system call each, as renames do. Likewise a kept folder seen under its
// path since the last enumeration is used without looking again, until this object renames
// an entry on its path. Nothing depends on the index for safety: a rename or copy never
// replaces its target because the kernel refuses to, every name the index offers is checked
// on disk, and a name it misses makes the step fail.
class PosixFileSystem : public FileSystem {
 public:
  using NameCalls = PosixNameCalls;

  // At most this many folder descriptors are kept between calls. The sequences open four
  // folders below the game folder (main, main/sound, main/sound/music, main/video; the asset
  // folders are only renamed), so with room to spare every folder stays open across them all, while a caller that
  // wanders through many folders cannot pile up descriptors: past the bound all are closed
  // when the call ends and opened again on demand.
  static constexpr size_t kKeptFolders = 16;

  // The game folder at `root` (empty: "/").
  explicit PosixFileSystem(std::string root, NameCalls calls = NameCalls());
  // The game folder already open as `rootFd` (owned from now on), displayed as `root`. With
  // a negative descriptor there is no game folder: every lookup fails.
  PosixFileSystem(std::string root, int rootFd, NameCalls calls = NameCalls());
  ~PosixFileSystem() override;
  PosixFileSystem(const PosixFileSystem&) = delete;
  PosixFileSystem& operator=(const PosixFileSystem&) = delete;

  bool ExistsAsFile(const RelPath& path) override;
  bool Exists(const RelPath& path) override;
  Presence FilePresence(const RelPath& path) override;
  Presence EntryPresence(const RelPath& path) override;
  bool SameEntry(const RelPath& name, const RelPath& written) override;
  bool Enumerate(const RelPath& folder, std::string_view extension, std::vector<std::string>& names) override;
  bool Rename(const RelPath& from, const RelPath& to) override;
  bool Remove(const RelPath& path) override;
  bool Copy(const RelPath& from, const RelPath& to) override;
  bool Length(const RelPath& path, std::uint64_t& bytes) override;
  std::string FullPath(const RelPath& path) override;
  // From the errno that the last call ended with.
  FileFailure LastFailure() override;

  // How many times a folder was listed; for the benchmark and the tests.
  int Listings() const { return listings_; }
  // How many enumerations were made.
  std::uint64_t Enumerations() const { return enumerations_; }
  // How many times a folder's stat was taken (to see whether it still sits under its path, or
  // whether its time changed); for the tests.
  int FolderStats() const { return folderStats_; }
  // How many folder descriptors are kept open now.
  size_t KeptFolders() const { return folders_.size(); }

 private:
  using FolderKey = std::pair<dev_t, ino_t>;
  struct Index {
    std::uint64_t enumeration = 0;  // the enumeration that read it
    timespec modified{};            // the folder's time when the index was last known current
    bool modifiedPending = false;   // this object changed the folder; adopt its next time
    // The names read, and those this object wrote since. A name removed since stays: every
    // name the index offers is checked on disk before it counts.
    NameIndex names;
  };
  // A folder below the root, kept open while it still sits under its resolved path.
  struct KeptFolder {
    int fd = -1;
    std::string resolved;  // its path below the root as found on disk
    dev_t dev = 0;
    ino_t ino = 0;
    std::uint64_t checkedIn = 0;  // the enumeration since which it was last seen under its path
  };
  // Every public method holds one for its length: descriptors that a call obtained stay open
  // until it ends, and only then is the set of kept folders cut back to its bound.
  class Call {
   public:
    explicit Call(PosixFileSystem& files) : files_(files) { errno = 0; }
    // The errno a call ends with is its failure's cause: taken before the clean-up.
    ~Call() {
      files_.lastErrno_ = errno;
      files_.EndCall();
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

   private:
    PosixFileSystem& files_;
  };
  void EndCall();

  // The descriptor of the folder named by the first `count` names of `path` (every name
  // resolved); -1 when it cannot be opened, with errno telling why (ENOTUNIQ: ambiguous).
  // The descriptor belongs to this object: the caller never closes it, and may use it until
  // the public call that obtained it returns (a kept folder that no longer sits under its
  // path is retired, not closed, until then). After that it may be closed or reused.
  int Folder(const RelPath& path, size_t count);
  int Folder(const RelPath& path) { return Folder(path, path.parts.size()); }
  int ParentFolder(const RelPath& path) { return Folder(path, path.parts.size() - 1); }
  // Drops the kept folders whose path on disk runs through an entry called `moved`, which
  // this object has just renamed.
  void ForgetFoldersThrough(const std::string& moved);
  // The index of the kept folder `dirFd` when a listing of this generation read it and the
  // folder was seen under its path in this generation; nullptr otherwise. No system call.
  Index* ListedIndex(int dirFd);
  // Looks `name` up in the folder `dirFd`: Present with its name on disk and its stat, or
  // Missing (errno tells why), or Ambiguous.
  Presence Find(int dirFd, const std::string& name, std::string& onDisk, struct stat& info);
  // True when `path` names one plain file: sets its folder, its name on disk and its status.
  bool FindPlainFile(const RelPath& path, int& dirFd, std::string& onDisk, struct stat& info);
  // The folder's index, listing it again when it is not current.
  Index* GetIndex(int dirFd);
  Index* ReadIndex(int dirFd, const struct stat& folder, std::vector<std::string>* names, std::string_view extension);
  // The folder's stat, taken at most once per call; `withTime` asks for a modification time
  // taken after this object's last change to the folder.
  bool FolderStat(int dirFd, struct stat& info, bool withTime = true);
  void RememberStat(int dirFd, const struct stat& info);
  void ForgetStat(int dirFd);
  // Keeps an index current after a change this object made in the folder `dirFd`.
  void NoteRemoved(int dirFd);
  void NoteAdded(int dirFd, const std::string& name);
  Index* CurrentIndex(int dirFd);
  bool MoveName(int fromDir, const std::string& from, int toDir, const std::string& to);
  bool CompleteInterruptedMove(int fromDir, const std::string& from, int toDir, const std::string& to);
  kolv2::Presence LookUp(const RelPath& path, bool filesOnly);

  std::string root_;
  int rootFd_ = -1;
  NameCalls calls_;
  std::map<std::string, KeptFolder> folders_;
  std::vector<int> retired_;  // descriptors to close when the call ends
  std::map<FolderKey, Index> indexes_;
  struct CallStat {
    int fd;
    struct stat info;
    bool timeStale;  // this object changed the folder since
  };
  std::vector<CallStat> callStats_;  // folder stats taken during this call
  std::uint64_t enumerations_ = 0;
  int listings_ = 0;
  int lastErrno_ = 0;
  int folderStats_ = 0;
};

}  // namespace kolv2
