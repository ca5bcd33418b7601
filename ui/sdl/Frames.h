#pragma once

#include <SDL.h>

#include <array>
#include <optional>

#include "ui/DisplayScale.h"
#include "ui/WindowModel.h"

namespace kolv2::ui::sdl {

// The real SDL windows, one per window model, and what belongs to each: whether it is shown,
// whether it needs a repaint, and the pointer position last handed to its model.
class Frames {
 public:
  struct Frame {
    SDL_Window* window = nullptr;
    Uint32 sdlId = 0;
    bool shown = false;
    bool dirty = false;
    int lastX = 0;  // the pointer position (device pixels) last handed to the model
    int lastY = 0;
    bool pointerKnown = false;
  };

  Frames() = default;
  ~Frames();
  Frames(const Frames&) = delete;
  Frames& operator=(const Frames&) = delete;

  // Creates the window hidden, at the model's client size times the desktop's scale and with
  // its caption, in place of one that exists; on failure it says why on standard error and the
  // window stays missing.
  void Create(const WindowModel& model, SDL_Surface* icon, const DisplayScale& scale);
  void Show(WindowId id);
  void Hide(WindowId id);
  void Destroy(WindowId id);
  // Raises a shown window and gives it the keyboard.
  void Focus(WindowId id);

  Frame& At(WindowId id) { return frames_[static_cast<size_t>(id)]; }
  bool Exists(WindowId id) { return At(id).window != nullptr; }
  std::optional<WindowId> IdOf(Uint32 sdlId) const;

 private:
  std::array<Frame, 2> frames_;
};

// The window other than `id`.
inline WindowId OtherWindow(WindowId id) { return id == WindowId::Main ? WindowId::Info : WindowId::Main; }

}  // namespace kolv2::ui::sdl
