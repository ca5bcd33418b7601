#include <windows.h>

#include <memory>
#include <string>

#include "engine/Platform.h"
#include "engine/ProcessStarter.h"
#include "engine/win32/WinText.h"

namespace kolv2 {
namespace {

class WinProcessStarter final : public ProcessStarter {
 public:
  void Start(const GameStart& start) override {
    const std::wstring program = WideText(start.program);
    // Quoted, or a folder such as "C:\Program Files\..." would make Windows try
    // "C:\Program.exe" first.
    std::wstring commandLine = L"\"" + program + L"\" " + WideText(start.arguments);

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWMINIMIZED;
    PROCESS_INFORMATION process{};
    // No working folder: the game inherits ours, which is the game folder.
    if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &process)) {
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
    }
  }
};

}  // namespace

std::unique_ptr<ProcessStarter> MakeProcessStarter() { return std::make_unique<WinProcessStarter>(); }

}  // namespace kolv2
