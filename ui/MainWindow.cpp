/*
 * Implements the main launcher window as a model of window-system behaviour: a fixed table of
 * nineteen controls, a modelled mouse capture, keyboard focus, and hover and click handlers that
 * call out to MainWindowActions and the ThemePlayer. Pointer moves arrive in client pixels and are
 * converted to twips. RouteMove then sends each one either to the control holding the capture or
 * to the topmost shown control found by HitTest. A hotspot takes the capture through its hidden
 * capture box and lights its highlight, then lets go when a move falls outside. Each visibility or
 * check-value change is reported through Toolkit::ControlChanged, and the input entry points
 * (PointerMove, Click, TabKey, Enter, space) do nothing until Load has made the window exist.
 */
#include "MainWindow.h"

#include <iterator>

namespace kolv2::ui {
namespace {

// Text shown by the two status labels that mark which game was activated.
constexpr std::string_view kActivated = "Activated";
constexpr std::string_view kIntroNotice = "Resetting intro movies, please wait!";

// The controls in table order; rectangles in twips (left, top, width, height). Each hotspot
// lights its highlight and, while lit, hands the mouse capture to its hidden capture box, so that
// leaving the hotspot is seen and a click meanwhile is the hotspot's click.
std::array<Control, kMainControlCount> InitialControls() {
  using K = ControlKind;
  // Only the five hotspots and the check box start shown; highlights, capture boxes and status
  // labels start hidden. Load rebuilds the whole table from here, so a reload starts with every
  // control in this state and the box at value 0.
  return {{
      {"ExitHotspot", K::Hotspot, {120, 120, 495, 315}, true, Cursor::Hand, "", ""},
      {"InfoHotspot", K::Hotspot, {120, 600, 495, 255}, true, Cursor::Hand, "", ""},
      {"StandardPlayHotspot",
       K::Hotspot,
       {3120, 1800, 2655, 735},
       true,
       Cursor::Hand,
       "Press to play regular MOHAA",
       ""},
      {"ModPlayHotspot", K::Hotspot, {600, 1800, 2055, 735}, true, Cursor::Hand, "Press to play Varrowmere 2.0", ""},
      {"OnlyActivateCaption", K::Hotspot, {1920, 3600, 4455, 255}, true, Cursor::Hand, "", ""},
      {"OnlyActivateBox",
       K::CheckBox,
       {2070, 3610, 230, 240},
       true,
       Cursor::Hand,
       "For information about this option see Info",
       ""},
      {"ExitHighlight", K::Image, {75, 75, 525, 315}, false, Cursor::Arrow, "", "", 0, "EX.png"},
      {"InfoHighlight", K::Image, {60, 520, 540, 285}, false, Cursor::Arrow, "", "", 0, "INf.png"},
      {"ModPlayHighlight", K::Image, {1440, 1990, 1200, 315}, false, Cursor::Arrow, "", "", 0, "MP.png"},
      {"StandardPlayHighlight", K::Image, {3855, 1965, 1905, 345}, false, Cursor::Arrow, "", "", 0, "SP.png"},
      {"OnlyActivateHighlight", K::Image, {2355, 3540, 3915, 330}, false, Cursor::Arrow, "", "", 0, "AcT.png"},
      {"ModPlayCapture", K::CaptureBox, {5640, 840, 495, 255}, false, Cursor::Arrow, "", ""},
      {"StandardPlayCapture", K::CaptureBox, {5160, 840, 495, 270}, false, Cursor::Arrow, "", ""},
      {"ExitCapture", K::CaptureBox, {4920, 1200, 375, 285}, false, Cursor::Arrow, "", ""},
      {"InfoCapture", K::CaptureBox, {5400, 1200, 375, 285}, false, Cursor::Arrow, "", ""},
      {"OnlyActivateCapture", K::CaptureBox, {5880, 1200, 375, 285}, false, Cursor::Arrow, "", ""},
      {"ModActivated",
       K::TextLabel,
       {1455, 2280, 840, 255},
       false,
       Cursor::Arrow,
       "",
       std::string(kActivated),
       0,
       "A_activated.png"},
      {"StandardActivated",
       K::TextLabel,
       {3900, 2280, 855, 255},
       false,
       Cursor::Arrow,
       "",
       std::string(kActivated),
       0,
       "A_activated.png"},
      {"IntroNotice",
       K::TextLabel,
       {1680, 3000, 3135, 255},
       false,
       Cursor::Arrow,
       "",
       std::string(kIntroNotice),
       0,
       "A_notice.png"},
  }};
}

// Coordinates are relative to the rectangle's own corner, and the edges count as inside: with
// width 495, x = 495 is inside and x = 496 or x = -1 is outside.
bool Outside(const TwipRect& rect, int x, int y) { return x < 0 || x > rect.width || y < 0 || y > rect.height; }

// Which highlight each capture window holds lit, and each focusable control's highlight.
struct Lighting {
  // The capture box or focusable control to look up.
  MainControl control;
  // The image control lit on its behalf.
  MainControl highlight;
};
// The check box appears here because its move handler takes the capture itself rather than through
// a separate capture box.
constexpr Lighting kCaptureHighlights[] = {
    {MainControl::ModPlayCapture, MainControl::ModPlayHighlight},
    {MainControl::StandardPlayCapture, MainControl::StandardPlayHighlight},
    {MainControl::ExitCapture, MainControl::ExitHighlight},
    {MainControl::InfoCapture, MainControl::InfoHighlight},
    {MainControl::OnlyActivateCapture, MainControl::OnlyActivateHighlight},
    {MainControl::OnlyActivateBox, MainControl::OnlyActivateHighlight},
};
// The check box shows its focus with its own mark: lighting the option when the window opens
// would put a highlight up that no pointer asked for.
constexpr Lighting kFocusHighlights[] = {
    {MainControl::ModPlayHotspot, MainControl::ModPlayHighlight},
    {MainControl::StandardPlayHotspot, MainControl::StandardPlayHighlight},
    {MainControl::InfoHotspot, MainControl::InfoHighlight},
    {MainControl::ExitHotspot, MainControl::ExitHighlight},
};

// Linear search of the first count entries. It returns nullopt for a control not in the table; for
// example, the check box has no entry in kFocusHighlights.
std::optional<MainControl> HighlightOf(const Lighting* table, size_t count, MainControl control) {
  for (size_t i = 0; i < count; ++i) {
    if (table[i].control == control) return table[i].highlight;
  }
  return std::nullopt;
}

}  // namespace

// Builds only the model. The window does not exist until Load runs, so input before that is
// ignored.
MainWindow::MainWindow(Toolkit& toolkit, MainWindowActions& actions)
    : music(toolkit), toolkit_(toolkit), actions_(actions), controls_(InitialControls()) {}

// Thirteen entries: all controls except the check box and the five capture boxes. Capture boxes
// are therefore never drawn or hit-tested; they are reached only through capture_.
const std::array<MainControl, 13>& MainWindow::StackingOrder() {
  using C = MainControl;
  static const std::array<MainControl, 13> order = {
      C::IntroNotice,    C::OnlyActivateCaption, C::InfoHotspot,           C::InfoHighlight,
      C::ExitHotspot,    C::ExitHighlight,       C::ModPlayHighlight,      C::StandardPlayHighlight,
      C::ModPlayHotspot, C::StandardPlayHotspot, C::OnlyActivateHighlight, C::StandardActivated,
      C::ModActivated};
  return order;
}

// ---- window life ----

void MainWindow::Load(const std::string& launcherFolder, char separator) {
  // A second Load while the window exists does nothing, so state is reset only for a fresh window.
  if (exists_) return;
  controls_ = InitialControls();
  capture_.reset();
  checkValue_ = 0;
  focus_ = MainControl::OnlyActivateBox;
  keyboardLit_.reset();
  pointerKnown_ = false;
  music.Reset();
  loaded_ = true;
  exists_ = true;
  destroying_ = false;
  visible_ = false;
  launcherFolder_ = launcherFolder;
  separator_ = separator;
  // The toolkit learns of the window before OnLoad starts the theme music with the stored folder
  // and separator.
  toolkit_.WindowLoaded(WindowId::Main);
  OnLoad();
}

void MainWindow::Show() {
  // Show notifies the toolkit even when already visible; Hide notifies only on an actual change.
  if (!Exists()) return;
  visible_ = true;
  toolkit_.WindowShown(WindowId::Main);
}

void MainWindow::Hide() {
  if (!Exists() || !visible_) return;
  visible_ = false;
  toolkit_.WindowHidden(WindowId::Main);
}

void MainWindow::Destroy() {
  if (!Exists()) return;
  // Set before the unload handler runs, so Exists() is already false inside it: a nested Destroy
  // or any input arriving meanwhile returns at once.
  destroying_ = true;
  OnUnload();
  // The capture is dropped directly, not through ReleaseCapture, so no re-report is queued for a
  // window that is going away.
  if (capture_) {
    capture_.reset();
    toolkit_.CaptureChanged(false);
  }
  exists_ = false;
  destroying_ = false;
  visible_ = false;
  toolkit_.WindowDestroyed(WindowId::Main);
}

void MainWindow::OnLoad() { music.Load(launcherFolder_, separator_, actions_.DeveloperMode()); }
void MainWindow::OnUnload() { actions_.MainWindowUnloading(); }
void MainWindow::OnTerminate() { actions_.ProgramTerminating(); }

// ---- the modelled capture ----

void MainWindow::SetCapture(MainControl window) {
  // CaptureChanged(true) is raised only when no control held the capture before; passing it from
  // one holder to another is silent.
  const bool wasHeld = capture_.has_value();
  capture_ = window;
  if (!wasHeld) toolkit_.CaptureChanged(true);
}

void MainWindow::ReleaseCapture() {
  if (!capture_) return;
  capture_.reset();
  // RouteMove checks this flag after the handler returns and delivers the same point again.
  reReportPending_ = true;
  toolkit_.CaptureChanged(false);
}

// ---- input ----

std::optional<MainControl> MainWindow::HitTest(int x, int y) const {
  // The check box is its own window above every label, so it is tested before the stacking order.
  const Control& box = Get(MainControl::OnlyActivateBox);
  if (box.visible && box.rect.Covers(x, y)) return MainControl::OnlyActivateBox;
  // Walks from the top of the stacking order down. A shown highlight image can win over the
  // hotspot it covers: ExitHighlight lies above ExitHotspot, so a lit Exit highlight is what gets
  // hit there.
  const auto& order = StackingOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const Control& control = Get(*it);
    if (control.visible && control.rect.Covers(x, y)) return *it;
  }
  return std::nullopt;
}

