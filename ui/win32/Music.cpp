#include "Music.h"

#include <windows.h>
// Needs the types of windows.h.
#include <mmsystem.h>

#include <cstdio>

#include "engine/win32/WinText.h"

namespace kolv2::ui::win32 {
namespace {

std::string EnvironmentValue(const char* name) {
  char buffer[MAX_PATH * 2];
  const DWORD length = GetEnvironmentVariableA(name, buffer, sizeof buffer);
  if (length == 0 || length >= sizeof buffer) return {};
  return std::string(buffer, length);
}

}  // namespace

MciMusic::MciMusic() : log_(EnvironmentValue("KOLV2_MCI_LOG")) {}

int MciMusic::Send(std::string_view command) {
  const std::string text(command);
  // The wide interface: the ANSI one would read a UTF-8 path in the system's code page, and a
  // folder name outside that code page could not be named at all.
  const MCIERROR result = mciSendStringW(WideText(command).c_str(), nullptr, 0, nullptr);
  if (!log_.empty()) {
    if (FILE* log = std::fopen(log_.c_str(), "ab")) {
      std::fprintf(log, "%s\t%lu\n", text.c_str(), static_cast<unsigned long>(result));
      std::fclose(log);
    }
  }
  return static_cast<int>(result);
}

}  // namespace kolv2::ui::win32
