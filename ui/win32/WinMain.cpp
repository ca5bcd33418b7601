#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "Win32Toolkit.h"
#include "engine/Platform.h"
#include "ui/Session.h"

namespace {

class Win32FrontEnd final : public kolv2::ui::FrontEnd {
 public:
  explicit Win32FrontEnd(HINSTANCE instance) : toolkit_(instance) {}
  kolv2::ui::Toolkit& Kit() override { return toolkit_; }
  void Attach(kolv2::ui::Windows& windows) override { toolkit_.Attach(windows); }
  void RunEvents(kolv2::ui::Windows& /*windows*/) override { toolkit_.RunMessageLoop(); }

 private:
  kolv2::ui::win32::Win32Toolkit toolkit_;
};

}  // namespace

// The launcher's entry point on Windows: the models run on this one thread; the program ends
// once its last window is gone and the end-of-program handler has run.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  using namespace kolv2;
  std::string commandLine = LauncherCommandLine(__argc, __argv);
  // Started again with administrator rights: the game folder comes with the command line, and
  // becomes the current folder, which the game inherits.
  const std::optional<ElevatedStart> elevated = ReadElevatedStart(commandLine);
  if (elevated) {
    EnterFolder(elevated->gameRoot);
    commandLine = elevated->commandLine;
  }
  Win32FrontEnd frontEnd(instance);
  ui::SessionSetup setup;
  setup.mayAskElevation = !elevated;
  ui::RunSession(frontEnd, commandLine, setup);
  return 0;
}
