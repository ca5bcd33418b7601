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
    std::unordered_map<std::string, size_t> indexByName;
    std::unordered_map<std::string, std::vector<std::string>> byLowerName;
  };
  using FolderKey = std::pair<dev_t, ino_t>;
  // A folder below the root, kept open while it still sits under its resolved path.
  struct OpenFolderEntry {
    int fd = -1;
    std::string resolved;  // its path below the root as found on disk
    dev_t dev = 0;
    ino_t ino = 0;
  };

  // The descriptor of the folder at `path` (every name resolved), owned by this object;
  // -1 when it cannot be opened, with errno telling why.
  int Folder(const RelPath& path);
  // The name on disk of `name` in the folder `dirFd`, with its stat; nullopt when none.
  std::optional<std::string> Find(int dirFd, const std::string& name, struct stat* info);
  // The folder's listing, read again only when the folder changed since.
  Listing* GetListing(int dirFd);
  // True when the listing holds `name` in any letter case, other than `except`.
  static bool HasCaseVariant(const Listing& listing, const std::string& name, const std::string& except);
  bool ListingCurrent(int dirFd);
  // Keeps a folder's listing current after a change this object made itself.
  void NoteChange(int dirFd, bool wasCurrent, const std::string* removed, const std::string* added,
                  unsigned char addedType);
  void CloseFolders();

  std::string root_;
  int rootFd_ = -1;
  std::map<std::string, OpenFolderEntry> folders_;
  std::map<FolderKey, Listing> listingsByFolder_;
  int listings_ = 0;
};

}  // namespace kolv2
