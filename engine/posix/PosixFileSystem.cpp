#include "PosixFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace kolv2 {
namespace {

std::string Lower(std::string_view name) {
  std::string lower(name);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// A name that stays one component in this folder.
bool ValidName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

bool EndsWithIgnoringCase(const std::string& name, std::string_view extension) {
  return name.size() >= extension.size() && Lower(name.substr(name.size() - extension.size())) == Lower(extension);
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool RenameNoReplace(int fromDir, const char* from, int toDir, const char* to) {
  if (renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // The file system cannot rename without replacing. A hard link can't replace either, so a
  // file goes by link and unlink; a folder can only replace an empty folder, losing nothing.
  struct stat info {};
  if (fstatat(fromDir, from, &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISDIR(info.st_mode)) {
    if (fstatat(toDir, to, &info, AT_SYMLINK_NOFOLLOW) == 0) {
      errno = EEXIST;
      return false;
    }
    return renameat(fromDir, from, toDir, to) == 0;
  }
  if (linkat(fromDir, from, toDir, to, 0) != 0) return false;
  unlinkat(fromDir, from, 0);
  return true;
}

bool CopyBytes(int in, int out) {
  char buffer[1 << 16];
  while (true) {
    const ssize_t got = read(in, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = write(out, buffer + done, static_cast<size_t>(got - done));
      if (put < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      done += put;
    }
  }
}

}  // namespace

// Closes a descriptor when it goes out of scope.
class PosixFileSystem::Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

PosixFileSystem::PosixFileSystem(std::string root) : root_(std::move(root)) {
  rootFd_ = open(root_.empty() ? "/" : root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

PosixFileSystem::~PosixFileSystem() {
  if (rootFd_ >= 0) close(rootFd_);
}

int PosixFileSystem::OpenFolder(const RelPath& path) {
  if (rootFd_ < 0) return -1;
  int current = dup(rootFd_);
  for (const std::string& part : path.parts) {
    if (current < 0) return -1;
    struct stat info {};
    const std::optional<std::string> found = Find(current, part, &info);
    int next = -1;
    if (found) next = openat(current, found->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int savedErrno = found ? errno : ENOENT;
    close(current);
    errno = savedErrno;
    current = next;
  }
  return current;
}

std::optional<std::string> PosixFileSystem::Find(int dirFd, const std::string& name, struct stat* info) {
  if (!ValidName(name)) {
    errno = EINVAL;
    return std::nullopt;
  }
  if (fstatat(dirFd, name.c_str(), info, 0) == 0) return name;
  if (errno != ENOENT) return std::nullopt;
  const Listing* listing = GetListing(dirFd);
  if (listing == nullptr) return std::nullopt;
  const auto match = listing->byLowerName.find(Lower(name));
  if (match != listing->byLowerName.end()) {
    for (const std::string& candidate : match->second)
      if (fstatat(dirFd, candidate.c_str(), info, 0) == 0) return candidate;
  }
  errno = ENOENT;
  return std::nullopt;
}

bool PosixFileSystem::ListingCurrent(int dirFd) {
  struct stat info {};
  if (fstat(dirFd, &info) != 0) return false;
  const auto it = listingsByFolder_.find({info.st_dev, info.st_ino});
  return it != listingsByFolder_.end() && it->second.valid && SameTime(it->second.modified, info.st_mtim);
}

const PosixFileSystem::Listing* PosixFileSystem::GetListing(int dirFd) {
  struct stat info {};
  if (fstat(dirFd, &info) != 0) return nullptr;
  Listing& listing = listingsByFolder_[{info.st_dev, info.st_ino}];
  if (listing.valid && SameTime(listing.modified, info.st_mtim)) return &listing;
  const int readFd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = readFd >= 0 ? fdopendir(readFd) : nullptr;
  if (dir == nullptr) {
    if (readFd >= 0) close(readFd);
    listingsByFolder_.erase({info.st_dev, info.st_ino});
    return nullptr;
  }
  ++listings_;
  listing = Listing{};
  listing.valid = true;
  listing.modified = info.st_mtim;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    listing.entries.emplace_back(name, entry->d_type);
    listing.byLowerName[Lower(name)].push_back(name);
  }
  closedir(dir);
  return &listing;
}

void PosixFileSystem::NoteChange(int dirFd, bool wasCurrent, const std::string* removed, const std::string* added,
                                 unsigned char addedType) {
  struct stat info {};
  if (fstat(dirFd, &info) != 0) return;
  const auto it = listingsByFolder_.find({info.st_dev, info.st_ino});
  if (it == listingsByFolder_.end()) return;
  if (!wasCurrent) {
    listingsByFolder_.erase(it);
    return;
  }
  Listing& listing = it->second;
  if (removed != nullptr) {
    for (auto entry = listing.entries.begin(); entry != listing.entries.end(); ++entry) {
      if (entry->first == *removed) {
        listing.entries.erase(entry);
        break;
      }
    }
    auto& variants = listing.byLowerName[Lower(*removed)];
    for (auto v = variants.begin(); v != variants.end(); ++v) {
      if (*v == *removed) {
        variants.erase(v);
        break;
      }
    }
  }
  if (added != nullptr) {
    listing.entries.emplace_back(*added, addedType);
    listing.byLowerName[Lower(*added)].push_back(*added);
  }
  listing.modified = info.st_mtim;
}

bool PosixFileSystem::CaseVariantExists(int dirFd, const std::string& name, const std::string& except) {
  struct stat info {};
  if (name != except && fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return true;
  const Listing* listing = GetListing(dirFd);
  if (listing == nullptr) return true;  // cannot tell: refuse rather than risk a clash
  const auto match = listing->byLowerName.find(Lower(name));
  if (match == listing->byLowerName.end()) return false;
  for (const std::string& variant : match->second)
    if (variant != except && fstatat(dirFd, variant.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return true;
  return false;
}

bool PosixFileSystem::ExistsAsFile(const RelPath& path) {
  if (path.parts.empty()) return false;
  Fd dir(OpenFolder(path.Parent()));
  struct stat info {};
  return dir.ok() && Find(dir.get(), path.Leaf(), &info) && S_ISREG(info.st_mode);
}

bool PosixFileSystem::Exists(const RelPath& path) {
  if (path.parts.empty()) return rootFd_ >= 0;
  Fd dir(OpenFolder(path.Parent()));
  struct stat info {};
  return dir.ok() && Find(dir.get(), path.Leaf(), &info) && (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode));
}

bool PosixFileSystem::Enumerate(const RelPath& folder, std::string_view extension, std::vector<std::string>& names) {
  names.clear();
  Fd dir(OpenFolder(folder));
  if (!dir.ok()) return errno == ENOENT;
  const Listing* listing = GetListing(dir.get());
  if (listing == nullptr) return false;
  for (const auto& [name, type] : listing->entries) {
    if (!EndsWithIgnoringCase(name, extension)) continue;
    bool plainFile = type == DT_REG;
    if (type == DT_UNKNOWN || type == DT_LNK) {
      struct stat info {};
      plainFile = fstatat(dir.get(), name.c_str(), &info, 0) == 0 && S_ISREG(info.st_mode);
    }
    if (plainFile) names.push_back(name);
  }
  return true;
}

bool PosixFileSystem::Rename(const RelPath& from, const RelPath& to) {
  if (from.parts.empty() || to.parts.empty() || !ValidName(to.Leaf())) return false;
  Fd fromDir(OpenFolder(from.Parent()));
  if (!fromDir.ok()) return false;
  struct stat info {};
  const std::optional<std::string> fromName = Find(fromDir.get(), from.Leaf(), &info);
  if (!fromName) return false;
  Fd toDir(OpenFolder(to.Parent()));
  if (!toDir.ok()) return false;
  struct stat toInfo {};
  const bool sameFolder = fstat(toDir.get(), &toInfo) == 0 && fstat(fromDir.get(), &info) == 0 &&
                          toInfo.st_dev == info.st_dev && toInfo.st_ino == info.st_ino;
  if (CaseVariantExists(toDir.get(), to.Leaf(), sameFolder ? *fromName : std::string())) return false;
  const bool fromCurrent = ListingCurrent(fromDir.get());
  const bool toCurrent = sameFolder ? fromCurrent : ListingCurrent(toDir.get());
  struct stat moved {};
  fstatat(fromDir.get(), fromName->c_str(), &moved, AT_SYMLINK_NOFOLLOW);
  if (!RenameNoReplace(fromDir.get(), fromName->c_str(), toDir.get(), to.Leaf().c_str())) return false;
  const unsigned char type = S_ISDIR(moved.st_mode) ? DT_DIR : S_ISREG(moved.st_mode) ? DT_REG : DT_UNKNOWN;
  const std::string toName = to.Leaf();
  if (sameFolder) {
    NoteChange(fromDir.get(), fromCurrent, &*fromName, &toName, type);
  } else {
    NoteChange(fromDir.get(), fromCurrent, &*fromName, nullptr, 0);
    NoteChange(toDir.get(), toCurrent, nullptr, &toName, type);
  }
  return true;
}

bool PosixFileSystem::Remove(const RelPath& path) {
  if (path.parts.empty()) return false;
  Fd dir(OpenFolder(path.Parent()));
  struct stat info {};
  if (!dir.ok()) return false;
  const std::optional<std::string> name = Find(dir.get(), path.Leaf(), &info);
  if (!name || !S_ISREG(info.st_mode)) return false;
  const bool current = ListingCurrent(dir.get());
  if (unlinkat(dir.get(), name->c_str(), 0) != 0) return false;
  NoteChange(dir.get(), current, &*name, nullptr, 0);
  return true;
}

bool PosixFileSystem::Copy(const RelPath& from, const RelPath& to) {
  if (from.parts.empty() || to.parts.empty() || !ValidName(to.Leaf())) return false;
  Fd fromDir(OpenFolder(from.Parent()));
  if (!fromDir.ok()) return false;
  struct stat info {};
  const std::optional<std::string> fromName = Find(fromDir.get(), from.Leaf(), &info);
  if (!fromName || !S_ISREG(info.st_mode)) return false;
  Fd source(openat(fromDir.get(), fromName->c_str(), O_RDONLY | O_CLOEXEC));
  Fd toDir(OpenFolder(to.Parent()));
  if (!source.ok() || !toDir.ok()) return false;
  if (CaseVariantExists(toDir.get(), to.Leaf(), std::string())) return false;
  const bool current = ListingCurrent(toDir.get());
  const mode_t mode = info.st_mode & 0777;
  const std::string target = to.Leaf();

  // An unnamed file becomes visible only when it is linked, complete, under its name: a
  // failure or a killed process leaves nothing behind.
  Fd unnamed(openat(toDir.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
  if (unnamed.ok()) {
    if (!CopyBytes(source.get(), unnamed.get()) || fsync(unnamed.get()) != 0) return false;
    const std::string procPath = "/proc/self/fd/" + std::to_string(unnamed.get());
    bool linked = linkat(AT_FDCWD, procPath.c_str(), toDir.get(), target.c_str(), AT_SYMLINK_FOLLOW) == 0;
    if (!linked && errno != EEXIST)
      linked = linkat(unnamed.get(), "", toDir.get(), target.c_str(), AT_EMPTY_PATH) == 0;
    if (linked) NoteChange(toDir.get(), current, nullptr, &target, DT_REG);
    return linked;
  }

  // No unnamed files here: a named temporary file, renamed into place without replacing.
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
    const std::string temporary = ".kolv2-" + std::string(suffix) + ".tmp";
    Fd named(openat(toDir.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (!named.ok()) {
      if (errno == EEXIST) continue;
      return false;
    }
    const bool written = CopyBytes(source.get(), named.get()) && fsync(named.get()) == 0;
    const bool placed = written && RenameNoReplace(toDir.get(), temporary.c_str(), toDir.get(), target.c_str());
    if (!placed) {
      unlinkat(toDir.get(), temporary.c_str(), 0);
      return false;
    }
    NoteChange(toDir.get(), current, nullptr, &target, DT_REG);
    return true;
  }
  return false;
}

bool PosixFileSystem::Length(const RelPath& path, std::uint64_t& bytes) {
  if (path.parts.empty()) return false;
  Fd dir(OpenFolder(path.Parent()));
  struct stat info {};
  if (!dir.ok() || !Find(dir.get(), path.Leaf(), &info) || !S_ISREG(info.st_mode)) return false;
  bytes = static_cast<std::uint64_t>(info.st_size);
  return true;
}

std::string PosixFileSystem::FullPath(const RelPath& path) {
  std::string full = root_;
  RelPath walked;
  for (const std::string& part : path.parts) {
    std::string name = part;
    Fd dir(OpenFolder(walked));
    struct stat info {};
    if (dir.ok()) {
      if (const std::optional<std::string> found = Find(dir.get(), part, &info)) name = *found;
    }
    full += "/" + name;
    walked.parts.push_back(name);
  }
  return full;
}

}  // namespace kolv2
