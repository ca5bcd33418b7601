/*
 * Draws and runs the launcher's own modal message box. BoxFont opens the embedded face at the
 * scaled size and measures lines in model pixels. LayOutMessageBox hands those measures to
 * MessageBoxModel, which holds the layout, the focus, the pressed button and the answer.
 * ShowMessageBox sizes a hidden window from the model times the scale, places it and marks it
 * modal. It then loops: it repaints through PaintMessageBox when something changed, and turns keys
 * and left clicks (device pixels floored to model pixels) into model calls. Non-input events of
 * other windows are kept and pushed back once the box closes.
 */
#include "ui/sdl/MessageBox.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "assets/Assets.h"
#include "ui/sdl/Painter.h"
#include "ui/sdl/Termination.h"
#include "ui/sdl/X11Desktop.h"

namespace kolv2::ui::sdl {
namespace {

constexpr std::string_view kFontFile = "DejaVuSans.ttf";
constexpr double kFontPixels = 12.0;  // model pixels
// How long the box's loop sleeps before it looks for a termination request again.
constexpr int kSignalCheckMs = 100;

constexpr SDL_Color kText{0, 0, 0, 255};
struct Rgb {
  Uint8 r, g, b;
};
constexpr Rgb kBackground{240, 240, 240};
constexpr Rgb kButtonFace{225, 225, 225};
constexpr Rgb kButtonBorder{173, 173, 173};
constexpr Rgb kFocusBorder{0, 120, 215};
constexpr Rgb kPressedFace{204, 228, 247};
constexpr Rgb kPressedBorder{0, 84, 153};
constexpr Rgb kCriticalDisc{200, 30, 30};
constexpr Rgb kInformationDisc{30, 100, 200};

// Rounds to the nearest device pixel, so 7 model pixels at scale 1.5 give lround(10.5) = 11.
int Device(int modelPixels, double scale) { return static_cast<int>(std::lround(modelPixels * scale)); }

// Edges are rounded rather than lengths, so boxes that meet in the model still meet on the device.
// For example, x 5 and width 5 at 1.5 give left lround(7.5) = 8, right lround(15) = 15, width 7.
SDL_Rect DeviceRect(const BoxRect& r, double scale) {
  const int x = Device(r.x, scale);
  const int y = Device(r.y, scale);
  return {x, y, Device(r.x + r.width, scale) - x, Device(r.y + r.height, scale) - y};
}

Uint32 Map(const SDL_Surface* target, Rgb c) { return SDL_MapRGB(target->format, c.r, c.g, c.b); }

// Renders blended UTF-8 in the box's text colour; empty text or a failed render draws nothing.
void Text(SDL_Surface* target, TTF_Font* font, std::string_view text, int x, int y) {
  if (text.empty()) return;
  SurfacePtr rendered(TTF_RenderUTF8_Blended(font, std::string(text).c_str(), kText));
  if (!rendered) return;
  SDL_Rect at{x, y, rendered->w, rendered->h};
  SDL_BlitSurface(rendered.get(), nullptr, target, &at);
}

// Distance from point p to the segment a-b.
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax;
  const double dy = by - ay;
  // t is p's projection onto the line through a and b, clamped to [0, 1] so the nearest point
  // stays on the segment. For example, p (16,16), a (10,10), b (22,22) gives t = 144/288 = 0.5 and
  // distance 0.
  const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// The icon's colour at a point of its 32 x 32 square, transparent outside the disc: a red
// disc with a white cross for a critical stop, a blue disc with a white "i" for information.
SDL_Color IconPoint(BoxIcon icon, double x, double y) {
  const bool critical = icon == BoxIcon::Critical;
  // Points farther than 15 from the square's centre (16,16) lie outside the disc and come back
  // fully transparent.
  if (std::hypot(x - 16, y - 16) > 15) return {0, 0, 0, 0};
  bool white = false;
  if (critical) {
    // A point is white within 2.2 of either diagonal, from (10,10) to (22,22) or from (22,10) to
    // (10,22).
    white = SegmentDistance(x, y, 10, 10, 22, 22) < 2.2 || SegmentDistance(x, y, 22, 10, 10, 22) < 2.2;
  } else {
    // The "i" is a round dot of radius 2.4 at (16, 9.5) above a stem 4 wide that runs from y 13.5
    // to 25.
    white = std::hypot(x - 16, y - 9.5) < 2.4 || (x > 14 && x < 18 && y > 13.5 && y < 25);
  }
  const Rgb disc = critical ? kCriticalDisc : kInformationDisc;
  return white ? SDL_Color{255, 255, 255, 255} : SDL_Color{disc.r, disc.g, disc.b, 255};
}

// The icon drawn smooth at its device size: each pixel averages a few samples of the shape.
void PaintIcon(SDL_Surface* target, BoxIcon icon, const SDL_Rect& at) {
  // Draws nothing for no icon or an empty rectangle.
  if (icon == BoxIcon::None || at.w <= 0 || at.h <= 0) return;
  SurfacePtr picture(SDL_CreateRGBSurfaceWithFormat(0, at.w, at.h, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!picture) return;
  constexpr int kSamples = 4;
  for (int py = 0; py < at.h; ++py) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(picture->pixels) + py * picture->pitch);
    for (int px = 0; px < at.w; ++px) {
      double r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          // Maps each sub-sample of device pixel (px, py) into the 32-unit square. For example, at
          // width 48 the first sample of pixel 0 lands at (0 + 0.125) * 32 / 48 ≈ 0.083.
          const double x = (px + (sx + 0.5) / kSamples) * 32.0 / at.w;
          const double y = (py + (sy + 0.5) / kSamples) * 32.0 / at.h;
          const SDL_Color c = IconPoint(icon, x, y);
          // Colours are summed premultiplied by alpha, so transparent samples outside the disc add
          // no colour to edge pixels.
          r += c.r * c.a / 255.0;
          g += c.g * c.a / 255.0;
          b += c.b * c.a / 255.0;
          a += c.a;
        }
      }
      constexpr double n = kSamples * kSamples;
      const double alpha = a / n;
      auto channel = [&](double premultiplied) {
        // Undoes the premultiplication by dividing by the average alpha. With 8 of 16 samples
        // opaque red 200: r = 1600, alpha = 127.5, and 1600 / 16 * 255 / 127.5 = 200. An edge
        // pixel keeps the disc's colour and only its alpha is halved; a pixel with no coverage is
        // transparent black.
        return alpha > 0 ? static_cast<Uint8>(std::clamp(premultiplied / n * 255.0 / alpha, 0.0, 255.0)) : Uint8{0};
      };
      row[px] = SDL_MapRGBA(picture->format, channel(r), channel(g), channel(b), static_cast<Uint8>(alpha));
    }
  }
  // Blending keeps the background showing through the transparent corners around the disc.
  SDL_SetSurfaceBlendMode(picture.get(), SDL_BLENDMODE_BLEND);
  SDL_Rect place = at;
  SDL_BlitSurface(picture.get(), nullptr, target, &place);
}

