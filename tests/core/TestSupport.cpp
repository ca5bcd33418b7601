/*
 * Test support: throwaway real game folders, a recording window side and a fault-injecting file
 * system. GameDir makes a uniquely named folder under the temporary directory, writes and reads
 * files in it, and removes it on destruction. RecordingWindows turns each window request into a
 * text event and answers Yes/No/Cancel boxes from a queue. FaultyFileSystem counts each call and
 * checks it against its failure settings before forwarding it to the real file system. It keeps
 * whether the latest failure was injected, so LastFailure reports either the injected cause or the
 * real one.
 */
#include "TestSupport.h"

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

namespace kolv2::test {
namespace fs = std::filesystem;

namespace {
// ASCII letters only, so failSources match a leaf's name whatever its case.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}
}  // namespace

#ifndef _WIN32
// Removes a tree below a folder descriptor, however long its paths are.
void RemoveTree(int parent, const std::string& name) {
  // O_NOFOLLOW and O_DIRECTORY make the open fail on a link or a plain file, which is then
  // unlinked instead of being entered.
  const int fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    unlinkat(parent, name.c_str(), 0);
    return;
  }
  DIR* dir = fdopendir(fd);
  // The whole listing is read before anything is removed, so deletions do not run alongside
  // readdir.
  std::vector<std::pair<std::string, bool>> entries;
  while (const dirent* entry = readdir(dir)) {
    const std::string child = entry->d_name;
    if (child != "." && child != "..") entries.emplace_back(child, entry->d_type == DT_DIR);
  }
  // Each child is reached through its parent's descriptor, never through a joined path string, so
  // depth never makes a path too long.
  for (const auto& [child, folder] : entries) folder ? RemoveTree(fd, child) : (void)unlinkat(fd, child.c_str(), 0);
  // closedir also closes `fd`; only then is the emptied folder itself removed.
  closedir(dir);
  unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}
#endif

