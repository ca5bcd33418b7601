#pragma once

#include <SDL.h>

#include <optional>

#include "ui/DisplayScale.h"
#include "ui/WindowModel.h"
#include "ui/sdl/Frames.h"
#include "ui/sdl/Tooltip.h"

namespace kolv2::ui {
class Windows;
}

namespace kolv2::ui::sdl {

// Turns SDL's input into calls on the window models: pointer moves (device pixels mapped to the
// layout's by the desktop's scale), left clicks, Tab, Enter and the space bar, the close box,
// focus changes; sets the pointer's shape and keeps the main window's mouse capture in line
// with the model's. The tooltip hears of every move, click and key.
class Input {
 public:
  // `hand`: the picture of the hand cursor, or null for none; drawn at `scale`.
  Input(Frames& frames, Tooltip& tooltip, SDL_Surface* hand, const DisplayScale& scale);
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  void Attach(Windows& windows) { windows_ = &windows; }

  // Hands one event to the models.
  void Handle(const SDL_Event& event);

  // Window life: a shown window takes the keyboard; a hidden or destroyed one gives it to the
  // other window and forgets a press that began in it.
  void WindowShown(WindowId id) { frames_.Focus(id); }
  void WindowHidden(WindowId id);
  void WindowDestroyed(WindowId id, bool wasShown);
  bool Focused(WindowId id) const { return focused_ == id; }

  // The main window's capture as the model holds it.
  void CaptureChanged(bool held);
  // Around a modal box: no grab while it is open; afterwards whatever the user did to the
  // windows meanwhile is dropped, and the grab is taken again where it is held.
  void ReleaseGrab() { SDL_CaptureMouse(SDL_FALSE); }
  void DropPendingInput();
  void ApplyCapture();

  // Puts the tooltip away, with a repaint of its window when it was shown.
  void HideTooltip();

 private:
  WindowModel& Window(WindowId id);
  void HandleWindowEvent(const SDL_WindowEvent& event);
  void PointerLeft(WindowId id);
  void FocusGained(WindowId id, Uint32 timestamp);
  void FocusLost(WindowId id, Uint32 timestamp);
  void HandleKey(const SDL_KeyboardEvent& key, bool down);
  void PointerMoved(WindowId id, int x, int y);
  void ButtonDown(WindowId id, int x, int y);
  void ButtonUp(WindowId id, int x, int y);
  void FocusOtherShownWindow(WindowId leaving);
  void UpdateCursor(WindowId id, int x, int y);

  Frames& frames_;
  Tooltip& tooltip_;
  DisplayScale scale_;
  Windows* windows_ = nullptr;
  SDL_Cursor* handCursor_ = nullptr;
  SDL_Cursor* arrowCursor_ = nullptr;
  Cursor cursor_ = Cursor::Arrow;

  std::optional<WindowId> pressed_;  // the window in which the left button went down
  bool spaceDown_ = false;
  std::optional<WindowId> focused_;
  std::optional<WindowId> lastFocusLost_;
  Uint32 lastFocusLostAt_ = 0;
  bool captureHeld_ = false;
};

}  // namespace kolv2::ui::sdl
