#pragma once

#include <istream>
#include <ostream>
#include <sstream>
#include <string_view>

#include "HeadlessToolkit.h"
#include "ui/Windows.h"

namespace kolv2::ui {

// Runs the launcher's windows from a script: one input per line, as a person would give it.
class Script {
 public:
  Script(Windows& windows, HeadlessToolkit& toolkit, std::ostream& errors)
      : windows_(windows), toolkit_(toolkit), errors_(errors) {}

  // Reads inputs until the end or until no window is left, then ends the session: a main
  // window that still exists closes as by its close box.
  void Run(std::istream& input);

  // Carries out one line; reports an unknown one on the error stream and skips it.
  void Line(int number, const std::string& line);

  // How many lines were reported as unknown.
  int BadLines() const { return badLines_; }

 private:
  void Report(int number, std::string_view what, const std::string& line);

  void MoveToCentre(MainControl hotspot);
  void ClickHotspot(MainControl hotspot);

  // The inputs other than the hotspots, each given the words after its own; each answers what
  // was wrong with the line, or nothing.
  std::string_view Close(std::istringstream& words);
  std::string_view Click(std::istringstream& words);
  std::string_view Space(std::istringstream& words);
  std::string_view Move(std::istringstream& words);
  std::string_view InfoMove(std::istringstream& words);
  std::string_view InfoClick(std::istringstream& words);
  std::string_view InfoClose(std::istringstream& words);
  std::string_view Answer(std::istringstream& words);

  Windows& windows_;
  HeadlessToolkit& toolkit_;
  std::ostream& errors_;
  int badLines_ = 0;
};

}  // namespace kolv2::ui
