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
  struct Listing {
    bool valid = false;
    timespec modified{};
    std::vector<std::pair<std::string, unsigned char>> entries;  // name, d_type, in listing order
    std::unordered_map<std::string, std::vector<std::string>> byLowerName;
  };
  using FolderKey = std::pair<dev_t, ino_t>;

  class Fd;
  // Opens the folder at `path` (every name resolved); -1 when it cannot; errno tells why.
  int OpenFolder(const RelPath& path);
  // The name on disk of `name` in the folder `dirFd`, with its stat; nullopt when none.
  std::optional<std::string> Find(int dirFd, const std::string& name, struct stat* info);
  // The folder's listing, read again only when the folder changed since.
  const Listing* GetListing(int dirFd);
  // True when a name differing from `name` only in case (or equal to it) exists in the folder,
  // other than `except`.
  bool CaseVariantExists(int dirFd, const std::string& name, const std::string& except);
  // Keeps a folder's listing current after a change this object made itself.
  bool ListingCurrent(int dirFd);
  void NoteChange(int dirFd, bool wasCurrent, const std::string* removed, const std::string* added,
                  unsigned char addedType);

  std::string root_;
  int rootFd_ = -1;
  std::map<FolderKey, Listing> listingsByFolder_;
  int listings_ = 0;
};

}  // namespace kolv2
