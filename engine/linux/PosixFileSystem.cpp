#include "PosixFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "engine/AsciiCase.h"

namespace kolv2 {
namespace {

// A name that stays one component in this folder.
bool ValidName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

bool EndsWithIgnoringCase(std::string_view name, std::string_view extension) {
  return name.size() >= extension.size() && EqualsIgnoringCase(name.substr(name.size() - extension.size()), extension);
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// True when something of that name is in the folder.
bool Taken(int dirFd, const char* name) {
  struct stat info {};
  return fstatat(dirFd, name, &info, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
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

// Closes a descriptor when it goes out of scope.
class Fd {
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

}  // namespace

PosixFileSystem::PosixFileSystem(std::string root, NameCalls calls)
    : PosixFileSystem(root, open(root.empty() ? "/" : root.c_str(), kFolderFlags), calls) {}

PosixFileSystem::PosixFileSystem(std::string root, int rootFd, NameCalls calls)
    : root_(std::move(root)), rootFd_(rootFd), calls_(calls) {}

PosixFileSystem::~PosixFileSystem() {
  for (auto& [key, folder] : folders_) close(folder.fd);
  for (const int fd : retired_) close(fd);
  if (rootFd_ >= 0) close(rootFd_);
}

void PosixFileSystem::EndCall() {
  callStats_.clear();
  for (const int fd : retired_) close(fd);
  retired_.clear();
  if (folders_.size() > kKeptFolders) {
    for (auto& [key, folder] : folders_) close(folder.fd);
    folders_.clear();
  }
}

int PosixFileSystem::Folder(const RelPath& path, size_t count) {
  if (rootFd_ < 0) {
    errno = ENOENT;
    return -1;
  }
  if (count == 0) return rootFd_;
  std::string key;
  for (size_t i = 0; i < count; ++i) (key += path.parts[i]) += '/';

  // A kept folder is used while its resolved path still leads to it: one stat instead of
  // opening every component again, and none once that was seen since the last enumeration
  // (the names a sequence works on were read from that folder then).
  const auto kept = folders_.find(key);
  if (kept != folders_.end()) {
    if (enumerations_ != 0 && kept->second.checkedIn == enumerations_) return kept->second.fd;
    struct stat info {};
    ++folderStats_;
    if (fstatat(rootFd_, kept->second.resolved.c_str(), &info, 0) == 0 && info.st_dev == kept->second.dev &&
        info.st_ino == kept->second.ino) {
      RememberStat(kept->second.fd, info);
      kept->second.checkedIn = enumerations_;
      return kept->second.fd;
    }
    // The call may already hold this descriptor: close it only when the call ends.
    retired_.push_back(kept->second.fd);
    folders_.erase(kept);
  }

  int current = rootFd_;
  std::string resolved;
  for (size_t i = 0; i < count; ++i) {
    std::string found;
    struct stat info {};
    const kolv2::Presence presence = Find(current, path.parts[i], found, info);
    const int next = presence == Presence::Present ? openat(current, found.c_str(), kFolderFlags) : -1;
    const int savedErrno = errno;
    if (current != rootFd_) {
      ForgetStat(current);  // its number may come back in this call for another folder
      close(current);
    }
    if (next < 0) {
      errno = presence == Presence::Ambiguous ? ENOTUNIQ : savedErrno;
      return -1;
    }
    resolved += (resolved.empty() ? "" : "/") + found;
    current = next;
  }
  struct stat info {};
  if (fstat(current, &info) != 0) {
    close(current);
    return -1;
  }
  RememberStat(current, info);
  folders_[key] = KeptFolder{current, resolved, info.st_dev, info.st_ino, enumerations_};
  return current;
}

void PosixFileSystem::ForgetFoldersThrough(const std::string& moved) {
  for (auto it = folders_.begin(); it != folders_.end();) {
    const std::string& path = it->second.resolved;
    bool through = false;
    for (size_t start = 0; start <= path.size() && !through;) {
      size_t end = path.find('/', start);
      if (end == std::string::npos) end = path.size();
      through = path.compare(start, end - start, moved) == 0;
      start = end + 1;
    }
    if (through) {
      retired_.push_back(it->second.fd);  // the call may hold it: closed when the call ends
      it = folders_.erase(it);
    } else {
      ++it;
    }
  }
}

PosixFileSystem::Index* PosixFileSystem::ListedIndex(int dirFd) {
  for (const auto& [key, folder] : folders_) {
    if (folder.fd != dirFd) continue;
    if (folder.checkedIn != enumerations_) return nullptr;
    const auto it = indexes_.find({folder.dev, folder.ino});
    return it != indexes_.end() && it->second.enumeration == enumerations_ ? &it->second : nullptr;
  }
  return nullptr;
}

void PosixFileSystem::RememberStat(int dirFd, const struct stat& info) {
  for (CallStat& known : callStats_) {
    if (known.fd == dirFd) {
      known = CallStat{dirFd, info, false};
      return;
    }
  }
  callStats_.push_back(CallStat{dirFd, info, false});
}

void PosixFileSystem::ForgetStat(int dirFd) {
  callStats_.erase(
      std::remove_if(callStats_.begin(), callStats_.end(), [&](const CallStat& known) { return known.fd == dirFd; }),
      callStats_.end());
}

bool PosixFileSystem::FolderStat(int dirFd, struct stat& info, bool withTime) {
  for (const CallStat& known : callStats_) {
    if (known.fd == dirFd && (!withTime || !known.timeStale)) {
      info = known.info;
      return true;
    }
  }
  ++folderStats_;
  if (fstat(dirFd, &info) != 0) return false;
  RememberStat(dirFd, info);
  return true;
}

kolv2::Presence PosixFileSystem::Find(int dirFd, const std::string& name, std::string& onDisk, struct stat& info) {
  if (!ValidName(name)) {
    errno = EINVAL;
    return Presence::Missing;
  }
  if (fstatat(dirFd, name.c_str(), &info, 0) == 0) {
    onDisk = name;
    return Presence::Present;
  }
  if (errno != ENOENT) return Presence::Missing;
  Index* index = GetIndex(dirFd);
  if (index == nullptr) return Presence::Missing;
  int found = 0;
  index->names.Variants(name, [&](std::string_view variant) {
    struct stat candidate {};
    if (fstatat(dirFd, variant.data(), &candidate, 0) != 0) return;
    if (++found == 1) {
      onDisk = variant;
      info = candidate;
    }
  });
  if (found == 0) {
    errno = ENOENT;
    return Presence::Missing;
  }
  if (found > 1) {
    errno = ENOTUNIQ;
    return Presence::Ambiguous;
  }
  return Presence::Present;
}

PosixFileSystem::Index* PosixFileSystem::GetIndex(int dirFd) {
  struct stat folder {};
  if (!FolderStat(dirFd, folder)) return nullptr;
  const auto it = indexes_.find({folder.st_dev, folder.st_ino});
  if (it != indexes_.end() && it->second.enumeration == enumerations_) {
    Index& index = it->second;
    if (index.modifiedPending) {
      index.modified = folder.st_mtim;
      index.modifiedPending = false;
    }
    if (SameTime(index.modified, folder.st_mtim)) return &index;
  }
  return ReadIndex(dirFd, folder, nullptr, {});
}

// Lists the folder; fills `names` (when given) with the plain files ending in `extension`.
PosixFileSystem::Index* PosixFileSystem::ReadIndex(int dirFd, const struct stat& folder,
                                                   std::vector<std::string>* names, std::string_view extension) {
  const FolderKey key{folder.st_dev, folder.st_ino};
  const int readFd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = readFd >= 0 ? fdopendir(readFd) : nullptr;
  if (dir == nullptr) {
    const int savedErrno = errno;
    if (readFd >= 0) close(readFd);
    indexes_.erase(key);
    errno = savedErrno;
    return nullptr;
  }
  ++listings_;
  Index& index = indexes_[key];
  // The folder's last listing tells about how many names to expect.
  if (names != nullptr) names->reserve(index.names.Size());
  index = Index{};
  index.enumeration = enumerations_;
  index.modified = folder.st_mtim;  // taken before the listing: a change during it shows later
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    index.names.Add(name);  // a listing holds each name once
    if (names == nullptr || !EndsWithIgnoringCase(name, extension)) continue;
    bool plainFile = entry->d_type == DT_REG;
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      struct stat info {};
      plainFile = fstatat(dirFd, entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
    }
    if (plainFile) names->emplace_back(name);
  }
  closedir(dir);
  return &index;
}

// The folder's index when it was current before this object's change, so that the change
// can be applied to it; nullptr otherwise, after dropping a stale one.
PosixFileSystem::Index* PosixFileSystem::CurrentIndex(int dirFd) {
  struct stat folder {};
  if (!FolderStat(dirFd, folder, false)) return nullptr;
  for (CallStat& known : callStats_)
    if (known.fd == dirFd) known.timeStale = true;  // the change gave the folder a new time
  const auto it = indexes_.find({folder.st_dev, folder.st_ino});
  if (it == indexes_.end()) return nullptr;
  Index& index = it->second;
  const bool current =
      index.enumeration == enumerations_ && (index.modifiedPending || SameTime(index.modified, folder.st_mtim));
  if (!current) {
    indexes_.erase(it);
    return nullptr;
  }
  index.modifiedPending = true;
  return &index;
}

// The name stays in the index: every name the index offers is checked on disk before use.
void PosixFileSystem::NoteRemoved(int dirFd) { CurrentIndex(dirFd); }

void PosixFileSystem::NoteAdded(int dirFd, const std::string& name) {
  if (Index* index = CurrentIndex(dirFd)) index->names.AddOnce(name);
}

bool PosixFileSystem::MoveName(int fromDir, const std::string& from, int toDir, const std::string& to) {
  if (calls_.renameat2(fromDir, from.c_str(), toDir, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return CompleteInterruptedMove(fromDir, from, toDir, to);
  if (errno != EINVAL && errno != ENOSYS) return false;
  // The file system cannot rename without replacing. A hard link can't replace either, so a
  // file goes by link and unlink; a folder can only replace an empty folder, losing nothing.
  struct stat info {};
  if (fstatat(fromDir, from.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISDIR(info.st_mode)) {
    if (fstatat(toDir, to.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
      errno = EEXIST;
      return false;
    }
    return renameat(fromDir, from.c_str(), toDir, to.c_str()) == 0;
  }
  if (calls_.linkat(fromDir, from.c_str(), toDir, to.c_str(), 0) != 0) {
    if (errno == EEXIST) return CompleteInterruptedMove(fromDir, from, toDir, to);
    return false;
  }
  if (calls_.unlinkat(fromDir, from.c_str(), 0) == 0) return true;
  // The file would stay under both names: take the new one back and fail.
  const int savedErrno = errno;
  calls_.unlinkat(toDir, to.c_str(), 0);
  errno = savedErrno;
  return false;
}

// `to` exists. When it is the same file as `from` under a second entry (a link-and-unlink
// move was cut short between its two calls), removing `from` finishes that move.
bool PosixFileSystem::CompleteInterruptedMove(int fromDir, const std::string& from, int toDir, const std::string& to) {
  struct stat source {};
  struct stat target {};
  struct stat fromFolder {};
  struct stat toFolder {};
  const bool sameFile = fstatat(fromDir, from.c_str(), &source, AT_SYMLINK_NOFOLLOW) == 0 &&
                        fstatat(toDir, to.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(source.st_mode) &&
                        source.st_dev == target.st_dev && source.st_ino == target.st_ino && source.st_nlink >= 2;
  // On a folder that ignores letter case, two spellings of one name are one entry, not two.
  const bool oneEntry = EqualsIgnoringCase(from, to) && fstat(fromDir, &fromFolder) == 0 &&
                        fstat(toDir, &toFolder) == 0 && fromFolder.st_dev == toFolder.st_dev &&
                        fromFolder.st_ino == toFolder.st_ino;
  if (!sameFile || oneEntry) {
    errno = EEXIST;
    return false;
  }
  return calls_.unlinkat(fromDir, from.c_str(), 0) == 0;
}

kolv2::Presence PosixFileSystem::LookUp(const RelPath& path, bool filesOnly) {
  Call call(*this);
  if (path.parts.empty()) return !filesOnly && rootFd_ >= 0 ? Presence::Present : Presence::Missing;
  const int dir = ParentFolder(path);
  if (dir < 0) return errno == ENOTUNIQ ? Presence::Ambiguous : Presence::Missing;
  std::string name;
  struct stat info {};
  const kolv2::Presence found = Find(dir, path.Leaf(), name, info);
  if (found != Presence::Present) return found;
  const bool counts = S_ISREG(info.st_mode) || (!filesOnly && S_ISDIR(info.st_mode));
  return counts ? Presence::Present : Presence::Missing;
}

bool PosixFileSystem::SameEntry(const RelPath& name, const RelPath& written) {
  Call call(*this);
  if (name.parts.empty() || written.parts.empty()) return false;
  const int nameDir = ParentFolder(name);
  const int writtenDir = ParentFolder(written);
  struct stat nameFolder {};
  struct stat writtenFolder {};
  if (nameDir < 0 || writtenDir < 0 || !FolderStat(nameDir, nameFolder, false) ||
      !FolderStat(writtenDir, writtenFolder, false) || nameFolder.st_dev != writtenFolder.st_dev ||
      nameFolder.st_ino != writtenFolder.st_ino)
    return false;
  std::string nameOnDisk;
  std::string writtenOnDisk;
  struct stat info {};
  if (Find(nameDir, name.Leaf(), nameOnDisk, info) != Presence::Present ||
      Find(writtenDir, written.Leaf(), writtenOnDisk, info) != Presence::Present || nameOnDisk != writtenOnDisk)
    return false;
  // Another variant of the written name would still refuse the write after the delete, and
  // then be taken for that name by the next run.
  Index* index = GetIndex(writtenDir);
  if (index == nullptr) return false;
  bool otherVariant = false;
  index->names.Variants(written.Leaf(), [&](std::string_view variant) {
    if (variant != nameOnDisk) otherVariant |= Taken(writtenDir, variant.data());
  });
  return !otherVariant;
}

kolv2::Presence PosixFileSystem::FilePresence(const RelPath& path) { return LookUp(path, true); }
kolv2::Presence PosixFileSystem::EntryPresence(const RelPath& path) { return LookUp(path, false); }
bool PosixFileSystem::ExistsAsFile(const RelPath& path) { return LookUp(path, true) == Presence::Present; }
bool PosixFileSystem::Exists(const RelPath& path) { return LookUp(path, false) == Presence::Present; }

bool PosixFileSystem::Enumerate(const RelPath& folder, std::string_view extension, std::vector<std::string>& names) {
  Call call(*this);
  names.clear();
  // Every enumeration starts a new generation: no index read before it answers again.
  ++enumerations_;
  const int dir = Folder(folder);
  if (dir < 0) return errno == ENOENT;
  struct stat info {};
  if (!FolderStat(dir, info)) return false;
  if (ReadIndex(dir, info, &names, extension) != nullptr) return true;
  names.clear();
  return false;
}

bool PosixFileSystem::Rename(const RelPath& from, const RelPath& to) {
  Call call(*this);
  if (from.parts.empty() || to.parts.empty() || !ValidName(from.Leaf()) || !ValidName(to.Leaf())) return false;
  const bool sameFolder = std::equal(from.parts.begin(), from.parts.end() - 1, to.parts.begin(), to.parts.end() - 1);
  const int fromDir = ParentFolder(from);
  const int toDir = sameFolder ? fromDir : ParentFolder(to);
  if (fromDir < 0 || toDir < 0) return false;
  const std::string& target = to.parts.back();
  std::string fromName = from.parts.back();

  // A case variant of the target other than the target itself refuses the rename; only the
  // source may share the target's letters (a change of case). The target itself is left to
  // the kernel, which refuses to replace it whatever the index says, as it refuses a source
  // that is gone: neither is asked about first. The listing of this generation answers for
  // the variants without a stat of the folder, and takes the target in the same walk (a name
  // in the index that the rename did not write costs nothing: each is checked on disk).
  Index* toIndex = sameFolder ? ListedIndex(toDir) : nullptr;
  const bool listed = toIndex != nullptr;
  if (!listed) toIndex = GetIndex(toDir);
  if (toIndex == nullptr) return false;  // cannot tell whether a variant exists: refuse
  bool variantTaken = false;
  const auto variants = [&](std::string_view variant) {
    if (variant != target && !(sameFolder && variant == fromName)) variantTaken |= Taken(toDir, variant.data());
  };
  if (listed) {
    toIndex->names.VariantsThenAdd(target, variants);
  } else {
    toIndex->names.Variants(target, variants);
  }
  if (variantTaken) {
    errno = EEXIST;
    return false;
  }

  // The name as given is tried first; only a miss costs a lookup without regard to case.
  bool lookedUp = false;
  if (!MoveName(fromDir, fromName, toDir, target)) {
    if (errno != ENOENT) return false;
    struct stat info {};
    std::string found;
    if (Find(fromDir, fromName, found, info) != Presence::Present || found == fromName) return false;
    fromName = found;
    lookedUp = true;  // the lookup may have read the folder again, without the target
    if (!MoveName(fromDir, fromName, toDir, target)) return false;
  }
  // A kept folder at or below the moved name no longer sits under its path.
  if (!folders_.empty()) ForgetFoldersThrough(fromName);
  if (listed && !lookedUp) {
    toIndex->modifiedPending = true;  // the folder's new time is this object's own change
    return true;
  }
  NoteRemoved(fromDir);
  NoteAdded(toDir, target);
  return true;
}

bool PosixFileSystem::FindPlainFile(const RelPath& path, int& dirFd, std::string& onDisk, struct stat& info) {
  if (path.parts.empty()) return false;
  dirFd = ParentFolder(path);
  if (dirFd < 0) return false;
  return Find(dirFd, path.Leaf(), onDisk, info) == Presence::Present && S_ISREG(info.st_mode);
}

bool PosixFileSystem::Remove(const RelPath& path) {
  Call call(*this);
  int dir = -1;
  std::string name;
  struct stat info {};
  if (!FindPlainFile(path, dir, name, info)) return false;
  if (unlinkat(dir, name.c_str(), 0) != 0) return false;
  NoteRemoved(dir);
  return true;
}

bool PosixFileSystem::Copy(const RelPath& from, const RelPath& to) {
  Call call(*this);
  if (from.parts.empty() || to.parts.empty() || !ValidName(to.Leaf())) return false;
  const int fromDir = ParentFolder(from);
  if (fromDir < 0) return false;
  std::string fromName;
  struct stat info {};
  if (Find(fromDir, from.Leaf(), fromName, info) != Presence::Present || !S_ISREG(info.st_mode)) return false;
  Fd source(openat(fromDir, fromName.c_str(), O_RDONLY | O_CLOEXEC));
  const int toDir = ParentFolder(to);
  if (!source.ok() || toDir < 0) return false;
  const std::string& target = to.parts.back();
  Index* toIndex = GetIndex(toDir);
  bool taken = toIndex == nullptr;
  if (!taken) toIndex->names.Variants(target, [&](std::string_view variant) { taken |= Taken(toDir, variant.data()); });
  if (taken) {
    errno = toIndex == nullptr ? errno : EEXIST;
    return false;
  }
  const mode_t mode = info.st_mode & 0777;

  // An unnamed file becomes visible only when it is linked, complete, under its name: a
  // failure or a killed process leaves nothing behind.
  Fd unnamed(openat(toDir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
  if (unnamed.ok()) {
    if (!CopyBytes(source.get(), unnamed.get()) || fsync(unnamed.get()) != 0) return false;
    const std::string procPath = "/proc/self/fd/" + std::to_string(unnamed.get());
    bool linked = linkat(AT_FDCWD, procPath.c_str(), toDir, target.c_str(), AT_SYMLINK_FOLLOW) == 0;
    if (!linked && errno != EEXIST) linked = linkat(unnamed.get(), "", toDir, target.c_str(), AT_EMPTY_PATH) == 0;
    if (linked) NoteAdded(toDir, target);
    return linked;
  }

  // No unnamed files here: a named temporary file, renamed into place without replacing.
  std::random_device seed;
  std::mt19937 random(seed());
  // Sixteen random names that are all taken mean something else is wrong: the copy fails.
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
    const std::string temporary = ".kolv2-" + std::string(suffix) + ".tmp";
    Fd named(openat(toDir, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (!named.ok()) {
      if (errno == EEXIST) continue;
      return false;
    }
    const bool written = CopyBytes(source.get(), named.get()) && fsync(named.get()) == 0;
    const bool placed = written && MoveName(toDir, temporary, toDir, target);
    if (!placed) {
      unlinkat(toDir, temporary.c_str(), 0);
      return false;
    }
    NoteAdded(toDir, target);
    return true;
  }
  return false;
}

bool PosixFileSystem::Length(const RelPath& path, std::uint64_t& bytes) {
  Call call(*this);
  int dir = -1;
  std::string name;
  struct stat info {};
  if (!FindPlainFile(path, dir, name, info)) return false;
  bytes = static_cast<std::uint64_t>(info.st_size);
  return true;
}

FileFailure PosixFileSystem::LastFailure() {
  switch (lastErrno_) {
    case EEXIST:
    case ENOTEMPTY: return {FailureCause::Taken, {}};
    case EBUSY:
    case ETXTBSY: return {FailureCause::Held, {}};
    case EACCES:
    case EPERM:
    case EROFS: return {FailureCause::Denied, {}};
    case ENOSPC:
    case EDQUOT: return {FailureCause::Full, {}};
    case ENOENT:
    case ENOTDIR: return {FailureCause::Missing, {}};
    case ENOTUNIQ: return {FailureCause::Twins, {}};
    case 0: return {};
    default: return {FailureCause::Unknown, std::strerror(lastErrno_)};
  }
}

std::string PosixFileSystem::FullPath(const RelPath& path) {
  Call call(*this);
  std::string full = root_;
  RelPath walked;
  for (const std::string& part : path.parts) {
    std::string name = part;
    const int dir = Folder(walked);
    std::string found;
    struct stat info {};
    if (dir >= 0 && Find(dir, part, found, info) == Presence::Present) name = found;
    full += "/" + name;
    walked.parts.push_back(name);
  }
  return full;
}

}  // namespace kolv2
