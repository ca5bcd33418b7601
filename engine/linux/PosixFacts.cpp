#include <fcntl.h>
#include <limits.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "PosixFileSystem.h"
#include "engine/CommandLine.h"
#include "engine/Platform.h"

namespace kolv2 {

namespace {

// The current directory's full path; false when it has none (it was removed) or it cannot
// be read.
bool NameCurrentDirectory(std::string& directory) {
  std::vector<char> buffer(PATH_MAX + 1);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return false;
    buffer.resize(buffer.size() * 2);
  }
  directory = buffer.data();
  if (directory.empty() || directory[0] != '/') return false;  // "(unreachable)/..." and the like
  if (directory == "/") directory.clear();
  return true;
}

}  // namespace

std::string CurrentDirectory() {
  std::string directory;
  return NameCurrentDirectory(directory) ? directory : std::string();
}

std::unique_ptr<FileSystem> OpenCurrentGameFolder(std::string& gameRoot) {
  // Opened before it is named, so the descriptor and the name belong to one folder, or the
  // name is missing; searching it needs no right to list it.
  const int folder = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0 || !NameCurrentDirectory(gameRoot)) {
    if (folder >= 0) close(folder);
    gameRoot.clear();
    return std::make_unique<PosixFileSystem>(std::string(), -1);
  }
  return std::make_unique<PosixFileSystem>(gameRoot, folder);
}

std::string ExecutableFolder() {
  std::vector<char> buffer(PATH_MAX + 1);
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return CurrentDirectory();
  std::string path(buffer.data(), static_cast<size_t>(length));
  return path.substr(0, path.rfind('/'));
}

std::string LauncherCommandLine(int argc, char** argv) {
  // A lone argument that would be quoted only for the blanks around it (or for being blank) goes
  // as typed: start-up trims the command line, so " -kolvdev " stays the developer switch and a
  // blank one stays no command line.
  if (argc == 2) {
    const std::string_view lone = argv[1];
    const size_t first = lone.find_first_not_of(" \t");
    if (first == std::string_view::npos) return std::string(lone);
    const std::string_view inner = lone.substr(first, lone.find_last_not_of(" \t") - first + 1);
    if (QuoteArgument(inner) == inner) return std::string(lone);
  }
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += QuoteArgument(argv[i]);
  }
  return text;
}

char PathSeparator() { return '/'; }

namespace {

// Opens a folder by its full path with O_PATH. A path longer than the kernel takes (a game
// folder deeper than PATH_MAX) is walked one name at a time.
int OpenFolderPath(const std::string& path) {
  const int whole = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (whole >= 0 || errno != ENAMETOOLONG || path.empty() || path[0] != '/') return whole;
  int current = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  for (size_t start = 1; current >= 0 && start < path.size();) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) {
      const int next = openat(current, path.substr(start, end - start).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      const int savedErrno = errno;
      close(current);
      errno = savedErrno;
      current = next;
    }
    start = end + 1;
  }
  return current;
}

// Whether this process has `mode` access to the open folder `directory`, whose full path is
// `folder`. The folder is reached through its descriptor's link in /proc, which needs no right
// to search the folder itself (as "." relative to it would) and no short path; without /proc,
// by its path.
bool Allowed(int directory, const std::string& folder, int mode) {
  const std::string link = "/proc/self/fd/" + std::to_string(directory);
  if (faccessat(AT_FDCWD, link.c_str(), mode, AT_EACCESS) == 0) return true;
  if (errno != ENOENT) return false;
  return faccessat(AT_FDCWD, folder.c_str(), mode, AT_EACCESS) == 0;
}

