#pragma once

#include <optional>
#include <string>

#include "InfoWindow.h"
#include "MainWindow.h"
#include "Toolkit.h"
#include "app/Launcher.h"

namespace kolv2::ui {

// The running launcher: its start-up and exit logic (App()) and its two windows. A back end makes one, calls
// Main, feeds input to Window(id) while AnyWindowExists(), then calls
// EndOfProgram() once.
class Windows : public AppWindows, public MainWindowActions {
 public:
  // `launcherFolder` holds the launcher's own executable (no trailing separator);
  // `separator` is the platform's path separator.
  Windows(Toolkit& toolkit, FileSystem& files, ProcessStarter& process, std::string launcherFolder, char separator);

  void Main(const std::string& currentDirectory, const std::string& commandLine) {
    launcher_.Main(currentDirectory, commandLine);
  }
  bool AnyWindowExists() const { return main_.Exists() || info_.Exists(); }
  // Runs the main window's terminate handler once, when it was loaded in this run.
  void EndOfProgram();
  // The session ends other than by Exit (the desktop logs off, a termination request): the
  // main window closes as by its close box, or else the information window.
  void EndSession();

  MainWindow& Main() { return main_; }
  InfoWindow& Info() { return info_; }
  // Either window, as a back end handles it.
  WindowModel& Window(WindowId id) {
    if (id == WindowId::Main) return main_;
    return info_;
  }
  // The launcher's start-up and exit logic, which the windows serve, and its run's state.
  Launcher& App() { return launcher_; }

  // WindowSide
  BoxAnswer ShowBox(std::string_view text, BoxButtons buttons, BoxIcon icon) override;
  void ShowIntroNotice(bool shown) override { main_.ShowIntroNotice(shown); }
  bool OnlyActivateTicked() override { return main_.CheckValue() != 0; }
  void GameLaunching(Game game) override { main_.GameLaunching(game == Game::Standard); }
  void GameActivated(Game game) override { main_.GameActivated(game == Game::Standard); }
  void ClosingPhase() override;

  // AppWindows
  void LoadMainWindow() override { main_.Load(launcherFolder_, separator_); }
  void ShowMainWindow() override { main_.Show(); }
  void HideMainWindow() override { main_.Hide(); }
  void UnloadMainWindow() override { main_.Destroy(); }
  void StopThemeMusic() override { main_.StopThemeMusic(); }

  // MainWindowActions
  void ActivateMod() override { launcher_.Folder().ActivateMod(); }
  void ActivateStandard() override { launcher_.Folder().ActivateStandard(); }
  void ExitClicked() override { launcher_.ExitClicked(); }
  void ShowInfo() override { info_.Show(); }
  void MainWindowUnloading() override { launcher_.MainWindowUnloading(); }
  void ProgramTerminating() override { launcher_.ProgramTerminating(); }
  void ExitHotspotVisited() override { launcher_.ExitHotspotVisited(); }
  bool DeveloperMode() const override { return launcher_.Module().DeveloperMode; }

 private:
  Toolkit& toolkit_;
  std::string launcherFolder_;
  char separator_;
  Launcher launcher_;
  MainWindow main_;
  InfoWindow info_;
  bool terminated_ = false;
};

}  // namespace kolv2::ui
