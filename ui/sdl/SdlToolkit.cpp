#include "ui/sdl/SdlToolkit.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>

#include "assets/Assets.h"
#include "ui/Windows.h"
#include "ui/sdl/Browser.h"
#include "ui/sdl/Placement.h"
#include "ui/sdl/Termination.h"

namespace kolv2::ui::sdl {
namespace {

constexpr std::string_view kBoxTitle = "Kolv2";
constexpr std::string_view kFontFile = "DejaVuSans.ttf";
constexpr int kFontPixels = 11;
constexpr int kHandHotX = 12;
constexpr int kHandHotY = 1;

// Tooltip timing as the Windows defaults have it: shown after a rest, gone after a while.
constexpr Uint32 kTooltipDelayMs = 500;
constexpr Uint32 kTooltipVisibleMs = 5000;
// A focus loss of the main window this close before the info window's gain is one move
// between the two windows, not a return from another program.
constexpr Uint32 kFocusHandOverMs = 100;

constexpr SDL_Color kTooltipText{0, 0, 0, 255};
constexpr SDL_Color kLabelText{192, 192, 192, 255};

struct WindowLook {
  std::string_view caption;
  int width;
  int height;
  std::string_view background;
};

WindowLook LookOf(WindowId id) {
  if (id == WindowId::Modl) return {kModlCaption, kModlClientWidth, kModlClientHeight, "modl.jpg"};
  return {kInfoCaption, kInfoClientWidth, kInfoClientHeight, "info.jpg"};
}

int Pixels(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }

SDL_Rect PixelRect(const TwipRect& rect) {
  return {Pixels(rect.left), Pixels(rect.top), Pixels(rect.width), Pixels(rect.height)};
}

Uint32 Colour(const SDL_Surface* target, Uint8 r, Uint8 g, Uint8 b) { return SDL_MapRGB(target->format, r, g, b); }

void FillRect(SDL_Surface* target, int x, int y, int w, int h, Uint32 colour) {
  const SDL_Rect rect{x, y, w, h};
  SDL_FillRect(target, &rect, colour);
}

void Frame1px(SDL_Surface* target, const SDL_Rect& r, Uint32 colour) {
  FillRect(target, r.x, r.y, r.w, 1, colour);
  FillRect(target, r.x, r.y + r.h - 1, r.w, 1, colour);
  FillRect(target, r.x, r.y, 1, r.h, colour);
  FillRect(target, r.x + r.w - 1, r.y, 1, r.h, colour);
}

// A line two pixels thick, for the tick mark.
void ThickLine(SDL_Surface* target, int x0, int y0, int x1, int y1, Uint32 colour) {
  const int dx = std::abs(x1 - x0);
  const int dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1;
  const int sy = y0 < y1 ? 1 : -1;
  int error = dx + dy;
  while (true) {
    FillRect(target, x0, y0, 2, 2, colour);
    if (x0 == x1 && y0 == y1) break;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x0 += sx;
    }
    if (twice <= dx) {
      error += dx;
      y0 += sy;
    }
  }
}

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

bool Inside(int x, int y, int width, int height) { return x >= 0 && y >= 0 && x < width && y < height; }

}  // namespace

