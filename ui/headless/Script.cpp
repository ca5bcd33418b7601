#include "Script.h"

#include <sstream>
#include <string>

namespace kolv2::ui {

void Script::MoveToCentre(ModlControl hotspot) {
  const TwipRect& rect = windows_.MainWindow().Get(hotspot).rect;
  windows_.MainWindow().PointerMove((rect.left + rect.width / 2) / kTwipsPerPixel,
                                    (rect.top + rect.height / 2) / kTwipsPerPixel);
}

void Script::Run(std::istream& input) {
  std::string line;
  int number = 0;
  while (windows_.AnyWindowExists() && std::getline(input, line)) Line(++number, line);
  if (windows_.MainWindow().Exists()) windows_.MainWindow().CloseBox();
}

void Script::Line(int number, const std::string& raw) {
  std::string line = raw;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::istringstream words(line);
  std::string command;
  if (!(words >> command) || command[0] == '#') return;

  Modl& main = windows_.MainWindow();
  Info& info = windows_.InfoWindow();
  struct Hotspot {
    std::string_view command;
    ModlControl control;
  };
  static constexpr Hotspot kHotspots[] = {
      {"mod", ModlControl::Label4},  {"standard", ModlControl::Label3},      {"exit", ModlControl::Label1},
      {"info", ModlControl::Label2}, {"only-activate", ModlControl::Check1},
  };
  for (const Hotspot& hotspot : kHotspots) {
    if (command == hotspot.command) {
      if (!main.Exists()) return;
      MoveToCentre(hotspot.control);
      info.Deactivated();
      main.Click();
      return;
    }
  }

  std::string extra;
  int x = 0;
  int y = 0;
  if (command == "close") {
    main.CloseBox();
  } else if (command == "click") {
    info.Deactivated();
    main.Click();
  } else if (command == "space") {
    main.SpaceBar();
  } else if (command == "move" && (words >> x >> y) && !(words >> extra)) {
    main.PointerMove(x, y);
  } else if (command == "info-move" && (words >> x >> y) && !(words >> extra)) {
    info.PointerMove(x, y);
  } else if (command == "info-click") {
    if (!info.Visible()) return;
    // A click on the information window makes it the active window first.
    info.Activated();
    info.Click();
  } else if (command == "info-close") {
    info.CloseBox();
  } else if (command == "answer" && (words >> extra)) {
    if (extra == "yes")
      toolkit_.QueueAnswer(BoxAnswer::Yes);
    else if (extra == "no")
      toolkit_.QueueAnswer(BoxAnswer::No);
    else if (extra == "cancel")
      toolkit_.QueueAnswer(BoxAnswer::Cancel);
    else
      errors_ << "line " << number << ": unknown answer: " << OneLine(line) << std::endl;
  } else {
    errors_ << "line " << number << ": unknown input: " << OneLine(line) << std::endl;
  }
}

}  // namespace kolv2::ui
