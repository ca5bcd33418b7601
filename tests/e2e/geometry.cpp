// Prints the client size and every control's rectangle of both windows as JSON, in client
// pixels rounded to the nearest as the window back ends draw them, so that the end-to-end tests
// point at and look at the places the models define instead of copies of them.
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/Platform.h"
#include "ui/Windows.h"
#include "ui/headless/HeadlessToolkit.h"

namespace {

using namespace kolv2;
using namespace kolv2::ui;

int Pixels(int twips) { return (2 * twips + kTwipsPerPixel) / (2 * kTwipsPerPixel); }

// A JSON string of plain text (names and captions hold no control characters).
std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + '"';
}

template <typename Window, typename Id>
void PrintWindow(std::string_view key, std::string_view caption, int width, int height, const Window& window, int count,
                 bool last) {
  std::cout << "  " << Quoted(key) << ": {\"caption\": " << Quoted(caption) << ", \"width\": " << width
            << ", \"height\": " << height << ", \"controls\": {";
  for (int i = 0; i < count; ++i) {
    const Control& control = window.Get(static_cast<Id>(i));
    const TwipRect& rect = control.rect;
    std::cout << (i == 0 ? "\n" : ",\n") << "    " << Quoted(PrintedName(window.Id(), control.name)) << ": ["
              << Pixels(rect.left) << ", " << Pixels(rect.top) << ", " << Pixels(rect.width) << ", "
              << Pixels(rect.height) << "]";
  }
  std::cout << "}}" << (last ? "\n" : ",\n");
}

}  // namespace

int main() {
  // The models need a toolkit and the launcher's seams; none of them is used here.
  std::ostringstream ignored;
  HeadlessToolkit toolkit(ignored);
  std::unique_ptr<FileSystem> files = MakeGameFileSystem("");
  std::unique_ptr<ProcessStarter> process = MakeProcessStarter();
  Windows windows(toolkit, *files, *process, "", PathSeparator());

  std::cout << "{\n";
  PrintWindow<MainWindow, MainControl>("main", kMainCaption, kMainClientWidth, kMainClientHeight, windows.Main(),
                                       kMainControlCount, false);
  PrintWindow<InfoWindow, InfoControl>("info", kInfoCaption, kInfoClientWidth, kInfoClientHeight, windows.Info(),
                                       kInfoControlCount, true);
  std::cout << "}\n";
  return std::cout.flush() ? 0 : 1;
}
