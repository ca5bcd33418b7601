#pragma once

#include <string>

#include "Toolkit.h"

namespace kolv2::ui {

// The main window's theme music: which theme was started last, whether the only-activate box
// silenced it, and the command strings that start and stop it. Command results are ignored:
// the state changes as if every command had succeeded.
class ThemePlayer {
 public:
  explicit ThemePlayer(Toolkit& toolkit) : toolkit_(toolkit) {}

  // Window load: builds both theme paths below `launcherFolder` and starts the
  // modification's theme unless `developerMode`.
  void Load(const std::string& launcherFolder, char separator, bool developerMode);

  // Back to the state of a window that was just created.
  void Reset() {
    GameThemePath.clear();
    ModThemePath.clear();
    GameThemePlaying = ModThemePlaying = MusicDisabled = false;
  }

  void PlayThemeMusic(const std::string& quotedPath);
  void StopThemeMusic();

  // The extra steps of the pointer moves over the two choices.
  void MoveOverStandardPlay();
  void MoveOverModPlay();

  // The only-activate box was ticked (silence) or unticked (the modification's theme again).
  void BoxTicked();
  void BoxUnticked();

  std::string GameThemePath;
  std::string ModThemePath;
  bool GameThemePlaying = false;
  bool ModThemePlaying = false;
  bool MusicDisabled = false;

 private:
  Toolkit& toolkit_;
};

}  // namespace kolv2::ui
