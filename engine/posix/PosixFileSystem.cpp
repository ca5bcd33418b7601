/*
 * Serves the game folder through descriptors. Folder walks path components below the root
 * descriptor and keeps the opened folders, checking each one by device and inode before reusing
 * it. Find tries the exact name first and falls back to a lowercase match in the folder's listing.
 * Listings are keyed by folder identity and are trusted while the folder's modification time is
 * unchanged; NoteChange patches them after this object's own changes so that those changes do not
 * force a reread. Rename and Copy leave an existing target untouched, relying on RENAME_NOREPLACE,
 * linkat, O_EXCL and a check for case variants.
 */
#include "PosixFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>

#include "engine/AsciiCase.h"

namespace kolv2 {
namespace {

// A name that stays one component in this folder.
bool ValidName(const std::string& name) {
  // Rejecting "", ".", "..", slashes and NUL keeps every *at call inside dirFd, on a single entry.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

bool EndsWithIgnoringCase(const std::string& name, std::string_view extension) {
  // Both tails are lowered, so "Intro.BIK" matches ".bik"; an empty extension matches every name.
  return name.size() >= extension.size() &&
         LowerAscii(name.substr(name.size() - extension.size())) == LowerAscii(extension);
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool RenameNoReplace(int fromDir, const char* from, int toDir, const char* to) {
  if (renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0) return true;
  // EINVAL or ENOSYS mean the flag is unsupported. Any other failure, such as EEXIST or ENOENT, is
  // final and its errno is left for the caller.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // The file system cannot rename without replacing. A hard link can't replace either, so a
  // file goes by link and unlink; a folder can only replace an empty folder, losing nothing.
  struct stat info {};
  // A symbolic link is looked at as itself, so it takes the link path below; linkat with flags 0
  // links the symbolic link rather than its target.
  if (fstatat(fromDir, from, &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISDIR(info.st_mode)) {
    // A target of any kind refuses a folder move with EEXIST.
    if (fstatat(toDir, to, &info, AT_SYMLINK_NOFOLLOW) == 0) {
      errno = EEXIST;
      return false;
    }
    return renameat(fromDir, from, toDir, to) == 0;
  }
  if (linkat(fromDir, from, toDir, to, 0) != 0) return false;
  // The unlink's result is not checked: the file already sits under its new name once the link
  // succeeds.
  unlinkat(fromDir, from, 0);
  return true;
}

// Copies in 64 KiB chunks until read reports end of input, retrying on EINTR and resuming short
// writes at the offset where they stopped.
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

// Closes a descriptor when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  // A negative descriptor, such as one from a failed open, is never closed.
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

}  // namespace

PosixFileSystem::PosixFileSystem(std::string root) : root_(std::move(root)) {
  // An empty root opens "/". If the open fails, rootFd_ stays -1 and Folder reports EBADF for
  // every path.
  rootFd_ = open(root_.empty() ? "/" : root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

PosixFileSystem::~PosixFileSystem() {
  CloseFolders();
  if (rootFd_ >= 0) close(rootFd_);
}

void PosixFileSystem::CloseFolders() {
  for (auto& [key, folder] : folders_) close(folder.fd);
  folders_.clear();
}

int PosixFileSystem::Folder(const RelPath& path, size_t count) {
  if (rootFd_ < 0) {
    errno = EBADF;
    return -1;
  }
  // The remembered stat belongs to an earlier lookup, so it is dropped before any new folder is
  // resolved.
  statFd_ = -1;
  if (count == 0) return rootFd_;
  std::string key;
  // The key is built from the names as given, each followed by a slash: {"main","sound"} with a
  // count of 2 gives "main/sound/". Differently cased requests therefore keep separate entries.
  for (size_t i = 0; i < count; ++i) (key += path.parts[i]) += '/';

  // A kept folder is used while its resolved path still leads to it: one stat instead of
  // opening every component again.
  const auto kept = folders_.find(key);
  if (kept != folders_.end()) {
    struct stat info {};
    // The folder is checked again through its on-disk path from the root. It counts only when the
    // device and inode still match those it had when it was opened.
    if (fstatat(rootFd_, kept->second.resolved.c_str(), &info, 0) == 0 && info.st_dev == kept->second.dev &&
        info.st_ino == kept->second.ino) {
      RememberStat(kept->second.fd, info);
      return kept->second.fd;
    }
    // The kept folder was moved or replaced, so it is closed and the path is walked again.
    close(kept->second.fd);
    folders_.erase(kept);
  }

  int current = rootFd_;
  std::string resolved;
  for (size_t i = 0; i < count; ++i) {
    const std::string& part = path.parts[i];
    struct stat info {};
    const std::optional<std::string> found = Find(current, part, &info);
    const int next = found ? openat(current, found->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    // errno is saved before close, which could overwrite it.
    const int savedErrno = errno;
    if (current != rootFd_) close(current);
    if (next < 0) {
      // When Find could not resolve a component the cause is ENOENT, whatever Find set. A failed
      // openat keeps its own cause, for example ENOTDIR for a file.
      errno = found ? savedErrno : ENOENT;
      return -1;
    }
    // Holds the on-disk spelling joined by slashes, for example "Main/Sound", so the check above
    // can stat it from the root.
    resolved += (resolved.empty() ? "" : "/") + *found;
    current = next;
  }
  struct stat info {};
  if (fstat(current, &info) != 0) {
    close(current);
    return -1;
  }
  RememberStat(current, info);
  // Once 16 folders are kept, all of them are closed before the new one is added, so the map stays
  // bounded.
  if (folders_.size() >= 16) CloseFolders();
  folders_[key] = OpenFolderEntry{current, resolved, info.st_dev, info.st_ino};
  return current;
}

std::optional<std::string> PosixFileSystem::Find(int dirFd, const std::string& name, struct stat* info) {
  if (!ValidName(name)) {
    errno = EINVAL;
    return std::nullopt;
  }
  // The stat follows symbolic links. A hit returns the name as given and costs no listing.
  if (fstatat(dirFd, name.c_str(), info, 0) == 0) return name;
  // Only ENOENT goes on to the listing. EACCES or ENOTDIR end the lookup here, which is why a
  // folder that can be searched but not listed still serves exact names.
  if (errno != ENOENT) return std::nullopt;
  const Listing* listing = GetListing(dirFd);
  if (listing == nullptr) return std::nullopt;
  // "MAIN.ini" is looked up as "main.ini". Among entries such as "Main.ini" and "main.INI", the
  // first that still stats on disk wins, so names removed since the listing are skipped.
  const auto match = listing->byLowerName.find(LowerAscii(name));
  if (match != listing->byLowerName.end()) {
    for (const size_t index : match->second) {
      const std::string& candidate = listing->entries[index].name;
      if (fstatat(dirFd, candidate.c_str(), info, 0) == 0) return candidate;
    }
  }
  errno = ENOENT;
  return std::nullopt;
}

// Only one slot exists: the stat of the most recently resolved folder.
void PosixFileSystem::RememberStat(int dirFd, const struct stat& info) {
  statFd_ = dirFd;
  stat_ = info;
}

bool PosixFileSystem::FolderStat(int dirFd, struct stat& info) {
  if (dirFd == statFd_) {
    info = stat_;
    return true;
  }
  return fstat(dirFd, &info) == 0;
}

bool PosixFileSystem::ListingCurrent(int dirFd) {
  struct stat info {};
  if (!FolderStat(dirFd, info)) return false;
  const auto it = listingsByFolder_.find({info.st_dev, info.st_ino});
  // Reports whether a listing can be patched. It never reads the folder.
  return it != listingsByFolder_.end() && it->second.valid && SameTime(it->second.modified, info.st_mtim);
}

// A listing stays valid while the folder's modification time is unchanged. The kernel's
// clock ticks coarsely, so a change by another program in the same tick can go unseen; the
// harm is bounded: a rename or copy still never replaces (the kernel refuses), and a name
// not found fails the step, which the sequence reports.
PosixFileSystem::Listing* PosixFileSystem::GetListing(int dirFd) {
  struct stat info {};
  if (!FolderStat(dirFd, info)) return nullptr;
  // Keying by device and inode lets every descriptor and every spelling of a path that reaches
  // this folder share one listing.
  Listing& listing = listingsByFolder_[{info.st_dev, info.st_ino}];
  if (listing.valid && SameTime(listing.modified, info.st_mtim)) return &listing;
  // fdopendir takes over its descriptor and closedir closes it, so a fresh descriptor for "." is
  // used and dirFd stays with Folder.
  const int readFd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = readFd >= 0 ? fdopendir(readFd) : nullptr;
  if (dir == nullptr) {
    if (readFd >= 0) close(readFd);
    // An unreadable folder loses its old listing, so stale names are never offered.
    listingsByFolder_.erase({info.st_dev, info.st_ino});
    return nullptr;
  }
  ++listings_;
  listing = Listing{};
  listing.valid = true;
  // The time was taken before reading. A change made while the folder is being read therefore
  // shows as a newer time at the next call, and the folder is read again.
  listing.modified = info.st_mtim;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // d_type may be DT_UNKNOWN on some file systems; Enumerate resolves that case with a stat.
    listing.Add(name, LowerAscii(name), entry->d_type);
  }
  closedir(dir);
  return &listing;
}

const PosixFileSystem::Entry* PosixFileSystem::Listing::Exact(const std::string& name, const std::string& lower) const {
  const auto match = byLowerName.find(lower);
  if (match == byLowerName.end()) return nullptr;
  for (const size_t index : match->second)
    if (entries[index].name == name) return &entries[index];
  return nullptr;
}

void PosixFileSystem::Listing::Add(const std::string& name, const std::string& lower, unsigned char type) {
  // Duplicates are not checked; the entry's position is filed under its lowercase key.
  byLowerName[lower].push_back(entries.size());
  entries.push_back(Entry{name, type, false});
}

void PosixFileSystem::Listing::Drop(const std::string& name, const std::string& lower) {
  const auto match = byLowerName.find(lower);
  if (match == byLowerName.end()) return;
  std::vector<size_t>& indices = match->second;
  for (auto index = indices.begin(); index != indices.end(); ++index) {
    if (entries[*index].name == name) {
      // The entry is marked rather than erased, so the positions held by other keys stay valid.
      entries[*index].removed = true;
      ++removedCount;
      indices.erase(index);
      break;
    }
  }
  // An emptied key is erased, so HasCaseVariant sees no variant for those letters.
  if (indices.empty()) byLowerName.erase(match);
  // Compaction needs more than 1024 removed entries that also make up over half: 1500 removed of
  // 2500 compacts, 1500 of 4000 does not.
  if (removedCount > 1024 && removedCount * 2 > entries.size()) Compact();
}

void PosixFileSystem::Listing::Compact() {
  std::vector<Entry> living;
  living.reserve(entries.size() - removedCount);
  for (Entry& entry : entries)
    if (!entry.removed) living.push_back(std::move(entry));
  entries = std::move(living);
  removedCount = 0;
  byLowerName.clear();
  // Positions shift when removed entries are dropped, so every key is rebuilt.
  for (size_t i = 0; i < entries.size(); ++i) byLowerName[LowerAscii(entries[i].name)].push_back(i);
}

void PosixFileSystem::NoteChange(int dirFd, bool wasCurrent, const Change& change) {
  // The folder just changed, so a remembered stat of it no longer holds its time.
  statFd_ = -1;
  struct stat info {};
  if (fstat(dirFd, &info) != 0) return;
  const auto it = listingsByFolder_.find({info.st_dev, info.st_ino});
  if (it == listingsByFolder_.end()) return;
  // A listing that was already stale before the change cannot be patched, so it is dropped and the
  // next lookup reads the folder.
  if (!wasCurrent) {
    listingsByFolder_.erase(it);
    return;
  }
  Listing& listing = it->second;
  if (change.removed != nullptr) listing.Drop(*change.removed, *change.removedLower);
  if (change.added != nullptr) listing.Add(*change.added, *change.addedLower, change.addedType);
  // Adopting the new time keeps the patched listing current. A listing read at time t1 stays valid
  // after this object's rename moves the folder to t2.
  listing.modified = info.st_mtim;
}

// True when some entry with the same lowercase letters has a name other than `except`. An empty
// `except` lets any such entry count.
bool PosixFileSystem::HasCaseVariant(const Listing& listing, const std::string& lower, const std::string& except) {
  const auto match = listing.byLowerName.find(lower);
  if (match == listing.byLowerName.end()) return false;
  for (const size_t index : match->second)
    if (listing.entries[index].name != except) return true;
  return false;
}

bool PosixFileSystem::ExistsAsFile(const RelPath& path) {
  if (path.parts.empty()) return false;
  const int dir = ParentFolder(path);
  struct stat info {};
  // Find follows symbolic links, so a link to a regular file counts as a file.
  return dir >= 0 && Find(dir, path.Leaf(), &info) && S_ISREG(info.st_mode);
}

bool PosixFileSystem::Exists(const RelPath& path) {
  if (path.parts.empty()) return rootFd_ >= 0;
  const int dir = ParentFolder(path);
  struct stat info {};
  return dir >= 0 && Find(dir, path.Leaf(), &info) && (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode));
}

bool PosixFileSystem::Enumerate(const RelPath& folder, std::string_view extension, std::vector<std::string>& names) {
  names.clear();
  const int dir = Folder(folder);
  // A missing folder is an empty result and counts as success; any other failure is reported.
  if (dir < 0) return errno == ENOENT;
  const Listing* listing = GetListing(dir);
  if (listing == nullptr) return false;
  for (const Entry& entry : listing->entries) {
    if (entry.removed || !EndsWithIgnoringCase(entry.name, extension)) continue;
    bool plainFile = entry.type == DT_REG;
    // For DT_LNK the stat follows the link to its target; DT_UNKNOWN comes from file systems that
    // do not report types.
    if (entry.type == DT_UNKNOWN || entry.type == DT_LNK) {
      struct stat info {};
      plainFile = fstatat(dir, entry.name.c_str(), &info, 0) == 0 && S_ISREG(info.st_mode);
    }
    if (plainFile) names.push_back(entry.name);
  }
  return true;
}

bool PosixFileSystem::Rename(const RelPath& from, const RelPath& to) {
  if (from.parts.empty() || to.parts.empty() || !ValidName(from.Leaf()) || !ValidName(to.Leaf())) return false;
  // Compares the folder names as given, letter for letter.
  const bool sameFolder = std::equal(from.parts.begin(), from.parts.end() - 1, to.parts.begin(), to.parts.end() - 1);
  const int fromDir = ParentFolder(from);
  const int toDir = sameFolder ? fromDir : ParentFolder(to);
  if (fromDir < 0 || toDir < 0) return false;
  // The target's listing is always needed to look for case variants. Without it the rename is
  // refused.
  Listing* toListing = GetListing(toDir);
  if (toListing == nullptr) return false;  // cannot tell whether the name is taken: refuse
  // Sampled before the rename, which changes the folder's time. In the same folder it equals the
  // listing just made current.
  const bool fromCurrent = sameFolder || ListingCurrent(fromDir);
  const std::string& target = to.parts.back();
  const std::string targetLower = LowerAscii(target);
  std::string fromName = from.parts.back();
  // If the source and target share lowercase letters in one folder, the move only changes case, so
  // the source's own entry is exempt from the variant check below; the kernel itself refuses an
  // exact name that is taken.
  std::string fromLower = LowerAscii(fromName);
  // Only the source itself may share the target's letters (a change of case).
  if (HasCaseVariant(*toListing, targetLower, sameFolder && fromLower == targetLower ? fromName : std::string()))
    return false;

  // The kind of thing moved, from the listing while it is still current.
  const Listing* fromListing = sameFolder ? toListing : (fromCurrent ? GetListing(fromDir) : nullptr);
  // The type comes from a current listing and only for an exact name; otherwise it is DT_UNKNOWN.
  const auto typeOf = [&]() -> unsigned char {
    const Entry* entry = fromListing != nullptr ? fromListing->Exact(fromName, fromLower) : nullptr;
    return entry != nullptr ? entry->type : static_cast<unsigned char>(DT_UNKNOWN);
  };

  // The name as given is tried first; only a miss costs a lookup without regard to case.
  unsigned char type = typeOf();
  if (!RenameNoReplace(fromDir, fromName.c_str(), toDir, target.c_str())) {
    // Only a source missing under its given spelling is retried; EEXIST and other failures stay
    // final.
    if (errno != ENOENT) return false;
    struct stat info {};
    const std::optional<std::string> found = Find(fromDir, fromName, &info);
    // If the case-insensitive search yields the name already tried, a retry would fail the same
    // way.
    if (!found || *found == fromName) return false;
    // fromLower still fits, because the match has the same lowercase letters.
    fromName = *found;
    type = typeOf();
    if (!RenameNoReplace(fromDir, fromName.c_str(), toDir, target.c_str())) return false;
  }
  Change change{&fromName, &fromLower, nullptr, nullptr, 0};
  if (sameFolder) {
    change.added = &target;
    change.addedLower = &targetLower;
    change.addedType = type;
    NoteChange(fromDir, fromCurrent, change);
  } else {
    NoteChange(fromDir, fromCurrent, change);
    // The target's listing was read or confirmed current at the start of this call, so it is
    // patched.
    NoteChange(toDir, true, Change{nullptr, nullptr, &target, &targetLower, type});
  }
  return true;
}

bool PosixFileSystem::Remove(const RelPath& path) {
  if (path.parts.empty()) return false;
  const int dir = ParentFolder(path);
  struct stat info {};
  if (dir < 0) return false;
  const std::optional<std::string> name = Find(dir, path.Leaf(), &info);
  // Only regular files are removed; after a link is followed, unlinkat removes the name itself.
  if (!name || !S_ISREG(info.st_mode)) return false;
  // Sampled before unlinking, which changes the folder's time.
  const bool current = ListingCurrent(dir);
  if (unlinkat(dir, name->c_str(), 0) != 0) return false;
  const std::string lower = LowerAscii(*name);
  NoteChange(dir, current, Change{&*name, &lower, nullptr, nullptr, 0});
  return true;
}

bool PosixFileSystem::Copy(const RelPath& from, const RelPath& to) {
  if (from.parts.empty() || to.parts.empty() || !ValidName(to.Leaf())) return false;
  const int fromDir = ParentFolder(from);
  if (fromDir < 0) return false;
  struct stat info {};
  const std::optional<std::string> fromName = Find(fromDir, from.Leaf(), &info);
  if (!fromName || !S_ISREG(info.st_mode)) return false;
  Fd source(openat(fromDir, fromName->c_str(), O_RDONLY | O_CLOEXEC));
  const int toDir = ParentFolder(to);
  if (!source.ok() || toDir < 0) return false;
  const Listing* toListing = GetListing(toDir);
  const std::string& target = to.parts.back();
  const std::string targetLower = LowerAscii(target);
  // Any entry with the same letters refuses the copy, including one with the exact name.
  if (toListing == nullptr || HasCaseVariant(*toListing, targetLower, std::string())) return false;
  const Change added{nullptr, nullptr, &target, &targetLower, DT_REG};
  // The source's permission bits are reused, subject to the process umask.
  const mode_t mode = info.st_mode & 0777;

  // An unnamed file becomes visible only when it is linked, complete, under its name: a
  // failure or a killed process leaves nothing behind.
  Fd unnamed(openat(toDir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
  // If an unnamed file cannot be opened here, the named temporary path below is used instead.
  if (unnamed.ok()) {
    if (!CopyBytes(source.get(), unnamed.get()) || fsync(unnamed.get()) != 0) return false;
    const std::string procPath = "/proc/self/fd/" + std::to_string(unnamed.get());
    bool linked = linkat(AT_FDCWD, procPath.c_str(), toDir, target.c_str(), AT_SYMLINK_FOLLOW) == 0;
    // Linking through /proc needs /proc to be mounted. AT_EMPTY_PATH is tried next, but not after
    // EEXIST, which means the target is taken.
    if (!linked && errno != EEXIST) linked = linkat(unnamed.get(), "", toDir, target.c_str(), AT_EMPTY_PATH) == 0;
    if (linked) NoteChange(toDir, true, added);
    return linked;
  }

  // No unnamed files here: a named temporary file, renamed into place without replacing.
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[16];
    // Eight hex digits, as in ".kolv2-1a2b3c4d.tmp"; a name that is taken costs one more of the 16
    // attempts.
    std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
    const std::string temporary = ".kolv2-" + std::string(suffix) + ".tmp";
    Fd named(openat(toDir, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (!named.ok()) {
      if (errno == EEXIST) continue;
      return false;
    }
    const bool written = CopyBytes(source.get(), named.get()) && fsync(named.get()) == 0;
    // The rename stays inside one folder and leaves any target that appeared meanwhile untouched.
    const bool placed = written && RenameNoReplace(toDir, temporary.c_str(), toDir, target.c_str());
    if (!placed) {
      // On a failed write or rename, the temporary name is removed.
      unlinkat(toDir, temporary.c_str(), 0);
      return false;
    }
    NoteChange(toDir, true, added);
    return true;
  }
  // All 16 random names were taken.
  return false;
}

bool PosixFileSystem::Length(const RelPath& path, std::uint64_t& bytes) {
  if (path.parts.empty()) return false;
  const int dir = ParentFolder(path);
  struct stat info {};
  if (dir < 0 || !Find(dir, path.Leaf(), &info) || !S_ISREG(info.st_mode)) return false;
  // The stat followed any link, so the length is that of the target file.
  bytes = static_cast<std::uint64_t>(info.st_size);
  return true;
}

std::string PosixFileSystem::FullPath(const RelPath& path) {
  std::string full = root_;
  RelPath walked;
  for (const std::string& part : path.parts) {
    // Each component takes its on-disk spelling when found. A component that cannot be resolved
    // keeps the spelling given, so a file not yet written still gets a full path.
    std::string name = part;
    // walked holds on-disk names, so the Folder keys use the disk's spelling. A root of "/g" and
    // the parts {"main","x.ini"} may give "/g/Main/X.ini".
    const int dir = Folder(walked);
    struct stat info {};
    if (dir >= 0) {
      if (const std::optional<std::string> found = Find(dir, part, &info)) name = *found;
    }
    full += "/" + name;
    walked.parts.push_back(name);
  }
  return full;
}

}  // namespace kolv2
