/*
 * Tracks where the pointer rests and turns that into a tooltip drawn over the window's client
 * area. PointerAt starts a wait (pending_ with since_). MillisecondsToNextTimer tells the event
 * loop how long it may sleep. Tick moves from pending to shown once kTooltipDelayMs has passed,
 * and from shown to hidden after kTooltipVisibleMs. Paint draws only while shown. Each call that
 * changes state returns whether the window needs a repaint.
 */
#include "ui/sdl/Tooltip.h"

#include <SDL_ttf.h>

namespace kolv2::ui::sdl {
namespace {

constexpr SDL_Color kTooltipText{0, 0, 0, 255};

}  // namespace

bool Tooltip::PointerAt(WindowId window, std::string_view tip, int x, int y) {
  window_ = window;
  // The visible time is not restarted either, so a tip that is kept still goes when its time runs
  // out.
  if (shown_ && tip == text_) return false;  // the tip stays while over its control
  const bool repaint = shown_ && Hide();
  pending_ = !tip.empty();
  since_ = SDL_GetTicks();
  x_ = x;
  y_ = y;
  return repaint;
}

bool Tooltip::Hide() {
  const bool wasShown = shown_;
  shown_ = false;
  pending_ = false;
  text_.clear();
  return wasShown;
}

int Tooltip::MillisecondsToNextTimer() const {
  if (!pending_ && !shown_) return -1;
  const auto delay = static_cast<Uint32>(pending_ ? kTooltipDelayMs : kTooltipVisibleMs);
  // Unsigned subtraction keeps elapsed right across a wrap of the tick counter; with a delay of
  // 500 and 120 ms elapsed, this returns 380.
  const Uint32 elapsed = SDL_GetTicks() - since_;
  return elapsed >= delay ? 0 : static_cast<int>(delay - elapsed);
}

bool Tooltip::Tick(const WindowModel& window, bool windowShown) {
  if (MillisecondsToNextTimer() != 0) return false;
  if (shown_) return Hide();
  // The wait is spent even when nothing is shown, so the loop does not keep waking with a zero
  // timeout.
  pending_ = false;
  if (!windowShown) return false;
  // The model decides what is under the pointer now, not when it came to rest.
  const std::string_view tip = window.TooltipAt(x_, y_);
  if (tip.empty()) return false;
  text_ = std::string(tip);
  shown_ = true;
  since_ = SDL_GetTicks();
  return true;
}

void Tooltip::Paint(SDL_Surface* target, Painter& painter) const {
  TTF_Font* font = painter.Font();
  if (!shown_ || font == nullptr || text_.empty()) return;
  const DisplayScale& scale = painter.Scale();
  const int clientWidth = target->w;
  const int clientHeight = target->h;
  // One layout pixel in device pixels: the padding, the offset and the frame thickness all grow
  // with the scale.
  const int unit = scale.ToDevice(1);
  int textWidth = 0;
  int textHeight = 0;
  TTF_SizeUTF8(font, text_.c_str(), &textWidth, &textHeight);
  const int width = textWidth + 8 * unit;
  const int height = textHeight + 4 * unit;
  // Below the hand cursor; above it, or shifted left, where the window ends.
  const int pointerX = scale.ToDevice(x_);
  const int pointerY = scale.ToDevice(y_);
  int x = pointerX;
  int y = pointerY + scale.ToDevice(22);
  // For example, with a client width of 400, a width of 120 and pointerX 350, x becomes 280; a tip
  // wider than the window is pinned to 0 below.
  if (x + width > clientWidth) x = clientWidth - width;
  if (y + height > clientHeight) y = pointerY - height - 4 * unit;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  const SDL_Rect box{x, y, width, height};
  SDL_FillRect(target, &box, Colour(target, 255, 255, 225));
  // Draws a frame `unit` rings thick, each ring inset by one more pixel.
  for (int ring = 0; ring < unit; ++ring) {
    Frame1px(target, {box.x + ring, box.y + ring, box.w - 2 * ring, box.h - 2 * ring}, Colour(target, 0, 0, 0));
  }
  painter.PaintText(target, text_, kTooltipText, x + 4 * unit, y + 2 * unit);
}

}  // namespace kolv2::ui::sdl
