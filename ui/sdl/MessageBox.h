#pragma once

#include <SDL.h>

#include <functional>
#include <string_view>

#include "engine/WindowSide.h"
#include "ui/MessageBoxModel.h"

typedef struct _TTF_Font TTF_Font;

namespace kolv2::ui::sdl {

// The message boxes' font: the embedded face at the box's size times the scale (device pixels
// per model pixel), so that text is drawn at its scaled size, not scaled as pixels.
class BoxFont {
 public:
  explicit BoxFont(double scale = 1.0);
  ~BoxFont();
  BoxFont(const BoxFont&) = delete;
  BoxFont& operator=(const BoxFont&) = delete;

  bool Usable() const { return font_ != nullptr; }
  double Scale() const { return scale_; }
  TTF_Font* Font() const { return font_; }
  // One line's size in model pixels, rounded up.
  TextSize Measure(std::string_view line) const;

 private:
  double scale_;
  bool ttfOpened_ = false;
  TTF_Font* font_ = nullptr;
};

// The box as ShowMessageBox lays it out with that font.
MessageBoxModel LayOutMessageBox(std::string_view text, BoxButtons buttons, BoxIcon icon, const BoxFont& font);

// Draws the box's client area into `target`, which is the model's size times the font's scale.
void PaintMessageBox(const MessageBoxModel& box, const BoxFont& font, SDL_Surface* target);

// Shows a modal message box captioned "Kolv2", drawn by the launcher, and waits for its answer.
// With an `owner` the box is transient for it and centred over it; without one it is centred
// on the display. While it is open the launcher's other windows take no input: their pointer,
// key and close events are dropped; `otherWindowExposed` is called with the SDL id of another
// window that needs a repaint. Other events are kept for afterwards. Where no box can be shown
// the text goes to standard error and the answer is the one Escape gives.
BoxAnswer ShowMessageBox(std::string_view text, BoxButtons buttons, BoxIcon icon, SDL_Window* owner, double scale,
                         const std::function<void(Uint32 windowId)>& otherWindowExposed);

}  // namespace kolv2::ui::sdl
