/*
 * Keeps the info window's state (whether it exists, is shown and active, which control has focus
 * and where the pointer last was) and reports each change to the toolkit. Show creates the window
 * when needed and then runs OnActivate, which writes the launcher version into the version line.
 * Pointer positions arrive in pixels and are kept in twips. HitTest searches the control table
 * from its last entry down, so Click, CursorAt and ControlAt pick the topmost control. The two
 * links open their sites, and Exit only hides the window.
 */
#include "InfoWindow.h"

#include <iterator>

namespace kolv2::ui {
namespace {

// The controls in table order (their drawing order); rectangles in twips. The version line
// reads "Launcher ver 2.0.1" once the window was activated.
std::array<Control, kInfoControlCount> InitialControls() {
  using K = ControlKind;
  return {{
      {"ExitHotspot", K::Hotspot, {6840, 8640, 615, 375}, true, Cursor::Hand, "", ""},
      {"ModSiteLink", K::Hotspot, {2400, 8640, 2655, 255}, true, Cursor::Hand, "", ""},
      {"CommunitySiteLink", K::Hotspot, {2880, 8160, 1695, 255}, true, Cursor::Hand, "", ""},
      {"VersionLine", K::TextLabel, {120, 8640, 2295, 255}, true, Cursor::Arrow, "", "2.0"},
  }};
}

}  // namespace

InfoWindow::InfoWindow(Toolkit& toolkit) : toolkit_(toolkit), controls_(InitialControls()) {}

void InfoWindow::Create() {
  // Reloading the table drops any version text from an earlier activation until the window is
  // activated again.
  controls_ = InitialControls();
  // On Exit, so that Enter on a window just opened to read it closes it again.
  focus_ = InfoControl::ExitHotspot;
  exists_ = true;
  visible_ = false;
  toolkit_.WindowLoaded(WindowId::Info);
}

void InfoWindow::Show() {
  if (!exists_) Create();
  visible_ = true;
  // Setting active_ here makes a following Activated call return early, so the version line is not
  // written twice.
  active_ = true;
  toolkit_.WindowShown(WindowId::Info);
  OnActivate();
}

void InfoWindow::Activated() {
  // Only the step from inactive to active rewrites the version line.
  if (!exists_ || !visible_ || active_) return;
  active_ = true;
  OnActivate();
}

void InfoWindow::Hide() {
  if (!exists_ || !visible_) return;
  visible_ = false;
  active_ = false;
  toolkit_.WindowHidden(WindowId::Info);
}

void InfoWindow::Destroy() {
  if (!exists_) return;
  exists_ = false;
  visible_ = false;
  active_ = false;
  toolkit_.WindowDestroyed(WindowId::Info);
}

void InfoWindow::OnActivate() {
  if (!exists_) return;
  const Toolkit::Version version = toolkit_.LauncherVersion();
  Control& line = controls_[static_cast<size_t>(InfoControl::VersionLine)];
  line.text = "Launcher ver " + std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
              std::to_string(version.revision);
  toolkit_.ControlChanged(WindowId::Info, line);
}

std::optional<InfoControl> InfoWindow::HitTest(int x, int y) const {
  // The last drawn lies on top.
  for (int i = kInfoControlCount - 1; i >= 0; --i) {
    const Control& control = controls_[static_cast<size_t>(i)];
    if (control.visible && control.rect.Covers(x, y)) return static_cast<InfoControl>(i);
  }
  return std::nullopt;
}

Cursor InfoWindow::CursorAt(int xPixel, int yPixel) const {
  // Rectangles are in twips, so pixels are converted before testing.
  const std::optional<InfoControl> hit = HitTest(TwipsFromPixels(xPixel), TwipsFromPixels(yPixel));
  return hit ? Get(*hit).cursor : Cursor::Arrow;
}

std::vector<const Control*> InfoWindow::DrawingOrder() const {
  std::vector<const Control*> order;
  for (const Control& control : controls_) order.push_back(&control);
  return order;
}

const Control* InfoWindow::ControlAt(int xPixel, int yPixel) const {
  const std::optional<InfoControl> hit = HitTest(TwipsFromPixels(xPixel), TwipsFromPixels(yPixel));
  return hit ? &Get(*hit) : nullptr;
}

// Stored in twips so Click can test the last position without converting again.
void InfoWindow::PointerMove(int xPixel, int yPixel) {
  pointerX_ = TwipsFromPixels(xPixel);
  pointerY_ = TwipsFromPixels(yPixel);
}

void InfoWindow::Click() {
  if (!exists_) return;
  const std::optional<InfoControl> hit = HitTest(pointerX_, pointerY_);
  if (hit) ClickOn(*hit);
}

void InfoWindow::TabKey(bool backwards) {
  if (!exists_) return;
  // Tab cycles through the three hotspots only, and the version line never takes focus.
  static constexpr InfoControl kOrder[] = {InfoControl::CommunitySiteLink, InfoControl::ModSiteLink,
                                           InfoControl::ExitHotspot};
  constexpr size_t kCount = std::size(kOrder);
  size_t at = 0;
  while (at < kCount && kOrder[at] != focus_) ++at;
  // From ExitHotspot (at 2), forward gives (2+1)%3 = 0, CommunitySiteLink, and backwards gives
  // (2+3-1)%3 = 1, ModSiteLink. Adding kCount before subtracting keeps the size_t from wrapping
  // below zero.
  focus_ = kOrder[backwards ? (at + kCount - 1) % kCount : (at + 1) % kCount];
  toolkit_.FocusChanged(WindowId::Info);
}

void InfoWindow::ClickOn(InfoControl control) {
  if (!exists_) return;
  switch (control) {
    case InfoControl::CommunitySiteLink: CommunitySiteClick(); break;
    case InfoControl::ModSiteLink: ModSiteClick(); break;
    case InfoControl::ExitHotspot: ExitClick(); break;
    // The version line has no click action.
    case InfoControl::VersionLine: break;
  }
}

void InfoWindow::CommunitySiteClick() { toolkit_.OpenUrl(kCommunitySite); }
void InfoWindow::ModSiteClick() { toolkit_.OpenUrl(kModSite); }
void InfoWindow::ExitClick() { Hide(); }

}  // namespace kolv2::ui
