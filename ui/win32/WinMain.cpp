#include <windows.h>

#include <cstdlib>

#include "Win32Toolkit.h"
#include "engine/Platform.h"
#include "ui/Windows.h"

// The launcher's entry point on Windows: the models run on this one thread; the program ends
// once its last window is gone and the end-of-program handler has run.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  using namespace kolv2;
  ui::win32::Win32Toolkit toolkit(instance);
  const std::string gameRoot = CurrentDirectory();
  std::unique_ptr<FileSystem> files = MakeGameFileSystem(gameRoot);
  std::unique_ptr<ProcessStarter> process = MakeProcessStarter();
  ui::Windows windows(toolkit, *files, *process, ExecutableFolder(), '\\');
  toolkit.Attach(windows);

  windows.Main(gameRoot, LauncherCommandLine(__argc, __argv));
  toolkit.RunMessageLoop();
  windows.EndOfProgram();
  return 0;
}
