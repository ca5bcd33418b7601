/*
 * Writes and reads the command line of a launcher restarted with administrator rights:
 * ElevatedCommandLine puts the marker, the quoted game folder and the player's own line in a row,
 * and ReadElevatedStart splits that text back.
 */
#include "StartRights.h"

namespace kolv2 {
namespace {

// No folder name can hold a double quote, so the quoted folder ends at the next one.
constexpr std::string_view kElevatedMarker = "--kolv2-elevated-in=\"";

}  // namespace

// For a root of C:\Games and a line of -kolvdev the result is --kolv2-elevated-in="C:\Games"
// -kolvdev; with an empty line, no space follows the closing quote.
std::string ElevatedCommandLine(std::string_view gameRoot, std::string_view commandLine) {
  std::string text(kElevatedMarker);
  text += gameRoot;
  text += '"';
  if (!commandLine.empty()) {
    text += ' ';
    text += commandLine;
  }
  return text;
}

std::optional<ElevatedStart> ReadElevatedStart(std::string_view commandLine) {
  if (commandLine.substr(0, kElevatedMarker.size()) != kElevatedMarker) return std::nullopt;
  const size_t close = commandLine.find('"', kElevatedMarker.size());
  // A missing closing quote or an empty folder does not count as an elevated start.
  if (close == std::string_view::npos || close == kElevatedMarker.size()) return std::nullopt;
  std::string_view rest = commandLine.substr(close + 1);
  if (!rest.empty()) {
    // Text after the quote must begin with exactly the one space that ElevatedCommandLine writes.
    if (rest[0] != ' ') return std::nullopt;
    rest.remove_prefix(1);
  }
  ElevatedStart start;
  start.gameRoot = std::string(commandLine.substr(kElevatedMarker.size(), close - kElevatedMarker.size()));
  start.commandLine = std::string(rest);
  return start;
}

}  // namespace kolv2