SurfacePtr LoadEmbeddedPicture(std::string_view name) {
  const std::string_view bytes = assets::Find(name);
  if (bytes.empty()) return nullptr;
  SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SurfacePtr decoded(IMG_Load_RW(stream, 1));
  if (!decoded) return nullptr;
  return SurfacePtr(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
}

SdlToolkit::SdlToolkit() {
  // SDL 2 would grab the pointer for the window with the keyboard focus while a button is
  // down, so a click on the main window while the info window is active would go astray. The
  // window system's own implicit grab already sends the release where the press went.
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
  if (TTF_Init() == 0) {
    const std::string_view font = assets::Find(kFontFile);
    if (!font.empty()) {
      font_ = TTF_OpenFontRW(SDL_RWFromConstMem(font.data(), static_cast<int>(font.size())), 1, kFontPixels);
    }
  }
  if (SDL_Surface* hand = Picture("hand.png")) {
    handCursor_ = SDL_CreateColorCursor(hand, kHandHotX, kHandHotY);
  }
  arrowCursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
}

SdlToolkit::~SdlToolkit() {
  for (Frame& frame : frames_) {
    if (frame.window != nullptr) SDL_DestroyWindow(frame.window);
  }
  if (handCursor_ != nullptr) SDL_FreeCursor(handCursor_);
  if (arrowCursor_ != nullptr) SDL_FreeCursor(arrowCursor_);
  if (font_ != nullptr) TTF_CloseFont(font_);
  if (TTF_WasInit() != 0) TTF_Quit();
}

SDL_Surface* SdlToolkit::Picture(std::string_view name) {
  auto found = pictures_.find(name);
  if (found == pictures_.end()) {
    found = pictures_.emplace(std::string(name), LoadEmbeddedPicture(name)).first;
  }
  return found->second.get();
}

std::optional<WindowId> SdlToolkit::IdOf(Uint32 sdlId) const {
  for (WindowId id : {WindowId::Modl, WindowId::Info}) {
    const Frame& frame = frames_[static_cast<size_t>(id)];
    if (frame.window != nullptr && frame.sdlId == sdlId) return id;
  }
  return std::nullopt;
}

// ---- Window life ----

void SdlToolkit::WindowLoaded(WindowId id) {
  Frame& frame = At(id);
  if (frame.window != nullptr) SDL_DestroyWindow(frame.window);
  frame = Frame{};
  const WindowLook look = LookOf(id);
  const std::string caption(look.caption);
  frame.window = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, look.width,
                                  look.height, SDL_WINDOW_HIDDEN);
  if (frame.window == nullptr) {
    std::fprintf(stderr, "kolv2: cannot create the window \"%s\": %s\n", caption.c_str(), SDL_GetError());
    return;
  }
  frame.sdlId = SDL_GetWindowID(frame.window);
  // SDL sets the window's hints again when it makes the window's surface: made first, so that
  // the placement below is what the window manager reads when the window is first shown.
  SDL_GetWindowSurface(frame.window);
  LetWindowManagerPlace(frame.window);
  if (SDL_Surface* icon = Picture("icon.png")) SDL_SetWindowIcon(frame.window, icon);
  frame.dirty = true;
}

void SdlToolkit::WindowShown(WindowId id) {
  Frame& frame = At(id);
  if (frame.window == nullptr) return;
  SDL_ShowWindow(frame.window);
  frame.shown = true;
  Focus(id);
  Present(id);
}

void SdlToolkit::WindowHidden(WindowId id) {
  Frame& frame = At(id);
  if (frame.window == nullptr) return;
  if (tooltip_.shown || tooltip_.pending) HideTooltip();
  SDL_HideWindow(frame.window);
  frame.shown = false;
  frame.pointerKnown = false;
  if (pressed_ == id) pressed_.reset();
  FocusOtherShownWindow(id);
}

void SdlToolkit::WindowDestroyed(WindowId id) {
  Frame& frame = At(id);
  if (frame.window == nullptr) return;
  if (id == WindowId::Modl) {
    HideTooltip();
    captureHeld_ = false;
    SDL_CaptureMouse(SDL_FALSE);
  }
  const bool wasShown = frame.shown;
  SDL_DestroyWindow(frame.window);
  frame = Frame{};
  if (pressed_ == id) pressed_.reset();
  if (focused_ == id) focused_.reset();
  if (wasShown) FocusOtherShownWindow(id);
}

void SdlToolkit::Focus(WindowId id) {
  Frame& frame = At(id);
  if (frame.window == nullptr || !frame.shown) return;
  SDL_RaiseWindow(frame.window);
  // Without a window manager nothing would give the new window the keyboard.
  SDL_SetWindowInputFocus(frame.window);
}

void SdlToolkit::FocusOtherShownWindow(WindowId leaving) {
  const WindowId other = leaving == WindowId::Modl ? WindowId::Info : WindowId::Modl;
  if (focused_ == leaving || !focused_) Focus(other);
}

// ---- Controls ----

void SdlToolkit::ControlChanged(WindowId id, const Control&) { At(id).dirty = true; }

