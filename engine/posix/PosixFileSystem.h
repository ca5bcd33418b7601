#pragma once

#include <sys/stat.h>

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/FileSystem.h"

namespace kolv2 {

// The game folder on a POSIX file system. Names are looked up without regard to ASCII case:
// the exact name first, then one listing of the folder, which is kept while the folder's
// modification time says it is current, so a sequence over thousands of archives lists the
// folder a constant number of times.
class PosixFileSystem : public FileSystem {
 public:
  explicit PosixFileSystem(std::string root);
  ~PosixFileSystem() override;
  PosixFileSystem(const PosixFileSystem&) = delete;
  PosixFileSystem& operator=(const PosixFileSystem&) = delete;

  bool ExistsAsFile(const RelPath& path) override;
  bool Exists(const RelPath& path) override;
  bool Enumerate(const RelPath& folder, std::string_view extension, std::vector<std::string>& names) override;
  bool Rename(const RelPath& from, const RelPath& to) override;
  bool Remove(const RelPath& path) override;
  bool Copy(const RelPath& from, const RelPath& to) override;
  bool Length(const RelPath& path, std::uint64_t& bytes) override;
  std::string FullPath(const RelPath& path) override;

  // How many times a folder was listed; for the benchmark and the tests.
  int Listings() const { return listings_; }

 private:
  struct Entry {
    std::string name;
    unsigned char type;  // d_type
    bool removed;
  };
  struct Listing {
    bool valid = false;
    timespec modified{};
    std::vector<Entry> entries;  // in listing order; removed ones stay as tombstones
    // Lower-cased name to the entries that carry it, in any letter case.
    std::unordered_map<std::string, std::vector<size_t>> byLowerName;
    size_t removedCount = 0;

    // The entry of exactly this name; nullptr when there is none.
    const Entry* Exact(const std::string& name, const std::string& lower) const;
    void Add(const std::string& name, const std::string& lower, unsigned char type);
    void Drop(const std::string& name, const std::string& lower);
    // Drops the tombstones once they outnumber the living entries, so a launcher that
    // switches a large folder many times keeps its memory flat.
    void Compact();
  };
  using FolderKey = std::pair<dev_t, ino_t>;
  // A folder below the root, kept open while it still sits under its resolved path.
  struct OpenFolderEntry {
    int fd = -1;
    std::string resolved;  // its path below the root as found on disk
    dev_t dev = 0;
    ino_t ino = 0;
  };

  // The descriptor of the folder named by the first `count` names of `path` (every name
  // resolved), owned by this object; -1 when it cannot be opened, with errno telling why.
  int Folder(const RelPath& path, size_t count);
  int Folder(const RelPath& path) { return Folder(path, path.parts.size()); }
  int ParentFolder(const RelPath& path) { return Folder(path, path.parts.size() - 1); }
  // The name on disk of `name` in the folder `dirFd`, with its stat; nullopt when none.
  std::optional<std::string> Find(int dirFd, const std::string& name, struct stat* info);
  // The folder's listing, read again only when the folder changed since.
  Listing* GetListing(int dirFd);
  // True when the listing holds a name that lower-cases to `lower`, other than `except`.
  static bool HasCaseVariant(const Listing& listing, const std::string& lower, const std::string& except);
  bool ListingCurrent(int dirFd);
  // The stat of a folder taken while its path was checked, used until anything changes, so
  // one operation stats its folder once.
  void RememberStat(int dirFd, const struct stat& info);
  bool FolderStat(int dirFd, struct stat& info);
  // Keeps a folder's listing current after a change this object made itself.
  struct Change {
    const std::string* removed = nullptr;
    const std::string* removedLower = nullptr;
    const std::string* added = nullptr;
    const std::string* addedLower = nullptr;
    unsigned char addedType = 0;
  };
  void NoteChange(int dirFd, bool wasCurrent, const Change& change);
  void CloseFolders();

  std::string root_;
  int rootFd_ = -1;
  std::map<std::string, OpenFolderEntry> folders_;
  std::map<FolderKey, Listing> listingsByFolder_;
  int listings_ = 0;
  int statFd_ = -1;
  struct stat stat_ {};
};

}  // namespace kolv2
