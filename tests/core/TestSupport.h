#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Launcher.h"
#include "engine/FileSystem.h"
#include "engine/Platform.h"
#include "engine/ProcessStarter.h"
#include "tests/Doubles.h"

namespace kolv2::test {

// A real, empty game folder in the temporary directory, removed afterwards.
class GameDir {
 public:
  GameDir();
  ~GameDir();
  GameDir(const GameDir&) = delete;
  GameDir& operator=(const GameDir&) = delete;

  std::string Root() const { return root_.string(); }
  std::filesystem::path Path(const std::string& relative) const { return root_ / relative; }
  // Writes a file (creating its folders) with the given bytes.
  void File(const std::string& relative, const std::string& bytes = "x") const;
  void Folder(const std::string& relative) const;
  bool Has(const std::string& relative) const;
  std::string Read(const std::string& relative) const;
  // Waits, at most five seconds, until a file that another process writes holds `lines`
  // complete lines; returns what it holds then.
  std::string WaitForLines(const std::string& relative, size_t lines) const;
  // The names in a folder, sorted, each folder's name followed by "/".
  std::vector<std::string> List(const std::string& relative = "main") const;

 private:
  std::filesystem::path root_;
};

#ifndef _WIN32
// Removes a tree below a folder descriptor, however long its paths are (POSIX only).
void RemoveTree(int parent, const std::string& name);
#endif

// Fills a game folder as the game installs it, with the launcher's copies of its intro made
// at start-up and the modification's intro beside them.
void GameWithIntros(const GameDir& dir);

// The window side as a list of what it was asked to do.
class RecordingWindows : public AppWindows {
 public:
  std::vector<std::string> events;
  bool ticked = false;
  std::vector<BoxAnswer> answers;  // for Yes/No/Cancel boxes, in order; Cancel when none left
  std::function<void()> onUnload;  // runs inside UnloadMainWindow, as the window's unload would

  BoxAnswer ShowBox(std::string_view text, BoxButtons buttons, BoxIcon icon) override;
  void ShowIntroNotice(bool shown) override { events.push_back(shown ? "notice shown" : "notice hidden"); }
  bool OnlyActivateTicked() override { return ticked; }
  void GameLaunching(Game game) override { events.push_back(game == Game::Mod ? "launch mod" : "launch standard"); }
  void GameActivated(Game game) override {
    events.push_back(game == Game::Mod ? "activated mod" : "activated standard");
  }
  void ClosingPhase() override { events.push_back("closing"); }
  void LoadMainWindow() override { events.push_back("load"); }
  void ShowMainWindow() override { events.push_back("show"); }
  void HideMainWindow() override { events.push_back("hide"); }
  void UnloadMainWindow() override;
  void StopThemeMusic() override { events.push_back("music off"); }

  // How many events start with `prefix`.
  int Count(const std::string& prefix) const;
};

// Passes every call to the real file system; subclasses or settings make chosen calls fail.
class FaultyFileSystem : public FileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& real) : real_(real) {}

  // Fails every rename, delete or copy whose source's last name equals one of these (ASCII
  // case ignored), every copy, and the n-th call (counting from 1) of any kind.
  std::vector<std::string> failSources;
  bool failCopies = false;
  bool failEnumerate = false;
  int failCall = 0;
  // A process that dies: once this many copies have succeeded, every later call fails.
  int dieAfterCopies = 0;
  int copiesDone = 0;
  int calls = 0;
  std::map<std::string, int> callsByKind;
  // The cause an injected failure reports; a real failure reports the real one.
  FailureCause injectedCause = FailureCause::Held;

  bool ExistsAsFile(const RelPath& path) override;
  bool Exists(const RelPath& path) override;
  Presence FilePresence(const RelPath& path) override;
  Presence EntryPresence(const RelPath& path) override;
  bool SameEntry(const RelPath& name, const RelPath& written) override;
  bool Enumerate(const RelPath& folder, std::string_view extension, std::vector<std::string>& names) override;
  bool Rename(const RelPath& from, const RelPath& to) override;
  bool Remove(const RelPath& path) override;
  bool Copy(const RelPath& from, const RelPath& to) override;
  bool Length(const RelPath& path, std::uint64_t& bytes) override;
  std::string FullPath(const RelPath& path) override { return real_.FullPath(path); }
  FileFailure LastFailure() override { return lastInjected_ ? FileFailure{injectedCause, {}} : real_.LastFailure(); }

 private:
  bool Fails(const char* kind, const RelPath* source);
  bool Injected(const char* kind, const RelPath* source);
  FileSystem& real_;
  bool lastInjected_ = false;
};

// A game folder with its real file system, a fault-injecting wrapper over it, recording
// windows and process start, and the launcher's module state filled as start-up fills it.
struct Rig {
  GameDir dir;
  std::unique_ptr<FileSystem> real = MakeGameFileSystem(dir.Root());
  FaultyFileSystem files{*real};
  RecordingWindows windows;
  RecordingStarter process;
  Kolv2Module module = StartModule(dir.Root());
  GameFolder folder{module, files, windows, process};

  static Kolv2Module StartModule(const std::string& root);
  int Messages() const { return windows.Count("box ok none: Please check"); }
};

}  // namespace kolv2::test
