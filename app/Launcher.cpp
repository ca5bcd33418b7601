#include "Launcher.h"

#include "engine/AsciiCase.h"

namespace kolv2 {
std::string TrimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

void Launcher::Main(const std::string& currentDirectory, const std::string& commandLine) {
  module_ = Kolv2Module{};
  module_.GameRoot = currentDirectory;

  if (!files_.ExistsAsFile(RelPath{"mohaa.exe"})) {
    gameMissing_ = true;
    windows_.ShowBox(kMissingGameMessage, BoxButtons::Ok, BoxIcon::Critical);
    return;
  }
  // Before the window loads and before the intro copies or the developer switch touch anything.
  if (!MayChangeGameFolder(commandLine)) {
    folderLocked_ = true;
    return;
  }

  const std::string trimmed = TrimBlanks(commandLine);
  module_.GameArguments = trimmed;
  module_.CommandLineGiven = !trimmed.empty();
  module_.DeveloperMode = LowerAscii(trimmed) == kDeveloperSwitch;

  windows_.LoadMainWindow();
  folder_.KeepIntroCopies();

  if (!module_.DeveloperMode) {
    windows_.ShowMainWindow();
    return;
  }
  // The developer start switches the folder, starts the game and leaves without a window,
  // whether the switch passed or stopped at a checkpoint.
  folder_.DeveloperSwitch();
  windows_.HideMainWindow();
  windows_.UnloadMainWindow();
}

bool Launcher::MayChangeGameFolder(const std::string& commandLine) {
  if (checks_ == nullptr) return true;
  const FolderRights rights = checks_->CheckFolder(files_.FullPath(RelPath{"main"}));
  if (rights.mayChange) return true;
  // One request at most: a launcher started by it, or one that has the rights already, would
  // only ask again for nothing.
  if (checks_->MayAskElevation() && !checks_->Elevated() && checks_->RestartElevated(module_.GameRoot, commandLine)) {
    return false;
  }
  windows_.ShowBox(rights.message, BoxButtons::Ok, BoxIcon::Critical);
  return false;
}

void Launcher::ExitClicked() {
  windows_.StopThemeMusic();
  folder_.RestoreGameFolder();
}

void Launcher::MainWindowUnloading() {
  windows_.StopThemeMusic();
  module_.WindowClosing = true;
  folder_.RestoreGameFolder();
}

void Launcher::ProgramTerminating() {
  windows_.StopThemeMusic();
  module_.WindowClosing = true;
  if (!module_.ExitHotspotVisited && !module_.DeveloperMode)
    windows_.ShowBox(kAdvisoryExitMessage, BoxButtons::Ok, BoxIcon::Information);
  folder_.RestoreGameFolder();
}

}  // namespace kolv2