Cursor MainWindow::CursorAt(int xPixel, int yPixel) const {
  // A lit highlight image lies over its own hotspot; the pointer shape follows the hotspot.
  const int x = TwipsFromPixels(xPixel);
  const int y = TwipsFromPixels(yPixel);
  const Control& box = Get(MainControl::OnlyActivateBox);
  if (box.visible && box.rect.Covers(x, y)) return box.cursor;
  const auto& order = StackingOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const Control& control = Get(*it);
    // Images are skipped. With ExitHighlight lit at twips (200, 200), the walk passes over it and
    // reaches ExitHotspot, giving the Hand cursor.
    if (control.kind != ControlKind::Image && control.visible && control.rect.Covers(x, y)) return control.cursor;
  }
  return Cursor::Arrow;
}

// Fourteen entries: the thirteen of the stacking order, then the box. Capture boxes are left out
// because they are never drawn.
std::vector<const Control*> MainWindow::DrawingOrder() const {
  std::vector<const Control*> order;
  for (MainControl id : StackingOrder()) order.push_back(&Get(id));
  order.push_back(&Get(MainControl::OnlyActivateBox));  // a window of its own, above every label
  return order;
}

const Control* MainWindow::ControlAt(int xPixel, int yPixel) const {
  // Hidden controls are never hit, so a point over nothing shown gives nullptr.
  const std::optional<MainControl> hit = HitTest(TwipsFromPixels(xPixel), TwipsFromPixels(yPixel));
  return hit ? &Get(*hit) : nullptr;
}

