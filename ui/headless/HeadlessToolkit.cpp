#include "HeadlessToolkit.h"

#include <string>

namespace kolv2::ui {
namespace {

std::string_view Name(WindowId window) { return window == WindowId::Modl ? "MODL" : "INFO"; }

}  // namespace

std::string OneLine(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string line;
  line.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      line += "\\n";
      ++i;
    } else if (byte < 0x20 || byte == 0x7f) {
      line += "\\x";
      line += kHex[byte >> 4];
      line += kHex[byte & 0xf];
    } else {
      line += text[i];
    }
  }
  return line;
}

void HeadlessToolkit::Print(std::string_view line) {
  out_ << OneLine(line) << '\n';
  out_.flush();
}

BoxAnswer HeadlessToolkit::ShowBox(std::string_view text, BoxButtons buttons, BoxIcon icon) {
  std::string line = buttons == BoxButtons::Ok ? "box ok " : "box yes-no-cancel ";
  line += icon == BoxIcon::None ? "none" : icon == BoxIcon::Critical ? "critical" : "information";
  line += ": ";
  line += text;
  Print(line);
  if (buttons == BoxButtons::Ok) return BoxAnswer::Ok;
  if (answers_.empty()) return BoxAnswer::Cancel;
  const BoxAnswer answer = answers_.front();
  answers_.pop_front();
  return answer;
}

void HeadlessToolkit::WindowLoaded(WindowId window) { Print("load " + std::string(Name(window))); }
void HeadlessToolkit::WindowShown(WindowId window) { Print("show " + std::string(Name(window))); }
void HeadlessToolkit::WindowHidden(WindowId window) { Print("hide " + std::string(Name(window))); }
void HeadlessToolkit::WindowDestroyed(WindowId window) { Print("destroy " + std::string(Name(window))); }

void HeadlessToolkit::ControlChanged(WindowId, const Control& control) {
  const std::string name(control.name);
  if (control.kind == ControlKind::CheckBox) {
    Print(name + (control.value != 0 ? " ticked" : " unticked"));
  } else if (name == "KOLVver") {
    Print("text KOLVver: " + control.text);
  } else {
    Print((control.visible ? "show " : "hide ") + name);
  }
}

int HeadlessToolkit::SendMusicCommand(std::string_view command) {
  Print("mci: " + std::string(command));
  return 0;
}

void HeadlessToolkit::OpenUrl(std::string_view address) { Print("open: " + std::string(address)); }

bool PrintingStarter::Start(const GameStart& start, std::string& reason) {
  if (!real_.Start(start, reason)) return false;
  toolkit_.Print("start: " + start.commandLine);
  return true;
}

}  // namespace kolv2::ui