// What keeps the process from changing entries in the folder `directory` (full path `folder`),
// in words, after a probe failed with `error` (EACCES, EPERM or EROFS).
std::string MissingPermission(int directory, const std::string& folder, int error) {
  if (error == EROFS) return "it lies on a read-only file system, so write access is missing";
  if (error == EACCES) {
    if (!Allowed(directory, folder, W_OK)) return "write permission for it is missing";
    if (!Allowed(directory, folder, X_OK)) {
      return "search (execute) permission for it is missing";
    }
    return "permission to create, rename and delete files in it is missing";
  }
  return "it refuses changes even to its owner (it may be marked immutable or append-only)";
}

// True when the folder is marked immutable or append-only. An append-only folder takes a new
// entry but lets it go neither by rename nor by delete. The marks come with the folder's stat,
// which needs no right to list it; a file system that does not report them there is asked
// through the folder itself, where it may be listed.
bool MarkedUnchangeable(int directory) {
  constexpr std::uint64_t kMarks = STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE;
  struct statx info {};
  if (statx(directory, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &info) == 0 &&
      (info.stx_attributes_mask & kMarks) == kMarks)
    return (info.stx_attributes & kMarks) != 0;
  const int readable = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (readable < 0) return false;
  int flags = 0;
  const bool marked = ioctl(readable, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
  close(readable);
  return marked;
}

// Whether this process may create, rename and delete entries in the open folder `directory`
// (full path `folder`): the errno that refuses it, or 0. Nothing is ever written under a name:
// the marks, the file system and the permissions are asked of the kernel, and the one file
// made is anonymous (O_TMPFILE), so a probe killed at any point, or one in an append-only
// folder, leaves nothing, and no name that someone else left there can decide the answer.
// Where the file system makes no anonymous files the questions before it answer alone.
int Probe(int directory, const std::string& folder) {
  if (MarkedUnchangeable(directory)) return EPERM;
  struct statvfs volume {};
  if (fstatvfs(directory, &volume) == 0 && (volume.f_flag & ST_RDONLY) != 0) return EROFS;
  if (!Allowed(directory, folder, W_OK | X_OK) && (errno == EACCES || errno == EPERM || errno == EROFS)) return errno;
  // Made and let go by the kernel's own rules for new entries, which also hear security modules
  // and network file systems that the permission bits do not show.
  const int file = openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (file < 0) return errno;
  close(file);
  return 0;
}

}  // namespace

FolderRights CheckFolderRights(const std::string& folder) {
  FolderRights rights;
  // O_PATH: a folder that may be searched but not listed is still checked.
  const int directory = OpenFolderPath(folder);
  if (directory < 0) return rights;
  const int error = Probe(directory, folder);
  if (error != EACCES && error != EPERM && error != EROFS) {
    close(directory);
    return rights;
  }
  const std::string missing = MissingPermission(directory, folder, error);
  close(directory);

  rights.mayChange = false;
  rights.message = "The launcher may not change files in the folder \"" + folder + "\": " + missing +
                   ".\r\n\r\nGive your user the right to change that folder, or move the game to a folder of your "
                   "own, then start the launcher again.";
  return rights;
}

// Linux has no elevation to ask for: a folder the user may not change is the player's to fix.
bool ProcessElevated() { return false; }
bool RestartElevated(const std::string& /*arguments*/, const std::string& /*folder*/) { return false; }

bool EnterFolder(const std::string& folder) { return chdir(folder.c_str()) == 0; }

std::unique_ptr<FileSystem> MakeGameFileSystem(const std::string& gameRoot) {
  return std::make_unique<PosixFileSystem>(gameRoot);
}

std::string ResolveLetterCase(const std::string& path) {
  struct stat info {};
  if (path.empty() || path.front() != '/' || ::stat(path.c_str(), &info) == 0) return path;
  // The game folder's own lookup below the root: each name exactly first, then without regard
  // to case.
  RelPath parts;
  for (size_t start = 1; start <= path.size();) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  PosixFileSystem root("");
  const std::string resolved = root.FullPath(parts);
  return ::stat(resolved.c_str(), &info) == 0 ? resolved : path;
}

}  // namespace kolv2
