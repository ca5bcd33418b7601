// The launcher with its windows on SDL2: one executable dropped into the game folder.
#include <SDL.h>

#include <cstdio>

#include "app/PlatformStartupChecks.h"
#include "engine/Platform.h"
#include "ui/Windows.h"
#include "ui/sdl/SdlToolkit.h"
#include "ui/sdl/Termination.h"

namespace {

// How long the event loop may sleep before it looks for a termination request again.
constexpr int kSignalCheckMs = 100;

void RunLauncher(int argc, char** argv) {
  kolv2::ui::sdl::SdlToolkit toolkit;
  std::string gameRoot;
  std::unique_ptr<kolv2::FileSystem> files = kolv2::OpenCurrentGameFolder(gameRoot);
  std::unique_ptr<kolv2::ProcessStarter> process = kolv2::MakeProcessStarter();
  kolv2::ui::Windows windows(toolkit, *files, *process, kolv2::ExecutableFolder(), '/');
  toolkit.Attach(windows);
  kolv2::PlatformStartupChecks checks(/*mayAskElevation=*/false);
  windows.App().UseStartupChecks(checks);
  windows.Main(gameRoot, kolv2::LauncherCommandLine(argc, argv));
  while (windows.AnyWindowExists() && kolv2::ui::sdl::TerminationSignal() == 0) {
    toolkit.ProcessEvents(kSignalCheckMs);
  }
  if (kolv2::ui::sdl::TerminationSignal() != 0) {
    // Ends like any close other than Exit: music off, both windows closed, the folder as it
    // is. The toolkit shows no box from now on.
    for (kolv2::ui::WindowId id : {kolv2::ui::WindowId::Modl, kolv2::ui::WindowId::Info}) {
      if (windows.Window(id).Exists()) {
        windows.Window(id).CloseBox();
        break;
      }
    }
  }
  // May show the advisory message with no window left.
  windows.EndOfProgram();
}

}  // namespace

int main(int argc, char** argv) {
  // Termination requests are handled here, not turned into a close of the main window.
  kolv2::ui::sdl::CatchTerminationSignals();
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Closing windows is the models' business: SDL must not end anything when the last one goes.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // A launcher has no reason to switch the desktop's compositor off.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");

  // Checked before anything looks at the game folder.
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr,
                 "kolv2: no display to open a window on (%s).\n"
                 "Run kolv2-headless in the game folder instead.\n",
                 SDL_GetError());
    return 1;
  }
  RunLauncher(argc, argv);
  SDL_Quit();
  const int signal = kolv2::ui::sdl::TerminationSignal();
  return signal != 0 ? 128 + signal : 0;
}
