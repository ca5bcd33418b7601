#include <windows.h>

#include <cstdlib>

#include "Win32Toolkit.h"
#include "app/PlatformStartupChecks.h"
#include "engine/Platform.h"
#include "ui/Windows.h"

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
  const std::string gameRoot = CurrentDirectory();

  ui::win32::Win32Toolkit toolkit(instance);
  std::unique_ptr<FileSystem> files = MakeGameFileSystem(gameRoot);
  std::unique_ptr<ProcessStarter> process = MakeProcessStarter();
  ui::Windows windows(toolkit, *files, *process, ExecutableFolder(), '\\');
  toolkit.Attach(windows);
  PlatformStartupChecks checks(/*mayAskElevation=*/!elevated);
  windows.App().UseStartupChecks(checks);

  windows.Main(gameRoot, commandLine);
  toolkit.RunMessageLoop();
  windows.EndOfProgram();
  return 0;
}