void PaintButton(SDL_Surface* target, const MessageBoxModel& box, size_t index, TTF_Font* font, double scale) {
  const MessageBoxModel::Button& button = box.Buttons()[index];
  const SDL_Rect r = DeviceRect(button.rect, scale);
  const bool pressed = box.Pressed() == index;
  const bool focused = box.Focus() == index;
  // One model pixel in device pixels, but never under 1, so borders still show at scales below 1.
  const int line = std::max(1, Device(1, scale));
  // The pressed look wins over the focused one, which wins over the plain border.
  const Rgb border = pressed ? kPressedBorder : focused ? kFocusBorder : kButtonBorder;
  SDL_FillRect(target, &r, Map(target, border));
  const int thickness = focused ? 2 * line : line;
  // The border is the whole rectangle filled, with the face filled inside it; a focused button's
  // border is two lines thick.
  const SDL_Rect face{r.x + thickness, r.y + thickness, r.w - 2 * thickness, r.h - 2 * thickness};
  SDL_FillRect(target, &face, Map(target, pressed ? kPressedFace : kButtonFace));
  if (focused) {
    // A dotted frame inside the focused button, as desktop buttons show the keyboard focus.
    const Uint32 dots = Map(target, {64, 64, 64});
    // The dotted frame sits two lines inside the border, and a dot is set every second line along
    // each side.
    const int inset = thickness + 2 * line;
    const SDL_Rect f{r.x + inset, r.y + inset, r.w - 2 * inset, r.h - 2 * inset};
    for (int x = f.x; x < f.x + f.w; x += 2 * line) {
      FillRect(target, x, f.y, line, line, dots);
      FillRect(target, x, f.y + f.h - line, line, line, dots);
    }
    for (int y = f.y; y < f.y + f.h; y += 2 * line) {
      FillRect(target, f.x, y, line, line, dots);
      FillRect(target, f.x + f.w - line, y, line, line, dots);
    }
  }
  // The label centred, its first letter underlined: the key that answers with this button.
  int width = 0;
  int height = 0;
  const std::string label(button.label);
  TTF_SizeUTF8(font, label.c_str(), &width, &height);
  // Centres the label by its measured size.
  const int x = r.x + (r.w - width) / 2;
  const int y = r.y + (r.h - height) / 2;
  Text(target, font, label, x, y);
  int keyWidth = 0;
  // The underline is as wide as the label's first byte and lies one line below the font's ascent,
  // just under the text's baseline.
  TTF_SizeUTF8(font, label.substr(0, 1).c_str(), &keyWidth, nullptr);
  FillRect(target, x, y + TTF_FontAscent(font) + line, keyWidth, line, Map(target, {0, 0, 0}));
}

