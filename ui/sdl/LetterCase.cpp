#include "ui/sdl/LetterCase.h"

#include <sys/stat.h>

#include "engine/posix/PosixFileSystem.h"

namespace kolv2::ui::sdl {

std::string ResolveLetterCase(const std::string& path) {
  struct stat info {};
  if (path.empty() || path.front() != '/' || ::stat(path.c_str(), &info) == 0) return path;
  // The game folder's own lookup: each name exactly first, then without regard to case.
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

}  // namespace kolv2::ui::sdl
