/*
 * Implements a toolkit that draws nothing and instead writes each window event, control change,
 * message box, multimedia command and opened address as one flushed line of text. Controls print
 * under fixed names found in a table by window and model name. Every line passes through OneLine,
 * so embedded line breaks cannot split it. Yes/No/Cancel boxes take queued answers, and the
 * printing starter reports a game start only after the real start succeeded.
 */
#include "HeadlessToolkit.h"

#include <string>

namespace kolv2::ui {
namespace {

struct PrintedControl {
  WindowId window;
  std::string_view role;
  std::string_view printed;
};

// Every control of both windows under the name the output has always used for it.
constexpr PrintedControl kPrintedControls[] = {
    {WindowId::Main, "ExitHotspot", "Label1"},
    {WindowId::Main, "InfoHotspot", "Label2"},
    {WindowId::Main, "StandardPlayHotspot", "Label3"},
    {WindowId::Main, "ModPlayHotspot", "Label4"},
    {WindowId::Main, "OnlyActivateCaption", "Label5"},
    {WindowId::Main, "OnlyActivateBox", "Check1"},
    {WindowId::Main, "ExitHighlight", "EX"},
    {WindowId::Main, "InfoHighlight", "INf"},
    {WindowId::Main, "ModPlayHighlight", "MP"},
    {WindowId::Main, "StandardPlayHighlight", "SP"},
    {WindowId::Main, "OnlyActivateHighlight", "AcT"},
    {WindowId::Main, "ModPlayCapture", "Text1"},
    {WindowId::Main, "StandardPlayCapture", "Text2"},
    {WindowId::Main, "ExitCapture", "Text3"},
    {WindowId::Main, "InfoCapture", "Text4"},
    {WindowId::Main, "OnlyActivateCapture", "Text5"},
    {WindowId::Main, "ModActivated", "A1"},
    {WindowId::Main, "StandardActivated", "A2"},
    {WindowId::Main, "IntroNotice", "A3"},
    {WindowId::Info, "ExitHotspot", "Label3"},
    {WindowId::Info, "ModSiteLink", "Label2"},
    {WindowId::Info, "CommunitySiteLink", "Label1"},
    {WindowId::Info, "VersionLine", "KOLVver"},
};

}  // namespace

std::string_view PrintedName(WindowId window) { return window == WindowId::Main ? "MODL" : "INFO"; }

// Linear search keyed on both window and role: (Main, "ExitHotspot") gives "Label1" but (Info,
// "ExitHotspot") gives "Label3"; a pair missing from the table falls back to the role itself.
std::string_view PrintedName(WindowId window, std::string_view role) {
  for (const PrintedControl& control : kPrintedControls) {
    if (control.window == window && control.role == role) return control.printed;
  }
  return role;
}

std::string OneLine(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string line;
  line.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // Only a CR directly followed by LF becomes the two characters \n, and both bytes are
    // consumed; a lone CR or lone LF falls to the next branch and prints as \x0d or \x0a.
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
  // Flushed per line, so the output is complete up to the last event even when the process stops
  // right after it.
  out_ << OneLine(line) << '\n';
  out_.flush();
}

BoxAnswer HeadlessToolkit::ShowBox(std::string_view text, BoxButtons buttons, BoxIcon icon) {
  std::string line = buttons == BoxButtons::Ok ? "box ok " : "box yes-no-cancel ";
  line += icon == BoxIcon::None ? "none" : icon == BoxIcon::Critical ? "critical" : "information";
  line += ": ";
  line += text;
  Print(line);
  // An OK box consumes nothing from the queue; only Yes/No/Cancel boxes pop it, in the order
  // answers were queued.
  if (buttons == BoxButtons::Ok) return BoxAnswer::Ok;
  if (answers_.empty()) return BoxAnswer::Cancel;
  const BoxAnswer answer = answers_.front();
  answers_.pop_front();
  return answer;
}

void HeadlessToolkit::WindowLoaded(WindowId window) { Print("load " + std::string(PrintedName(window))); }
void HeadlessToolkit::WindowShown(WindowId window) { Print("show " + std::string(PrintedName(window))); }
void HeadlessToolkit::WindowHidden(WindowId window) { Print("hide " + std::string(PrintedName(window))); }
void HeadlessToolkit::WindowDestroyed(WindowId window) { Print("destroy " + std::string(PrintedName(window))); }

void HeadlessToolkit::ControlChanged(WindowId window, const Control& control) {
  const std::string name(PrintedName(window, control.name));
  if (control.kind == ControlKind::CheckBox) {
    Print(name + (control.value != 0 ? " ticked" : " unticked"));
  } else if (control.kind == ControlKind::TextLabel && window == WindowId::Info) {
    Print("text " + name + ": " + control.text);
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
  // A failed start prints nothing and leaves `reason` as the real starter set it.
  if (!real_.Start(start, reason)) return false;
  toolkit_.Print("start: " + start.commandLine);
  return true;
}

}  // namespace kolv2::ui
