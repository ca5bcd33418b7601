#pragma once

#include <string>

#include "app/StartRights.h"
#include "engine/GameFolder.h"

namespace kolv2 {

inline constexpr std::string_view kDeveloperSwitch = "-kolvdev";
inline constexpr std::string_view kMissingGameMessage = "Mohaa.exe not found! Application terminated!";
inline constexpr std::string_view kAdvisoryExitMessage =
    "Best practice is to use the [exit] option when you terminate the launcher!";

// What start-up and the exit paths need of the windows, besides the sequences' calls.
class AppWindows : public WindowSide {
 public:
  virtual void LoadMainWindow() = 0;  // creates the main window hidden; runs its load handler
  virtual void ShowMainWindow() = 0;
  virtual void HideMainWindow() = 0;
  virtual void UnloadMainWindow() = 0;  // destroys it; runs its unload handler
  virtual void StopThemeMusic() = 0;
};

// What happened in one run of the launcher, as far as its end should tell a script.
struct RunOutcome {
  bool gameMissing = false;   // no mohaa.exe: start-up ended with that message
  bool folderLocked = false;  // the launcher may not change the main folder: start-up ended
  int failureBoxes = 0;       // failure messages shown at checkpoints
  int failedStarts = 0;       // starts of the game that failed
};

// The launcher's code module: start-up, the developer switch and the exit paths.
class Launcher {
 public:
  Launcher(FileSystem& files, ProcessStarter& process, AppWindows& windows)
      : files_(files), windows_(windows), folder_(module_, files, windows, process) {}

  // The checks that start-up makes before it changes anything. Without them (tests of other
  // parts) start-up assumes the folder may be changed.
  void UseStartupChecks(StartupChecks& checks) { checks_ = &checks; }

  // Start-up in `currentDirectory` (the game folder, without a trailing separator) with the
  // launcher's own command line (the text after the program's name). Without mohaa.exe it
  // says so and ends; where the main folder may not be changed it ends as MayChangeGameFolder
  // decided. Otherwise it loads the main window, keeps the first intro copies and shows the
  // window, or for the developer start runs DeveloperSwitch and leaves without a window
  // whether the switch passed or not.
  void Main(const std::string& currentDirectory, const std::string& commandLine);

  // The exit paths. Each stops the theme music first and ends in RestoreGameFolder.
  // The Exit hotspot's click: the exit question decides.
  void ExitClicked();
  // The main window's unload: closes without the question and without restoring.
  void MainWindowUnloading();
  // The program's end: closes the same way, after the advice to use [exit] when the pointer
  // never visited the Exit hotspot (not for the developer start).
  void ProgramTerminating();
  // The pointer was over the Exit hotspot: the player knows where to leave.
  void ExitHotspotVisited() { module_.ExitHotspotVisited = true; }

  // The run's state, to read; it changes only through the calls above and the sequences.
  const Kolv2Module& Module() const { return module_; }
  RunOutcome Outcome() const {
    RunOutcome outcome;
    outcome.gameMissing = gameMissing_;
    outcome.folderLocked = folderLocked_;
    outcome.failureBoxes = folder_.FailureBoxes();
    outcome.failedStarts = folder_.FailedStarts();
    return outcome;
  }
  // The sequences that the windows' play hotspots run.
  GameFolder& Folder() { return folder_; }

 private:
  // False when the launcher may not change the main folder: another instance with
  // administrator rights took over, or the player was told; start-up then ends.
  bool MayChangeGameFolder(const std::string& commandLine);

  Kolv2Module module_;  // this run's state; the Launcher owns it and lends it to folder_
  StartupChecks* checks_ = nullptr;
  FileSystem& files_;
  AppWindows& windows_;
  GameFolder folder_;
  bool gameMissing_ = false;
  bool folderLocked_ = false;
};

// Removes leading and trailing blanks and tabs.
std::string TrimBlanks(std::string_view text);

}  // namespace kolv2
