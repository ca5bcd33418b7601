#pragma once

#include <array>
#include <optional>
#include <string>

#include "ThemePlayer.h"
#include "Toolkit.h"
#include "WindowModel.h"

namespace kolv2::ui {

// The main window's controls, in table order.
enum class MainControl {
  ExitHotspot,
  InfoHotspot,
  StandardPlayHotspot,
  ModPlayHotspot,
  OnlyActivateCaption,
  OnlyActivateBox,
  ExitHighlight,
  InfoHighlight,
  ModPlayHighlight,
  StandardPlayHighlight,
  OnlyActivateHighlight,
  ModPlayCapture,
  StandardPlayCapture,
  ExitCapture,
  InfoCapture,
  OnlyActivateCapture,
  ModActivated,
  StandardActivated,
  IntroNotice,
};
inline constexpr int kMainControlCount = 19;

inline constexpr std::string_view kMainCaption = "Varrowmere 2.0 - Medal of Honor Allied Assault Launcher";
inline constexpr int kMainClientWidth = 426;   // pixels; 6390 twips
inline constexpr int kMainClientHeight = 281;  // pixels; 4215 twips

// What the main window's handlers reach outside the window.
class MainWindowActions {
 public:
  virtual ~MainWindowActions() = default;
  virtual void ActivateMod() = 0;
  virtual void ActivateStandard() = 0;
  virtual void ExitClicked() = 0;          // the Exit hotspot's click
  virtual void ShowInfo() = 0;             // the Info hotspot's click
  virtual void MainWindowUnloading() = 0;  // the window is being destroyed
  virtual void ProgramTerminating() = 0;   // the program ends after the window was loaded
  virtual void ExitHotspotVisited() = 0;   // a pointer move over the Exit hotspot
  virtual bool DeveloperMode() const = 0;
};

// The main window as a model: its controls, the modelled mouse capture, the hover and click
// handlers under their toolkit names, and the theme music.
class MainWindow final : public WindowModel {
 public:
  MainWindow(Toolkit& toolkit, MainWindowActions& actions);

  // Window life, driven by the program.
  void Load(const std::string& launcherFolder, char separator);
  void Show();
  void Hide();
  // Destroys the window: runs its unload handler, then removes it. A second call while the
  // first runs does nothing (the window counts as gone already).
  void Destroy();
  bool Exists() const override { return exists_ && !destroying_; }
  bool Loaded() const { return loaded_; }
  bool Visible() const { return visible_; }

  // Input from a back end: client pixels (outside the window too, while the capture is
  // held), a click of the left button, the close box.
  void PointerMove(int xPixel, int yPixel) override;
  void Click() override;
  void CloseBox() override { Destroy(); }

  // The keyboard. The focus starts on the check box. A hotspot with the focus is lit and
  // sounds as under the pointer (its highlight, its extra step) until the pointer moves, which
  // takes the highlight back; Enter or the space bar runs its click.
  void TabKey(bool backwards) override;
  void EnterKey() override { ActivateFocused(); }
  void SpaceBar() override { ActivateFocused(); }
  const Control* FocusedControl() const override { return &Get(focus_); }
  MainControl Focus() const { return focus_; }
  // Mod Play, Standard Play, the only-activate box, Info, Exit.
  static const std::array<MainControl, 5>& FocusOrder();

  // Handlers. Pointer positions are twips relative to the control that receives the move.
  void OnLoad();
  void OnUnload();
  void OnTerminate();
  void ExitHotspotMove(int x, int y);
  void InfoHotspotMove(int x, int y);
  void StandardPlayHotspotMove(int x, int y);
  void ModPlayHotspotMove(int x, int y);
  void OnlyActivateCaptionMove(int x, int y);
  void ModPlayCaptureMove(int x, int y);
  void StandardPlayCaptureMove(int x, int y);
  void ExitCaptureMove(int x, int y);
  void InfoCaptureMove(int x, int y);
  void OnlyActivateCaptureMove(int x, int y);
  void OnlyActivateBoxMove(int x, int y);
  void ModPlayClick();
  void StandardPlayClick();
  void ExitClick();
  void InfoClick();
  void OnlyActivateCaptionClick();
  void OnlyActivateBoxChanged();

  // The modelled capture. ReleaseCapture re-reports the pointer to the control under it once
  // the running handler has returned, as the window system does.
  std::optional<MainControl> GetCapture() const { return capture_; }
  void SetCapture(MainControl window);
  void ReleaseCapture();

  // Check box value, 0 or 1; setting a different value raises OnlyActivateBoxChanged at once.
  int CheckValue() const { return checkValue_; }
  void SetCheckValue(int value);

  // Notifications from the switching sequences.
  void ShowIntroNotice(bool shown);
  void GameLaunching(bool standardPlay);
  void GameActivated(bool standardPlay);
  void StopThemeMusic() { music.StopThemeMusic(); }

  // For drawing and tests.
  const Control& Get(MainControl id) const { return controls_[static_cast<size_t>(id)]; }
  // Labels and images from bottom to top; the check box lies above all of them.
  static const std::array<MainControl, 13>& StackingOrder();
  // The topmost shown control at a point in twips, or none.
  std::optional<MainControl> HitTest(int x, int y) const;
  Cursor CursorAt(int xPixel, int yPixel) const override;
  std::string_view TooltipAt(int xPixel, int yPixel) const override;
  bool PointerKnown() const { return pointerKnown_; }

  // WindowModel
  WindowId Id() const override { return WindowId::Main; }
  std::string_view Caption() const override { return kMainCaption; }
  int ClientWidth() const override { return kMainClientWidth; }
  int ClientHeight() const override { return kMainClientHeight; }
  std::string_view Background() const override { return "modl.jpg"; }
  ControlTable Controls() const override { return {controls_.data(), controls_.size()}; }
  std::vector<const Control*> DrawingOrder() const override;
  const Control* ControlAt(int xPixel, int yPixel) const override;
  bool HasTooltips() const override { return true; }

  ThemePlayer music;

 private:
  void SetVisible(MainControl id, bool visible);
  void HotspotMove(MainControl hotspot, MainControl captureWindow, MainControl highlight, int x, int y);
  void RouteMove(int x, int y);
  void FocusOn(MainControl control);
  void ClickCheckBox();
  void ActivateFocused();
  void DeliverMove(MainControl target, int x, int y);
  Control& At(MainControl id) { return controls_[static_cast<size_t>(id)]; }

  Toolkit& toolkit_;
  MainWindowActions& actions_;
  std::array<Control, kMainControlCount> controls_;
  std::string launcherFolder_;
  char separator_ = '/';
  std::optional<MainControl> capture_;
  bool reReportPending_ = false;
  int dispatchDepth_ = 0;
  int checkValue_ = 0;
  int pointerX_ = 0;  // twips
  int pointerY_ = 0;
  bool pointerKnown_ = false;
  MainControl focus_ = MainControl::OnlyActivateBox;
  std::optional<MainControl> keyboardLit_;  // the highlight the keyboard's focus lit
  bool loaded_ = false;
  bool exists_ = false;
  bool destroying_ = false;
  bool visible_ = false;
};

}  // namespace kolv2::ui
