/*
 * Runs one launcher session: the real game folder and process starter, each optionally wrapped by
 * the front end's layer, back a Windows object that is started with the command line, fed input by
 * the front end, then given its end-of-program handler.
 */
#include "ui/Session.h"

#include <memory>

#include "app/PlatformStartupChecks.h"
#include "engine/Platform.h"

namespace kolv2::ui {

RunOutcome RunSession(FrontEnd& frontEnd, const std::string& commandLine, const SessionSetup& setup) {
  std::string gameRoot;
  std::unique_ptr<FileSystem> real = OpenCurrentGameFolder(gameRoot);
  std::unique_ptr<ProcessStarter> process = MakeProcessStarter();
  // Each wrapper returns a reference into something it keeps, so `real` and `process` must stay
  // alive as long as `windows` does; here all are locals of this call.
  FileSystem& files = setup.files ? setup.files(*real) : *real;
  ProcessStarter& starter = setup.starter ? setup.starter(*process) : *process;
  Windows windows(frontEnd.Kit(), files, starter, ExecutableFolder(), PathSeparator());
  frontEnd.Attach(windows);
  PlatformStartupChecks checks(setup.mayAskElevation);
  if (setup.startupChecks) windows.App().UseStartupChecks(checks);
  windows.Main(gameRoot, commandLine);
  frontEnd.RunEvents(windows);
  // May show the advisory message with no window left.
  windows.EndOfProgram();
  return windows.App().Outcome();
}

}  // namespace kolv2::ui
