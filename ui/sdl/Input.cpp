#include "ui/sdl/Input.h"

#include "ui/Windows.h"
#include "ui/sdl/Painter.h"

namespace kolv2::ui::sdl {
namespace {

constexpr int kHandHotX = 12;
constexpr int kHandHotY = 1;
// A focus loss of the main window this close before the info window's gain is one move
// between the two windows, not a return from another program.
constexpr Uint32 kFocusHandOverMs = 100;
// The window whose mouse capture the models hold: the main window.
constexpr WindowId kCaptureWindow = WindowId::Main;

bool Inside(int x, int y, int width, int height) { return x >= 0 && y >= 0 && x < width && y < height; }

bool Inside(const WindowModel& window, int x, int y) {
  return Inside(x, y, window.ClientWidth(), window.ClientHeight());
}

}  // namespace

Input::Input(Frames& frames, Tooltip& tooltip, SDL_Surface* hand, const DisplayScale& scale)
    : frames_(frames), tooltip_(tooltip), scale_(scale) {
  // SDL 2 would grab the pointer for the window with the keyboard focus while a button is
  // down, so a click on the main window while the info window is active would go astray. The
  // window system's own implicit grab already sends the release where the press went.
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
  // A click on the window that is not the active one both activates it and clicks there, as on
  // Windows; SDL 2 would drop a click that a window manager turned into a focus change.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (hand != nullptr) {
    // The pointer grows with the desktop's scale like everything else in the window.
    SurfacePtr scaled;
    if (scale_.Factor() != 1.0) scaled = SmoothlyScaled(hand, scale_.ToDevice(hand->w), scale_.ToDevice(hand->h));
    handCursor_ = scaled ? SDL_CreateColorCursor(scaled.get(), scale_.ToDevice(kHandHotX), scale_.ToDevice(kHandHotY))
                         : SDL_CreateColorCursor(hand, kHandHotX, kHandHotY);
  }
  arrowCursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
}

Input::~Input() {
  if (handCursor_ != nullptr) SDL_FreeCursor(handCursor_);
  if (arrowCursor_ != nullptr) SDL_FreeCursor(arrowCursor_);
}

WindowModel& Input::Window(WindowId id) { return windows_->Window(id); }

// ---- Window life ----

void Input::WindowHidden(WindowId id) {
  if (pressed_ == id) pressed_.reset();
  FocusOtherShownWindow(id);
}

void Input::WindowDestroyed(WindowId id, bool wasShown) {
  if (pressed_ == id) pressed_.reset();
  if (focused_ == id) focused_.reset();
  if (wasShown) FocusOtherShownWindow(id);
}

void Input::FocusOtherShownWindow(WindowId leaving) {
  if (focused_ == leaving || !focused_) frames_.Focus(OtherWindow(leaving));
}

// ---- Capture ----

void Input::CaptureChanged(bool held) {
  captureHeld_ = held;
  ApplyCapture();
}

void Input::ApplyCapture() {
  // SDL 2 grabs the pointer for the window with the keyboard focus, which is not always the
  // main window. Without the grab the main window's leave event ends the hover instead.
  const bool grab =
      captureHeld_ && frames_.Exists(kCaptureWindow) && SDL_GetKeyboardFocus() == frames_.At(kCaptureWindow).window;
  SDL_CaptureMouse(grab ? SDL_TRUE : SDL_FALSE);
}

void Input::DropPendingInput() {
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

// ---- Tooltip ----

void Input::HideTooltip() {
  if (tooltip_.Hide() && tooltip_.Window()) frames_.At(*tooltip_.Window()).dirty = true;
}

// ---- Events ----

void Input::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEMOTION:
      if (auto id = frames_.IdOf(event.motion.windowID)) PointerMoved(*id, event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button != SDL_BUTTON_LEFT) break;
      if (auto id = frames_.IdOf(event.button.windowID)) ButtonDown(*id, event.button.x, event.button.y);
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button != SDL_BUTTON_LEFT) break;
      if (auto id = frames_.IdOf(event.button.windowID)) ButtonUp(*id, event.button.x, event.button.y);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: HandleKey(event.key, event.type == SDL_KEYDOWN); break;
    case SDL_WINDOWEVENT: HandleWindowEvent(event.window); break;
    case SDL_QUIT:
      // The session's end where the video driver reports it: the main window closes as if by
      // its close box, or else the info window. Termination signals are the main loop's.
      if (windows_ != nullptr) windows_->EndSession();
      break;
    default: break;
  }
}

