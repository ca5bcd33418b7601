#include "ui/sdl/SdlToolkit.h"

#include "ui/Windows.h"
#include "ui/sdl/Browser.h"
#include "ui/sdl/MessageBox.h"
#include "ui/sdl/Termination.h"

namespace kolv2::ui::sdl {

SdlToolkit::SdlToolkit()
    : scale_(ReadDesktopScale()), painter_(scale_), input_(frames_, tooltip_, painter_.Picture("hand.png"), scale_) {}

void SdlToolkit::Attach(Windows& windows) {
  windows_ = &windows;
  input_.Attach(windows);
}

WindowModel& SdlToolkit::Window(WindowId id) { return windows_->Window(id); }

// ---- Window life ----

void SdlToolkit::WindowLoaded(WindowId id) { frames_.Create(Window(id), painter_.Picture("icon.png"), scale_); }

void SdlToolkit::WindowShown(WindowId id) {
  if (!frames_.Exists(id)) return;
  frames_.Show(id);
  input_.WindowShown(id);
  Present(id);
}

void SdlToolkit::WindowHidden(WindowId id) {
  if (!frames_.Exists(id)) return;
  if (tooltip_.Active()) input_.HideTooltip();
  frames_.Hide(id);
  input_.WindowHidden(id);
}

void SdlToolkit::WindowDestroyed(WindowId id) {
  if (!frames_.Exists(id)) return;
  if (id == WindowId::Main) {
    // The tooltip and the mouse capture belong to the main window.
    input_.HideTooltip();
    input_.CaptureChanged(false);
  }
  const bool wasShown = frames_.At(id).shown;
  frames_.Destroy(id);
  input_.WindowDestroyed(id, wasShown);
}

// ---- Controls, capture ----

void SdlToolkit::ControlChanged(WindowId id, const Control&) { frames_.At(id).dirty = true; }

void SdlToolkit::RepaintNow(WindowId id, const Control&) { Present(id); }

void SdlToolkit::CaptureChanged(bool held) { input_.CaptureChanged(held); }

void SdlToolkit::FocusChanged(WindowId id) {
  if (frames_.Exists(id)) frames_.At(id).dirty = true;
}

// ---- Message boxes, music, web pages ----

BoxAnswer SdlToolkit::ShowBox(std::string_view text, BoxButtons buttons, BoxIcon icon) {
  // Marked open before the check: a request from now on ends the process instead of waiting
  // behind the box.
  const OpenBoxScope open;
  // The launcher is ending on a termination request: nobody is there to answer.
  if (TerminationSignal() != 0) return buttons == BoxButtons::YesNoCancel ? BoxAnswer::Cancel : BoxAnswer::Ok;
  if (tooltip_.Shown()) {
    input_.HideTooltip();
    Present(*tooltip_.Window());
  }
  // A held pointer grab would keep every click away from the box.
  input_.ReleaseGrab();
  // The box belongs to the main window while it is on the screen, else to the information window.
  SDL_Window* owner = nullptr;
  for (WindowId id : kWindowIds) {
    if (owner == nullptr && frames_.Exists(id) && frames_.At(id).shown) owner = frames_.At(id).window;
  }
  // The box is drawn at the windows' scale, its text at the scaled font size.
  const BoxAnswer answer = ShowMessageBox(text, buttons, icon, owner, scale_.Factor(), [this](Uint32 sdlId) {
    if (const std::optional<WindowId> id = frames_.IdOf(sdlId)) Present(*id);
  });
  input_.DropPendingInput();
  input_.ApplyCapture();
  return answer;
}

int SdlToolkit::SendMusicCommand(std::string_view command) { return music_.Send(command); }

void SdlToolkit::OpenUrl(std::string_view address) { OpenInBrowser(std::string(address)); }

// ---- Events ----

void SdlToolkit::ProcessEvents(int maxWaitMs) {
  SDL_Event event;
  int wait = tooltip_.MillisecondsToNextTimer();
  if (maxWaitMs >= 0 && (wait < 0 || wait > maxWaitMs)) wait = maxWaitMs;
  const int got = wait < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, wait);
  // Input that arrives after a termination request is left alone: the launcher is ending.
  if (got != 0 && TerminationSignal() == 0) {
    input_.Handle(event);
    while (TerminationSignal() == 0 && SDL_PollEvent(&event) != 0) input_.Handle(event);
  }
  if (const std::optional<WindowId> tipWindow = tooltip_.Window()) {
    const bool tipWindowShown = frames_.Exists(*tipWindow) && frames_.At(*tipWindow).shown;
    if (tooltip_.Tick(Window(*tipWindow), tipWindowShown)) frames_.At(*tipWindow).dirty = true;
  }
  for (WindowId id : kWindowIds) {
    if (frames_.At(id).dirty) Present(id);
  }
}

// ---- Drawing ----

void SdlToolkit::Present(WindowId id) {
  Frames::Frame& frame = frames_.At(id);
  if (frame.window == nullptr || !frame.shown) return;
  SDL_Surface* surface = SDL_GetWindowSurface(frame.window);
  if (surface == nullptr) return;
  Paint(id, surface);
  SDL_UpdateWindowSurface(frame.window);
  frame.dirty = false;
}

SurfacePtr SdlToolkit::RenderClient(WindowId id) {
  if (!frames_.Exists(id)) return nullptr;
  const WindowModel& window = Window(id);
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(
      0, scale_.ToDevice(window.ClientWidth()), scale_.ToDevice(window.ClientHeight()), 32, SDL_PIXELFORMAT_ARGB8888));
  if (surface) Paint(id, surface.get());
  return surface;
}

void SdlToolkit::Paint(WindowId id, SDL_Surface* target) {
  const WindowModel& window = Window(id);
  painter_.PaintWindow(window, target, input_.Focused(id));
  if (tooltip_.Window() == id) tooltip_.Paint(target, painter_);
}

}  // namespace kolv2::ui::sdl
