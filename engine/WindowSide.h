#pragma once

#include <string_view>

namespace kolv2 {

enum class BoxButtons { Ok, YesNoCancel };
enum class BoxIcon { None, Critical, Information };
enum class BoxAnswer { Ok, Yes, No, Cancel };

// The two games the folder can be switched to.
enum class Game { Mod, Standard };

// What the switching sequences need of the windows. The windows implement it; tests record it.
class WindowSide {
 public:
  virtual ~WindowSide() = default;

  // A modal message box captioned "Kolv2". Returns the button pressed; Escape and the box's
  // close box answer Cancel (Ok for a box that has only OK).
  virtual BoxAnswer ShowBox(std::string_view text, BoxButtons buttons, BoxIcon icon) = 0;

  // Shows or hides the notice "Resetting intro movies, please wait!" and repaints it at once.
  virtual void ShowIntroNotice(bool shown) = 0;

  // Whether the only-activate box is ticked.
  virtual bool OnlyActivateTicked() = 0;

  // The game is about to be started: stop the theme music and hide the highlights.
  virtual void GameLaunching(Game game) = 0;

  // The folder was switched without a start: mark `game` as activated, unmark the other.
  virtual void GameActivated(Game game) = 0;

  // Hides the information window, hides the main window, then destroys both, in that order;
  // touches only windows that exist and are not already being destroyed.
  virtual void ClosingPhase() = 0;
};

}  // namespace kolv2