void SdlToolkit::RepaintNow(WindowId id, const Control&) { Present(id); }

void SdlToolkit::CaptureChanged(bool held) {
  captureHeld_ = held;
  ApplyCapture();
}

void SdlToolkit::ApplyCapture() {
  // SDL 2 grabs the pointer for the window with the keyboard focus, which is not always the
  // main window. Without the grab the main window's leave event ends the hover instead.
  const bool grab = captureHeld_ && Exists(WindowId::Modl) && SDL_GetKeyboardFocus() == At(WindowId::Modl).window;
  SDL_CaptureMouse(grab ? SDL_TRUE : SDL_FALSE);
}

// ---- Message boxes, music, web pages ----

BoxAnswer SdlToolkit::ShowBox(std::string_view text, BoxButtons buttons, BoxIcon icon) {
  const bool question = buttons == BoxButtons::YesNoCancel;
  // Marked open before the check: a request from now on ends the process instead of waiting
  // behind the box.
  const OpenBoxScope open;
  // The launcher is ending on a termination request: nobody is there to answer.
  if (TerminationSignal() != 0) return question ? BoxAnswer::Cancel : BoxAnswer::Ok;
  if (tooltip_.shown) {
    HideTooltip();
    Present(WindowId::Modl);
  }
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

  // A held pointer grab would keep every click away from the box.
  SDL_CaptureMouse(SDL_FALSE);
  int pressed = -1;
  const int shown = SDL_ShowMessageBox(&data, &pressed);
  if (shown != 0) std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
  DropPendingInput();
  ApplyCapture();

  // The box's close box answers like Escape.
  if (shown != 0 || pressed < 0) return question ? BoxAnswer::Cancel : BoxAnswer::Ok;
  return static_cast<BoxAnswer>(pressed);
}

void SdlToolkit::DropPendingInput() {
  // The box is modal: what the user did to the windows meanwhile must not run afterwards,
  // and that includes asking a window to close.
  SDL_PumpEvents();
  SDL_FilterEvents(
      [](void*, SDL_Event* event) -> int {
        const bool input = event->type >= SDL_KEYDOWN && event->type <= SDL_MOUSEWHEEL;
        const bool close =
            event->type == SDL_QUIT || (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_CLOSE);
        return input || close ? 0 : 1;
      },
      nullptr);
  pressed_.reset();
  spaceDown_ = false;
}

int SdlToolkit::SendMusicCommand(std::string_view command) { return music_.Send(command); }

void SdlToolkit::OpenUrl(std::string_view address) { OpenInBrowser(std::string(address)); }

// ---- Events ----

void SdlToolkit::ProcessEvents(int maxWaitMs) {
  SDL_Event event;
  int wait = MillisecondsToNextTimer();
  if (maxWaitMs >= 0 && (wait < 0 || wait > maxWaitMs)) wait = maxWaitMs;
  const int got = wait < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, wait);
  // Input that arrives after a termination request is left alone: the launcher is ending.
  if (got != 0 && TerminationSignal() == 0) {
    Handle(event);
    while (TerminationSignal() == 0 && SDL_PollEvent(&event) != 0) Handle(event);
  }
  RunTimers();
  for (WindowId id : {WindowId::Modl, WindowId::Info}) {
    if (At(id).dirty) Present(id);
  }
}

void SdlToolkit::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEMOTION:
      if (auto id = IdOf(event.motion.windowID)) PointerMoved(*id, event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button != SDL_BUTTON_LEFT) break;
      if (auto id = IdOf(event.button.windowID)) ButtonDown(*id, event.button.x, event.button.y);
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button != SDL_BUTTON_LEFT) break;
      if (auto id = IdOf(event.button.windowID)) ButtonUp(*id, event.button.x, event.button.y);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (event.key.keysym.sym != SDLK_SPACE) break;
      std::optional<WindowId> id = IdOf(event.key.windowID);
      // Without keyboard focus tracking the key went to the window under the pointer.
      if (event.key.windowID == 0 && SDL_GetMouseFocus() != nullptr) {
        id = IdOf(SDL_GetWindowID(SDL_GetMouseFocus()));
      }
      if (id != WindowId::Modl) break;
      // Like a button, the check box toggles when the bar is released.
      if (event.type == SDL_KEYDOWN) {
        if (event.key.repeat == 0) spaceDown_ = true;
        HideTooltip();
      } else if (spaceDown_) {
        spaceDown_ = false;
        windows_->MainWindow().SpaceBar();
      }
      break;
    }
    case SDL_WINDOWEVENT: HandleWindowEvent(event.window); break;
    case SDL_QUIT:
      // The session's end where the video driver reports it: the main window closes as if by
      // its close box. Termination signals are the main loop's business.
      if (Exists(WindowId::Modl)) {
        windows_->MainWindow().CloseBox();
      } else if (Exists(WindowId::Info)) {
        windows_->InfoWindow().CloseBox();
      }
      break;
    default: break;
  }
}