std::string_view MainWindow::TooltipAt(int xPixel, int yPixel) const {
  const std::optional<MainControl> hit = HitTest(TwipsFromPixels(xPixel), TwipsFromPixels(yPixel));
  // The tooltip belongs to the topmost shown control, so a lit image over a hotspot yields the
  // image's own tooltip rather than the hotspot's.
  return hit ? Get(*hit).tooltip : std::string_view();
}

void MainWindow::PointerMove(int xPixel, int yPixel) {
  if (!Exists()) return;
  const int x = TwipsFromPixels(xPixel);
  const int y = TwipsFromPixels(yPixel);
  if (keyboardLit_) {
    // A report of a pointer that did not move (a window system re-reports it when windows
    // change) leaves the highlight with the keyboard; a real move takes it back.
    if (pointerKnown_ && x == pointerX_ && y == pointerY_) return;
    // The keyboard's highlight is put out before routing, so the pointer's hotspot can light its
    // own.
    const MainControl lit = *keyboardLit_;
    keyboardLit_.reset();
    SetVisible(lit, false);
  }
  // The last position is kept in window twips for the unmoved-pointer test above and for Click's
  // hit test.
  pointerX_ = x;
  pointerY_ = y;
  pointerKnown_ = true;
  RouteMove(pointerX_, pointerY_);
}

