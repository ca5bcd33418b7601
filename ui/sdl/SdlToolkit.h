#pragma once

#include <SDL.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ui/MusicCommand.h"
#include "ui/Toolkit.h"
#include "ui/sdl/MixerSink.h"

typedef struct _TTF_Font TTF_Font;

namespace kolv2::ui {
class Windows;
}

namespace kolv2::ui::sdl {

struct SurfaceFree {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

// Decodes an embedded picture ("MP.png") into a 32-bit ARGB surface; null when it is missing
// or cannot be decoded.
SurfacePtr LoadEmbeddedPicture(std::string_view name);

// The window models on SDL2: real windows drawn from the models' pictures and controls, mouse
// and keyboard input fed back to the models, SDL message boxes, SDL_mixer for the themes.
class SdlToolkit final : public Toolkit {
 public:
  // Needs SDL's video subsystem. Loads the embedded pictures, cursor and font, and opens the
  // audio device when there is one.
  SdlToolkit();
  ~SdlToolkit() override;
  SdlToolkit(const SdlToolkit&) = delete;
  SdlToolkit& operator=(const SdlToolkit&) = delete;

  // The models to draw and to feed; set once, before the windows' Main runs.
  void Attach(Windows& windows) { windows_ = &windows; }

  // Waits for input (or for the tooltip's timer, or at most `maxWaitMs` when that is not
  // negative), hands whatever is pending to the models and redraws the windows that changed.
  // Call it while any window exists. Once a termination signal has arrived it hands nothing on.
  void ProcessEvents(int maxWaitMs = -1);

  // What a window's client area shows, drawn into a new ARGB surface; null when the window
  // does not exist.
  SurfacePtr RenderClient(WindowId id);

  // Toolkit
  BoxAnswer ShowBox(std::string_view text, BoxButtons buttons, BoxIcon icon) override;
  void WindowLoaded(WindowId window) override;
  void WindowShown(WindowId window) override;
  void WindowHidden(WindowId window) override;
  void WindowDestroyed(WindowId window) override;
  void ControlChanged(WindowId window, const Control& control) override;
  void RepaintNow(WindowId window, const Control& control) override;
  void CaptureChanged(bool held) override;
  int SendMusicCommand(std::string_view command) override;
  void OpenUrl(std::string_view address) override;

 private:
  struct Frame {
    SDL_Window* window = nullptr;
    Uint32 sdlId = 0;
    bool shown = false;
    bool dirty = false;
    int lastX = 0;  // the pointer position last handed to the model
    int lastY = 0;
    bool pointerKnown = false;
  };
  struct Tooltip {
    bool pending = false;  // the pointer rests; show when the delay has passed
    bool shown = false;
    Uint32 since = 0;  // when the rest began, or when the tip was shown
    int x = 0;
    int y = 0;
    std::string text;
  };

  Frame& At(WindowId id) { return frames_[static_cast<size_t>(id)]; }
  bool Exists(WindowId id) { return At(id).window != nullptr; }
  std::optional<WindowId> IdOf(Uint32 sdlId) const;

  void Handle(const SDL_Event& event);
  void HandleWindowEvent(const SDL_WindowEvent& event);
  void PointerMoved(WindowId id, int x, int y);
  void ButtonDown(WindowId id, int x, int y);
  void ButtonUp(WindowId id, int x, int y);
  void Focus(WindowId id);
  void FocusOtherShownWindow(WindowId leaving);
  void DropPendingInput();
  void ApplyCapture();

  void UpdateCursor(WindowId id, int x, int y);
  void HideTooltip();
  int MillisecondsToNextTimer() const;
  void RunTimers();

  void Present(WindowId id);
  void Paint(WindowId id, SDL_Surface* target);
  void PaintModl(SDL_Surface* target);
  void PaintInfo(SDL_Surface* target);
  void PaintControl(SDL_Surface* target, const Control& control);
  void PaintCheckBox(SDL_Surface* target, const Control& box, bool ticked, bool focused);
  void PaintTooltip(SDL_Surface* target, int clientWidth, int clientHeight);
  void PaintText(SDL_Surface* target, std::string_view text, SDL_Color colour, int x, int y);
  SDL_Surface* Picture(std::string_view name);

  Windows* windows_ = nullptr;
  std::array<Frame, 2> frames_;
  std::map<std::string, SurfacePtr, std::less<>> pictures_;
  TTF_Font* font_ = nullptr;
  SDL_Cursor* handCursor_ = nullptr;
  SDL_Cursor* arrowCursor_ = nullptr;
  Cursor cursor_ = Cursor::Arrow;
  MixerSink sink_;
  MusicCommandPlayer music_{sink_};

  std::optional<WindowId> pressed_;  // the window in which the left button went down
  bool spaceDown_ = false;
  std::optional<WindowId> focused_;
  std::optional<WindowId> lastFocusLost_;
  Uint32 lastFocusLostAt_ = 0;
  bool captureHeld_ = false;
  Tooltip tooltip_;
};

}  // namespace kolv2::ui::sdl