void SdlToolkit::HandleWindowEvent(const SDL_WindowEvent& event) {
  const std::optional<WindowId> found = IdOf(event.windowID);
  if (!found) return;
  const WindowId id = *found;
  switch (event.event) {
    case SDL_WINDOWEVENT_EXPOSED: At(id).dirty = true; break;
    case SDL_WINDOWEVENT_CLOSE:
      if (id == WindowId::Modl) {
        windows_->MainWindow().CloseBox();
      } else {
        windows_->InfoWindow().CloseBox();
      }
      break;
    case SDL_WINDOWEVENT_LEAVE:
      if (id != WindowId::Modl) break;
      HideTooltip();
      if (captureHeld_) {
        // The pointer left while a hotspot was lit. Where the capture does not deliver moves
        // outside the window, this is the move that puts the highlight out.
        int globalX = 0;
        int globalY = 0;
        int windowX = 0;
        int windowY = 0;
        SDL_GetGlobalMouseState(&globalX, &globalY);
        SDL_GetWindowPosition(At(id).window, &windowX, &windowY);
        int x = globalX - windowX;
        int y = globalY - windowY;
        if (Inside(x, y, kModlClientWidth, kModlClientHeight)) {
          x = -1;
          y = -1;
        }
        PointerMoved(id, x, y);
      }
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: {
      const bool fromMain = lastFocusLost_ == WindowId::Modl && event.timestamp - lastFocusLostAt_ <= kFocusHandOverMs;
      focused_ = id;
      At(id).dirty = true;
      ApplyCapture();
      if (id == WindowId::Info && fromMain) windows_->InfoWindow().Activated();
      break;
    }
    case SDL_WINDOWEVENT_FOCUS_LOST:
      if (focused_ == id) focused_.reset();
      // Only then does a later return from the main window count as a new activation.
      if (id == WindowId::Info) windows_->InfoWindow().Deactivated();
      lastFocusLost_ = id;
      lastFocusLostAt_ = event.timestamp;
      spaceDown_ = false;
      At(id).dirty = true;
      ApplyCapture();
      break;
    default: break;
  }
}

void SdlToolkit::PointerMoved(WindowId id, int x, int y) {
  Frame& frame = At(id);
  if (frame.window == nullptr) return;
  frame.lastX = x;
  frame.lastY = y;
  frame.pointerKnown = true;
  if (id == WindowId::Modl) {
    windows_->MainWindow().PointerMove(x, y);
  } else {
    windows_->InfoWindow().PointerMove(x, y);
  }
  if (!Exists(id)) return;
  UpdateCursor(id, x, y);

  if (id != WindowId::Modl) return;
  const WindowLook look = LookOf(id);
  const std::string_view tip =
      Inside(x, y, look.width, look.height) ? windows_->MainWindow().TooltipAt(x, y) : std::string_view();
  if (tooltip_.shown && tip == tooltip_.text) return;  // the tip stays while over its control
  if (tooltip_.shown) HideTooltip();
  tooltip_.pending = !tip.empty();
  tooltip_.since = SDL_GetTicks();
  tooltip_.x = x;
  tooltip_.y = y;
}

void SdlToolkit::ButtonDown(WindowId id, int x, int y) {
  HideTooltip();
  if (focused_ != id) Focus(id);
  Frame& frame = At(id);
  if (!frame.pointerKnown || frame.lastX != x || frame.lastY != y) PointerMoved(id, x, y);
  if (Exists(id)) pressed_ = id;
}