void MainWindow::RouteMove(int x, int y) {
  // The client area in twips; for example, 426 pixels at 15 twips per pixel gives 6390.
  const int clientWidth = kMainClientWidth * kTwipsPerPixel;
  const int clientHeight = kMainClientHeight * kTwipsPerPixel;
  // A released capture re-reports the pointer to the control under it, once the handler
  // that released it has returned. Each report either takes the capture again or ends.
  for (int report = 0; report < 8; ++report) {
    // Cleared on each pass so that only a ReleaseCapture during this delivery asks for another
    // pass.
    reReportPending_ = false;
    if (capture_) {
      const Control& holder = Get(*capture_);
      DeliverMove(*capture_, x - holder.rect.left, y - holder.rect.top);
    } else if (x >= 0 && y >= 0 && x < clientWidth && y < clientHeight) {
      // Without the capture, only points inside the client area are delivered, and only to a
      // control that has a handler.
      if (const std::optional<MainControl> target = HitTest(x, y)) {
        const Control& control = Get(*target);
        DeliverMove(*target, x - control.rect.left, y - control.rect.top);
      }
    }
    // At most eight passes are made. The loop also stops if a handler destroyed the window.
    if (!reReportPending_ || !Exists()) break;
  }
}

void MainWindow::DeliverMove(MainControl target, int x, int y) {
  switch (target) {
    case MainControl::ExitHotspot: ExitHotspotMove(x, y); break;
    case MainControl::InfoHotspot: InfoHotspotMove(x, y); break;
    case MainControl::StandardPlayHotspot: StandardPlayHotspotMove(x, y); break;
    case MainControl::ModPlayHotspot: ModPlayHotspotMove(x, y); break;
    case MainControl::OnlyActivateCaption: OnlyActivateCaptionMove(x, y); break;
    case MainControl::ModPlayCapture: ModPlayCaptureMove(x, y); break;
    case MainControl::StandardPlayCapture: StandardPlayCaptureMove(x, y); break;
    case MainControl::ExitCapture: ExitCaptureMove(x, y); break;
    case MainControl::InfoCapture: InfoCaptureMove(x, y); break;
    case MainControl::OnlyActivateCapture: OnlyActivateCaptureMove(x, y); break;
    case MainControl::OnlyActivateBox: OnlyActivateBoxMove(x, y); break;
    default: break;  // images and status labels have no pointer handlers
  }
}

