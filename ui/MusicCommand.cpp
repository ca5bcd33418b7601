#include "MusicCommand.h"

#include <vector>

#include "engine/AsciiCase.h"

namespace kolv2::ui {
namespace {

constexpr int kUnknownCommand = 1;
constexpr int kAliasInUse = 2;
constexpr int kAliasNotOpen = 3;
constexpr int kCannotOpen = 4;

// Splits a command into words; a double-quoted path is one word without its quotes.
std::vector<std::string> Words(std::string_view command) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < command.size()) {
    if (command[i] == ' ') {
      ++i;
      continue;
    }
    if (command[i] == '"') {
      // A path may itself hold quotes on some systems: it ends at the last quote that is
      // followed by a blank or the end.
      size_t close = command.find("\" ", i + 1);
      if (close == std::string_view::npos) close = command.rfind('"');
      if (close <= i) close = command.size();
      words.emplace_back(command.substr(i + 1, close - i - 1));
      i = close + 1;
      continue;
    }
    const size_t end = std::min(command.find(' ', i), command.size());
    words.emplace_back(command.substr(i, end - i));
    i = end;
  }
  return words;
}

}  // namespace

int MusicCommandPlayer::Send(std::string_view command) {
  const std::vector<std::string> words = Words(command);
  if (words.size() < 2) return kUnknownCommand;
  const std::string verb = LowerAscii(words[0]);
  if (verb == "open") {
    // open <path> type <device> alias <name> [wait]
    std::string alias;
    for (size_t i = 2; i + 1 < words.size(); ++i)
      if (LowerAscii(words[i]) == "alias") alias = LowerAscii(words[i + 1]);
    if (alias.empty()) return kUnknownCommand;
    if (!alias_.empty()) return kAliasInUse;
    if (!sink_.OpenFile(words[1])) return kCannotOpen;
    alias_ = alias;
    return 0;
  }
  if (alias_.empty() || LowerAscii(words[1]) != alias_) return kAliasNotOpen;
  if (verb == "play") {
    sink_.Play();
  } else if (verb == "stop") {
    sink_.Stop();
  } else if (verb == "close") {
    sink_.Close();
    alias_.clear();
  } else {
    return kUnknownCommand;
  }
  return 0;
}

}  // namespace kolv2::ui
