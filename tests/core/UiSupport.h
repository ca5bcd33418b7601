#pragma once
// A running launcher for the window model tests: its windows on a real game folder, driven as a
// back end drives them, with everything they show recorded through the scripted toolkit.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "ui/Windows.h"
#include "ui/headless/HeadlessToolkit.h"

namespace kolv2::test {

// The theme commands, with the launcher in /opt/kolv2.
inline const std::string kModOpen =
    "mci: open \"/opt/kolv2/main/sound/music/SS_KOLV_Mus00.mp3\" type MPEGVideo alias TheSong wait";
inline const std::string kGameOpen =
    "mci: open \"/opt/kolv2/main/sound/music/mus_MainThemeORIGINAL1.mp3\" type MPEGVideo alias TheSong wait";
inline const std::string kPlay = "mci: play TheSong";
inline const std::string kStop = "mci: stop TheSong";
inline const std::string kClose = "mci: close TheSong wait";

struct Launcher {
  GameDir dir;
  std::ostringstream out;
  ui::HeadlessToolkit toolkit{out};
  std::unique_ptr<FileSystem> files = MakeGameFileSystem(dir.Root());
  RecordingStarter process;
  ui::Windows windows{toolkit, *files, process, "/opt/kolv2", '/'};

  explicit Launcher(const std::string& commandLine = "") {
    dir.File("mohaa.exe");
    windows.Main(dir.Root(), commandLine);
  }
  ui::MainWindow& Main() { return windows.Main(); }
  ui::InfoWindow& Info() { return windows.Info(); }
  // The lines printed since the last call.
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    out.str("");
    return lines;
  }
  // The client pixel at the centre of a main window control.
  void MoveTo(ui::MainControl control) {
    const ui::TwipRect& r = Main().Get(control).rect;
    Main().PointerMove((r.left + r.width / 2) / ui::kTwipsPerPixel, (r.top + r.height / 2) / ui::kTwipsPerPixel);
  }
};

}  // namespace kolv2::test