// While the capture is held, a click belongs to the hotspot whose capture box holds it, even if
// the pointer has left the hotspot.
void MainWindow::Click() {
  if (!Exists()) return;
  if (capture_) {
    switch (*capture_) {
      case MainControl::ModPlayCapture: ModPlayClick(); return;
      case MainControl::StandardPlayCapture: StandardPlayClick(); return;
      case MainControl::ExitCapture: ExitClick(); return;
      case MainControl::InfoCapture: InfoClick(); return;
      case MainControl::OnlyActivateCapture: OnlyActivateCaptionClick(); return;
      case MainControl::OnlyActivateBox: ClickCheckBox(); return;
      default: return;
    }
  }
  // Without the capture, only the check box reacts to a click, tested at the last known pointer
  // position.
  if (pointerKnown_ && HitTest(pointerX_, pointerY_) == MainControl::OnlyActivateBox) ClickCheckBox();
}

void MainWindow::ClickCheckBox() {
  // A click on the box gives it the keyboard focus, as a real check box takes it, and with it
  // the keyboard's light goes (a click without a move before it has not put it out).
  if (keyboardLit_) {
    const MainControl lit = *keyboardLit_;
    keyboardLit_.reset();
    SetVisible(lit, false);
  }
  // FocusChanged is raised only when the focus actually moves to the box.
  if (focus_ != MainControl::OnlyActivateBox) {
    focus_ = MainControl::OnlyActivateBox;
    toolkit_.FocusChanged(WindowId::Main);
  }
  SetCheckValue(checkValue_ == 0 ? 1 : 0);
}

// ---- keyboard ----

const std::array<MainControl, 5>& MainWindow::FocusOrder() {
  using C = MainControl;
  // Tab goes left to right through this list and wraps around at both ends.
  static const std::array<MainControl, 5> order = {C::ModPlayHotspot, C::StandardPlayHotspot, C::OnlyActivateBox,
                                                   C::InfoHotspot, C::ExitHotspot};
  return order;
}

void MainWindow::TabKey(bool backwards) {
  if (!Exists()) return;
  const auto& order = FocusOrder();
  // If focus_ were missing from the list, at would end at 5, and the next step would land on index
  // 1 going forward or index 4 going back.
  size_t at = 0;
  while (at < order.size() && order[at] != focus_) ++at;
  // Adding size before subtracting keeps the unsigned index from wrapping below zero. From the box
  // (index 2), Tab gives 3 (Info) and Shift+Tab gives (2 + 5 - 1) % 5 = 1 (Standard Play).
  const size_t next = backwards ? (at + order.size() - 1) % order.size() : (at + 1) % order.size();
  FocusOn(order[next]);
}

void MainWindow::FocusOn(MainControl control) {
  focus_ = control;
  // The keyboard takes the one highlight: the pointer's hotspot lets go of it.
  if (capture_) {
    // Looked up before the reset, while capture_ still names the holder. The capture is dropped
    // without a re-report, so no hotspot takes it straight back.
    const std::optional<MainControl> pointerLit =
        HighlightOf(kCaptureHighlights, std::size(kCaptureHighlights), *capture_);
    capture_.reset();
    toolkit_.CaptureChanged(false);
    if (pointerLit) SetVisible(*pointerLit, false);
  }
  // The box has no entry in this table, so focusing it leaves no keyboard highlight.
  const std::optional<MainControl> wanted = HighlightOf(kFocusHighlights, std::size(kFocusHighlights), control);
  // A highlight that is to stay lit is not switched off here, which avoids a needless hide
  // followed by a show.
  if (keyboardLit_ && keyboardLit_ != wanted) SetVisible(*keyboardLit_, false);
  keyboardLit_ = wanted;
  // Raised for every focus move, whether or not anything gets lit.
  toolkit_.FocusChanged(WindowId::Main);
  if (!wanted) return;
  SetVisible(*wanted, true);
  // What a move over the hotspot does besides lighting it.
  switch (control) {
    case MainControl::ExitHotspot: actions_.ExitHotspotVisited(); break;
    case MainControl::StandardPlayHotspot: music.MoveOverStandardPlay(); break;
    case MainControl::ModPlayHotspot: music.MoveOverModPlay(); break;
    default: break;
  }
}