void Input::HandleKey(const SDL_KeyboardEvent& key, bool down) {
  const SDL_Keycode code = key.keysym.sym;
  const bool enter = code == SDLK_RETURN || code == SDLK_KP_ENTER;
  if (code != SDLK_SPACE && code != SDLK_TAB && !enter) return;
  std::optional<WindowId> id = frames_.IdOf(key.windowID);
  // Without keyboard focus tracking the key went to the window under the pointer.
  if (key.windowID == 0 && SDL_GetMouseFocus() != nullptr) id = frames_.IdOf(SDL_GetWindowID(SDL_GetMouseFocus()));
  if (!id) return;
  if (down) HideTooltip();
  WindowModel& window = Window(*id);
  if (code == SDLK_SPACE) {
    // Like a button, the focused control acts when the bar is released.
    if (down) {
      if (key.repeat == 0) spaceDown_ = true;
    } else if (spaceDown_) {
      spaceDown_ = false;
      window.SpaceBar();
    }
    return;
  }
  if (!down) return;
  if (code == SDLK_TAB) {
    // Held down, Tab walks on, as in any dialog.
    window.TabKey((key.keysym.mod & KMOD_SHIFT) != 0);
  } else if (key.repeat == 0) {
    // Enter may run a whole switching sequence, show boxes and destroy both windows.
    window.EnterKey();
  }
}

void Input::HandleWindowEvent(const SDL_WindowEvent& event) {
  const std::optional<WindowId> found = frames_.IdOf(event.windowID);
  if (!found) return;
  const WindowId id = *found;
  switch (event.event) {
    case SDL_WINDOWEVENT_EXPOSED: frames_.At(id).dirty = true; break;
    case SDL_WINDOWEVENT_CLOSE: Window(id).CloseBox(); break;
    case SDL_WINDOWEVENT_LEAVE: PointerLeft(id); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: FocusGained(id, event.timestamp); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: FocusLost(id, event.timestamp); break;
    default: break;
  }
}

void Input::PointerLeft(WindowId id) {
  if (id != kCaptureWindow) return;
  HideTooltip();
  if (!captureHeld_) return;
  // The pointer left while a hotspot was lit. Where the capture does not deliver moves outside
  // the window, this is the move that puts the highlight out.
  int globalX = 0;
  int globalY = 0;
  int windowX = 0;
  int windowY = 0;
  SDL_GetGlobalMouseState(&globalX, &globalY);
  SDL_GetWindowPosition(frames_.At(id).window, &windowX, &windowY);
  int x = globalX - windowX;
  int y = globalY - windowY;
  if (Inside(Window(id), scale_.ToModel(x), scale_.ToModel(y))) {
    x = -1;
    y = -1;
  }
  PointerMoved(id, x, y);
}

void Input::FocusGained(WindowId id, Uint32 timestamp) {
  const bool fromMain = lastFocusLost_ == WindowId::Main && timestamp - lastFocusLostAt_ <= kFocusHandOverMs;
  focused_ = id;
  frames_.At(id).dirty = true;
  ApplyCapture();
  if (fromMain) Window(id).Activated();
}

void Input::FocusLost(WindowId id, Uint32 timestamp) {
  if (focused_ == id) focused_.reset();
  // Only then does a later return from the main window count as a new activation.
  Window(id).Deactivated();
  lastFocusLost_ = id;
  lastFocusLostAt_ = timestamp;
  spaceDown_ = false;
  frames_.At(id).dirty = true;
  ApplyCapture();
}

void Input::PointerMoved(WindowId id, int deviceX, int deviceY) {
  Frames::Frame& frame = frames_.At(id);
  if (frame.window == nullptr) return;
  frame.lastX = deviceX;
  frame.lastY = deviceY;
  frame.pointerKnown = true;
  // From here on the layout's pixels: the models never see the device's.
  const int x = scale_.ToModel(deviceX);
  const int y = scale_.ToModel(deviceY);
  WindowModel& window = Window(id);
  window.PointerMove(x, y);
  if (!frames_.Exists(id)) return;
  UpdateCursor(id, x, y);

  if (!window.HasTooltips()) return;
  const std::string_view tip = Inside(window, x, y) ? window.TooltipAt(x, y) : std::string_view();
  if (tooltip_.PointerAt(id, tip, x, y)) frames_.At(id).dirty = true;
}

void Input::ButtonDown(WindowId id, int x, int y) {
  HideTooltip();
  if (focused_ != id) frames_.Focus(id);
  const Frames::Frame& frame = frames_.At(id);
  if (!frame.pointerKnown || frame.lastX != x || frame.lastY != y) PointerMoved(id, x, y);
  if (frames_.Exists(id)) pressed_ = id;
}

void Input::ButtonUp(WindowId id, int x, int y) {
  const bool click = pressed_ == id;
  pressed_.reset();
  if (!click) return;
  const Frames::Frame& frame = frames_.At(id);
  if (!frame.pointerKnown || frame.lastX != x || frame.lastY != y) PointerMoved(id, x, y);
  if (!frames_.Exists(id)) return;
  // The click may run a whole switching sequence, show boxes and destroy both windows.
  Window(id).Click();
}

void Input::UpdateCursor(WindowId id, int x, int y) {
  const WindowModel& window = Window(id);
  const Cursor wanted = Inside(window, x, y) ? window.CursorAt(x, y) : Cursor::Arrow;
  if (wanted == cursor_) return;
  SDL_Cursor* cursor = wanted == Cursor::Hand ? handCursor_ : arrowCursor_;
  if (cursor != nullptr) SDL_SetCursor(cursor);
  cursor_ = wanted;
}

}  // namespace kolv2::ui::sdl
