#include "ui/sdl/LetterCase.h"

#include <dirent.h>
#include <sys/stat.h>

#include <optional>
#include <vector>

namespace kolv2::ui::sdl {
namespace {

bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return i == a.size() && b[i] == '\0';
}

// The name in `folder` that equals `name` without regard to case; none when there is none.
std::optional<std::string> FindIgnoringCase(const std::string& folder, const std::string& name) {
  DIR* dir = ::opendir(folder.empty() ? "/" : folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* entry = ::readdir(dir)) {
    if (EqualIgnoringCase(name, entry->d_name)) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

std::vector<std::string> SplitComponents(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace

std::string ResolveLetterCase(const std::string& path) {
  if (path.empty() || Exists(path)) return path;
  const bool absolute = path.front() == '/';
  std::string resolved = absolute ? "" : ".";
  for (const std::string& part : SplitComponents(path)) {
    std::string candidate = resolved + "/" + part;
    if (part == "." || part == ".." || Exists(candidate)) {
      resolved = std::move(candidate);
      continue;
    }
    std::optional<std::string> match = FindIgnoringCase(resolved, part);
    if (!match) return path;
    resolved += "/" + *match;
  }
  return absolute ? resolved : resolved.substr(2);
}

}  // namespace kolv2::ui::sdl
