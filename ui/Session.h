#pragma once

#include <functional>
#include <string>

#include "app/Launcher.h"
#include "ui/Toolkit.h"
#include "ui/Windows.h"

namespace kolv2::ui {

// What a front end brings to a session: its toolkit and its event loop.
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  virtual Toolkit& Kit() = 0;
  // The windows exist and nothing has run yet: a front end that feeds them input hooks in.
  virtual void Attach(Windows& /*windows*/) {}
  // Feeds input to the windows until none is left or the front end ends the session (with
  // Windows::EndSession, or however its own contract says).
  virtual void RunEvents(Windows& windows) = 0;
};

// How a front end wants the session set up.
struct SessionSetup {
  // Whether start-up checks the folder's rights first; and whether it may then ask for
  // administrator rights (the Windows window build, when not started by such a request).
  bool startupChecks = true;
  bool mayAskElevation = false;
  // A front end's own layer between the windows and the real folder or process start (a dry
  // run); unset: the real ones.
  std::function<FileSystem&(FileSystem& real)> files;
  std::function<ProcessStarter&(ProcessStarter& real)> starter;
};

// One run of the launcher, wired the same way for every front end: opens the game folder (the
// current directory), makes the platform's process start, the windows and the start-up
// checks, runs start-up with `commandLine`, the front end's event loop, then the end-of-program
// handler once. Returns what the run did, for a front end that reports it.
RunOutcome RunSession(FrontEnd& frontEnd, const std::string& commandLine, const SessionSetup& setup = {});

}  // namespace kolv2::ui
