#include "Modl.h"

#include <iterator>

namespace kolv2::ui {
namespace {

constexpr std::string_view kActivated = "Activated";
constexpr std::string_view kIntroNotice = "Resetting intro movies, please wait!";

// The controls in table order; rectangles in twips (left, top, width, height).
//
// What each name is:
//   Label1  Exit hotspot (top left): lights EX; its click asks whether to leave.
//   Label2  Info hotspot, below it: lights INf; its click shows the information window.
//   Label3  Standard Play hotspot: lights SP; its click restores and starts the game.
//   Label4  Mod Play hotspot: lights MP; its click activates the modification and starts it.
//   Label5  the "only activate" caption around the check box: lights AcT; its click toggles it.
//   Check1  the "only activate" check box: ticked, a play click switches without starting.
//   EX, INf, MP, SP, AcT  the gold highlight images of Exit, Info, Mod Play, Standard Play and
//           the "only activate" caption.
//   Text1..Text5  hidden text boxes that only hold the mouse capture while a highlight is lit:
//           Text1 Mod Play, Text2 Standard Play, Text3 Exit, Text4 Info, Text5 "only activate".
//           A click while one holds it is that hotspot's click.
//   A1, A2  "Activated" under Mod Play and under Standard Play, once a switch is done.
//   A3      "Resetting intro movies, please wait!" while the intro movies are put back.
std::array<Control, kModlControlCount> InitialControls() {
  using K = ControlKind;
  return {{
      {"Label1", K::Hotspot, {120, 120, 495, 315}, true, Cursor::Hand, "", ""},
      {"Label2", K::Hotspot, {120, 600, 495, 255}, true, Cursor::Hand, "", ""},
      {"Label3", K::Hotspot, {3120, 1800, 2655, 735}, true, Cursor::Hand, "Press to play regular MOHAA", ""},
      {"Label4", K::Hotspot, {600, 1800, 2055, 735}, true, Cursor::Hand, "Press to play Varrowmere 2.0", ""},
      {"Label5", K::Hotspot, {1920, 3600, 4455, 255}, true, Cursor::Hand, "", ""},
      {"Check1",
       K::CheckBox,
       {2070, 3610, 230, 240},
       true,
       Cursor::Hand,
       "For information about this option see Info",
       ""},
      {"EX", K::Image, {75, 75, 525, 315}, false, Cursor::Arrow, "", "", 0, "EX.png"},
      {"INf", K::Image, {60, 520, 540, 285}, false, Cursor::Arrow, "", "", 0, "INf.png"},
      {"MP", K::Image, {1440, 1990, 1200, 315}, false, Cursor::Arrow, "", "", 0, "MP.png"},
      {"SP", K::Image, {3855, 1965, 1905, 345}, false, Cursor::Arrow, "", "", 0, "SP.png"},
      {"AcT", K::Image, {2355, 3540, 3915, 330}, false, Cursor::Arrow, "", "", 0, "AcT.png"},
      {"Text1", K::CaptureBox, {5640, 840, 495, 255}, false, Cursor::Arrow, "", ""},
      {"Text2", K::CaptureBox, {5160, 840, 495, 270}, false, Cursor::Arrow, "", ""},
      {"Text3", K::CaptureBox, {4920, 1200, 375, 285}, false, Cursor::Arrow, "", ""},
      {"Text4", K::CaptureBox, {5400, 1200, 375, 285}, false, Cursor::Arrow, "", ""},
      {"Text5", K::CaptureBox, {5880, 1200, 375, 285}, false, Cursor::Arrow, "", ""},
      {"A1",
       K::TextLabel,
       {1455, 2280, 840, 255},
       false,
       Cursor::Arrow,
       "",
       std::string(kActivated),
       0,
       "A_activated.png"},
      {"A2",
       K::TextLabel,
       {3900, 2280, 855, 255},
       false,
       Cursor::Arrow,
       "",
       std::string(kActivated),
       0,
       "A_activated.png"},
      {"A3",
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

bool Outside(const TwipRect& rect, int x, int y) { return x < 0 || x > rect.width || y < 0 || y > rect.height; }

// Which highlight each capture window holds lit, and each focusable control's highlight.
struct Lighting {
  ModlControl control;
  ModlControl highlight;
};
constexpr Lighting kCaptureHighlights[] = {
    {ModlControl::Text1, ModlControl::MP},  {ModlControl::Text2, ModlControl::SP},
    {ModlControl::Text3, ModlControl::EX},  {ModlControl::Text4, ModlControl::INf},
    {ModlControl::Text5, ModlControl::AcT}, {ModlControl::Check1, ModlControl::AcT},
};
// The check box shows its focus with its own mark: lighting the option when the window opens
// would put a highlight up that no pointer asked for.
constexpr Lighting kFocusHighlights[] = {
    {ModlControl::Label4, ModlControl::MP},
    {ModlControl::Label3, ModlControl::SP},
    {ModlControl::Label2, ModlControl::INf},
    {ModlControl::Label1, ModlControl::EX},
};

std::optional<ModlControl> HighlightOf(const Lighting* table, size_t count, ModlControl control) {
  for (size_t i = 0; i < count; ++i) {
    if (table[i].control == control) return table[i].highlight;
  }
  return std::nullopt;
}

}  // namespace

Modl::Modl(Toolkit& toolkit, ModlActions& actions)
    : music(toolkit), toolkit_(toolkit), actions_(actions), controls_(InitialControls()) {}

const std::array<ModlControl, 13>& Modl::StackingOrder() {
  using C = ModlControl;
  static const std::array<ModlControl, 13> order = {C::A3, C::Label5, C::Label2, C::INf, C::Label1, C::EX, C::MP,
                                                    C::SP, C::Label4, C::Label3, C::AcT, C::A2,     C::A1};
  return order;
}

// ---- window life ----

void Modl::Load(const std::string& launcherFolder, char separator) {
  if (exists_) return;
  controls_ = InitialControls();
  capture_.reset();
  checkValue_ = 0;
  focus_ = ModlControl::Check1;
  keyboardLit_.reset();
  pointerKnown_ = false;
  music.Reset();
  loaded_ = true;
  exists_ = true;
  destroying_ = false;
  visible_ = false;
  launcherFolder_ = launcherFolder;
  separator_ = separator;
  toolkit_.WindowLoaded(WindowId::Modl);
  Form_Load();
}

void Modl::Show() {
  if (!Exists()) return;
  visible_ = true;
  toolkit_.WindowShown(WindowId::Modl);
}

void Modl::Hide() {
  if (!Exists() || !visible_) return;
  visible_ = false;
  toolkit_.WindowHidden(WindowId::Modl);
}

void Modl::Destroy() {
  if (!Exists()) return;
  destroying_ = true;
  Form_Unload();
  if (capture_) {
    capture_.reset();
    toolkit_.CaptureChanged(false);
  }
  exists_ = false;
  destroying_ = false;
  visible_ = false;
  toolkit_.WindowDestroyed(WindowId::Modl);
}

void Modl::Form_Load() { music.Load(launcherFolder_, separator_, actions_.DeveloperMode()); }
void Modl::Form_Unload() { actions_.MainWindowUnloading(); }
void Modl::Form_Terminate() { actions_.ProgramTerminating(); }

// ---- the modelled capture ----

void Modl::SetCapture(ModlControl window) {
  const bool wasHeld = capture_.has_value();
  capture_ = window;
  if (!wasHeld) toolkit_.CaptureChanged(true);
}

void Modl::ReleaseCapture() {
  if (!capture_) return;
  capture_.reset();
  reReportPending_ = true;
  toolkit_.CaptureChanged(false);
}

// ---- input ----

std::optional<ModlControl> Modl::HitTest(int x, int y) const {
  const Control& box = Get(ModlControl::Check1);
  if (box.visible && box.rect.Covers(x, y)) return ModlControl::Check1;
  const auto& order = StackingOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const Control& control = Get(*it);
    if (control.visible && control.rect.Covers(x, y)) return *it;
  }
  return std::nullopt;
}

Cursor Modl::CursorAt(int xPixel, int yPixel) const {
  // A lit highlight image lies over its own hotspot; the pointer shape follows the hotspot.
  const int x = TwipsFromPixels(xPixel);
  const int y = TwipsFromPixels(yPixel);
  const Control& box = Get(ModlControl::Check1);
  if (box.visible && box.rect.Covers(x, y)) return box.cursor;
  const auto& order = StackingOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const Control& control = Get(*it);
    if (control.kind != ControlKind::Image && control.visible && control.rect.Covers(x, y)) return control.cursor;
  }
  return Cursor::Arrow;
}

std::vector<const Control*> Modl::DrawingOrder() const {
  std::vector<const Control*> order;
  for (ModlControl id : StackingOrder()) order.push_back(&Get(id));
  order.push_back(&Get(ModlControl::Check1));  // a window of its own, above every label
  return order;
}

const Control* Modl::ControlAt(int xPixel, int yPixel) const {
  const std::optional<ModlControl> hit = HitTest(TwipsFromPixels(xPixel), TwipsFromPixels(yPixel));
  return hit ? &Get(*hit) : nullptr;
}

std::string_view Modl::TooltipAt(int xPixel, int yPixel) const {
  const std::optional<ModlControl> hit = HitTest(TwipsFromPixels(xPixel), TwipsFromPixels(yPixel));
  return hit ? Get(*hit).tooltip : std::string_view();
}

void Modl::PointerMove(int xPixel, int yPixel) {
  if (!Exists()) return;
  const int x = TwipsFromPixels(xPixel);
  const int y = TwipsFromPixels(yPixel);
  if (keyboardLit_) {
    // A report of a pointer that did not move (a window system re-reports it when windows
    // change) leaves the highlight with the keyboard; a real move takes it back.
    if (pointerKnown_ && x == pointerX_ && y == pointerY_) return;
    const ModlControl lit = *keyboardLit_;
    keyboardLit_.reset();
    SetVisible(lit, false);
  }
  pointerX_ = x;
  pointerY_ = y;
  pointerKnown_ = true;
  RouteMove(pointerX_, pointerY_);
}

void Modl::RouteMove(int x, int y) {
  const int clientWidth = kModlClientWidth * kTwipsPerPixel;
  const int clientHeight = kModlClientHeight * kTwipsPerPixel;
  // A released capture re-reports the pointer to the control under it, once the handler
  // that released it has returned. Each report either takes the capture again or ends.
  for (int report = 0; report < 8; ++report) {
    reReportPending_ = false;
    if (capture_) {
      const Control& holder = Get(*capture_);
      DeliverMove(*capture_, x - holder.rect.left, y - holder.rect.top);
    } else if (x >= 0 && y >= 0 && x < clientWidth && y < clientHeight) {
      if (const std::optional<ModlControl> target = HitTest(x, y)) {
        const Control& control = Get(*target);
        DeliverMove(*target, x - control.rect.left, y - control.rect.top);
      }
    }
    if (!reReportPending_ || !Exists()) break;
  }
}

void Modl::DeliverMove(ModlControl target, int x, int y) {
  switch (target) {
    case ModlControl::Label1: Label1_MouseMove(x, y); break;
    case ModlControl::Label2: Label2_MouseMove(x, y); break;
    case ModlControl::Label3: Label3_MouseMove(x, y); break;
    case ModlControl::Label4: Label4_MouseMove(x, y); break;
    case ModlControl::Label5: Label5_MouseMove(x, y); break;
    case ModlControl::Text1: Text1_MouseMove(x, y); break;
    case ModlControl::Text2: Text2_MouseMove(x, y); break;
    case ModlControl::Text3: Text3_MouseMove(x, y); break;
    case ModlControl::Text4: Text4_MouseMove(x, y); break;
    case ModlControl::Text5: Text5_MouseMove(x, y); break;
    case ModlControl::Check1: Check1_MouseMove(x, y); break;
    default: break;  // images and status labels have no pointer handlers
  }
}

void Modl::Click() {
  if (!Exists()) return;
  if (capture_) {
    switch (*capture_) {
      case ModlControl::Text1: Text1_Click(); return;
      case ModlControl::Text2: Text2_Click(); return;
      case ModlControl::Text3: Text3_Click(); return;
      case ModlControl::Text4: Text4_Click(); return;
      case ModlControl::Text5: Text5_Click(); return;
      case ModlControl::Check1: ClickCheckBox(); return;
      default: return;
    }
  }
  if (pointerKnown_ && HitTest(pointerX_, pointerY_) == ModlControl::Check1) ClickCheckBox();
}

void Modl::ClickCheckBox() {
  // A click on the box gives it the keyboard focus, as a real check box takes it, and with it
  // the keyboard's light goes (a click without a move before it has not put it out).
  if (keyboardLit_) {
    const ModlControl lit = *keyboardLit_;
    keyboardLit_.reset();
    SetVisible(lit, false);
  }
  if (focus_ != ModlControl::Check1) {
    focus_ = ModlControl::Check1;
    toolkit_.FocusChanged(WindowId::Modl);
  }
  SetCheckValue(checkValue_ == 0 ? 1 : 0);
}

// ---- keyboard ----

const std::array<ModlControl, 5>& Modl::FocusOrder() {
  using C = ModlControl;
  static const std::array<ModlControl, 5> order = {C::Label4, C::Label3, C::Check1, C::Label2, C::Label1};
  return order;
}

void Modl::TabKey(bool backwards) {
  if (!Exists()) return;
  const auto& order = FocusOrder();
  size_t at = 0;
  while (at < order.size() && order[at] != focus_) ++at;
  const size_t next = backwards ? (at + order.size() - 1) % order.size() : (at + 1) % order.size();
  FocusOn(order[next]);
}

void Modl::FocusOn(ModlControl control) {
  focus_ = control;
  // The keyboard takes the one highlight: the pointer's hotspot lets go of it.
  if (capture_) {
    const std::optional<ModlControl> pointerLit =
        HighlightOf(kCaptureHighlights, std::size(kCaptureHighlights), *capture_);
    capture_.reset();
    toolkit_.CaptureChanged(false);
    if (pointerLit) SetVisible(*pointerLit, false);
  }
  const std::optional<ModlControl> wanted = HighlightOf(kFocusHighlights, std::size(kFocusHighlights), control);
  if (keyboardLit_ && keyboardLit_ != wanted) SetVisible(*keyboardLit_, false);
  keyboardLit_ = wanted;
  toolkit_.FocusChanged(WindowId::Modl);
  if (!wanted) return;
  SetVisible(*wanted, true);
  // What a move over the hotspot does besides lighting it.
  switch (control) {
    case ModlControl::Label1: actions_.ExitHotspotVisited(); break;
    case ModlControl::Label3: music.MoveOverStandardPlay(); break;
    case ModlControl::Label4: music.MoveOverModPlay(); break;
    default: break;
  }
}

void Modl::ActivateFocused() {
  if (!Exists()) return;
  switch (focus_) {
    case ModlControl::Label4: Text1_Click(); break;
    case ModlControl::Label3: Text2_Click(); break;
    case ModlControl::Label1: Text3_Click(); break;
    case ModlControl::Label2: Text4_Click(); break;
    case ModlControl::Check1: SetCheckValue(checkValue_ == 0 ? 1 : 0); break;
    default: break;
  }
}

void Modl::SetCheckValue(int value) {
  if (value == checkValue_) return;
  checkValue_ = value;
  At(ModlControl::Check1).value = value;
  toolkit_.ControlChanged(WindowId::Modl, Get(ModlControl::Check1));
  Check1_Click();
}

void Modl::SetVisible(ModlControl id, bool visible) {
  Control& control = At(id);
  if (control.visible == visible) return;
  control.visible = visible;
  toolkit_.ControlChanged(WindowId::Modl, control);
}

// ---- hover ----

void Modl::HotspotMove(ModlControl hotspot, ModlControl captureWindow, ModlControl highlight, int x, int y) {
  if (GetCapture() != captureWindow) {
    SetCapture(captureWindow);
    SetVisible(highlight, true);
  } else if (Outside(Get(hotspot).rect, x, y)) {
    ReleaseCapture();
    SetVisible(highlight, false);
  }
}

void Modl::Label1_MouseMove(int x, int y) {
  HotspotMove(ModlControl::Label1, ModlControl::Text3, ModlControl::EX, x, y);
  actions_.ExitHotspotVisited();
}
void Modl::Label2_MouseMove(int x, int y) {
  HotspotMove(ModlControl::Label2, ModlControl::Text4, ModlControl::INf, x, y);
}
void Modl::Label3_MouseMove(int x, int y) {
  HotspotMove(ModlControl::Label3, ModlControl::Text2, ModlControl::SP, x, y);
  music.MoveOverStandardPlay();
}
void Modl::Label4_MouseMove(int x, int y) {
  HotspotMove(ModlControl::Label4, ModlControl::Text1, ModlControl::MP, x, y);
  music.MoveOverModPlay();
}
void Modl::Label5_MouseMove(int x, int y) {
  HotspotMove(ModlControl::Label5, ModlControl::Text5, ModlControl::AcT, x, y);
}
void Modl::Text1_MouseMove(int x, int y) { HotspotMove(ModlControl::Text1, ModlControl::Text1, ModlControl::MP, x, y); }
void Modl::Text2_MouseMove(int x, int y) { HotspotMove(ModlControl::Text2, ModlControl::Text2, ModlControl::SP, x, y); }
void Modl::Text3_MouseMove(int x, int y) { HotspotMove(ModlControl::Text3, ModlControl::Text3, ModlControl::EX, x, y); }
void Modl::Text4_MouseMove(int x, int y) {
  HotspotMove(ModlControl::Text4, ModlControl::Text4, ModlControl::INf, x, y);
}
void Modl::Text5_MouseMove(int x, int y) {
  HotspotMove(ModlControl::Text5, ModlControl::Text5, ModlControl::AcT, x, y);
}
void Modl::Check1_MouseMove(int x, int y) {
  HotspotMove(ModlControl::Check1, ModlControl::Check1, ModlControl::AcT, x, y);
}

// ---- clicks ----

void Modl::Text1_Click() { actions_.ActivateMod(); }
void Modl::Text2_Click() { actions_.ActivateStandard(); }
void Modl::Text3_Click() { actions_.ExitClicked(); }
void Modl::Text4_Click() { actions_.ShowInfo(); }
void Modl::Text5_Click() { SetCheckValue(checkValue_ == 1 ? 0 : 1); }

void Modl::Check1_Click() {
  if (checkValue_ != 0) {
    music.BoxTicked();
  } else {
    SetVisible(ModlControl::A1, false);
    SetVisible(ModlControl::A2, false);
    music.BoxUnticked();
  }
}

// ---- notifications from the switching sequences ----

void Modl::ShowIntroNotice(bool shown) {
  SetVisible(ModlControl::A3, shown);
  toolkit_.RepaintNow(WindowId::Modl, Get(ModlControl::A3));
}

void Modl::GameLaunching(bool standardPlay) {
  music.StopThemeMusic();
  SetVisible(ModlControl::SP, false);
  SetVisible(ModlControl::EX, false);
  SetVisible(ModlControl::MP, false);
  if (standardPlay) {
    SetVisible(ModlControl::INf, false);
    SetVisible(ModlControl::AcT, false);
  }
}

void Modl::GameActivated(bool standardPlay) {
  SetVisible(ModlControl::A1, !standardPlay);
  SetVisible(ModlControl::A2, standardPlay);
}

}  // namespace kolv2::ui
