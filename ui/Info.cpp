#include "Info.h"

#include <iterator>

namespace kolv2::ui {
namespace {

// The controls in table order (their drawing order); rectangles in twips.
//   Label3   the Exit hotspot at the bottom right: hides the window.
//   Label2   the modification's web address: opens it.
//   Label1   the community's web address: opens it.
//   KOLVver  the version line, "Launcher ver 2.0.1" once the window was activated.
std::array<Control, kInfoControlCount> InitialControls() {
  using K = ControlKind;
  return {{
      {"Label3", K::Hotspot, {6840, 8640, 615, 375}, true, Cursor::Hand, "", ""},
      {"Label2", K::Hotspot, {2400, 8640, 2655, 255}, true, Cursor::Hand, "", ""},
      {"Label1", K::Hotspot, {2880, 8160, 1695, 255}, true, Cursor::Hand, "", ""},
      {"KOLVver", K::TextLabel, {120, 8640, 2295, 255}, true, Cursor::Arrow, "", "2.0"},
  }};
}

}  // namespace

Info::Info(Toolkit& toolkit) : toolkit_(toolkit), controls_(InitialControls()) {}

void Info::Create() {
  controls_ = InitialControls();
  // On Exit, so that Enter on a window just opened to read it closes it again.
  focus_ = InfoControl::Label3;
  exists_ = true;
  visible_ = false;
  toolkit_.WindowLoaded(WindowId::Info);
}

void Info::Show() {
  if (!exists_) Create();
  visible_ = true;
  active_ = true;
  toolkit_.WindowShown(WindowId::Info);
  Form_Activate();
}

void Info::Activated() {
  if (!exists_ || !visible_ || active_) return;
  active_ = true;
  Form_Activate();
}

void Info::Hide() {
  if (!exists_ || !visible_) return;
  visible_ = false;
  active_ = false;
  toolkit_.WindowHidden(WindowId::Info);
}

void Info::Destroy() {
  if (!exists_) return;
  exists_ = false;
  visible_ = false;
  active_ = false;
  toolkit_.WindowDestroyed(WindowId::Info);
}

void Info::Form_Activate() {
  if (!exists_) return;
  const Toolkit::Version version = toolkit_.LauncherVersion();
  Control& line = controls_[static_cast<size_t>(InfoControl::KOLVver)];
  line.text = "Launcher ver " + std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
              std::to_string(version.revision);
  toolkit_.ControlChanged(WindowId::Info, line);
}

std::optional<InfoControl> Info::HitTest(int x, int y) const {
  // Drawing order: Label3, Label2, Label1, KOLVver; the last drawn lies on top.
  for (int i = kInfoControlCount - 1; i >= 0; --i) {
    const Control& control = controls_[static_cast<size_t>(i)];
    if (control.visible && control.rect.Covers(x, y)) return static_cast<InfoControl>(i);
  }
  return std::nullopt;
}

Cursor Info::CursorAt(int xPixel, int yPixel) const {
  const std::optional<InfoControl> hit = HitTest(TwipsFromPixels(xPixel), TwipsFromPixels(yPixel));
  return hit ? Get(*hit).cursor : Cursor::Arrow;
}

std::vector<const Control*> Info::DrawingOrder() const {
  std::vector<const Control*> order;
  for (const Control& control : controls_) order.push_back(&control);
  return order;
}

const Control* Info::ControlAt(int xPixel, int yPixel) const {
  const std::optional<InfoControl> hit = HitTest(TwipsFromPixels(xPixel), TwipsFromPixels(yPixel));
  return hit ? &Get(*hit) : nullptr;
}

void Info::PointerMove(int xPixel, int yPixel) {
  pointerX_ = TwipsFromPixels(xPixel);
  pointerY_ = TwipsFromPixels(yPixel);
}

void Info::Click() {
  if (!exists_) return;
  const std::optional<InfoControl> hit = HitTest(pointerX_, pointerY_);
  if (hit) ClickOn(*hit);
}

void Info::TabKey(bool backwards) {
  if (!exists_) return;
  static constexpr InfoControl kOrder[] = {InfoControl::Label1, InfoControl::Label2, InfoControl::Label3};
  constexpr size_t kCount = std::size(kOrder);
  size_t at = 0;
  while (at < kCount && kOrder[at] != focus_) ++at;
  focus_ = kOrder[backwards ? (at + kCount - 1) % kCount : (at + 1) % kCount];
  toolkit_.FocusChanged(WindowId::Info);
}

void Info::ClickOn(InfoControl control) {
  if (!exists_) return;
  switch (control) {
    case InfoControl::Label1: Label1_Click(); break;
    case InfoControl::Label2: Label2_Click(); break;
    case InfoControl::Label3: Label3_Click(); break;
    case InfoControl::KOLVver: break;
  }
}

void Info::Label1_Click() { toolkit_.OpenUrl(kCommunitySite); }
void Info::Label2_Click() { toolkit_.OpenUrl(kModSite); }
void Info::Label3_Click() { Hide(); }

}  // namespace kolv2::ui
