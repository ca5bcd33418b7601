// The launcher with its windows on SDL2: one executable dropped into the game folder.
#include <SDL.h>

#include <cstdio>

#include "app/PlatformStartupChecks.h"
#include "engine/Platform.h"
#include "ui/Windows.h"
#include "ui/sdl/SdlToolkit.h"

namespace {

void RunLauncher(int argc, char** argv) {
  kolv2::ui::sdl::SdlToolkit toolkit;
  std::unique_ptr<kolv2::FileSystem> files = kolv2::MakeGameFileSystem(kolv2::CurrentDirectory());
  std::unique_ptr<kolv2::ProcessStarter> process = kolv2::MakeProcessStarter();
  kolv2::ui::Windows windows(toolkit, *files, *process, kolv2::ExecutableFolder(), '/');
  toolkit.Attach(windows);
  kolv2::PlatformStartupChecks checks(/*mayAskElevation=*/false);
  windows.Module().UseStartupChecks(checks);
  windows.Main(kolv2::CurrentDirectory(), kolv2::LauncherCommandLine(argc, argv));
  while (windows.AnyWindowExists()) toolkit.ProcessEvents();
  // May show the advisory message with no window left.
  windows.EndOfProgram();
}

}  // namespace

int main(int argc, char** argv) {
  // Only signals end the program early; closing windows is the models' business.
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
  return 0;
}
