#pragma once

#include <istream>
#include <ostream>

#include "HeadlessToolkit.h"
#include "ui/Windows.h"

namespace kolv2::ui {

// Runs the launcher's windows from a script: one input per line, as a person would give it.
class Script {
 public:
  Script(Windows& windows, HeadlessToolkit& toolkit, std::ostream& errors)
      : windows_(windows), toolkit_(toolkit), errors_(errors) {}

  // Reads inputs until the end or until no window is left, then closes a main window that
  // still exists with its close box.
  void Run(std::istream& input);

  // Carries out one line; reports an unknown one on the error stream and skips it.
  void Line(int number, const std::string& line);

  // How many lines were reported as unknown.
  int BadLines() const { return badLines_; }

 private:
  void Report(int number, std::string_view what, const std::string& line);

  void MoveToCentre(MainControl hotspot);

  Windows& windows_;
  HeadlessToolkit& toolkit_;
  std::ostream& errors_;
  int badLines_ = 0;
};

}  // namespace kolv2::ui
