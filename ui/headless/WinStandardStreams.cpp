#include "StandardStreams.h"

namespace kolv2::ui {

// The Windows file system opens handles, not C runtime descriptors, so a closed standard
// stream takes no file's place, and a write to a closed pipe fails without a signal.
void PrepareStandardStreams() {}

}  // namespace kolv2::ui