void MainWindow::ActivateFocused() {
  if (!Exists()) return;
  switch (focus_) {
    case MainControl::ModPlayHotspot: ModPlayClick(); break;
    case MainControl::StandardPlayHotspot: StandardPlayClick(); break;
    case MainControl::ExitHotspot: ExitClick(); break;
    case MainControl::InfoHotspot: InfoClick(); break;
    // Unlike a click, the keyboard toggle leaves keyboardLit_ alone; with the focus on the box it
    // is already empty.
    case MainControl::OnlyActivateBox: SetCheckValue(checkValue_ == 0 ? 1 : 0); break;
    default: break;
  }
}

void MainWindow::SetCheckValue(int value) {
  // Setting the current value raises nothing, so OnlyActivateBoxChanged runs only on a real
  // change.
  if (value == checkValue_) return;
  checkValue_ = value;
  // The control's value is stored before the handler runs, so anything the handler reads already
  // sees the new state.
  At(MainControl::OnlyActivateBox).value = value;
  toolkit_.ControlChanged(WindowId::Main, Get(MainControl::OnlyActivateBox));
  OnlyActivateBoxChanged();
}

// Reports to the toolkit only on a change, so repeated calls cost no redraw.
void MainWindow::SetVisible(MainControl id, bool visible) {
  Control& control = At(id);
  if (control.visible == visible) return;
  control.visible = visible;
  toolkit_.ControlChanged(WindowId::Main, control);
}

// ---- hover ----

void MainWindow::HotspotMove(MainControl hotspot, MainControl captureWindow, MainControl highlight, int x, int y) {
  // The first move takes the capture and lights the highlight. Later moves arrive at the capture
  // holder, with coordinates relative to that holder's rectangle, and are tested with Outside.
  if (GetCapture() != captureWindow) {
    SetCapture(captureWindow);
    SetVisible(highlight, true);
  } else if (Outside(Get(hotspot).rect, x, y)) {
    // This queues a re-report, so the same point then goes to whatever control lies under it.
    ReleaseCapture();
    SetVisible(highlight, false);
  }
}