// Keypad Enter counts as Return. SDL's letter keycodes a to z come back as Letter, with the
// lowercase letter in `letter`. Any other key gives nullopt and is ignored by the loop.
std::optional<BoxKey> KeyOf(SDL_Keycode key, char& letter) {
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return BoxKey::Enter;
    case SDLK_SPACE: return BoxKey::Space;
    case SDLK_ESCAPE: return BoxKey::Escape;
    case SDLK_TAB: return BoxKey::Tab;
    case SDLK_LEFT: return BoxKey::Left;
    case SDLK_RIGHT: return BoxKey::Right;
    case SDLK_UP: return BoxKey::Up;
    case SDLK_DOWN: return BoxKey::Down;
    default: break;
  }
  if (key >= SDLK_a && key <= SDLK_z) {
    letter = static_cast<char>('a' + (key - SDLK_a));
    return BoxKey::Letter;
  }
  return std::nullopt;
}

// Relies on SDL's event numbering: the keyboard, text-input and mouse events lie between
// SDL_KEYDOWN and SDL_MOUSEWHEEL. Those are dropped while the box is open, not kept.
bool IsInput(Uint32 type) { return type >= SDL_KEYDOWN && type <= SDL_MOUSEWHEEL; }

// Where the box goes: centred over its owner, or on the display; kept on the owner's display.
SDL_Point Placement(SDL_Window* owner, int width, int height) {
  if (owner == nullptr) return {static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED)};
  int ox = 0, oy = 0, ow = 0, oh = 0;
  SDL_GetWindowPosition(owner, &ox, &oy);
  SDL_GetWindowSize(owner, &ow, &oh);
  // Centres the box over the owner's window.
  SDL_Point at{ox + (ow - width) / 2, oy + (oh - height) / 2};
  SDL_Rect bounds;
  const int display = SDL_GetWindowDisplayIndex(owner);
  if (display >= 0 && SDL_GetDisplayUsableBounds(display, &bounds) == 0) {
    // Clamps the box into the usable area of the owner's display; the max keeps the upper bound no
    // lower than the lower one. With bounds x 0, w 1920 and a box 400 wide, a centre at 1800 gives
    // 1520; a box wider than the display aligns to its left edge.
    at.x = std::clamp(at.x, bounds.x, std::max(bounds.x, bounds.x + bounds.w - width));
    at.y = std::clamp(at.y, bounds.y, std::max(bounds.y, bounds.y + bounds.h - height));
  }
  return at;
}

}  // namespace

