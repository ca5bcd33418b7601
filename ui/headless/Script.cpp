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
  windows_.EndSession();
}

void Script::Report(int number, std::string_view what, const std::string& line) {
  ++badLines_;
  errors_ << "line " << number << ": " << what << ": " << OneLine(line) << std::endl;
}

namespace {

// What a line of a script can say besides the hotspots: its word, whether words may follow it,
// and what carries it out. A carrier answers what was wrong with the line, or nothing.
struct Command {
  std::string_view word;
  bool takesWords;
  std::string_view (Script::*run)(std::istringstream& words);
};

struct Hotspot {
  std::string_view word;
  MainControl control;
};

constexpr Hotspot kHotspots[] = {
    {"mod", MainControl::ModPlayHotspot},
    {"standard", MainControl::StandardPlayHotspot},
    {"exit", MainControl::ExitHotspot},
    {"info", MainControl::InfoHotspot},
    {"only-activate", MainControl::OnlyActivateBox},
};

constexpr std::string_view kUnknownInput = "unknown input";

// A pointer move to the client pixel that the words give: two whole numbers, nothing after them.
std::string_view MoveIn(WindowModel& window, std::istringstream& words) {
  int x = 0;
  int y = 0;
  std::string extra;
  if (!(words >> x >> y) || (words >> extra)) return kUnknownInput;
  window.PointerMove(x, y);
  return {};
}

}  // namespace

void Script::Line(int number, const std::string& raw) {
  static const Command kCommands[] = {
      {"close", false, &Script::Close},          {"click", false, &Script::Click},
      {"space", false, &Script::Space},          {"move", true, &Script::Move},
      {"info-move", true, &Script::InfoMove},    {"info-click", false, &Script::InfoClick},
      {"info-close", false, &Script::InfoClose}, {"answer", true, &Script::Answer},
  };
  std::string line = raw;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::istringstream words(line);
  std::string word;
  if (!(words >> word) || word[0] == '#') return;
  const Command* command = nullptr;
  for (const Command& known : kCommands) {
    if (word == known.word) command = &known;
  }
  // Every input but a few takes no words after it: a line with more is not what it seems to
  // be, so it does nothing.
  std::string extra;
  if ((command == nullptr || !command->takesWords) && (words >> extra)) {
    Report(number, kUnknownInput, line);
    return;
  }
  for (const Hotspot& hotspot : kHotspots) {
    if (word == hotspot.word) {
      ClickHotspot(hotspot.control);
      return;
    }
  }
  const std::string_view wrong = command != nullptr ? (this->*command->run)(words) : kUnknownInput;
  if (!wrong.empty()) Report(number, wrong, line);
}

void Script::ClickHotspot(MainControl hotspot) {
  if (!windows_.Main().Exists()) return;
  MoveToCentre(hotspot);
  windows_.Info().Deactivated();
  windows_.Main().Click();
}

std::string_view Script::Close(std::istringstream&) {
  windows_.Main().CloseBox();
  return {};
}

std::string_view Script::Click(std::istringstream&) {
  windows_.Info().Deactivated();
  windows_.Main().Click();
  return {};
}

std::string_view Script::Space(std::istringstream&) {
  windows_.Main().SpaceBar();
  return {};
}

std::string_view Script::Move(std::istringstream& words) { return MoveIn(windows_.Main(), words); }
std::string_view Script::InfoMove(std::istringstream& words) { return MoveIn(windows_.Info(), words); }

std::string_view Script::InfoClick(std::istringstream&) {
  if (!windows_.Info().Visible()) return {};
  // A click on the information window makes it the active window first.
  windows_.Info().Activated();
  windows_.Info().Click();
  return {};
}

std::string_view Script::InfoClose(std::istringstream&) {
  windows_.Info().CloseBox();
  return {};
}

std::string_view Script::Answer(std::istringstream& words) {
  struct Known {
    std::string_view word;
    BoxAnswer answer;
  };
  static constexpr Known kAnswers[] = {{"yes", BoxAnswer::Yes}, {"no", BoxAnswer::No}, {"cancel", BoxAnswer::Cancel}};
  std::string word;
  if (!(words >> word)) return kUnknownInput;
  std::string more;
  if (words >> more) return "unknown answer";
  for (const Known& known : kAnswers) {
    if (word == known.word) {
      toolkit_.QueueAnswer(known.answer);
      return {};
    }
  }
  return "unknown answer";
}

}  // namespace kolv2::ui