void SdlToolkit::ButtonUp(WindowId id, int x, int y) {
  const bool click = pressed_ == id;
  pressed_.reset();
  if (!click) return;
  Frame& frame = At(id);
  if (!frame.pointerKnown || frame.lastX != x || frame.lastY != y) PointerMoved(id, x, y);
  if (!Exists(id)) return;
  // The click may run a whole switching sequence, show boxes and destroy both windows.
  if (id == WindowId::Modl) {
    windows_->MainWindow().Click();
  } else {
    windows_->InfoWindow().Click();
  }
}

void SdlToolkit::UpdateCursor(WindowId id, int x, int y) {
  const WindowLook look = LookOf(id);
  Cursor wanted = Cursor::Arrow;
  if (Inside(x, y, look.width, look.height)) {
    wanted = id == WindowId::Modl ? windows_->MainWindow().CursorAt(x, y) : windows_->InfoWindow().CursorAt(x, y);
  }
  if (wanted == cursor_) return;
  SDL_Cursor* cursor = wanted == Cursor::Hand ? handCursor_ : arrowCursor_;
  if (cursor != nullptr) SDL_SetCursor(cursor);
  cursor_ = wanted;
}

// ---- Tooltip ----

void SdlToolkit::HideTooltip() {
  if (tooltip_.shown) At(WindowId::Modl).dirty = true;
  tooltip_.shown = false;
  tooltip_.pending = false;
  tooltip_.text.clear();
}

int SdlToolkit::MillisecondsToNextTimer() const {
  if (!tooltip_.pending && !tooltip_.shown) return -1;
  const Uint32 delay = tooltip_.pending ? kTooltipDelayMs : kTooltipVisibleMs;
  const Uint32 elapsed = SDL_GetTicks() - tooltip_.since;
  return elapsed >= delay ? 0 : static_cast<int>(delay - elapsed);
}

void SdlToolkit::RunTimers() {
  if (MillisecondsToNextTimer() != 0) return;
  if (tooltip_.shown) {
    HideTooltip();
    return;
  }
  tooltip_.pending = false;
  if (!Exists(WindowId::Modl) || !At(WindowId::Modl).shown) return;
  // The model decides what is under the pointer now, not when it came to rest.
  const std::string_view tip = windows_->MainWindow().TooltipAt(tooltip_.x, tooltip_.y);
  if (tip.empty()) return;
  tooltip_.text = std::string(tip);
  tooltip_.shown = true;
  tooltip_.since = SDL_GetTicks();
  At(WindowId::Modl).dirty = true;
}

// ---- Drawing ----

void SdlToolkit::Present(WindowId id) {
  Frame& frame = At(id);
  if (frame.window == nullptr || !frame.shown) return;
  SDL_Surface* surface = SDL_GetWindowSurface(frame.window);
  if (surface == nullptr) return;
  Paint(id, surface);
  SDL_UpdateWindowSurface(frame.window);
  frame.dirty = false;
}

SurfacePtr SdlToolkit::RenderClient(WindowId id) {
  if (!Exists(id)) return nullptr;
  const WindowLook look = LookOf(id);
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, look.width, look.height, 32, SDL_PIXELFORMAT_ARGB8888));
  if (surface) Paint(id, surface.get());
  return surface;
}

void SdlToolkit::Paint(WindowId id, SDL_Surface* target) {
  SDL_FillRect(target, nullptr, Colour(target, 0, 0, 0));
  if (SDL_Surface* background = Picture(LookOf(id).background)) {
    SDL_Rect at{0, 0, background->w, background->h};
    SDL_BlitSurface(background, nullptr, target, &at);
  }
  if (id == WindowId::Modl) {
    PaintModl(target);
  } else {
    PaintInfo(target);
  }
}

void SdlToolkit::PaintModl(SDL_Surface* target) {
  Modl& modl = windows_->MainWindow();
  for (ModlControl id : Modl::StackingOrder()) PaintControl(target, modl.Get(id));
  // The check box is a window of its own, above every label and image.
  const Control& box = modl.Get(ModlControl::Check1);
  if (box.visible) PaintCheckBox(target, box, modl.CheckValue() == 1, focused_ == WindowId::Modl);
  if (tooltip_.shown) PaintTooltip(target, kModlClientWidth, kModlClientHeight);
}

