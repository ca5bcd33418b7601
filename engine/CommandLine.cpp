/*
 * Splits command-line text into arguments by Windows rules for backslashes and quotes, records
 * where each argument sits, skips the program name of a full command line, and quotes an argument
 * back. SplitCommandLine only drops the places that SplitCommandLineWithPlaces records, and
 * QuoteArgument writes text that splits back to the same value.
 */
#include "CommandLine.h"

namespace kolv2 {
namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view text) {
  std::vector<std::string> values;
  for (CommandLineArgument& argument : SplitCommandLineWithPlaces(text)) values.push_back(std::move(argument.value));
  return values;
}

std::vector<CommandLineArgument> SplitCommandLineWithPlaces(std::string_view text) {
  std::vector<CommandLineArgument> arguments;
  size_t i = 0;
  while (true) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i >= text.size()) break;
    const size_t begin = i;
    std::string argument;
    bool quoted = false;
    while (i < text.size() && (quoted || !IsBlank(text[i]))) {
      if (text[i] == '\\') {
        size_t backslashes = 0;
        while (i < text.size() && text[i] == '\\') ++backslashes, ++i;
        if (i < text.size() && text[i] == '"') {
          argument.append(backslashes / 2, '\\');
          if (backslashes % 2 == 1) {
            argument += '"';
            ++i;
          }
          // An even count leaves the quote to toggle quoting below.
        } else {
          argument.append(backslashes, '\\');
        }
      } else if (text[i] == '"') {
        if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
          argument += '"';  // "" inside quotes is one literal quote
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        argument += text[i++];
      }
    }
    // end is the offset just past the argument's text, closing quote included.
    arguments.push_back(CommandLineArgument{std::move(argument), begin, i});
  }
  return arguments;
}

std::string_view ArgumentsAfterProgram(std::string_view commandLine) {
  size_t i = 0;
  if (!commandLine.empty() && commandLine[0] == '"') {
    const size_t close = commandLine.find('"', 1);
    // An unclosed opening quote makes the whole line the program name, so no arguments remain.
    i = close == std::string_view::npos ? commandLine.size() : close + 1;
  } else {
    while (i < commandLine.size() && !IsBlank(commandLine[i])) ++i;
  }
  while (i < commandLine.size() && IsBlank(commandLine[i])) ++i;
  return commandLine.substr(i);
}

std::string QuoteArgument(std::string_view argument) {
  // An empty argument is still quoted, so it splits back as one empty value instead of vanishing.
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string_view::npos) return std::string(argument);
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"')
      quoted.append(backslashes * 2 + 1, '\\');
    else
      quoted.append(backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  // Trailing backslashes are doubled because the closing quote follows them.
  quoted.append(backslashes * 2, '\\');
  quoted += '"';
  return quoted;
}

}  // namespace kolv2