// A scale of zero or less is taken as 1. If TTF_Init fails the font stays null, so Usable() is
// false.
BoxFont::BoxFont(double scale) : scale_(scale > 0 ? scale : 1.0) {
  if (TTF_Init() != 0) return;
  ttfOpened_ = true;
  const std::string_view bytes = assets::Find(kFontFile);
  if (bytes.empty()) return;
  // The stream is closed together with the font (freesrc 1). The size is scaled before opening, so
  // 12 model pixels at 1.5 open the face at 18.
  font_ = TTF_OpenFontRW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1,
                         static_cast<int>(std::lround(kFontPixels * scale_)));
}

BoxFont::~BoxFont() {
  // TTF_Quit is called only when this object's TTF_Init succeeded, which keeps SDL_ttf's init
  // count balanced.
  if (font_ != nullptr) TTF_CloseFont(font_);
  if (ttfOpened_) TTF_Quit();  // counted: SDL_ttf stays open for the painter
}

TextSize BoxFont::Measure(std::string_view line) const {
  int width = 0;
  int height = 0;
  if (font_ == nullptr) return {};
  // Without a font every size is zero. An empty line measures the font's height with no width, so
  // blank lines keep their place in the layout.
  if (line.empty()) {
    height = TTF_FontHeight(font_);
  } else {
    TTF_SizeUTF8(font_, std::string(line).c_str(), &width, &height);
  }
  // Divides device size by the scale and rounds up: 31 device pixels at 1.5 give ceil(20.67) = 21.
  return {static_cast<int>(std::ceil(width / scale_)), static_cast<int>(std::ceil(height / scale_))};
}

MessageBoxModel LayOutMessageBox(std::string_view text, BoxButtons buttons, BoxIcon icon, const BoxFont& font) {
  // Layout measures through this font, so layout and painting use the same face and scale.
  return MessageBoxModel(text, buttons, icon, [&font](std::string_view line) { return font.Measure(line); });
}

void PaintMessageBox(const MessageBoxModel& box, const BoxFont& font, SDL_Surface* target) {
  const double scale = font.Scale();
  // Background and icon are drawn even when no font could be opened.
  SDL_FillRect(target, nullptr, Map(target, kBackground));
  PaintIcon(target, box.Icon(), DeviceRect(box.IconRect(), scale));
  if (font.Font() == nullptr) return;
  for (const MessageBoxModel::Line& line : box.Lines()) {
    Text(target, font.Font(), line.text, Device(line.x, scale), Device(line.y, scale));
  }
  for (size_t i = 0; i < box.Buttons().size(); ++i) PaintButton(target, box, i, font.Font(), scale);
}

