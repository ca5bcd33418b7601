#pragma once

#include <deque>
#include <ostream>
#include <string>
#include <string_view>

#include "engine/ProcessStarter.h"
#include "ui/Toolkit.h"

namespace kolv2::ui {

// `text` as one line of output: each CR LF becomes "\n" (two characters), every other control
// character (below 0x20, and 0x7F) "\x" and two lower-case hex digits; other bytes stay.
std::string OneLine(std::string_view text);

// The names the output prints for the windows and their controls. Scripts read these, so they
// stay as they are whatever the models call the controls. `role` is the control's model name;
// an unknown one prints as itself.
std::string_view PrintedName(WindowId window);
std::string_view PrintedName(WindowId window, std::string_view role);

// A toolkit that prints, one flushed line each, what a person would see, and takes the
// answers to its questions from a queue.
class HeadlessToolkit : public Toolkit {
 public:
  explicit HeadlessToolkit(std::ostream& out) : out_(out) {}

  // The answer to the next Yes/No/Cancel question; a question with none queued gets Cancel.
  void QueueAnswer(BoxAnswer answer) { answers_.push_back(answer); }
  void Print(std::string_view line);

  BoxAnswer ShowBox(std::string_view text, BoxButtons buttons, BoxIcon icon) override;
  void WindowLoaded(WindowId window) override;
  void WindowShown(WindowId window) override;
  void WindowHidden(WindowId window) override;
  void WindowDestroyed(WindowId window) override;
  void ControlChanged(WindowId window, const Control& control) override;
  void RepaintNow(WindowId, const Control&) override {}
  void CaptureChanged(bool) override {}
  int SendMusicCommand(std::string_view command) override;
  void OpenUrl(std::string_view address) override;

 private:
  std::ostream& out_;
  std::deque<BoxAnswer> answers_;
};

// Makes every game start and prints it once the game runs.
class PrintingStarter : public ProcessStarter {
 public:
  PrintingStarter(ProcessStarter& real, HeadlessToolkit& toolkit) : real_(real), toolkit_(toolkit) {}
  bool Start(const GameStart& start, std::string& reason) override;

 private:
  ProcessStarter& real_;
  HeadlessToolkit& toolkit_;
};

// Starts nothing: prints "would start: <command line>" and answers as a start that worked.
class DryRunStarter : public ProcessStarter {
 public:
  explicit DryRunStarter(HeadlessToolkit& toolkit) : toolkit_(toolkit) {}
  bool Start(const GameStart& start, std::string&) override {
    toolkit_.Print("would start: " + start.commandLine);
    return true;
  }

 private:
  HeadlessToolkit& toolkit_;
};

}  // namespace kolv2::ui
