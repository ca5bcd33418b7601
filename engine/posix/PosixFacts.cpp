/*
 * Answers a few platform questions for POSIX systems: the current directory, the launcher's own
 * folder, the launcher's arguments joined into one line, and the path separator. It also builds
 * the game file system. The root directory comes back as an empty string, so joining it with "/x"
 * gives a full path.
 */
#include <limits.h>
#include <unistd.h>

#include <vector>

#include "PosixFileSystem.h"
#include "engine/Platform.h"

namespace kolv2 {

std::string CurrentDirectory() {
  std::vector<char> buffer(PATH_MAX + 1);
  // getcwd fails with ERANGE when the buffer is too short, so the buffer doubles until the path
  // fits; any other failure gives an empty string.
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  std::string directory = buffer.data();
  if (directory == "/") return {};
  return directory;
}

std::string ExecutableFolder() {
  std::vector<char> buffer(PATH_MAX + 1);
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  // readlink does not terminate the text, so its length bounds the copy; an unreadable link falls
  // back to the current directory.
  if (length <= 0) return CurrentDirectory();
  std::string path(buffer.data(), static_cast<size_t>(length));
  // For example, "/opt/k/run" gives "/opt/k", and "/run" gives "", matching CurrentDirectory's
  // form for the root.
  return path.substr(0, path.rfind('/'));
}

std::string LauncherCommandLine(int argc, char** argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  return text;
}

char PathSeparator() { return '/'; }

std::unique_ptr<FileSystem> MakeGameFileSystem(const std::string& gameRoot) {
  return std::make_unique<PosixFileSystem>(gameRoot);
}

}  // namespace kolv2
