#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kolv2 {

// Splits an argument text the way Windows programs split their command line (backslashes
// before a double quote, quoted blanks, "" inside quotes), so quoting survives the trip.
std::vector<std::string> SplitCommandLine(std::string_view text);

// One argument of a command line: its value, and where its text begins and ends.
struct CommandLineArgument {
  std::string value;
  size_t begin = 0;
  size_t end = 0;
};

// SplitCommandLine, with each argument's place in `text`.
std::vector<CommandLineArgument> SplitCommandLineWithPlaces(std::string_view text);

// The text after the program name of a full Windows command line, leading blanks removed.
std::string_view ArgumentsAfterProgram(std::string_view commandLine);

// Quotes one argument so that SplitCommandLine gives it back unchanged.
std::string QuoteArgument(std::string_view argument);

}  // namespace kolv2
