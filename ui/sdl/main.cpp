// The launcher with its windows on SDL2: one executable dropped into the game folder.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "app/Version.h"
#include "engine/Platform.h"
#include "ui/Session.h"
#include "ui/sdl/SdlToolkit.h"
#include "ui/sdl/Termination.h"

namespace {

constexpr std::string_view kUsage = R"(Usage: kolv2 [ARG...]
       kolv2 --help | -h | --version

Opens the Varrowmere 2.0 launcher's window on the desktop. The game folder is the
current directory; the arguments are passed on to the game on every start, or
-kolvdev switches the folder to the modification for developers and starts the game
without a window.

Needs a graphical desktop (X11 or Wayland). Without one it changes nothing and exits
with status 1; in a terminal, run kolv2-headless in the game folder instead.
)";

// Ends with a word on standard error and status 1 when standard output could not be written.
int EndStatus() {
  if (std::cout.flush()) return 0;
  std::cerr << "kolv2: standard output could not be written" << std::endl;
  return 1;
}

bool Set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// Video drivers that put the window on a desktop a player sees. Without one SDL may still
// start on a driver that draws nowhere, and the launcher would switch the folder unseen.
bool OnDesktop(std::string_view driver) { return driver == "x11" || driver == "wayland"; }

void NoDesktop(const char* why) {
  std::fprintf(stderr,
               "kolv2: needs a graphical desktop to open its window, and there is none (%s).\n"
               "In a terminal, run kolv2-headless in the game folder instead.\n",
               why);
}

// How long the event loop may sleep before it looks for a termination request again.
constexpr int kSignalCheckMs = 100;

class SdlFrontEnd final : public kolv2::ui::FrontEnd {
 public:
  kolv2::ui::Toolkit& Kit() override { return toolkit_; }
  void Attach(kolv2::ui::Windows& windows) override { toolkit_.Attach(windows); }
  void RunEvents(kolv2::ui::Windows& windows) override {
    while (windows.AnyWindowExists() && kolv2::ui::sdl::TerminationSignal() == 0) {
      toolkit_.ProcessEvents(kSignalCheckMs);
    }
    // A termination request ends like any close other than Exit: music off, both windows
    // closed, the folder as it is. The toolkit shows no box from now on.
    if (kolv2::ui::sdl::TerminationSignal() != 0) windows.EndSession();
  }

 private:
  kolv2::ui::sdl::SdlToolkit toolkit_;
};

void RunLauncher(int argc, char** argv) {
  SdlFrontEnd frontEnd;
  kolv2::ui::RunSession(frontEnd, kolv2::LauncherCommandLine(argc, argv));
}

}  // namespace

int main(int argc, char** argv) {
  // Asked for alone, help and version answer without touching any folder or display; with
  // other arguments these words are part of the launcher's command line like any text.
  if (argc == 2) {
    const std::string_view only = argv[1];
    if (only == "--help" || only == "-h") {
      std::cout << kUsage;
      return EndStatus();
    }
    if (only == "--version") {
      std::cout << "kolv2 " << KOLV2_VERSION_TEXT << "\n";
      return EndStatus();
    }
  }
  // Checked before anything looks at the game folder.
  if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
    NoDesktop("neither DISPLAY nor WAYLAND_DISPLAY is set");
    return 1;
  }
  // Termination requests are handled here, not turned into a close of the main window.
  kolv2::ui::sdl::CatchTerminationSignals();
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Closing windows is the models' business: SDL must not end anything when the last one goes.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // A launcher has no reason to switch the desktop's compositor off.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");

  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    NoDesktop(SDL_GetError());
    return 1;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || !OnDesktop(driver)) {
    const std::string why = std::string("the video driver is ") + (driver != nullptr ? driver : "none");
    SDL_Quit();
    NoDesktop(why.c_str());
    return 1;
  }
  RunLauncher(argc, argv);
  SDL_Quit();
  const int signal = kolv2::ui::sdl::TerminationSignal();
  return signal != 0 ? 128 + signal : 0;
}
