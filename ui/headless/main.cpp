// kolv2-headless: the launcher without windows, for servers and scripts. The game folder is
// the current directory; the arguments, joined with blanks, are the launcher's command line.
// Inputs come one per line on standard input; what a person would see is printed, a line
// for each, on standard output.
#include <iostream>

#include "Script.h"
#include "app/PlatformStartupChecks.h"
#include "engine/Platform.h"

int main(int argc, char** argv) {
  using namespace kolv2;
  ui::HeadlessToolkit toolkit(std::cout);
  const std::string gameRoot = CurrentDirectory();
  std::unique_ptr<FileSystem> files = MakeGameFileSystem(gameRoot);
  std::unique_ptr<ProcessStarter> process = MakeProcessStarter();
  ui::PrintingStarter printing(*process, toolkit);
  ui::Windows windows(toolkit, *files, printing, ExecutableFolder(), PathSeparator());
  // A script cannot answer an elevation prompt: a folder it may not change ends with the message.
  PlatformStartupChecks checks(/*mayAskElevation=*/false);
  windows.Module().UseStartupChecks(checks);

  windows.Main(gameRoot, LauncherCommandLine(argc, argv));
  ui::Script script(windows, toolkit, std::cerr);
  script.Run(std::cin);
  windows.EndOfProgram();
  return 0;
}