BoxAnswer ShowMessageBox(std::string_view text, BoxButtons buttons, BoxIcon icon, SDL_Window* owner, double scale,
                         const std::function<void(Uint32 windowId)>& otherWindowExposed) {
  const BoxFont font(scale);
  // The window's device size is the model's client size times the font's scale.
  MessageBoxModel box = LayOutMessageBox(text, buttons, icon, font);
  const int width = Device(box.ClientWidth(), font.Scale());
  const int height = Device(box.ClientHeight(), font.Scale());
  const SDL_Point at = Placement(owner, width, height);
  const std::string caption(box.Caption());
  // On a video driver that draws nowhere (dummy, offscreen) nobody could answer the box.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool seen = driver != nullptr && (std::string_view(driver) == "x11" || std::string_view(driver) == "wayland");
  // The window is made only when the font is usable and the driver is x11 or wayland. It starts
  // hidden so it can be marked before it is mapped.
  SDL_Window* window = font.Usable() && seen ? SDL_CreateWindow(caption.c_str(), at.x, at.y, width, height,
                                                                SDL_WINDOW_HIDDEN | SDL_WINDOW_SKIP_TASKBAR)
                                             : nullptr;
  if (window == nullptr) {
    std::fprintf(stderr, "%s: %.*s\n", caption.c_str(), static_cast<int>(text.size()), text.data());
    // With no window the model's close-box answer is returned at once.
    return box.CloseBox();
  }
  // SDL sets the window's type and state again when it makes the window's surface: made
  // first, so that the marks are what the window manager reads when the box is mapped.
  SDL_GetWindowSurface(window);
  MarkAsModalDialog(window, owner);
  SDL_ShowWindow(window);
  SDL_RaiseWindow(window);
  // Without a window manager nothing else would give the box the keyboard.
  SDL_SetWindowInputFocus(window);
  const Uint32 boxId = SDL_GetWindowID(window);

  std::vector<SDL_Event> kept;
  std::optional<BoxAnswer> answer;
  // dirty starts true so the first pass paints the box before waiting.
  bool dirty = true;
  while (!answer && TerminationSignal() == 0) {
    if (dirty) {
      if (SDL_Surface* surface = SDL_GetWindowSurface(window)) {
        PaintMessageBox(box, font, surface);
        SDL_UpdateWindowSurface(window);
      }
      dirty = false;
    }
    SDL_Event event;
    // The wait times out after kSignalCheckMs, so a termination request ends the loop even when no
    // events arrive.
    if (SDL_WaitEventTimeout(&event, kSignalCheckMs) == 0) continue;
    // Converts device coordinates to model ones by flooring: 31 at 1.5 gives floor(20.67) = 20.
    const auto model = [&](int device) { return static_cast<int>(std::floor(device / font.Scale())); };
    switch (event.type) {
      case SDL_KEYDOWN: {
        // The box is modal: every key of the launcher is the box's, whichever window SDL names.
        char letter = 0;
        if (const std::optional<BoxKey> key = KeyOf(event.key.keysym.sym, letter)) {
          // Passes the key together with whether Shift is held; a key the model answers ends the
          // loop.
          answer = box.Key(*key, (event.key.keysym.mod & KMOD_SHIFT) != 0, letter);
          dirty = true;
        }
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // Only the left button inside the box counts; clicks on other windows are dropped.
        if (event.button.windowID != boxId || event.button.button != SDL_BUTTON_LEFT) break;
        if (event.type == SDL_MOUSEBUTTONDOWN) {
          box.PointerDown(model(event.button.x), model(event.button.y));
        } else {
          // The press only marks the button; the answer comes from the release.
          answer = box.PointerUp(model(event.button.x), model(event.button.y));
        }
        dirty = true;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.windowID == boxId) {
          if (event.window.event == SDL_WINDOWEVENT_CLOSE) answer = box.CloseBox();
          if (event.window.event == SDL_WINDOWEVENT_EXPOSED) dirty = true;
        } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
          // Other windows are repainted right away, so the launcher's windows under the box stay
          // drawn.
          if (otherWindowExposed) otherWindowExposed(event.window.windowID);
        } else if (event.window.event != SDL_WINDOWEVENT_CLOSE) {
          // Other windows' close requests are dropped; their remaining window events are kept.
          kept.push_back(event);
        }
        break;
      case SDL_QUIT: break;  // a close request meanwhile is dropped
      default:
        // Input events of any window are dropped; every other event type is kept for after the
        // box.
        if (!IsInput(event.type)) kept.push_back(event);
        break;
    }
  }
  SDL_DestroyWindow(window);
  // When the loop ended on a termination request, the owner does not get the focus back.
  if (owner != nullptr && TerminationSignal() == 0) {
    // The keyboard goes back to the window the box belonged to.
    SDL_RaiseWindow(owner);
    SDL_SetWindowInputFocus(owner);
  }
  // Kept events are queued again in the order they arrived, so the launcher handles them after
  // this call returns.
  for (SDL_Event& event : kept) SDL_PushEvent(&event);
  // Ending without an answer, on termination, gives the close-box answer.
  return answer.value_or(box.CloseBox());
}

}  // namespace kolv2::ui::sdl