void MainWindow::ExitHotspotMove(int x, int y) {
  HotspotMove(MainControl::ExitHotspot, MainControl::ExitCapture, MainControl::ExitHighlight, x, y);
  // Runs for each move this hotspot receives itself; once its capture box holds the capture,
  // further moves go to ExitCaptureMove, which has no such step.
  actions_.ExitHotspotVisited();
}
void MainWindow::InfoHotspotMove(int x, int y) {
  HotspotMove(MainControl::InfoHotspot, MainControl::InfoCapture, MainControl::InfoHighlight, x, y);
}
void MainWindow::StandardPlayHotspotMove(int x, int y) {
  HotspotMove(MainControl::StandardPlayHotspot, MainControl::StandardPlayCapture, MainControl::StandardPlayHighlight, x,
              y);
  // As with Exit, the music step follows only the moves delivered to the hotspot, not those
  // delivered to its capture box.
  music.MoveOverStandardPlay();
}
void MainWindow::ModPlayHotspotMove(int x, int y) {
  HotspotMove(MainControl::ModPlayHotspot, MainControl::ModPlayCapture, MainControl::ModPlayHighlight, x, y);
  music.MoveOverModPlay();
}
void MainWindow::OnlyActivateCaptionMove(int x, int y) {
  HotspotMove(MainControl::OnlyActivateCaption, MainControl::OnlyActivateCapture, MainControl::OnlyActivateHighlight, x,
              y);
}
// The capture box is both the tested rectangle and the capture window here, so these handlers can
// only keep or release the capture.
void MainWindow::ModPlayCaptureMove(int x, int y) {
  HotspotMove(MainControl::ModPlayCapture, MainControl::ModPlayCapture, MainControl::ModPlayHighlight, x, y);
}
void MainWindow::StandardPlayCaptureMove(int x, int y) {
  HotspotMove(MainControl::StandardPlayCapture, MainControl::StandardPlayCapture, MainControl::StandardPlayHighlight, x,
              y);
}
void MainWindow::ExitCaptureMove(int x, int y) {
  HotspotMove(MainControl::ExitCapture, MainControl::ExitCapture, MainControl::ExitHighlight, x, y);
}
void MainWindow::InfoCaptureMove(int x, int y) {
  HotspotMove(MainControl::InfoCapture, MainControl::InfoCapture, MainControl::InfoHighlight, x, y);
}
void MainWindow::OnlyActivateCaptureMove(int x, int y) {
  HotspotMove(MainControl::OnlyActivateCapture, MainControl::OnlyActivateCapture, MainControl::OnlyActivateHighlight, x,
              y);
}
// The box takes the capture itself and lights the option's highlight while the pointer is over it.
void MainWindow::OnlyActivateBoxMove(int x, int y) {
  HotspotMove(MainControl::OnlyActivateBox, MainControl::OnlyActivateBox, MainControl::OnlyActivateHighlight, x, y);
}

// ---- clicks ----

void MainWindow::ModPlayClick() { actions_.ActivateMod(); }
void MainWindow::StandardPlayClick() { actions_.ActivateStandard(); }
void MainWindow::ExitClick() { actions_.ExitClicked(); }
void MainWindow::InfoClick() { actions_.ShowInfo(); }
// For values 0 and 1 this is the same toggle as a click on the box, but the focus stays where it
// is.
void MainWindow::OnlyActivateCaptionClick() { SetCheckValue(checkValue_ == 1 ? 0 : 1); }

// Ticking only informs the music. Unticking also hides both Activated labels.
void MainWindow::OnlyActivateBoxChanged() {
  if (checkValue_ != 0) {
    music.BoxTicked();
  } else {
    SetVisible(MainControl::ModActivated, false);
    SetVisible(MainControl::StandardActivated, false);
    music.BoxUnticked();
  }
}

// ---- notifications from the switching sequences ----

void MainWindow::ShowIntroNotice(bool shown) {
  // SetVisible reports the change only if there is one; the repaint request below is made either
  // way.
  SetVisible(MainControl::IntroNotice, shown);
  toolkit_.RepaintNow(WindowId::Main, Get(MainControl::IntroNotice));
}

// The Exit and both play highlights are always hidden. The Info and option highlights are hidden
// only for standard play.
void MainWindow::GameLaunching(bool standardPlay) {
  music.StopThemeMusic();
  SetVisible(MainControl::StandardPlayHighlight, false);
  SetVisible(MainControl::ExitHighlight, false);
  SetVisible(MainControl::ModPlayHighlight, false);
  if (standardPlay) {
    SetVisible(MainControl::InfoHighlight, false);
    SetVisible(MainControl::OnlyActivateHighlight, false);
  }
}

// Shows exactly one of the two Activated labels and hides the other.
void MainWindow::GameActivated(bool standardPlay) {
  SetVisible(MainControl::ModActivated, !standardPlay);
  SetVisible(MainControl::StandardActivated, standardPlay);
}

}  // namespace kolv2::ui