void SdlToolkit::PaintInfo(SDL_Surface* target) {
  Info& info = windows_->InfoWindow();
  for (InfoControl id : {InfoControl::Label3, InfoControl::Label2, InfoControl::Label1, InfoControl::KOLVver}) {
    PaintControl(target, info.Get(id));
  }
}

void SdlToolkit::PaintControl(SDL_Surface* target, const Control& control) {
  if (!control.visible) return;
  SDL_Rect at = PixelRect(control.rect);
  if (control.kind == ControlKind::Image) {
    if (SDL_Surface* picture = Picture(control.picture)) {
      SDL_BlitSurface(picture, nullptr, target, &at);
    }
  } else if (control.kind == ControlKind::TextLabel) {
    SDL_Surface* picture = control.picture.empty() ? nullptr : Picture(control.picture);
    if (picture != nullptr) {
      SDL_BlitSurface(picture, nullptr, target, &at);
    } else {
      PaintText(target, control.text, kLabelText, at.x, at.y);
    }
  }
}

void SdlToolkit::PaintCheckBox(SDL_Surface* target, const Control& box, bool ticked, bool focused) {
  const SDL_Rect r = PixelRect(box.rect);
  SDL_FillRect(target, &r, Colour(target, 0, 0, 0));
  Frame1px(target, r, Colour(target, 192, 192, 192));
  if (focused) {
    // Dotted focus frame just inside the box's own frame.
    const Uint32 dots = Colour(target, 128, 128, 128);
    for (int x = r.x + 2; x < r.x + r.w - 2; x += 2) {
      FillRect(target, x, r.y + 2, 1, 1, dots);
      FillRect(target, x, r.y + r.h - 3, 1, 1, dots);
    }
    for (int y = r.y + 2; y < r.y + r.h - 2; y += 2) {
      FillRect(target, r.x + 2, y, 1, 1, dots);
      FillRect(target, r.x + r.w - 3, y, 1, 1, dots);
    }
  }
  if (ticked) {
    const Uint32 tick = Colour(target, 255, 255, 255);
    const int left = r.x + 3;
    const int middleX = r.x + r.w / 2 - 2;
    const int bottom = r.y + r.h - 5;
    ThickLine(target, left, r.y + r.h / 2 - 1, middleX, bottom, tick);
    ThickLine(target, middleX, bottom, r.x + r.w - 5, r.y + 3, tick);
  }
}

void SdlToolkit::PaintTooltip(SDL_Surface* target, int clientWidth, int clientHeight) {
  if (font_ == nullptr || tooltip_.text.empty()) return;
  int textWidth = 0;
  int textHeight = 0;
  TTF_SizeUTF8(font_, tooltip_.text.c_str(), &textWidth, &textHeight);
  const int width = textWidth + 8;
  const int height = textHeight + 4;
  // Below the hand cursor; above it, or shifted left, where the window ends.
  int x = tooltip_.x;
  int y = tooltip_.y + 22;
  if (x + width > clientWidth) x = clientWidth - width;
  if (y + height > clientHeight) y = tooltip_.y - height - 4;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  const SDL_Rect box{x, y, width, height};
  SDL_FillRect(target, &box, Colour(target, 255, 255, 225));
  Frame1px(target, box, Colour(target, 0, 0, 0));
  PaintText(target, tooltip_.text, kTooltipText, x + 4, y + 2);
}

void SdlToolkit::PaintText(SDL_Surface* target, std::string_view text, SDL_Color colour, int x, int y) {
  if (font_ == nullptr || text.empty()) return;
  SurfacePtr rendered(TTF_RenderUTF8_Blended(font_, std::string(text).c_str(), colour));
  if (!rendered) return;
  SDL_Rect at{x, y, rendered->w, rendered->h};
  SDL_BlitSurface(rendered.get(), nullptr, target, &at);
}

}  // namespace kolv2::ui::sdl
