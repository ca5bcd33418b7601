// Prints where the launcher's message boxes put their buttons, as JSON, for the end-to-end tests
// to click them where the box model lays them out. A box's buttons share its bottom row, centred,
// so their places relative to the client area's bottom centre depend only on the buttons and the
// font, which this measures with the launcher's own: {"yes-no-cancel": {"Yes": [dx, dy, w, h],
// ...}, "ok": {...}}, dx from the centre, dy from the bottom edge, in client pixels.
#include <iostream>
#include <string_view>

#include "ui/sdl/MessageBox.h"

namespace {

using namespace kolv2;
using namespace kolv2::ui;

void PrintButtons(std::string_view key, BoxButtons buttons, const sdl::BoxFont& font, bool last) {
  const MessageBoxModel box = sdl::LayOutMessageBox("text", buttons, BoxIcon::None, font);
  std::cout << "  \"" << key << "\": {";
  bool first = true;
  for (const MessageBoxModel::Button& button : box.Buttons()) {
    const BoxRect& r = button.rect;
    std::cout << (first ? "" : ", ") << "\"" << button.label << "\": [" << r.x - box.ClientWidth() / 2 << ", "
              << r.y - box.ClientHeight() << ", " << r.width << ", " << r.height << "]";
    first = false;
  }
  std::cout << "}" << (last ? "\n" : ",\n");
}

}  // namespace

int main() {
  const sdl::BoxFont font(1.0);
  if (!font.Usable()) {
    std::cerr << "kolv2_box_geometry: the message boxes' font cannot be opened\n";
    return 1;
  }
  std::cout << "{\n";
  PrintButtons("yes-no-cancel", BoxButtons::YesNoCancel, font, false);
  PrintButtons("ok", BoxButtons::Ok, font, true);
  std::cout << "}\n";
  return std::cout.flush() ? 0 : 1;
}
