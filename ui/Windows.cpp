/*
 * Forwards window requests to the two window models and the toolkit, and runs shutdown: closing
 * hides both windows before destroying either, and the terminate handler runs at most once per
 * run.
 */
#include "Windows.h"

namespace kolv2::ui {

Windows::Windows(Toolkit& toolkit, FileSystem& files, ProcessStarter& process, std::string launcherFolder,
                 char separator)
    : toolkit_(toolkit),
      launcherFolder_(std::move(launcherFolder)),
      separator_(separator),
      launcher_(files, process, *this),
      main_(toolkit, *this),
      info_(toolkit) {}

BoxAnswer Windows::ShowBox(std::string_view text, BoxButtons buttons, BoxIcon icon) {
  return toolkit_.ShowBox(text, buttons, icon);
}

void Windows::ClosingPhase() {
  info_.Hide();
  main_.Hide();
  info_.Destroy();
  main_.Destroy();
}

void Windows::EndSession() {
  if (main_.Exists()) {
    main_.CloseBox();
  } else if (info_.Exists()) {
    info_.CloseBox();
  }
}

void Windows::EndOfProgram() {
  // A second call, or a run whose main window was never loaded, does nothing.
  if (terminated_ || !main_.Loaded()) return;
  terminated_ = true;
  main_.OnTerminate();
}

}  // namespace kolv2::ui
