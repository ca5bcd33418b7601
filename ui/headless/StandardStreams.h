#pragma once

namespace kolv2::ui {

// Called first in main. Makes output that cannot be written fail visibly instead of silently
// or fatally: a closed standard stream is opened on the null device (output streams read-only,
// so that writing them fails), so that no file the launcher opens in the game folder takes its
// number, and a write to a pipe without a reader fails instead of ending the process.
void PrepareStandardStreams();

}  // namespace kolv2::ui