GameDir::GameDir() {
  // The counter separates folders made within the same clock tick; the stamp separates runs.
  static std::atomic<int> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  root_ = fs::temp_directory_path() / ("kolv2-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
  fs::create_directories(root_);
  // Root() gives the resolved full path.
  root_ = fs::canonical(root_);
}

GameDir::~GameDir() {
  std::error_code ignored;
  // Owner rights are restored first, so a folder a test made unwritable can still be removed;
  // errors are ignored so the destructor cannot throw.
  fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(root_, ignored);
}

void GameDir::File(const std::string& relative, const std::string& bytes) const {
  const fs::path path = root_ / relative;
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

void GameDir::Folder(const std::string& relative) const { fs::create_directories(root_ / relative); }

bool GameDir::Has(const std::string& relative) const {
  // Exact letters: the folder is listed, so a case-insensitive file system cannot hide a case
  // mistake.
  const fs::path path = root_ / relative;
  std::error_code error;
  // An unlistable parent sets `error` and yields no entries, so the answer is false.
  for (const auto& entry : fs::directory_iterator(path.parent_path(), error))
    if (entry.path().filename() == path.filename()) return true;
  return false;
}

std::string GameDir::Read(const std::string& relative) const {
  std::ifstream in(root_ / relative, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string GameDir::WaitForLines(const std::string& relative, size_t lines) const {
  std::string text = Read(relative);
  // At most 200 waits of 25 ms, five seconds; only lines ended by '\n' count, so a half-written
  // line does not.
  for (int i = 0; i < 200 && static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) < lines; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    text = Read(relative);
  }
  return text;
}

std::vector<std::string> GameDir::List(const std::string& relative) const {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(root_ / relative, error))
    names.push_back(entry.path().filename().string() + (entry.is_directory() ? "/" : ""));
  std::sort(names.begin(), names.end());
  return names;
}

void GameWithIntros(const GameDir& dir) {
  dir.File("mohaa.exe", "game");
  dir.File("main/video/intro.RoQ", "game movie");
  dir.File("main/video/intro.mp3", "game sound");
  dir.File("main/video/ORGintro.RoQ", "game movie");
  dir.File("main/video/ORGintro.mp3", "game sound");
  dir.File("main/video/2015intro.RoQ", "logo 2015");
  dir.File("main/video/EAlogo.RoQ", "logo ea");
  dir.File("main/video/KOLVintro.RoQ", "kolv movie, longer");
  dir.File("main/video/KOLVintro.mp3", "kolv sound track");
}

// For example, Ok with no icon and "Please check x" records "box ok none: Please check x", which
// Rig::Messages counts.
BoxAnswer RecordingWindows::ShowBox(std::string_view text, BoxButtons buttons, BoxIcon icon) {
  std::string event = buttons == BoxButtons::Ok ? "box ok " : "box ync ";
  event += icon == BoxIcon::None ? "none" : icon == BoxIcon::Critical ? "critical" : "information";
  event += ": ";
  event += text;
  events.push_back(event);
  if (buttons == BoxButtons::Ok) return BoxAnswer::Ok;
  // An empty queue answers Cancel.
  if (answers.empty()) return BoxAnswer::Cancel;
  const BoxAnswer answer = answers.front();
  answers.erase(answers.begin());
  return answer;
}

void RecordingWindows::UnloadMainWindow() {
  events.push_back("unload");
  // The event is recorded before the callback, so events the callback records come after "unload".
  if (onUnload) onUnload();
}

int RecordingWindows::Count(const std::string& prefix) const {
  // rfind at position 0 is a starts-with test.
  return static_cast<int>(
      std::count_if(events.begin(), events.end(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; }));
}

bool FaultyFileSystem::Fails(const char* kind, const RelPath* source) {
  lastInjected_ = Injected(kind, source);
  return lastInjected_;
}

bool FaultyFileSystem::Injected(const char* kind, const RelPath* source) {
  ++calls;
  ++callsByKind[kind];
  // Every call is counted, even one that then fails. Because `calls` is already incremented,
  // failCall = 1 fails the very first call.
  if (dieAfterCopies != 0 && copiesDone >= dieAfterCopies) return true;
  if (failCall != 0 && calls == failCall) return true;
  if (source != nullptr) {
    for (const std::string& name : failSources)
      if (Lower(name) == Lower(source->Leaf())) return true;
  }
  return false;
}

bool FaultyFileSystem::ExistsAsFile(const RelPath& path) {
  return !Fails("exists-as-file", nullptr) && real_.ExistsAsFile(path);
}
bool FaultyFileSystem::Exists(const RelPath& path) { return !Fails("exists", nullptr) && real_.Exists(path); }
Presence FaultyFileSystem::FilePresence(const RelPath& path) {
  // Shares the "exists-as-file" count; an injected failure reads as Missing.
  return Fails("exists-as-file", nullptr) ? Presence::Missing : real_.FilePresence(path);
}
bool FaultyFileSystem::SameEntry(const RelPath& name, const RelPath& written) {
  return !Fails("same-entry", nullptr) && real_.SameEntry(name, written);
}
Presence FaultyFileSystem::EntryPresence(const RelPath& path) {
  return Fails("exists", nullptr) ? Presence::Missing : real_.EntryPresence(path);
}
bool FaultyFileSystem::Enumerate(const RelPath& folder, std::string_view extension, std::vector<std::string>& names) {
  names.clear();
  // `names` is cleared first, so a failed listing always leaves it empty.
  if (Fails("enumerate", nullptr) || (lastInjected_ = failEnumerate)) return false;
  return real_.Enumerate(folder, extension, names);
}
bool FaultyFileSystem::Rename(const RelPath& from, const RelPath& to) {
  return !Fails("rename", &from) && real_.Rename(from, to);
}
bool FaultyFileSystem::Remove(const RelPath& path) { return !Fails("remove", &path) && real_.Remove(path); }
bool FaultyFileSystem::Copy(const RelPath& from, const RelPath& to) {
  // copiesDone grows only on a real successful copy, which is what dieAfterCopies counts.
  const bool copied = !Fails("copy", &from) && !(lastInjected_ = failCopies) && real_.Copy(from, to);
  if (copied) ++copiesDone;
  return copied;
}
bool FaultyFileSystem::Length(const RelPath& path, std::uint64_t& bytes) {
  return !Fails("length", nullptr) && real_.Length(path, bytes);
}

Kolv2Module Rig::StartModule(const std::string& root) {
  // Only the game root is set; other fields keep their defaults.
  Kolv2Module module;
  module.GameRoot = root;
  return module;
}

}  // namespace kolv2::test
