#include "Windows.h"

namespace kolv2::ui {

Windows::Windows(Toolkit& toolkit, FileSystem& files, ProcessStarter& process, std::string launcherFolder,
                 char separator)
    : toolkit_(toolkit),
      launcherFolder_(std::move(launcherFolder)),
      separator_(separator),
      launcher_(files, process, *this),
      modl_(toolkit, *this),
      info_(toolkit) {}

BoxAnswer Windows::ShowBox(std::string_view text, BoxButtons buttons, BoxIcon icon) {
  return toolkit_.ShowBox(text, buttons, icon);
}

void Windows::ClosingPhase() {
  info_.Hide();
  modl_.Hide();
  info_.Destroy();
  modl_.Destroy();
}

void Windows::EndOfProgram() {
  if (terminated_ || !modl_.Loaded()) return;
  terminated_ = true;
  modl_.Form_Terminate();
}

}  // namespace kolv2::ui
