#pragma once

#include <string>
#include <string_view>

namespace kolv2::ui::win32 {

// The theme music through MCI command strings.
class MciMusic {
 public:
  MciMusic();
  // Sends one command string; returns MCI's error code, 0 on success.
  int Send(std::string_view command);

 private:
  // For tests: when the environment variable KOLV2_MCI_LOG names a file, every music command
  // and its mciSendStringW result are appended to it, one "command<TAB>result" line each.
  std::string log_;
};

}  // namespace kolv2::ui::win32
