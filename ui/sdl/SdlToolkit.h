#pragma once

#include <SDL.h>

#include "ui/MusicCommand.h"
#include "ui/Toolkit.h"
#include "ui/sdl/DesktopScale.h"
#include "ui/sdl/Frames.h"
#include "ui/sdl/Input.h"
#include "ui/sdl/MixerSink.h"
#include "ui/sdl/Painter.h"
#include "ui/sdl/Tooltip.h"

namespace kolv2::ui {
class Windows;
}

namespace kolv2::ui::sdl {

// The window models on SDL2, wired from small parts: the real windows (Frames), the Painter
// that draws a window as its model says, the Tooltip, the Input that feeds the models, the
// message boxes it draws itself (MessageBox) and SDL_mixer for the themes (MixerSink behind the music
// commands).
class SdlToolkit final : public Toolkit {
 public:
  // Needs SDL's video subsystem. Reads the desktop's scale, loads the embedded pictures, cursor
  // and font, and opens the audio device when there is one.
  SdlToolkit();
  ~SdlToolkit() override = default;
  SdlToolkit(const SdlToolkit&) = delete;
  SdlToolkit& operator=(const SdlToolkit&) = delete;

  // The models to draw and to feed; set once, before the windows' Main runs.
  void Attach(Windows& windows);

  // Waits for input (or for the tooltip's timer, or at most `maxWaitMs` when that is not
  // negative), hands whatever is pending to the models and redraws the windows that changed.
  // Call it while any window exists. Once a termination signal has arrived it hands nothing on.
  void ProcessEvents(int maxWaitMs = -1);

  // What a window's client area shows, drawn into a new ARGB surface of its size in device
  // pixels; null when the window does not exist.
  SurfacePtr RenderClient(WindowId id);
  // The scale the windows are drawn at.
  const DisplayScale& Scale() const { return scale_; }

  // Toolkit
  BoxAnswer ShowBox(std::string_view text, BoxButtons buttons, BoxIcon icon) override;
  void WindowLoaded(WindowId window) override;
  void WindowShown(WindowId window) override;
  void WindowHidden(WindowId window) override;
  void WindowDestroyed(WindowId window) override;
  void ControlChanged(WindowId window, const Control& control) override;
  void RepaintNow(WindowId window, const Control& control) override;
  void CaptureChanged(bool held) override;
  void FocusChanged(WindowId window) override;
  int SendMusicCommand(std::string_view command) override;
  void OpenUrl(std::string_view address) override;

 private:
  WindowModel& Window(WindowId id);
  void Present(WindowId id);
  void Paint(WindowId id, SDL_Surface* target);

  Windows* windows_ = nullptr;
  DisplayScale scale_;
  Painter painter_;
  Frames frames_;
  Tooltip tooltip_;
  Input input_;
  MixerSink sink_;
  MusicCommandPlayer music_{sink_};
};

}  // namespace kolv2::ui::sdl
