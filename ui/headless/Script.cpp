#include "Script.h"

#include <sstream>
#include <string>

namespace kolv2::ui {

void Script::MoveToCentre(MainControl hotspot) {
  const TwipRect& rect = windows_.Main().Get(hotspot).rect;
  windows_.Main().PointerMove((rect.left + rect.width / 2) / kTwipsPerPixel,
                              (rect.top + rect.height / 2) / kTwipsPerPixel);
}

void Script::Run(std::istream& input) {
  std::string line;
  int number = 0;
  while (windows_.AnyWindowExists() && std::getline(input, line)) Line(++number, line);
  if (windows_.Main().Exists()) windows_.Main().CloseBox();
}

void Script::Report(int number, std::string_view what, const std::string& line) {
  ++badLines_;
  errors_ << "line " << number << ": " << what << ": " << OneLine(line) << std::endl;
}

void Script::Line(int number, const std::string& raw) {
  std::string line = raw;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::istringstream words(line);
  std::string command;
  if (!(words >> command) || command[0] == '#') return;
  std::string extra;
  // Every input but these takes no words after it: a line with more is not what it seems to
  // be, so it does nothing.
  const bool takesWords = command == "move" || command == "info-move" || command == "answer";
  if (!takesWords && (words >> extra)) {
    Report(number, "unknown input", line);
    return;
  }

  MainWindow& main = windows_.Main();
  InfoWindow& info = windows_.Info();
  struct Hotspot {
    std::string_view command;
    MainControl control;
  };
  static constexpr Hotspot kHotspots[] = {
      {"mod", MainControl::ModPlayHotspot},
      {"standard", MainControl::StandardPlayHotspot},
      {"exit", MainControl::ExitHotspot},
      {"info", MainControl::InfoHotspot},
      {"only-activate", MainControl::OnlyActivateBox},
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
    std::string more;
    if (words >> more)
      Report(number, "unknown answer", line);
    else if (extra == "yes")
      toolkit_.QueueAnswer(BoxAnswer::Yes);
    else if (extra == "no")
      toolkit_.QueueAnswer(BoxAnswer::No);
    else if (extra == "cancel")
      toolkit_.QueueAnswer(BoxAnswer::Cancel);
    else
      Report(number, "unknown answer", line);
  } else {
    Report(number, "unknown input", line);
  }
}

}  // namespace kolv2::ui
