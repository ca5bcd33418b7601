#include "ui/sdl/MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <string>

namespace kolv2::ui::sdl {
namespace {

constexpr std::string_view kBoxTitle = "Kolv2";

std::string WithoutCarriageReturns(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (char c : text) {
    if (c != '\r') result.push_back(c);
  }
  return result;
}

Uint32 IconFlag(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Critical: return SDL_MESSAGEBOX_ERROR;
    case BoxIcon::Information: return SDL_MESSAGEBOX_INFORMATION;
    case BoxIcon::None: break;
  }
  return 0;
}

}  // namespace

BoxAnswer ShowMessageBox(std::string_view text, BoxButtons buttons, BoxIcon icon) {
  const bool question = buttons == BoxButtons::YesNoCancel;
  const std::string message = WithoutCarriageReturns(text);
  const std::string title(kBoxTitle);
  const SDL_MessageBoxButtonData okButtons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
       static_cast<int>(BoxAnswer::Ok), "OK"},
  };
  const SDL_MessageBoxButtonData yesNoCancelButtons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, static_cast<int>(BoxAnswer::Yes), "Yes"},
      {0, static_cast<int>(BoxAnswer::No), "No"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, static_cast<int>(BoxAnswer::Cancel), "Cancel"},
  };

  SDL_MessageBoxData data{};
  data.flags = IconFlag(icon) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  // No parent window: SDL 2's X11 box adds the parent's position twice and lands off screen,
  // while without one it is centred on the display.
  data.window = nullptr;
  data.title = title.c_str();
  data.message = message.c_str();
  data.numbuttons = question ? 3 : 1;
  data.buttons = question ? yesNoCancelButtons : okButtons;

  int pressed = -1;
  const int shown = SDL_ShowMessageBox(&data, &pressed);
  if (shown != 0) std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
  // The box's close box answers like Escape.
  if (shown != 0 || pressed < 0) return question ? BoxAnswer::Cancel : BoxAnswer::Ok;
  return static_cast<BoxAnswer>(pressed);
}

}  // namespace kolv2::ui::sdl
