#include "ui/sdl/Frames.h"

#include <cstdio>
#include <string>

#include "ui/sdl/X11Desktop.h"

namespace kolv2::ui::sdl {

Frames::~Frames() {
  for (Frame& frame : frames_) {
    if (frame.window != nullptr) SDL_DestroyWindow(frame.window);
  }
}

std::optional<WindowId> Frames::IdOf(Uint32 sdlId) const {
  for (WindowId id : kWindowIds) {
    const Frame& frame = frames_[static_cast<size_t>(id)];
    if (frame.window != nullptr && frame.sdlId == sdlId) return id;
  }
  return std::nullopt;
}

void Frames::Create(const WindowModel& model, SDL_Surface* icon, const DisplayScale& scale) {
  Frame& frame = At(model.Id());
  if (frame.window != nullptr) SDL_DestroyWindow(frame.window);
  frame = Frame{};
  const std::string caption(model.Caption());
  frame.window =
      SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                       scale.ToDevice(model.ClientWidth()), scale.ToDevice(model.ClientHeight()), SDL_WINDOW_HIDDEN);
  if (frame.window == nullptr) {
    std::fprintf(stderr, "kolv2: cannot create the window \"%s\": %s\n", caption.c_str(), SDL_GetError());
    return;
  }
  frame.sdlId = SDL_GetWindowID(frame.window);
  // SDL sets the window's hints again when it makes the window's surface: made first, so that
  // the placement below is what the window manager reads when the window is first shown.
  SDL_GetWindowSurface(frame.window);
  LetWindowManagerPlace(frame.window);
  if (icon != nullptr) SDL_SetWindowIcon(frame.window, icon);
  frame.dirty = true;
}

void Frames::Show(WindowId id) {
  Frame& frame = At(id);
  SDL_ShowWindow(frame.window);
  frame.shown = true;
}

void Frames::Hide(WindowId id) {
  Frame& frame = At(id);
  SDL_HideWindow(frame.window);
  frame.shown = false;
  frame.pointerKnown = false;
}

void Frames::Destroy(WindowId id) {
  Frame& frame = At(id);
  SDL_DestroyWindow(frame.window);
  frame = Frame{};
}

void Frames::Focus(WindowId id) {
  Frame& frame = At(id);
  if (frame.window == nullptr || !frame.shown) return;
  SDL_RaiseWindow(frame.window);
  // Without a window manager nothing would give the new window the keyboard.
  SDL_SetWindowInputFocus(frame.window);
}

}  // namespace kolv2::ui::sdl
